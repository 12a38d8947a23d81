// The view geometry: zoom law, horizontal scrolling, zoom requests, reveal by whole spans, Zoom!.
#include <gtest/gtest.h>

#include "document/sound_document.h"
#include "platform/platform.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "test_support.h"
#include "view/view_geometry.h"

using namespace platform;

namespace {

class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override { RestoreStartupState(); }
    // Sets only the length, since the geometry depends on the count and not on the sample values.
    // Pump handles the paints still waiting, so that repaintPending later reports just what the
    // test itself caused.
    void sound(std::int32_t n) {
        sampleCount = n;
        SetSelection(0, 0);
        Pump();
    }
    static bool repaintPending() { return GetUpdateRect(hwndMain, nullptr, false); }
    // Both bars run from 0 to 30000. The horizontal thumb is viewOrigin * 30000 / (sampleCount -
    // span), truncated; the vertical one equals zoomLevel.
    static int hThumb() { return GetScrollPos(hwndMain, SB_HORZ); }
    static int vThumb() { return GetScrollPos(hwndMain, SB_VERT); }
};

} // namespace

// The span is count / 2^(level / 1000), truncated: 100000 at level 1 is 99930.7, so 99930, and
// 2646000 at 20000 is 2.52, so 2. Deep zoom can reach a span of 0, which the scrolling code has to
// cope with.
TEST_F(GeometryTest, ZoomLaw) {
    struct Case { std::int32_t count; std::int16_t level; std::int32_t span; } cases[] = {
        {100000, 0, 100000}, {100000, 1000, 50000}, {100000, 1, 99930}, {441000, 3322, 44097},
        {100, 30000, 0}, {0, 5000, 0}, {2646000, 30000, 0}, {2646000, 20000, 2},
    };
    for (const Case& c : cases) {
        sampleCount = c.count;
        zoomLevel = c.level;
        EXPECT_EQ(VisibleSampleSpan(), c.span) << c.count << " @" << c.level;
    }
}

// The span equals the count, so the furthest origin is 0. The thumb ratio would then divide by
// zero, and 0 is expected instead.
TEST_F(GeometryTest, WholeSoundInViewIgnoresEveryHorizontalRequest) {
    sound(100000);
    for (std::uint16_t code : {SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM, SB_THUMBPOSITION}) {
        ScrollHorizontally(code, 20000);
        EXPECT_EQ(viewOrigin, 0);
        EXPECT_EQ(hThumb(), 0);
        EXPECT_FALSE(repaintPending());
    }
}

// A line moves half a span and a page a whole one, held between 0 and 100000 - 50000. Thumb 9000
// gives 9000 * 50000 / 30000 = 15000. Track and end-scroll requests leave the view alone.
TEST_F(GeometryTest, LineAndPageStepsAtZoom1000) {
    sound(100000);
    ZoomView(SB_THUMBPOSITION, 1000);
    ASSERT_EQ(VisibleSampleSpan(), 50000);
    struct Step { std::uint16_t code; std::uint16_t thumb; std::int32_t origin; int thumbAfter; } steps[] = {
        {SB_LINEDOWN, 0, 25000, 15000}, {SB_LINEDOWN, 0, 50000, 30000}, {SB_LINEDOWN, 0, 50000, 30000},
        {SB_PAGEUP, 0, 0, 0},           {SB_PAGEDOWN, 0, 50000, 30000}, {SB_LINEUP, 0, 25000, 15000},
        {SB_TOP, 0, 0, 0},              {SB_THUMBPOSITION, 30000, 50000, 30000},
        {SB_THUMBPOSITION, 9000, 15000, 9000}, {SB_THUMBTRACK, 0, 15000, 9000}, {SB_BOTTOM, 0, 50000, 30000},
        {SB_ENDSCROLL, 0, 50000, 30000},
    };
    for (const Step& s : steps) {
        const std::int32_t before = viewOrigin;
        // Clears the paint left by the previous step; a request that does not move the origin must
        // not ask for a new one.
        Pump();
        ScrollHorizontally(s.code, s.thumb);
        EXPECT_EQ(viewOrigin, s.origin) << "request " << s.code;
        EXPECT_EQ(hThumb(), s.thumbAfter) << "request " << s.code;
        EXPECT_EQ(repaintPending(), before != s.origin) << "request " << s.code;
    }
}

TEST_F(GeometryTest, SpanOfOneAndZero) {
    sound(3);
    ZoomView(SB_THUMBPOSITION, 1500); // span trunc(3 / 2^1.5) = 1
    ASSERT_EQ(VisibleSampleSpan(), 1);
    ScrollHorizontally(SB_LINEDOWN, 0);
    EXPECT_EQ(viewOrigin, 0); // half of 1 is 0
    ScrollHorizontally(SB_PAGEDOWN, 0);
    EXPECT_EQ(viewOrigin, 1);
    // Level 30000 makes the span trunc(3 / 2^30) = 0, so a page step has no length; only the
    // bounds of the origin are checked.
    ZoomView(SB_BOTTOM, 0);
    ASSERT_EQ(VisibleSampleSpan(), 0);
    ScrollHorizontally(SB_PAGEDOWN, 0);
    ScrollHorizontally(SB_PAGEUP, 0);
    EXPECT_GE(viewOrigin, 0);
    EXPECT_LE(viewOrigin, 3);
}

// A line step changes the level by 1000, so 30 steps reach the limit of 30000. A page step is
// 2000, as in 29000 to 27000, and the level stops at 0.
TEST_F(GeometryTest, ThirtyZoomStepsThenNoMore) {
    sound(100000);
    for (int i = 1; i <= 30; ++i) {
        Pump();
        ZoomView(SB_LINEDOWN, 0);
        EXPECT_EQ(zoomLevel, i * 1000);
        EXPECT_EQ(vThumb(), i * 1000);
        EXPECT_TRUE(repaintPending());
    }
    Pump();
    ZoomView(SB_LINEDOWN, 0);
    EXPECT_EQ(zoomLevel, 30000);
    EXPECT_FALSE(repaintPending());
    ZoomView(SB_LINEUP, 0);
    EXPECT_EQ(zoomLevel, 29000);
    EXPECT_EQ(vThumb(), 29000);
    EXPECT_TRUE(repaintPending());
    // The position 5 sent with a track request must not be taken as a level.
    for (std::uint16_t code : {SB_THUMBTRACK, SB_ENDSCROLL}) {
        Pump();
        ZoomView(code, 5);
        EXPECT_EQ(zoomLevel, 29000);
        EXPECT_FALSE(repaintPending());
    }
    ZoomView(SB_PAGEUP, 0);
    EXPECT_EQ(zoomLevel, 27000);
    ZoomView(SB_TOP, 0);
    EXPECT_EQ(zoomLevel, 0);
    ZoomView(SB_PAGEUP, 0);
    EXPECT_EQ(zoomLevel, 0);
}

TEST_F(GeometryTest, ZoomInKeepsTheLeftEdgeAndZoomOutStaysInsideTheSound) {
    sound(100000);
    ZoomView(SB_THUMBPOSITION, 2000); // span 25000
    ScrollHorizontally(SB_THUMBPOSITION, 30000);
    ASSERT_EQ(viewOrigin, 75000);
    ZoomView(SB_LINEDOWN, 0); // span 12500: the left edge stays
    EXPECT_EQ(viewOrigin, 75000);
    // The origin is unchanged but the thumb moves, because the furthest origin grew from 75000 to
    // 87500: 75000 * 30000 / 87500 is 25714 after truncation.
    EXPECT_EQ(hThumb(), static_cast<int>(75000 * 30000.0 / (100000 - 12500)));
    ZoomView(SB_PAGEUP, 0); // span 50000: the view is pulled back to end at the end
    // The furthest origin is now 100000 - 50000, so 75000 no longer fits and the thumb lands at
    // its end.
    EXPECT_EQ(viewOrigin, 50000);
    EXPECT_EQ(hThumb(), 30000);
}

// The expected levels lie just above 1000 * log2(count / selection length): 3321.9 gives 3322, and
// selecting the whole sound gives 1 rather than 0. The span therefore comes out slightly shorter
// than the selection, 44097 against 44100.
TEST_F(GeometryTest, ZoomToSelection) {
    struct Case {
        std::int32_t count, low, high;
        std::int16_t level;
        std::int32_t span, origin;
    } cases[] = {
        {441000, 44100, 88200, 3322, 44097, 44100},
        {100000, 0, 100000, 1, 99930, 0},
    };
    for (const Case& c : cases) {
        RestoreStartupState();
        sound(c.count);
        SetSelection(c.low, c.high);
        for (int press = 0; press < 2; ++press) { // a second press gives the same view
            ZoomToSelection();
            EXPECT_EQ(zoomLevel, c.level);
            EXPECT_EQ(VisibleSampleSpan(), c.span);
            EXPECT_EQ(viewOrigin, c.origin);
            EXPECT_EQ(vThumb(), c.level);
            // The second press leaves the view as it was and still asks for a repaint.
            EXPECT_TRUE(repaintPending());
            Pump();
        }
    }
    // An empty selection changes nothing.
    RestoreStartupState();
    sound(5000);
    SetSelection(100, 100);
    Pump();
    ZoomToSelection();
    EXPECT_EQ(zoomLevel, 0);
    EXPECT_FALSE(repaintPending());
}

// The selection touches the end of the sound, so an origin of 9990 leaves room for a span of at
// most 10.
TEST_F(GeometryTest, ZoomToTheLastSamplesKeepsTheViewInsideTheSound) {
    sound(10000);
    SetSelection(9990, 10000);
    ZoomToSelection();
    EXPECT_LE(viewOrigin + VisibleSampleSpan(), sampleCount);
    EXPECT_GE(viewOrigin, 0);
}

TEST_F(GeometryTest, SelectAndRevealMovesByWholeSpans) {
    sound(1000000);
    ZoomView(SB_THUMBPOSITION, 3000); // span 125000
    const std::int32_t span = VisibleSampleSpan();
    ASSERT_EQ(span, 125000);
    Pump();
    // The target 312500 lies between 250000 and 375000, so the view moves two whole spans from 0
    // instead of putting the target at its left edge.
    SelectAndReveal(0, span * 5 / 2, span * 5 / 2); // two and a half spans to the right
    EXPECT_EQ(viewOrigin, 2 * span);
    EXPECT_EQ(selStart, span * 5 / 2);
    EXPECT_EQ(hThumb(), static_cast<int>(2.0 * span * 30000.0 / (1000000 - span)));
    EXPECT_TRUE(repaintPending());

    Pump();
    SelectAndReveal(0, 2 * span + 10, 2 * span + 10); // in view: no scrolling
    EXPECT_EQ(viewOrigin, 2 * span);
    EXPECT_FALSE(repaintPending());

    Pump();
    SelectAndReveal(0, 3 * span, 3 * span); // the right edge counts as out of view: a repaint,
    EXPECT_EQ(viewOrigin, 2 * span);        // though no whole span needs adding
    EXPECT_TRUE(repaintPending());

    SelectAndReveal(1, 0, 10); // the moving end leads
    EXPECT_EQ(viewOrigin, 0);

    SelectAndReveal(0, -500, 2000000); // both ends are clamped into the sound
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 1000000);

    // With 1 as first argument the view follows the last argument: following the start at 0 would
    // leave the origin at 0, not at 875000.
    SelectAndReveal(1, 0, 1000000); // never beyond the end of the sound
    EXPECT_EQ(viewOrigin, 1000000 - span);
}

// Steps of a zero span would never reach the target, so returning at all is the main point here;
// the origin must also stay within the sound.
TEST_F(GeometryTest, RevealWithAZeroSpanEnds) {
    sound(50);
    ZoomView(SB_BOTTOM, 0);
    ASSERT_EQ(VisibleSampleSpan(), 0);
    SelectAndReveal(0, 40, 40);
    EXPECT_EQ(selStart, 40);
    EXPECT_GE(viewOrigin, 0);
    EXPECT_LE(viewOrigin, 50);
    // The target now lies to the left, and an origin above 3 would leave it out of view.
    SelectAndReveal(0, 3, 3);
    EXPECT_LE(viewOrigin, 3);
}
