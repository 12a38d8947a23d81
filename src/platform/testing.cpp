// The test seam's state.
#include <deque>
#include <filesystem>
#include <unistd.h>

#include "platform/testing.h"
#include "platform/testing_internal.h"

namespace platform {
namespace {
// Holds the script and the log of a test run in plain process-wide variables. The functions in
// testing fill the script (queued answers, failure settings, a path override) and read the log;
// those in testing_internal are the platform's side, which uses up the script and appends to the
// log. Answers are used in the order they were queued, so a test must prepare them in the order
// the interactions will occur.
std::deque<testing_internal::PendingAnswer> answers;
bool strict = false;
int unanswered = 0;
std::vector<testing::BoxRecord> boxes;
std::vector<testing::HelpRecord> helpCalls;
int beeps = 0;
std::vector<std::uint16_t> commands;
std::vector<std::string> sounds;
std::function<bool(std::uint32_t)> allocationFails;
int windowFailures = 0;
bool timersFail = false;
bool quitPosted = false;
int quitCode = 0;
std::string programPath;
std::string modulePathOverride;
} // namespace

namespace testing {
void AnswerNextBox(int answer) { answers.push_back({testing_internal::Answer::Code, answer, {}, {}}); }
void AnswerNextFileDialog(const std::string& path) { answers.push_back({testing_internal::Answer::Path, 0, path, {}}); }
void InteractWithNextDialog(std::function<void(QWidget*)> action) {
    answers.push_back({testing_internal::Answer::Interact, 0, {}, std::move(action)});
}
void SetStrict(bool s) { strict = s; }
int UnansweredCount() { return unanswered; }
const std::vector<BoxRecord>& Boxes() { return boxes; }
const std::vector<HelpRecord>& HelpCalls() { return helpCalls; }
int BeepCount() { return beeps; }
const std::vector<std::uint16_t>& SentCommands() { return commands; }
std::vector<std::string> SystemSounds() { return sounds; }
void SetAllocationFailure(std::function<bool(std::uint32_t)> fails) { allocationFails = std::move(fails); }
void FailNextWindowCreations(int count) { windowFailures = count; }
void SetTimersFail(bool fail) { timersFail = fail; }
bool QuitPosted() { return quitPosted; }
int QuitCode() { return quitCode; }
void SetModulePath(const std::string& path) { modulePathOverride = path; }
// The strict flag and programPath keep their values here; a test that turned strict on must turn
// it off itself.
void Reset() {
    answers.clear();
    unanswered = 0;
    boxes.clear();
    helpCalls.clear();
    beeps = 0;
    commands.clear();
    sounds.clear();
    allocationFails = nullptr;
    windowFailures = 0;
    timersFail = false;
    quitPosted = false;
    quitCode = 0;
    modulePathOverride.clear();
}
} // namespace testing

namespace testing_internal {
// Looks at the front answer alone. With a Path queued ahead of a Code, a request for Code gets
// kind None and both stay queued. An Interact at the front suits any requested kind.
PendingAnswer TakeAnswer(Answer kind) {
    if (answers.empty() || (answers.front().kind != kind && answers.front().kind != Answer::Interact)) return {};
    PendingAnswer a = std::move(answers.front());
    answers.pop_front();
    return a;
}
bool Strict() { return strict; }
void NoteUnanswered() { ++unanswered; }
void RecordBox(const std::string& text, const std::string& title, std::uint16_t style, HWND owner) {
    boxes.push_back({text, title, style, owner});
}
void RecordHelp(const std::string& file, std::uint16_t command, const std::string& key) {
    helpCalls.push_back({file, command, key});
}
void NoteBeep() { ++beeps; }
void NoteCommand(std::uint16_t id) { commands.push_back(id); }
void NoteSystemSound(const std::string& name) { sounds.push_back(name); }
// An empty function tests as false, so without a predicate no allocation fails.
bool AllocationFails(std::uint32_t bytes) { return allocationFails && allocationFails(bytes); }
bool FailNextWindow() {
    // After FailNextWindowCreations(2), two calls return true and the third returns false.
    if (windowFailures <= 0) return false;
    --windowFailures;
    return true;
}
bool FailTimers() { return timersFail; }
void NoteQuit(int code) {
    quitPosted = true;
    quitCode = code;
}
bool QuitPosted() { return quitPosted; }
int QuitCode() { return quitCode; }
void SetProgramPath(const char* argv0) {
    std::error_code ec;
    // The error_code overload does not throw; if the link cannot be read, argv0 is used, or an
    // empty path when that is null.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    programPath = !ec ? self.string() : std::string(argv0 ? argv0 : "");
}
std::string ProgramPath() { return modulePathOverride.empty() ? programPath : modulePathOverride; }
} // namespace testing_internal
} // namespace platform
