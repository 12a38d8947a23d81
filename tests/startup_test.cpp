// Start-up and shutdown, the transport buttons, the menu and accelerator tables, message boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRawFont>
#include <QtTest/QTest>

#include <cstring>
#include <fstream>

#include "document/sound_document.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "resources/resource_tables.h"
#include "resources/sonquill.h"
#include "shell/message_boxes.h"
#include "shell/startup.h"
#include "test_support.h"

using namespace platform;
namespace pt = platform::testing;

namespace {

// Every case starts from RestoreStartupState. Some cases destroy the main window or run start-up
// from another folder, so teardown looks for those two traces and restores the state again only
// when it finds one.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { RestoreStartupState(); }
    void TearDown() override {
        // Cleared before anything else, so that no made-up handle, such as the 7 and 9 of the
        // transport table, is still set when the window is destroyed or the next case begins.
        hWaveOut = hWaveIn = 0;
        // Only the leading characters up to the length of the executable's folder are compared, so
        // the file name behind it does not matter. A font path in a temporary folder differs and
        // forces the restore.
        if (!IsWindow(hwndMain) || std::strncmp(fontPath, ExecutableDir().c_str(), ExecutableDir().size()) != 0) {
            if (IsWindow(hwndMain)) DestroyWindow(hwndMain);
            RestoreStartupState();
        }
    }
};

} // namespace

TEST_F(StartupTest, SampleMemoryHalvesUntilAnAllocationSucceeds) {
    // Multiples of 44100 bytes, each half of the one before, rounded down: 15 / 2 is 7, 7 / 2 is
    // 3. The index is also the number of sizes refused before one succeeds.
    const int sizes[] = {60, 30, 15, 7, 3, 1};
    for (int failing = 0; failing < 6; ++failing) {
        SCOPED_TRACE(failing);
        DestroyWindow(hwndMain);
        // Strict mode and the program path are set after Reset and before InitInstance, which
        // looks for the glyph font in the folder of that path.
        pt::Reset();
        pt::SetStrict(true);
        pt::SetModulePath(ExecutableDir() + "/sonquill");
        const std::uint32_t largest = static_cast<std::uint32_t>(sizes[failing]) * 44100u;
        // Refuses whatever is larger than the size under test. With failing = 3 the limit is 7 *
        // 44100 = 308700 bytes, so 60, 30 and 15 times 44100 are turned down and 308700 is
        // granted. The limit is captured by value, since the hook outlives this pass of the loop.
        pt::SetAllocationFailure([largest](std::uint32_t bytes) { return bytes > largest; });
        ASSERT_EQ(InitInstance(1, SW_SHOWNORMAL), 1);
        EXPECT_EQ(bufferCapacity, static_cast<std::int32_t>(largest));
        EXPECT_NE(SampleBuffer, nullptr);
        // Reading the last byte also shows that the buffer reaches as far as bufferCapacity says.
        EXPECT_EQ(SampleBuffer[bufferCapacity - 1], 0); // zero-filled
        EXPECT_TRUE(pt::Boxes().empty());
    }
}

TEST_F(StartupTest, NoMemoryAtAllEndsStartupWithItsMessageAndExitCodeZero) {
    // The old window goes first, so that the IsWindow check at the end speaks for this start-up
    // alone.
    DestroyWindow(hwndMain);
    pt::Reset();
    pt::SetStrict(true);
    pt::SetModulePath(ExecutableDir() + "/sonquill");
    // The limit includes 44100 itself, the smallest size tried, so every step of the halving fails
    // while small requests still succeed.
    pt::SetAllocationFailure([](std::uint32_t bytes) { return bytes >= 44100; });
    // The return value does not tell a failed start-up from a normal end; the message box is the
    // only sign.
    EXPECT_EQ(WinMain(1, 0, "", SW_SHOWNORMAL), 0);
    ASSERT_EQ(pt::Boxes().size(), 1u);
    EXPECT_EQ(pt::Boxes()[0].text, "Not enough memory.");
    EXPECT_EQ(pt::Boxes()[0].title, "Sonquill");
    EXPECT_FALSE(IsWindow(hwndMain));
}

TEST_F(StartupTest, AMissingOrBrokenGlyphFontStopsStartup) {
    const std::string dir = TempDir();
    // The order matters: both cases share one folder, and the second leaves its bad file there, so
    // the missing case has to run first. The error number in the message tells them apart, 2 for
    // an absent file and 8 for one that does not load.
    struct Case { const char* name; bool present; unsigned error; } cases[] = {
        {"missing", false, 2}, {"not a font", true, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.present) std::ofstream(dir + "/sqglyphs.fon") << "this is not a font";
        pt::Reset();
        pt::SetStrict(true);
        // No file named sonquill is created here; the path serves only to lead start-up to this
        // folder.
        pt::SetModulePath(dir + "/sonquill");
        // Taken after Reset as a baseline, so the check below counts just the beep of this
        // start-up.
        const int beeps = pt::BeepCount();
        EXPECT_EQ(WinMain(1, 0, "", SW_SHOWNORMAL), 0);
        ASSERT_EQ(pt::Boxes().size(), 1u);
        EXPECT_EQ(pt::Boxes()[0].text,
                  "Cannot add font '" + dir + "/sqglyphs.fon'.  Error " + std::to_string(c.error) + ".");
        EXPECT_EQ(pt::Boxes()[0].title, "Error");
        EXPECT_EQ(pt::Boxes()[0].style, MB_ICONHAND | MB_OK);
        // The box has no owner window.
        EXPECT_EQ(pt::Boxes()[0].owner, 0u);
        EXPECT_EQ(pt::BeepCount(), beeps + 1);
    }
}

TEST_F(StartupTest, GlyphFontHasTheTransportAndReadoutGlyphs) {
    // Shows that start-up registered the family with Qt. The checks below read the font file
    // itself, so no substitute font can supply a missing glyph.
    EXPECT_TRUE(QFontDatabase::families().contains("Sonquill"));
    QRawFont raw(QString::fromStdString(ExecutableDir() + "/sqglyphs.fon"), 20);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), "Sonquill");
    // The first five characters are those of the button captions, and the other five complete the
    // set.
    for (char c : std::string("\"!#%@&'()*")) EXPECT_TRUE(raw.supportsCharacter(QChar(c))) << c;
}

TEST_F(StartupTest, ModuleDirectoryCutsAtTheLastSlash) {
    // Without a slash the path comes back whole, and with its only slash in front nothing is left,
    // not even the slash.
    struct Case { const char* path; const char* dir; } cases[] = {
        {"/opt/sonquill/bin/sonquill", "/opt/sonquill/bin"}, {"sonquill", "sonquill"}, {"/sonquill", ""}};
    for (const Case& c : cases) {
        pt::SetModulePath(c.path);
        char buffer[256];
        EXPECT_STREQ(ModuleDirectory(1, buffer, 256), c.dir);
    }
}

TEST_F(StartupTest, TransportButtonsFollowTheDocumentAndDevices) {
    // The rows follow a few rules. An open wave handle, in or out, leaves only stop enabled.
    // Otherwise rewind and to end need samples, play and loop need samples and an output device,
    // and record needs only an input device. A device of -1 means there is none.
    struct Case {
        std::int32_t count;
        std::int16_t out, in;
        HANDLE waveOut, waveIn;
        bool enabled[6]; // rewind, play, to end, stop, record, loop
    } cases[] = {
        {0, 0, 0, 0, 0, {false, false, false, false, true, false}},
        {100, 0, 0, 0, 0, {true, true, true, false, true, true}},
        {100, -1, 0, 0, 0, {true, false, true, false, true, false}},
        {100, 0, -1, 0, 0, {true, true, true, false, false, true}},
        {100, 0, 0, 7, 0, {false, false, false, true, false, false}},
        {100, 0, 0, 0, 9, {false, false, false, true, false, false}},
        {0, -1, -1, 0, 0, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        sampleCount = c.count;
        outputDevice = c.out;
        inputDevice = c.in;
        hWaveOut = c.waveOut;
        hWaveIn = c.waveIn;
        EnableTransportButtons();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(IsWindowEnabled(transportButtons[i].window), c.enabled[i]) << "case count " << c.count << " button " << i;
    }
    // The rows write straight to the program's globals, so the handles, the count and the devices
    // are put back by hand.
    hWaveOut = hWaveIn = 0;
    sampleCount = 0;
    outputDevice = inputDevice = -1;
}

TEST_F(StartupTest, ButtonsSitAlongTheBottomInSixths) {
    RECT client;
    GetClientRect(hwndMain, &client);
    // 18 points at 96 dots per inch: 18 * 96 / 72 = 24 pixels.
    const int h = MulDiv(18, 96, 72);
    const char* glyphs[6] = {"\"\"", "!", "!!", "#", "%", "@"};
    for (int i = 0; i < 6; ++i) {
        RECT r;
        ASSERT_TRUE(GetWindowRectOf(transportButtons[i].window, &r));
        // Multiplying before dividing keeps the rounding from adding up. In a client area 400 wide
        // the left edges are 0, 66, 133, 200, 266 and 333, while each button is 66 wide, so a gap
        // of one pixel can remain between neighbours.
        EXPECT_EQ(r.left, client.right * i / 6);
        EXPECT_EQ(r.top, client.bottom - h);
        EXPECT_EQ(r.right - r.left, client.right / 6);
        EXPECT_EQ(r.bottom - r.top, h);
        char text[8];
        GetWindowText(transportButtons[i].window, text, sizeof text);
        EXPECT_STREQ(text, glyphs[i]);
    }
    // A resized window lays the buttons out again.
    host::TopWindow* top = host::TopOf(hwndMain);
    top->resize(top->width() + 120, top->height() + 60);
    // The resize has to be processed before the client rectangle and the button positions are read
    // again.
    Pump();
    GetClientRect(hwndMain, &client);
    RECT last;
    GetWindowRectOf(transportButtons[5].window, &last);
    // The last button is enough here: its left edge moves with the width and its top with the
    // height.
    EXPECT_EQ(last.left, client.right * 5 / 6);
    EXPECT_EQ(last.top, client.bottom - h);
}

TEST_F(StartupTest, WindowCannotBeMadeSmallerThan400By250) {
    host::TopWindow* top = host::TopOf(hwndMain);
    // The limit applies to the top window, menu bar included, not to the client area.
    EXPECT_EQ(top->minimumSize(), QSize(400, 250));
}

namespace {
// One item or separator of the menu, flattened so that the nested popups can be compared as a
// plain list.
struct MenuLine {
    std::string path; // popup texts joined by '/', then the item text
    bool enabled;
    bool checked;
};

// Walks the popup depth first and in display order. A nested popup adds no line of its own; its
// text only lengthens the prefix, as in "&File/P&references/&Scale".
void collect(QMenu* menu, const std::string& prefix, std::vector<MenuLine>& out) {
    for (QAction* a : menu->actions()) {
        // A separator becomes "-" behind the prefix, always as enabled and unchecked, to match the
        // way the expected table writes it.
        if (a->isSeparator()) { out.push_back({prefix + "-", true, false}); continue; }
        const std::string text = a->text().toStdString();
        if (a->menu()) collect(a->menu(), prefix + text + "/", out);
        else out.push_back({prefix + text, a->isEnabled(), a->isCheckable() && a->isChecked()});
    }
}
} // namespace

TEST_F(StartupTest, MenuBarHasEveryItemWithItsTextAndInitialState) {
    // The order counts, since the lists are compared index by index. Texts keep the & of the
    // mnemonic and the key name after the tab. At the start only the Edit items are greyed, and
    // only Scale and Seconds are checked.
    const std::vector<MenuLine> expected = {
        {"&File/&New", true, false}, {"&File/&Open...", true, false}, {"&File/&Save", true, false},
        {"&File/Save &As...", true, false}, {"&File/-", true, false}, {"&File/&Devices...", true, false},
        {"&File/&Playback...", true, false}, {"&File/-", true, false},
        {"&File/P&references/&Scale", true, true}, {"&File/P&references/-", true, false},
        {"&File/P&references/S&econds", true, true}, {"&File/P&references/S&amples", true, false},
        {"&File/-", true, false}, {"&File/E&xit", true, false},
        {"&Edit/&Undo\tAlt+BkSp", false, false}, {"&Edit/-", true, false},
        {"&Edit/Cu&t\tShift+Del", false, false}, {"&Edit/&Copy\tCtrl+Ins", false, false},
        {"&Edit/&Paste\tShift+Ins", false, false}, {"&Edit/&Delete\tDel", false, false}, {"&Edit/-", true, false},
        {"&Edit/D&uplicate Selection", false, false}, {"&Edit/E&rase Selection", false, false},
        {"&Edit/&Insert Silence", false, false},
        {"&Transforms/&Fourier/&Polar FFT", true, false}, {"&Transforms/&Fourier/&Rectangular FFT", true, false},
        {"&Transforms/&Fourier/-", true, false}, {"&Transforms/&Fourier/&Polar IFT", true, false},
        {"&Transforms/&Fourier/&Rectangular IFT", true, false}, {"&Transforms/&Fourier/-", true, false},
        {"&Transforms/&Fourier/&Auto Spectrum", true, false},
        {"&Transforms/F&ilters/&Low Pass Filter", true, false}, {"&Transforms/F&ilters/&Band Pass", true, false},
        {"&Transforms/F&ilters/&High Pass", true, false}, {"&Transforms/F&ilters/Band &Reject", true, false},
        {"&Transforms/F&ilters/-", true, false}, {"&Transforms/F&ilters/&Approximate", true, false},
        {"&Transforms/-", true, false}, {"&Transforms/Ec&ho...", true, false}, {"&Transforms/&Volume...", true, false},
        {"&Transforms/&Reverse", true, false},
        {"&Waves/&Cosine", true, false}, {"&Waves/&Square", true, false}, {"&Waves/&Triangle", true, false},
        {"&Waves/Sa&wtooth", true, false}, {"&Waves/&Noise", true, false},
        {"&Zoom!", true, false},
        {"&Help/&Menu Commands", true, false}, {"&Help/&Controls", true, false}, {"&Help/&Help on Help", true, false},
        {"&Help/-", true, false}, {"&Help/&About Sonquill", true, false},
    };
    std::vector<MenuLine> actual;
    for (QAction* a : host::TopOf(hwndMain)->menuBar()->actions()) {
        // An entry of the bar without a popup, such as "&Zoom!", is itself the item.
        if (a->menu()) collect(a->menu(), a->text().toStdString() + "/", actual);
        else actual.push_back({a->text().toStdString(), a->isEnabled(), false});
    }
    // Must stop the test on a mismatch, because the loop indexes both lists by the expected size.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].path, expected[i].path) << i;
        EXPECT_EQ(actual[i].enabled, expected[i].enabled) << expected[i].path;
        EXPECT_EQ(actual[i].checked, expected[i].checked) << expected[i].path;
    }
}

namespace {
// Turns a key code of the accelerator table into the Qt key to type. Letters run in the same order
// on both sides, so 'P' becomes Key_A + 15, which is Key_P. A code without a case gives
// Key_unknown, so a new kind of key in the table needs a line here.
Qt::Key qtKey(std::uint16_t vk) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (vk - 'A'));
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_F1: return Qt::Key_F1;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    default: return Qt::Key_unknown;
    }
}
} // namespace

// Every entry of the 44-key table, typed as real key events, sends its command, also while
// the matching menu item is greyed and the transport buttons are disabled.
TEST_F(StartupTest, EveryAcceleratorKeySendsItsCommand) {
    ASSERT_EQ(AcceleratorCount(hAccel), 44);
    // These two checks secure the premise: Delete is greyed and the play button is disabled, so a
    // command that arrives came through the accelerator.
    ASSERT_TRUE(GetMenuState(GetMenu(hwndMain), IDM_DELETE, MF_BYCOMMAND) & MF_GRAYED);
    ASSERT_FALSE(IsWindowEnabled(transportButtons[1].window));
    struct Key { std::uint16_t vk; Qt::KeyboardModifiers mods; std::uint16_t id; };
    std::vector<Key> keys;
    for (int i = 0; i < SONQUILLACC_COUNT; ++i) {
        const AccelEntry& e = SONQUILLACC[i];
        // The flags combine freely, so an entry with both FSHIFT and FCONTROL is typed with both
        // modifiers held.
        Qt::KeyboardModifiers mods;
        if (e.flags & FSHIFT) mods |= Qt::ShiftModifier;
        if (e.flags & FCONTROL) mods |= Qt::ControlModifier;
        if (e.flags & FALT) mods |= Qt::AltModifier;
        keys.push_back({e.key, mods, e.id});
    }
    QWidget* client = host::ClientOf(hwndMain);
    for (const Key& k : keys) {
        // Reset empties the record of sent commands, so the first entry belongs to this key.
        // Strict mode is set again because the commands really run, and a box they open must not
        // block.
        pt::Reset();
        pt::SetStrict(true);
        QTest::keyClick(client, qtKey(k.vk), k.mods);
        // Guards front(), which must not be called on an empty list.
        ASSERT_FALSE(pt::SentCommands().empty()) << "key " << k.vk << " mods " << int(k.mods);
        EXPECT_EQ(pt::SentCommands().front(), k.id) << "key " << k.vk << " mods " << int(k.mods);
    }
    // Spot checks against the table as the user reads it.
    struct Spot { Qt::Key key; Qt::KeyboardModifiers mods; std::uint16_t id; } spots[] = {
        {Qt::Key_Backspace, Qt::AltModifier, IDM_UNDO}, {Qt::Key_Delete, Qt::ShiftModifier, IDM_CUT},
        {Qt::Key_Insert, Qt::ControlModifier, IDM_COPY}, {Qt::Key_Insert, Qt::ShiftModifier, IDM_PASTE},
        {Qt::Key_P, Qt::ControlModifier, IDM_PLAY}, {Qt::Key_L, Qt::ControlModifier, IDM_LOOPPLAY},
        {Qt::Key_End, Qt::ControlModifier, IDM_CTRLEND}, {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, IDM_CTRLSHIFTEND},
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, IDM_ZOOMOUT}, {Qt::Key_PageDown, Qt::ControlModifier, IDM_PAGEDOWN},
    };
    // The loop above takes its expected ids from the table itself and would accept a wrong entry;
    // these pairs are written out by hand.
    for (const Spot& s : spots) {
        pt::Reset();
        pt::SetStrict(true);
        QTest::keyClick(client, s.key, s.mods);
        ASSERT_FALSE(pt::SentCommands().empty());
        EXPECT_EQ(pt::SentCommands().front(), s.id);
    }
    // Keys outside the table send nothing (Alt+Left, Ctrl+Alt+Right, plain letters).
    for (auto [key, mods] : {std::pair{Qt::Key_Left, Qt::KeyboardModifiers(Qt::AltModifier)},
                             std::pair{Qt::Key_Right, Qt::KeyboardModifiers(Qt::AltModifier | Qt::ControlModifier)},
                             std::pair{Qt::Key_P, Qt::KeyboardModifiers()}}) {
        // Strict mode is not set again here, as no command is expected to run.
        pt::Reset();
        QTest::keyClick(client, key, mods);
        EXPECT_TRUE(pt::SentCommands().empty());
    }
}

TEST_F(StartupTest, ReportErrorAndAskQuestionBoxes) {
    ReportError("Cannot open '%s'.", "x.wav");
    // The text has no %s, so the name may be null. The last argument chooses the buttons: 0 gives
    // Yes and No, 1 adds Cancel.
    AskQuestion("Not enough memory for UNDO, continue?", nullptr, 0);
    AskQuestion("Save changes to %s?", "file", 1);
    ReportError("Needs %lu bytes", 4096ul);
    // Read only after all four calls, so the boxes stand in the order they were shown.
    const auto& b = pt::Boxes();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].text, "Cannot open 'x.wav'.");
    EXPECT_EQ(b[0].title, "Sonquill");
    // The information icon with a single OK button.
    EXPECT_EQ(b[0].style, 0x0040);
    EXPECT_EQ(b[0].owner, 0u);
    // The question icon with Yes and No; 0x0023 below is the same icon with Yes, No and Cancel.
    // Questions belong to the main window, while error boxes have no owner.
    EXPECT_EQ(b[1].style, 0x0024);
    EXPECT_EQ(b[1].owner, hwndMain);
    EXPECT_EQ(b[2].text, "Save changes to file?");
    EXPECT_EQ(b[2].style, 0x0023);
    EXPECT_EQ(b[3].text, "Needs 4096 bytes");
    EXPECT_EQ(pt::SystemSounds(),
              (std::vector<std::string>{"SystemAsterisk", "SystemQuestion", "SystemQuestion", "SystemAsterisk"}));
    // Unanswered in strict mode: a question without Cancel is answered No, with Cancel Cancel.
    EXPECT_EQ(pt::UnansweredCount(), 4);
}

TEST_F(StartupTest, LongFileNamesAreCutToTheMessageBuffer) {
    // With the tail the name has 321 characters, far more than the message can hold.
    std::string longName(300, 'n');
    longName += "/tail-of-the-name.wav";
    // Fills bytes 100 to 127 with a nonzero value, so the zero found at 127 must have been written
    // by the call and not left from before.
    std::memset(scratchText + 100, 0x5A, 28);
    ReportError("Cannot open '%s'.", longName.c_str());
    const std::string shown = pt::Boxes().back().text;
    // 127 characters and the terminator fill 128 bytes. The fixed text takes 13 in front and 2
    // behind, which leaves 112 for the name with its dots.
    EXPECT_EQ(shown.size(), 127u);
    EXPECT_EQ(shown.rfind("Cannot open '...", 0), 0u);
    // The name is cut at its front, so the file name at the end stays readable: 20 characters of
    // it plus the quote and the full stop make 22.
    EXPECT_EQ(shown.substr(shown.size() - 22), "tail-of-the-name.wav'.");
    EXPECT_EQ(scratchText[127], 0);
}
