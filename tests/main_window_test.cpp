// The main window procedure: mouse selection with autoscroll, sizing, closing, menus, timers.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>

#include <cstring>
#include <vector>

#include "document/sound_document.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "resources/sonquill.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "test_support.h"
#include "view/view_geometry.h"

using namespace platform;

namespace {

// The casts keep only the low 16 bits, so a negative coordinate packs into its own word without
// spilling into the other. The same packing serves as width and height for WM_SIZE.
LPARAM At(int x, int y) { return MAKELONG(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)); }

bool Greyed(std::uint16_t id) { return GetMenuState(GetMenu(hwndMain), id, MF_BYCOMMAND) & MF_GRAYED; }

// The tests drive one shared main window and global document state, so each starts from a restored
// state and must leave no drag running behind it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RestoreStartupState();
        // The pixel positions in the tests count on this size: with 1200 samples in view, one
        // pixel covers two samples, and the bottom eighth starts at y = 350.
        ResizeClient(600, 400);
    }
    void TearDown() override {
        // A failed ASSERT leaves a test body early, perhaps in mid-drag. The button-up message
        // ends the drag in the window procedure; the release after it resets Qt's own button
        // state.
        if (GetCapture() == hwndMain) SendMessage(hwndMain, WM_LBUTTONUP, 0, At(0, 0));
        QTest::mouseRelease(host::ClientOf(hwndMain), Qt::LeftButton); // no button left pressed for the next test
        Pump();
    }
    host::ClientArea* Client() { return host::ClientOf(hwndMain); }
};

} // namespace

// Follows one drag through its whole life: press, move inside, autoscroll to the start, beep,
// release. While dragging, selStart stays at the pressed sample and selEnd follows the pointer,
// even below selStart; only the release puts them in order.
TEST_F(MainWindowTest, DragRightToLeftBeyondTheEdgeAutoscrollsBeepsAndOrdersTheEnds) {
    LoadSamples(std::vector<std::uint8_t>(100000, 128));
    // Each 1000 of zoom halves the span: 100000, 50000, 25000 samples.
    ZoomView(SB_THUMBPOSITION, 2000); // span 25 000
    viewOrigin = 50000;
    Pump();
    ASSERT_EQ(VisibleSampleSpan(), 25000);

    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(480, 200));
    EXPECT_EQ(GetCapture(), hwndMain);
    // 480 of 600 pixels across a span of 25000 is 20000, added to the origin of 50000.
    EXPECT_EQ(selStart, 70000);
    EXPECT_EQ(selEnd, 70000);

    QTest::mouseMove(Client(), QPoint(300, 200));
    EXPECT_EQ(selEnd, 62500);
    EXPECT_EQ(timerKind, 0);

    // Beyond the left edge: half a span at once, then every 100 ms until the start is in view.
    QTest::mouseMove(Client(), QPoint(-25, 200));
    EXPECT_EQ(viewOrigin, 37500);
    EXPECT_EQ(timerKind, 1);
    // The pointer at x = -25 counts as the left edge, so the end equals the new origin, 50000 -
    // 12500.
    EXPECT_EQ(selEnd, 37500);
    EXPECT_EQ(platform::testing::BeepCount(), 0);
    // Polls for at most about two seconds and stops at the first beep. From 37500 it takes three
    // more half spans of 12500 to reach 0.
    for (int i = 0; i < 40 && platform::testing::BeepCount() == 0; ++i) QTest::qWait(50);
    EXPECT_EQ(viewOrigin, 0);
    EXPECT_EQ(selEnd, 0);
    EXPECT_EQ(platform::testing::BeepCount(), 1);
    EXPECT_EQ(timerKind, 1); // the timer is gone, the state stays until the pointer returns
    // Longer than two timer periods, so a timer still running would have beeped again.
    QTest::qWait(250);
    EXPECT_EQ(platform::testing::BeepCount(), 1); // no timer beeps on
    QTest::mouseMove(Client(), QPoint(-40, 200));
    EXPECT_EQ(platform::testing::BeepCount(), 2); // but every further move out there does
    EXPECT_EQ(selStart, 70000);
    EXPECT_LT(selEnd, selStart);

    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(-40, 200));
    EXPECT_EQ(timerKind, 0);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 70000);
}

TEST_F(MainWindowTest, PointerBackInsideStopsAutoscroll) {
    LoadSamples(std::vector<std::uint8_t>(100000, 128));
    ZoomView(SB_THUMBPOSITION, 2000);
    viewOrigin = 0;
    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
    QTest::mouseMove(Client(), QPoint(650, 200));
    // Half a span to the right. The end of the selection then sits on the right edge of the moved
    // view, one full span of 25000 further on.
    EXPECT_EQ(viewOrigin, 12500);
    EXPECT_EQ(timerKind, 1);
    EXPECT_EQ(selEnd, 12500 + 25000);
    QTest::mouseMove(Client(), QPoint(590, 200));
    EXPECT_EQ(timerKind, 0);
    // From here on the origin may not change: 250 ms would be time enough for two more scroll
    // steps.
    const std::int32_t origin = viewOrigin;
    QTest::qWait(250);
    EXPECT_EQ(viewOrigin, origin);
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(590, 200));
    EXPECT_EQ(platform::testing::BeepCount(), 0);
}

// With the whole sound in view there is nowhere to scroll, so leaving the client area on either
// side starts no timer and the position is held to the sound.
TEST_F(MainWindowTest, WholeSoundInViewNeitherScrollsNorBeeps) {
    LoadSamples(std::vector<std::uint8_t>(1200, 128));
    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_EQ(selStart, 600);
    QTest::mouseMove(Client(), QPoint(700, 200));
    QTest::mouseMove(Client(), QPoint(-30, 200));
    // One timer period is 100 ms, so a timer started by mistake would show itself here.
    QTest::qWait(150);
    EXPECT_EQ(viewOrigin, 0);
    EXPECT_EQ(timerKind, 0);
    EXPECT_EQ(platform::testing::BeepCount(), 0);
    EXPECT_EQ(selEnd, 0);
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(-30, 200));
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 600);
}

TEST_F(MainWindowTest, DraggingRepaintsNothingButTheHighlight) {
    LoadSamples(std::vector<std::uint8_t>(1200, 128));
    Pump();
    // The loop below proves something only if no repaint is pending beforehand, hence the Pump and
    // this check.
    ASSERT_FALSE(Client()->invalid);
    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
    for (int x = 110; x < 500; x += 13) {
        QTest::mouseMove(Client(), QPoint(x, 200));
        EXPECT_FALSE(Client()->invalid) << x; // no full repaint is asked for
    }
    // The loop stops at x = 487, so this move brings the end to pixel 500, which is sample 1000.
    QTest::mouseMove(Client(), QPoint(500, 200));
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 200));
    EXPECT_FALSE(Client()->invalid);
    EXPECT_EQ(selStart, 200);
    EXPECT_EQ(selEnd, 1000);
}

TEST_F(MainWindowTest, PressesCountOnlyAboveTheBottomEighth) {
    LoadSamples(std::vector<std::uint8_t>(1200, 128));
    SetSelection(10, 20);
    SendMessage(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, At(300, 350)); // 7 x 400 / 8 = 350: outside
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(selStart, 10);
    SendMessage(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, At(300, 349));
    EXPECT_EQ(GetCapture(), hwndMain);
    EXPECT_EQ(selStart, 600);
    EXPECT_EQ(selEnd, 600);
    // Moves without the button, or without the capture, are ignored.
    SendMessage(hwndMain, WM_MOUSEMOVE, 0, At(400, 200));
    EXPECT_EQ(selEnd, 600);
    SendMessage(hwndMain, WM_LBUTTONUP, 0, At(400, 200));
    SendMessage(hwndMain, WM_MOUSEMOVE, MK_LBUTTON, At(400, 200));
    EXPECT_EQ(selEnd, 600);
}

// The mapping is origin + x * span / width, rounded down: x = 1 gives 0.83 and stays at 250, x = 2
// gives 1.67 and so 251. At x = 600, just past the last pixel, it yields the end of the view, 750.
TEST_F(MainWindowTest, PositionMappingOfTheClientWidth) {
    LoadSamples(std::vector<std::uint8_t>(1000, 128));
    ZoomView(SB_THUMBPOSITION, 1000); // span 500
    viewOrigin = 250;
    EXPECT_EQ(PositionAtX(0), 250);
    EXPECT_EQ(PositionAtX(1), 250);
    EXPECT_EQ(PositionAtX(2), 251);
    EXPECT_EQ(PositionAtX(599), 250 + 499);
    EXPECT_EQ(PositionAtX(600), 750);
    // An empty sound maps every x tried here to 0.
    sampleCount = 0;
    viewOrigin = 0;
    EXPECT_EQ(PositionAtX(300), 0);
}

TEST_F(MainWindowTest, RightButtonClearsToACaretAtZero) {
    LoadSamples(std::vector<std::uint8_t>(1200, 128));
    ZoomView(SB_THUMBPOSITION, 1000);
    viewOrigin = 300;
    SetSelection(400, 800);
    ASSERT_FALSE(Greyed(IDM_CUT));
    QTest::mousePress(Client(), Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 0);
    // The caret at 0 lies left of the view, which shows 300 to 900, yet the view does not jump to
    // it.
    EXPECT_EQ(viewOrigin, 300);
    for (std::uint16_t id : {IDM_CUT, IDM_COPY, IDM_DELETE, IDM_DUPLICATE, IDM_ERASE, IDM_INSERTSILENCE})
        EXPECT_TRUE(Greyed(id)) << id;
    QTest::mouseRelease(Client(), Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
}

TEST_F(MainWindowTest, PaintBringsTheOriginBackIntoTheSound) {
    LoadSamples(std::vector<std::uint8_t>(1000, 128));
    ZoomView(SB_THUMBPOSITION, 1000);
    viewOrigin = 900;
    RedrawWindow(hwndMain, nullptr, 0, RDW_INVALIDATE);
    Pump();
    // The last origin that still fills the view is 1000 samples less the span of 500.
    EXPECT_EQ(viewOrigin, 500);
    viewOrigin = -5;
    RedrawWindow(hwndMain, nullptr, 0, RDW_INVALIDATE);
    Pump();
    EXPECT_EQ(viewOrigin, 0);
    // A paint without an update region does nothing.
    viewOrigin = 900;
    SendMessage(hwndMain, WM_PAINT, 0, 0);
    EXPECT_EQ(viewOrigin, 900);
    viewOrigin = 0;
}

TEST_F(MainWindowTest, MinimumSizeAndButtonLayout) {
    MINMAXINFO info;
    SendMessage(hwndMain, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 400);
    EXPECT_EQ(info.ptMinTrackSize.y, 250);
    EXPECT_EQ(host::TopOf(hwndMain)->minimumSize(), QSize(400, 250));

    // 18 points in pixels, for example 24 at 96 dpi. The button height follows the screen
    // resolution, while the width is a sixth of the client area.
    const int h = MulDiv(18, host::LogicalDpiY(), 72);
    ResizeClient(660, 420);
    for (int i = 0; i < 6; ++i) {
        RECT r;
        ASSERT_TRUE(GetWindowRectOf(transportButtons[i].window, &r));
        EXPECT_EQ(r.left, 660 * i / 6) << i;
        EXPECT_EQ(r.top, 420 - h) << i;
        EXPECT_EQ(r.right - r.left, 110) << i;
        EXPECT_EQ(r.bottom - r.top, h) << i;
    }
    // Minimised: the buttons stay where they are; restored: laid out again.
    SetWindowPos(transportButtons[5].window, 0, 7, 9, 50, 20, SWP_NOZORDER);
    SendMessage(hwndMain, WM_SIZE, SIZE_MINIMIZED, 0);
    RECT r;
    GetWindowRectOf(transportButtons[5].window, &r);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
    SendMessage(hwndMain, WM_SIZE, SIZE_RESTORED, At(660, 420));
    GetWindowRectOf(transportButtons[5].window, &r);
    EXPECT_EQ(r.left, 550);
    EXPECT_EQ(r.top, 420 - h);
}

TEST_F(MainWindowTest, CloseRequestFromOutside) {
    // Unmodified: the loop ends without a question.
    SendMessage(hwndMain, WM_CLOSE, 0, 0);
    EXPECT_TRUE(platform::testing::QuitPosted());
    EXPECT_TRUE(platform::testing::Boxes().empty());
    // Closing only posts the quit; the window itself outlives the message.
    EXPECT_TRUE(IsWindow(hwndMain));

    struct Case { int answer; bool quits; };
    for (const Case c : {Case{IDCANCEL, false}, Case{IDNO, true}}) {
        // Clears the quit and the boxes recorded by the previous close, which would otherwise
        // spoil the counts of this pass.
        platform::testing::Reset();
        platform::testing::SetStrict(true);
        modified = 1;
        std::strcpy(fileTitle, "TAKE.WAV");
        // The answer must be queued first, because SendMessage returns only after the box has been
        // dealt with.
        platform::testing::AnswerNextBox(c.answer);
        SendMessage(hwndMain, WM_CLOSE, 0, 0);
        ASSERT_EQ(platform::testing::Boxes().size(), 1u);
        EXPECT_EQ(platform::testing::Boxes()[0].text, "Save changes to TAKE.WAV?");
        EXPECT_EQ(platform::testing::QuitPosted(), c.quits) << c.answer;
    }
    modified = 0;
}

// Close from the system menu takes another route than WM_CLOSE: it sends the IDM_EXIT command, and
// the question about saving comes from there.
TEST_F(MainWindowTest, SystemCloseOfAModifiedDocumentAsksAndCancelKeepsRunning) {
    modified = 1;
    std::strcpy(fileTitle, "TAKE.WAV");
    platform::testing::AnswerNextBox(IDCANCEL);
    SendMessage(hwndMain, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(platform::testing::Boxes().size(), 1u);
    EXPECT_TRUE(IsWindow(hwndMain));
    ASSERT_FALSE(platform::testing::SentCommands().empty());
    EXPECT_EQ(platform::testing::SentCommands()[0], IDM_EXIT);
    modified = 0;
}

TEST_F(MainWindowTest, TimerMessagesFollowTheTimerKind) {
    LoadSamples(std::vector<std::uint8_t>(100000, 128));
    ZoomView(SB_THUMBPOSITION, 2000);
    viewOrigin = 50000;
    SendMessage(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, At(300, 200));
    timerKind = 0;
    SendMessage(hwndMain, WM_TIMER, 1, 0); // the id does not matter, the kind does
    EXPECT_EQ(viewOrigin, 50000);
    SendMessage(hwndMain, WM_LBUTTONUP, 0, At(300, 200));
}

// When no timer can be started, timerKind stays 0 and the drag still scrolls, half a span for each
// move outside: 0, 12500, 25000.
TEST_F(MainWindowTest, NoTimerMeansEachMoveScrollsOnce) {
    LoadSamples(std::vector<std::uint8_t>(100000, 128));
    ZoomView(SB_THUMBPOSITION, 2000);
    viewOrigin = 0;
    platform::testing::SetTimersFail(true);
    SendMessage(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, At(300, 200));
    SendMessage(hwndMain, WM_MOUSEMOVE, MK_LBUTTON, At(700, 200));
    EXPECT_EQ(timerKind, 0);
    EXPECT_EQ(viewOrigin, 12500);
    SendMessage(hwndMain, WM_MOUSEMOVE, MK_LBUTTON, At(700, 200));
    EXPECT_EQ(viewOrigin, 25000);
    // Timers are allowed again before the drag ends, so the failure does not reach later tests.
    platform::testing::SetTimersFail(false);
    SendMessage(hwndMain, WM_LBUTTONUP, 0, At(700, 200));
}

TEST_F(MainWindowTest, MenuOpeningSetsPastePlaybackAndUndo) {
    const HMENU menu = GetMenu(hwndMain);
    // Both items are enabled first, so that finding them grey proves the popup message did it.
    EnableMenuItem(menu, IDM_PASTE, MF_ENABLED);
    EnableMenuItem(menu, IDM_UNDO, MF_ENABLED);
    const std::int16_t device = outputDevice;
    // -1 stands for no output device and greys playback; device 0 is a valid one and enables it
    // again.
    outputDevice = -1;
    SendMessage(hwndMain, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), 1);
    EXPECT_TRUE(Greyed(IDM_PASTE));  // the clipboard is empty
    EXPECT_TRUE(Greyed(IDM_UNDO));   // no snapshot
    EXPECT_TRUE(Greyed(IDM_PLAYBACK));
    outputDevice = 0;
    SendMessage(hwndMain, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), 0);
    EXPECT_FALSE(Greyed(IDM_PLAYBACK));
    outputDevice = device;
}

TEST_F(MainWindowTest, ScrollBarsScrollAndZoom) {
    LoadSamples(std::vector<std::uint8_t>(100000, 128));
    SendMessage(hwndMain, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(zoomLevel, 1000);
    SendMessage(hwndMain, WM_HSCROLL, SB_LINEDOWN, 0);
    // One line is half a span, and the span is 50000 at zoom 1000.
    EXPECT_EQ(viewOrigin, 25000);
    SendMessage(hwndMain, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(30000, 0));
    // The thumb position is not a sample number: 30000 lands on 50000, the last origin at which a
    // span of 50000 still fits.
    EXPECT_EQ(viewOrigin, 50000);
    // The vertical thumb position, by contrast, is taken as the zoom level itself, and the scroll
    // bar must show the same value afterwards.
    SendMessage(hwndMain, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG(3000, 0));
    EXPECT_EQ(zoomLevel, 3000);
    EXPECT_EQ(GetScrollPos(hwndMain, SB_VERT), 3000);
}
