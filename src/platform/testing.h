// The test seam: answers for the next modal interactions, records of what was shown,
// and failure injection for memory blocks. Without a prepared answer the real widgets run.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "platform/types.h"

class QWidget;

namespace platform::testing {

struct BoxRecord {
    std::string text;
    std::string title;
    std::uint16_t style = 0;
    HWND owner = 0;
};

// Message boxes: the next box returns `answer` without showing anything.
void AnswerNextBox(int answer);
// File dialogs: the next one returns this path (an empty path cancels).
void AnswerNextFileDialog(const std::string& path);
// Any modal dialog built by the platform (dialog boxes, file dialogs, boxes): the function gets
// the real dialog widget once it is shown and may fill its fields and press its buttons.
void InteractWithNextDialog(std::function<void(QWidget*)> action);

// When strict, a modal interaction without a prepared answer does not block: it is counted
// and answered with Cancel (or No when the box has no Cancel).
void SetStrict(bool strict);
int UnansweredCount();

const std::vector<BoxRecord>& Boxes();
struct HelpRecord {
    std::string file;
    std::uint16_t command = 0;
    std::string key;
};
const std::vector<HelpRecord>& HelpCalls();
int BeepCount();
std::vector<std::string> SystemSounds();

// Memory: the predicate decides for each GlobalAlloc whether it fails (nullptr: never).
void SetAllocationFailure(std::function<bool(std::uint32_t bytes)> fails);

// Window creation and timers can be made to fail.
void FailNextWindowCreations(int count);
void SetTimersFail(bool fail);
// The quit message: whether PostQuitMessage was called, and its code.
bool QuitPosted();
int QuitCode();
// The program file's path as GetModuleFileName reports it (empty: the real one).
void SetModulePath(const std::string& path);

// Every WM_COMMAND id sent to a window, in order.
const std::vector<std::uint16_t>& SentCommands();

// Forgets pending answers and records.
void Reset();

} // namespace platform::testing
