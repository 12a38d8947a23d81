// Internal to the platform layer: the state behind platform::testing.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/types.h"

class QWidget;

namespace platform::testing_internal {

enum class Answer { None, Code, Path, Interact };
struct PendingAnswer {
    Answer kind = Answer::None;
    int code = 0;
    std::string path;
    std::function<void(QWidget*)> interact;
};
// Takes the next prepared answer if it is of the kind the interaction can use (`kind`, or a
// function that works the real dialog); otherwise leaves it for a later interaction.
PendingAnswer TakeAnswer(Answer kind);
bool Strict();
void NoteUnanswered();
void RecordBox(const std::string& text, const std::string& title, std::uint16_t style, HWND owner);
void RecordHelp(const std::string& file, std::uint16_t command, const std::string& key);
void NoteBeep();
void NoteCommand(std::uint16_t id);
void NoteSystemSound(const std::string& name);
bool AllocationFails(std::uint32_t bytes);
bool FailNextWindow();
bool FailTimers();
void NoteQuit(int code);
bool QuitPosted();
int QuitCode();
void SetProgramPath(const char* argv0);
std::string ProgramPath();

} // namespace platform::testing_internal
