// The caret, selection and zoom keys, rewind and to end, and an editing session typed as keys.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <vector>

#include "document/sound_document.h"
#include "editing/undo.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "test_support.h"
#include "view/view_geometry.h"

using namespace platform;
namespace pt = platform::testing;
using Bytes = std::vector<std::uint8_t>;

namespace {

void command(std::uint16_t id) { SendMessage(hwndMain, WM_COMMAND, id, 0); }

Bytes pattern(std::int32_t n) {
    Bytes v(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(1 + i % 251);
    return v;
}

Bytes sound() { return Bytes(SampleBuffer, SampleBuffer + sampleCount); }

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RestoreStartupState();
        savedRect = clientRect;
        savedCapacity = bufferCapacity;
    }
    void TearDown() override {
        clientRect = savedRect;
        bufferCapacity = savedCapacity;
    }
    // The view state a case starts from; no paint runs in between, so it stays as set.
    void view(std::int32_t count, std::int16_t zoom, std::int32_t origin, int width) {
        LoadSamples(pattern(count));
        zoomLevel = zoom;
        viewOrigin = origin;
        clientRect.right = width;
    }
    RECT savedRect{};
    std::int32_t savedCapacity = 0;
};

} // namespace

// Every caret and selection command from one state: 20000 samples at zoom 1000 (span 10000) in a
// 100-pixel window (step 100), view from 5000, anchor 8000, moving end 9000.
TEST_F(NavigationTest, EachCommandFromOneState) {
    struct Case {
        const char* name;
        std::uint16_t id;
        std::int32_t selStart, selEnd;
    } cases[] = {
        {"left", IDM_LEFT, 8900, 8900},
        {"right", IDM_RIGHT, 9100, 9100},
        {"shift+left", IDM_SHIFTLEFT, 8000, 8900},
        {"shift+right", IDM_SHIFTRIGHT, 8000, 9100},
        {"page up from the anchor, clamped", IDM_PAGEUP, 0, 0},
        {"page down from the anchor", IDM_PAGEDOWN, 18000, 18000},
        {"home: left edge of the view", IDM_HOME, 5000, 5000},
        {"end: right edge of the view", IDM_END, 15000, 15000},
        {"ctrl+home", IDM_CTRLHOME, 0, 0},
        {"ctrl+end", IDM_CTRLEND, 20000, 20000},
        {"shift+page up, clamped", IDM_SHIFTPAGEUP, 8000, 0},
        {"shift+page down", IDM_SHIFTPAGEDOWN, 8000, 19000},
        {"shift+home", IDM_SHIFTHOME, 8000, 5000},
        {"shift+end", IDM_SHIFTEND, 8000, 15000},
        {"ctrl+shift+home", IDM_CTRLSHIFTHOME, 8000, 0},
        {"ctrl+shift+end", IDM_CTRLSHIFTEND, 8000, 20000},
        {"rewind", IDM_REWIND, 0, 0},
        {"to end", IDM_TOEND, 20000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreStartupState();
        view(20000, 1000, 5000, 100);
        ASSERT_EQ(VisibleSampleSpan(), 10000);
        SetSelection(8000, 9000);
        command(c.id);
        EXPECT_EQ(selStart, c.selStart);
        EXPECT_EQ(selEnd, c.selEnd);
        EXPECT_EQ(sampleCount, 20000);
        EXPECT_EQ(modified, 0);
    }
}

// The step of one pixel column: span / width, at least 1; with no width, a whole span.
TEST_F(NavigationTest, StepOfOnePixelColumn) {
    struct Case {
        const char* name;
        std::int32_t count;
        std::int16_t zoom;
        int width;
        std::uint16_t id;
        std::int32_t from, to;
    } cases[] = {
        {"1 000 000 samples in 500 pixels", 1000000, 0, 500, IDM_LEFT, 10000, 8000},
        {"span below the width", 1000000, 15000, 500, IDM_RIGHT, 10000, 10001},
        {"no width: one span", 1000000, 1000, 0, IDM_LEFT, 600000, 100000},
        {"no width and no span: 1", 10, 30000, 0, IDM_RIGHT, 5, 6},
        {"negative width taken as none", 1000000, 1000, -20, IDM_RIGHT, 100000, 600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreStartupState();
        view(c.count, c.zoom, 0, c.width);
        SetSelection(c.from, c.from);
        command(c.id);
        EXPECT_EQ(selStart, c.to);
        EXPECT_EQ(selEnd, c.to);
    }
}

// Shift+Left from a caret at 5000 with step 100 selects [4900, 5000); Delete removes those 100.
TEST_F(NavigationTest, ShiftLeftThenDeleteRemovesTheStep) {
    view(50000, 0, 0, 500);
    const Bytes base = sound();
    SetSelection(5000, 5000);
    command(IDM_SHIFTLEFT);
    EXPECT_EQ(selStart, 5000);
    EXPECT_EQ(selEnd, 4900);
    command(IDM_DELETE);
    Bytes expected = base;
    expected.erase(expected.begin() + 4900, expected.begin() + 5000);
    EXPECT_EQ(sound(), expected);
    EXPECT_EQ(selStart, 4900);
    EXPECT_EQ(selEnd, 4900);
}

// The extending arrows track the anchor: the moving end may leave the view without a scroll.
// The extending page keys track the moving end and scroll to it.
TEST_F(NavigationTest, ExtendingKeysTrackTheirEnd) {
    view(20000, 1000, 5000, 100);
    SetSelection(8000, 5000);
    command(IDM_SHIFTLEFT);
    EXPECT_EQ(selStart, 8000);
    EXPECT_EQ(selEnd, 4900);
    EXPECT_EQ(viewOrigin, 5000);
    command(IDM_CTRLSHIFTLEFT); // also anchored
    EXPECT_EQ(viewOrigin, 5000);
    EXPECT_EQ(selStart, 8000);

    SetSelection(8000, 5000);
    command(IDM_SHIFTPAGEUP);
    EXPECT_EQ(selStart, 8000);
    EXPECT_EQ(selEnd, 0);
    EXPECT_LE(viewOrigin, selEnd);
    EXPECT_GT(viewOrigin + VisibleSampleSpan(), selEnd);
}

// Ctrl+Right and Ctrl+Left step from one sign change or silence boundary to the next; the
// Shift forms keep the anchor.
TEST_F(NavigationTest, SignChangeJumps) {
    LoadSamples({130, 140, 128, 120});
    SampleBuffer[4] = 200; // beyond the sound: must not count as a sample
    clientRect.right = 100;
    struct Step {
        std::uint16_t id;
        std::int32_t selStart, selEnd;
    } steps[] = {
        {IDM_CTRLRIGHT, 2, 2}, {IDM_CTRLRIGHT, 3, 3}, {IDM_CTRLRIGHT, 4, 4}, {IDM_CTRLRIGHT, 4, 4},
        // From the end the last sample (120, below silence) is the reference.
        {IDM_CTRLLEFT, 2, 2}, {IDM_CTRLLEFT, 1, 1}, {IDM_CTRLLEFT, 0, 0}, {IDM_CTRLLEFT, 0, 0},
        {IDM_CTRLSHIFTRIGHT, 0, 2}, {IDM_CTRLSHIFTRIGHT, 0, 3}, {IDM_CTRLSHIFTRIGHT, 0, 4},
        {IDM_CTRLSHIFTLEFT, 0, 2}, {IDM_CTRLSHIFTLEFT, 0, 1}, {IDM_CTRLSHIFTLEFT, 0, 0},
    };
    SetSelection(0, 0);
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << n++);
        command(s.id);
        EXPECT_EQ(selStart, s.selStart);
        EXPECT_EQ(selEnd, s.selEnd);
    }
    // A run of one class to the very start: the scan never reads below position 1.
    LoadSamples({100, 100, 100, 100, 100});
    SetSelection(4, 4);
    command(IDM_CTRLLEFT);
    EXPECT_EQ(selEnd, 0);
    SetSelection(2, 1);
    command(IDM_CTRLSHIFTRIGHT);
    EXPECT_EQ(selStart, 2);
    EXPECT_EQ(selEnd, 5);
}

// Ctrl+End goes to the end of the sound even when the buffer's free room is below the span.
TEST_F(NavigationTest, CtrlEndReachesTheEndOfANearlyFullBuffer) {
    bufferCapacity = 30000;
    view(29990, 0, 0, 100);
    SetSelection(100, 100);
    command(IDM_CTRLEND);
    EXPECT_EQ(selStart, 29990);
    EXPECT_EQ(selEnd, 29990);
}

// Zoom keys, and all keys on an empty sound.
TEST_F(NavigationTest, ZoomKeysAndTheEmptySound) {
    view(20000, 0, 0, 100);
    command(IDM_ZOOMOUT); // already at the widest
    EXPECT_EQ(zoomLevel, 0);
    command(IDM_ZOOMIN);
    EXPECT_EQ(zoomLevel, 1000);
    EXPECT_EQ(VisibleSampleSpan(), 10000);
    command(IDM_ZOOMOUT);
    EXPECT_EQ(zoomLevel, 0);

    RestoreStartupState();
    clientRect.right = 100;
    for (std::uint16_t id = IDM_ZOOMOUT; id <= IDM_CTRLSHIFTRIGHT; ++id) {
        SCOPED_TRACE(id);
        command(id);
        EXPECT_EQ(zoomLevel, 0);
        EXPECT_EQ(selStart, 0);
        EXPECT_EQ(selEnd, 0);
        EXPECT_EQ(viewOrigin, 0);
    }
}

// Rewind and to end move the view only when part of the sound is hidden.
TEST_F(NavigationTest, RewindAndToEnd) {
    view(20000, 0, 0, 100);
    SetSelection(700, 900);
    command(IDM_REWIND);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 0);
    EXPECT_EQ(viewOrigin, 0);
    command(IDM_TOEND);
    EXPECT_EQ(selStart, 20000);
    EXPECT_EQ(viewOrigin, 0);

    view(20000, 1000, 5000, 100);
    command(IDM_REWIND);
    EXPECT_EQ(viewOrigin, 0);
    command(IDM_TOEND);
    EXPECT_EQ(selEnd, 20000);
    EXPECT_EQ(viewOrigin, 10000);
}

// A session typed as real keys: select with Shift+Right, cut, move, paste, undo the paste.
TEST_F(NavigationTest, KeyboardEditingSession) {
    LoadSamples(pattern(1000));
    const Bytes base = sound();
    zoomLevel = 0;
    viewOrigin = 0;
    QWidget* client = host::ClientOf(hwndMain);
    Pump(); // the client rectangle of the real window
    ASSERT_GT(clientRect.right, 0);
    const std::int32_t step = std::max<std::int32_t>(1, 1000 / clientRect.right);
    SetSelection(100, 100);
    for (int i = 0; i < 3; ++i) QTest::keyClick(client, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(selStart, 100);
    ASSERT_EQ(selEnd, 100 + 3 * step);
    QTest::keyClick(client, Qt::Key_Delete, Qt::ShiftModifier); // cut
    Bytes expected = base;
    const Bytes cut(base.begin() + 100, base.begin() + 100 + 3 * step);
    expected.erase(expected.begin() + 100, expected.begin() + 100 + 3 * step);
    EXPECT_EQ(sound(), expected);
    QTest::keyClick(client, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(selEnd, 0);
    QTest::keyClick(client, Qt::Key_Insert, Qt::ShiftModifier); // paste
    const Bytes afterCut = expected;
    expected.insert(expected.begin(), cut.begin(), cut.end());
    EXPECT_EQ(sound(), expected);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 3 * step);
    QTest::keyClick(client, Qt::Key_Backspace, Qt::AltModifier); // undo the paste
    EXPECT_EQ(sound(), afterCut);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 0);
    EXPECT_EQ(pt::UnansweredCount(), 0);
    EXPECT_TRUE(pt::Boxes().empty());
}
