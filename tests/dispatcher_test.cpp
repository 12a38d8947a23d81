// The command dispatcher: save-changes prompts, Save and Save As, Exit, check marks, help.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "document/command_dispatcher.h"
#include "document/sound_document.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "test_support.h"

using namespace platform;
namespace pt = platform::testing;

namespace {

// Drives the main window with menu commands and window messages, then checks the document, the
// files on disk and the recorded message boxes. A test loads a sound, queues the answers its boxes
// and file dialogs will take, and only then sends the command, because the prompts are met while
// the command runs. Results are read from shared globals such as sampleCount and modified, and
// from the records in pt. SetUp restores the start-up state before each test; loops over cases
// must restore it themselves.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { RestoreStartupState(); }
    void TearDown() override {
        if (!IsWindow(hwndMain)) RestoreStartupState(); // Exit destroyed the window
    }

    // A modified sound of 10 samples, titled after `path` (or untitled when empty).
    void modifiedSound(const std::string& path) {
        LoadSamples(std::vector<std::uint8_t>(10, 140));
        // Set by hand, since loading samples does not count as an edit.
        modified = 1;
        // With an empty path neither the path nor the title is written, so "untitled" relies on
        // the start-up state restored beforehand.
        if (!path.empty()) {
            std::snprintf(filePath, sizeof filePath, "%s", path.c_str());
            std::snprintf(fileTitle, sizeof fileTitle, "%s", std::filesystem::path(path).filename().c_str());
        }
    }
    // Carries the id in the first parameter and 0 in the second, as a menu choice does. For the
    // save commands the tests expect 0 after a written file and 1 after a cancelled or failed
    // save.
    std::int16_t command(std::uint16_t id) { return static_cast<std::int16_t>(SendMessage(hwndMain, WM_COMMAND, id, 0)); }
    std::string goodPath() { return TempDir() + "/saved.wav"; }
    // The missing parent folder is what makes creating the file fail.
    static std::string badPath() { return "/nonexistent-folder/for/sure/saved.wav"; }
};

bool checked(std::uint16_t id) { return GetMenuState(GetMenu(hwndMain), id, MF_BYCOMMAND) & MF_CHECKED; }

} // namespace

// New on a modified document, for each answer to "Save changes to %s?".
TEST_F(DispatcherTest, NewAsksFirstAndActsOnTheAnswer) {
    struct Case {
        const char* name;
        int answer;
        // Picks the path and leaves the answer alone. It stays true for Cancel and No, so a
        // missing file there means no save was made, not that one failed.
        bool saveSucceeds;
        bool discarded;
    } cases[] = {
        {"cancel keeps everything", IDCANCEL, true, false},
        {"no discards without saving", IDNO, true, true},
        {"yes saves, then discards", IDYES, true, true},
        {"yes with a failing save keeps the document", IDYES, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreStartupState();
        const std::string path = c.saveSucceeds ? goodPath() : badPath();
        modifiedSound(path);
        // Answers are used in the order queued: the save question comes first, the error box of a
        // failing save second.
        pt::AnswerNextBox(c.answer);
        if (!c.saveSucceeds) pt::AnswerNextBox(IDOK); // the save's error box
        command(IDM_NEW);
        // An ASSERT, because the lines below index the first box.
        ASSERT_GE(pt::Boxes().size(), 1u);
        EXPECT_EQ(pt::Boxes()[0].text, "Save changes to saved.wav?");
        EXPECT_EQ(pt::Boxes()[0].style, MB_ICONQUESTION | MB_YESNOCANCEL);
        EXPECT_EQ(pt::Boxes()[0].owner, hwndMain);
        EXPECT_EQ(sampleCount, c.discarded ? 0 : 10);
        EXPECT_EQ(modified, c.discarded ? 0 : 1);
        EXPECT_EQ(std::filesystem::exists(path), c.answer == IDYES && c.saveSucceeds);
        if (c.answer == IDYES && !c.saveSucceeds) {
            ASSERT_EQ(pt::Boxes().size(), 2u);
            EXPECT_EQ(pt::Boxes()[1].text, "Cannot create '" + path + "'.");
        }
        EXPECT_EQ(pt::UnansweredCount(), 0);
    }
}

// One New runs through the whole chain: prompt, Save, and Save As because there is no path.
// Cancelling the last step must also stop the New that began it.
TEST_F(DispatcherTest, UntitledPromptSaysFileAndSaveGoesToSaveAs) {
    modifiedSound("");
    pt::AnswerNextBox(IDYES);
    pt::AnswerNextFileDialog(""); // the Save As dialog is cancelled
    command(IDM_NEW);
    ASSERT_EQ(pt::Boxes().size(), 1u);
    EXPECT_EQ(pt::Boxes()[0].text, "Save changes to file?");
    EXPECT_EQ(sampleCount, 10); // the New that asked for the save keeps the document
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(pt::UnansweredCount(), 0);

    pt::AnswerNextFileDialog("");
    EXPECT_EQ(command(IDM_SAVE), 1);
    EXPECT_STREQ(captionText, "Sonquill");
}

TEST_F(DispatcherTest, SaveAsSetsTheCaptionEvenWhenTheWriteFails) {
    modifiedSound("");
    pt::AnswerNextFileDialog(badPath());
    EXPECT_EQ(command(IDM_SAVEAS), 1);
    // The new name is taken over before the write and kept after it fails, so the caption names a
    // file that was not written while modified stays 1.
    EXPECT_STREQ(captionText, "Sonquill - saved.wav");
    EXPECT_EQ(modified, 1);

    const std::string good = goodPath();
    pt::AnswerNextFileDialog(good);
    EXPECT_EQ(command(IDM_SAVEAS), 0);
    EXPECT_EQ(modified, 0);
    EXPECT_TRUE(std::filesystem::exists(good));
}

TEST_F(DispatcherTest, SaveOfATitledDocumentClearsModifiedSoExitDoesNotAsk) {
    modifiedSound(goodPath());
    EXPECT_EQ(command(IDM_SAVE), 0);
    EXPECT_EQ(modified, 0);
    command(IDM_EXIT);
    EXPECT_TRUE(pt::Boxes().empty());
    // Exit destroys the window as well as posting the quit, unlike a plain WM_CLOSE.
    EXPECT_FALSE(IsWindow(hwndMain));
    EXPECT_TRUE(pt::QuitPosted());
    EXPECT_EQ(pt::QuitCode(), 0);
}

TEST_F(DispatcherTest, ExitOnAModifiedDocument) {
    struct Case { int answer; bool ends; } cases[] = {{IDCANCEL, false}, {IDNO, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The checks below count the boxes and quits of one turn, so each turn must start with
        // clean records, and with a window even after one was destroyed.
        RestoreStartupState();
        modifiedSound(goodPath());
        pt::AnswerNextBox(c.answer);
        command(IDM_EXIT);
        EXPECT_EQ(pt::Boxes().size(), 1u);
        EXPECT_EQ(IsWindow(hwndMain), !c.ends);
        EXPECT_EQ(pt::QuitPosted(), c.ends);
        EXPECT_FALSE(std::filesystem::exists(goodPath())); // No writes nothing
    }
}

TEST_F(DispatcherTest, SystemMenuCloseRunsTheExitPrompt) {
    modifiedSound(goodPath());
    pt::AnswerNextBox(IDCANCEL);
    EXPECT_EQ(SendMessage(hwndMain, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(pt::Boxes().size(), 1u);
    EXPECT_TRUE(IsWindow(hwndMain));
    // The recorded command shows the route: SC_CLOSE becomes one IDM_EXIT and so shares Exit's
    // prompt.
    EXPECT_EQ(pt::SentCommands(), (std::vector<std::uint16_t>{IDM_EXIT}));
}

TEST_F(DispatcherTest, CloseRequestFromOutside) {
    // Unmodified: the loop ends without a question and the window stays.
    SendMessage(hwndMain, WM_CLOSE, 0, 0);
    EXPECT_TRUE(pt::Boxes().empty());
    EXPECT_TRUE(pt::QuitPosted());
    EXPECT_TRUE(IsWindow(hwndMain));

    // The first half has posted a quit; without this reset the EXPECT_FALSE below would see it.
    RestoreStartupState();
    modifiedSound(badPath());
    pt::AnswerNextBox(IDYES); // the save fails: the program goes on
    SendMessage(hwndMain, WM_CLOSE, 0, 0);
    EXPECT_FALSE(pt::QuitPosted());
    EXPECT_EQ(modified, 1);
}

TEST_F(DispatcherTest, PreferenceCheckMarks) {
    EXPECT_TRUE(checked(IDM_SCALE));
    command(IDM_SCALE);
    EXPECT_FALSE(checked(IDM_SCALE));
    command(IDM_SCALE);
    EXPECT_TRUE(checked(IDM_SCALE));

    EXPECT_TRUE(checked(IDM_SECONDS));
    EXPECT_FALSE(checked(IDM_SAMPLES));
    command(IDM_SAMPLES);
    EXPECT_FALSE(checked(IDM_SECONDS));
    EXPECT_TRUE(checked(IDM_SAMPLES));
    // Sent a second time on purpose. Seconds and samples are alternatives, so choosing the current
    // one leaves it checked, where a toggle such as IDM_SCALE would clear it.
    command(IDM_SAMPLES);
    EXPECT_TRUE(checked(IDM_SAMPLES));
    command(IDM_SECONDS);
    EXPECT_TRUE(checked(IDM_SECONDS));
    EXPECT_FALSE(checked(IDM_SAMPLES));
}

TEST_F(DispatcherTest, HelpCommandsOpenTheHelpFile) {
    command(IDM_HELPINDEX);
    command(IDM_HELPCONTROLS);
    command(IDM_HELPONHELP);
    const auto& calls = pt::HelpCalls();
    ASSERT_EQ(calls.size(), 3u);
    // The help file is looked up beside the executable, whatever the current directory is.
    const std::string help = ExecutableDir() + "/sonquill.hlp";
    EXPECT_EQ(calls[0].file, help);
    EXPECT_EQ(calls[0].command, HELP_INDEX);
    EXPECT_EQ(calls[1].command, HELP_KEY);
    EXPECT_EQ(calls[1].key, "Sonquill");
    EXPECT_EQ(calls[2].command, HELP_HELPONHELP);
    EXPECT_TRUE(pt::Boxes().empty()); // the help file is beside the program
}

TEST_F(DispatcherTest, UnknownIdsAreIgnored) {
    // 0 and 65535 are the ends of the range a 16-bit id can have.
    for (std::uint16_t id : {0, 1010, 1011, 999, 0xF060, 65535}) EXPECT_EQ(command(id), 0) << id;
    EXPECT_TRUE(pt::Boxes().empty());
}

TEST_F(DispatcherTest, TitleBarCloseTakesTheExitPath) {
    host::TopOf(hwndMain)->close(); // what the window manager's close button does
    Pump();
    EXPECT_FALSE(IsWindow(hwndMain));
    EXPECT_TRUE(pt::QuitPosted());
    // The same single command as for SC_CLOSE, so the title bar needs no exit logic of its own.
    EXPECT_EQ(pt::SentCommands(), (std::vector<std::uint16_t>{IDM_EXIT}));
}

TEST_F(DispatcherTest, PasteReplacesTheSelectionOnlyWhenThereIsSomethingToPaste) {
    std::vector<std::uint8_t> samples(100);
    // Each sample holds its own index, so its value tells where it came from.
    for (int i = 0; i < 100; ++i) samples[i] = static_cast<std::uint8_t>(i);
    LoadSamples(samples);
    SetSelection(20, 30);
    command(IDM_PASTE); // nothing of ours on the clipboard: the selection stays
    EXPECT_EQ(sampleCount, 100);
    // Had the paste deleted [20, 30) before looking at the clipboard, the count would be 90 and
    // this sample 35.
    EXPECT_EQ(SampleBuffer[25], 25);

    SetSelection(50, 54);
    command(IDM_COPY);
    SetSelection(30, 20); // ten samples, stored in reverse order
    command(IDM_PASTE);   // four on the clipboard: the sound is six shorter
    // 100 - 10 + 4 = 94.
    EXPECT_EQ(sampleCount, 94);
    EXPECT_EQ(SelectionLow(), 20);
    EXPECT_EQ(SelectionHigh(), 24);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SampleBuffer[20 + i], 50 + i);
    // The first sample after the removed range: old index 30 now follows the four pasted ones, at
    // 20 + 4.
    EXPECT_EQ(SampleBuffer[24], 30);
    EXPECT_EQ(modified, 1);
}
