// The waveform painting and its scale, checked on the pixels of the client area's image.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "document/sound_document.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "test_support.h"
#include "view/view_geometry.h"
#include "view/waveform_painting.h"

using namespace platform;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000;

// PaintWaveform follows this check mark when it next runs; changing it here draws nothing.
void SetScale(bool on) { CheckMenuItem(GetMenu(hwndMain), IDM_SCALE, on ? MF_CHECKED : MF_UNCHECKED); }

// The waveform area that PaintWaveform clears: rows p18 + 1 .. H - p18 - 2.
int AreaTop() { return P18() + 1; }
// Exclusive limit: at a height of 400 and a P18() of 24 the area is rows 25 to 374.
int AreaBottom() { return clientRect.bottom - P18() - 1; }

// Paints only the waveform (no highlight, no readout) into a context got outside painting.
void PaintOnly(std::int32_t first, std::int32_t end) {
    // Goes round Repaint, so that the strip and the highlight stay as they are and two paintings
    // can be compared over the whole image.
    const HDC dc = GetDC(hwndMain);
    PaintWaveform(dc, first, end);
    ReleaseDC(hwndMain, dc);
}

// The algorithm as written: one addition of the step per sample, every sample looked at.
void LiteralPaint(HDC dc, std::int32_t first, std::int32_t end) {
    // Slow reference for PaintWaveform. For each column it keeps the smallest and largest y, draws
    // them as one stroke when x enters the next column, and ends at the last sample's height. It
    // neither clears the area nor draws a ruler, so the caller must do the first and switch off
    // the second.
    const int W = clientRect.right, H = clientRect.bottom;
    const int mid = H / 2;
    // Negative because y grows downwards. At a height of 400 the factor is -1.171875, so byte 0
    // lands at 200 + 150 = 350 and byte 255 at 200 - 148 = 52.
    const double f = H * -0.0029296875;
    // An empty range is widened to one sample, which also keeps the step from dividing by zero.
    if (end <= first) end = first + 1;
    const int b0 = SampleBuffer[first];
    // Here the middle is added before the cut to an integer, in the loop after it. For byte 200 at
    // a height of 400 this gives 115.625, cut to 115, against -84 + 200 = 116. The difference is
    // part of the expected picture, so the two must not be merged.
    MoveTo(dc, 0, static_cast<int>((b0 - 128) * f + mid));
    int column = 0, low = static_cast<int>((b0 - 128) * f + mid), high = low, y = 0;
    double x = 0.0;
    const double step = static_cast<double>(W) / (end - first);
    for (std::int32_t i = first; i < end; ++i) {
        y = static_cast<int>((SampleBuffer[i] - 128) * f) + mid;
        // The sum is carried along with its rounding errors. Computing i * step instead could put
        // a sample into another column and break the match pixel for pixel.
        x = x + step;
        const int X = static_cast<int>(x);
        if (X != column) {
            // A column with a single height needs one line, not two; low is the upper end on the
            // screen, since it holds the smaller y.
            if (high != low) LineTo(dc, column, low);
            LineTo(dc, column, high);
            column = X;
            low = high = y;
        } else {
            low = std::min(low, y);
            high = std::max(high, y);
        }
    }
    LineTo(dc, column, y);
}

class PaintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RestoreStartupState();
        ResizeClient(600, 400);
    }
    // Puts the check mark back for later tests, because many tests here switch the ruler off.
    void TearDown() override { SetScale(true); }
};

} // namespace

TEST(RunningX, JumpsGiveTheSumsOfAddingOneStepAtATime) {
    std::mt19937 random(7);
    struct Case { int width; std::int32_t samples; };
    // Covers steps below and above one pixel: 600 / 1200 is exactly 0.5, 400 / 100 skips columns
    // with 4, and 1 / 3 has no exact binary value.
    std::vector<Case> cases = {{1920, 2646000}, {600, 1200}, {400, 100}, {1, 3}, {3, 1 << 20},
                               {4096, 1 << 12}, {1279, 999983}, {32767, 2646000}, {7, 5}};
    for (int i = 0; i < 40; ++i)
        cases.push_back({1 + static_cast<int>(random() % 4000), 1 + static_cast<std::int32_t>(random() % 3000000)});
    for (const Case& c : cases) {
        const double step = static_cast<double>(c.width) / c.samples;
        // Both sums start after the first addition, which is why at most samples - 1 additions
        // remain below.
        double sequential = step, jumped = step;
        std::int32_t done = 0;
        // Walk column by column, as the painting does, comparing every boundary.
        while (done < c.samples - 1) {
            // The next whole number above x is the next column boundary. With a step of 4, x = 4
            // aims at 5 and gets to 8 in a single addition.
            const double target = std::floor(jumped) + 1.0;
            // Changes jumped in place and returns how many additions that stands for: as many as
            // are needed to reach the target, but no more than the limit in the last argument.
            const std::int32_t made = AdvanceRunningX(jumped, step, target, c.samples - 1 - done);
            std::int32_t expected = 0;
            while (expected < c.samples - 1 - done && sequential < target) {
                sequential = sequential + step;
                ++expected;
            }
            ASSERT_EQ(made, expected) << c.width << " / " << c.samples << " at " << done;
            // Compares the bits, because a difference in the last place could move a later sample
            // across a column boundary. No tolerance is allowed.
            ASSERT_EQ(std::memcmp(&jumped, &sequential, sizeof jumped), 0) << c.width << " / " << c.samples << " at " << done;
            done += made;
            if (jumped < target) break; // the end of the samples came first
        }
    }
}

TEST(RunningX, TiesAndStallsEnd) {
    // A step of exactly half a unit of x ties on every addition; a tiny step stalls.
    double x = 1.0;
    // Doubles just above 1.0 are 2^-52 apart, so adding 2^-53 falls halfway and rounds to the even
    // neighbour, 1.0. x never moves, yet the 1000 additions must be counted and the call must end.
    EXPECT_EQ(AdvanceRunningX(x, 0x1p-53, 2.0, 1000), 1000);
    EXPECT_EQ(x, 1.0);
    x = 1.0;
    // The step is far too small to change 1.0, so the target is out of reach and the limit decides
    // the result.
    EXPECT_EQ(AdvanceRunningX(x, 1e-30, 2.0, 5000000), 5000000);
    x = 0.5;
    EXPECT_EQ(AdvanceRunningX(x, 0.0, 2.0, 10), 10);
    x = 0.5;
    // x equal to the target counts as reached, so no addition is made.
    EXPECT_EQ(AdvanceRunningX(x, 0.25, 0.5, 10), 0); // already there
}

TEST_F(PaintingTest, MatchesTheLiteralAlgorithmPixelForPixel) {
    std::mt19937 random(11);
    // LiteralPaint draws no ruler, so PaintWaveform must not draw one either.
    SetScale(false);
    struct Case { int width, height; std::int32_t samples, first, end; int kind; };
    // The cases include fewer samples than pixels, odd window sizes, a range starting inside the
    // sound, the empty range 2500 to 2500 and a sound of one sample. The last number picks the
    // waveform in the switch below.
    const Case cases[] = {
        {600, 400, 1200, 0, 1200, 0},     {600, 400, 100000, 0, 100000, 1}, {601, 401, 333333, 1000, 300001, 2},
        {600, 400, 100, 0, 100, 2},       {600, 400, 7, 0, 7, 1},           {600, 400, 2646000, 0, 2646000, 1},
        {599, 399, 5000, 2500, 2500, 2},  {600, 400, 50000, 123, 50000, 3}, {600, 400, 1, 0, 1, 2},
    };
    for (const Case& c : cases) {
        ResizeClient(c.width, c.height);
        std::vector<std::uint8_t> sound(static_cast<std::size_t>(c.samples));
        for (std::size_t i = 0; i < sound.size(); ++i) {
            switch (c.kind) {
            case 0: sound[i] = static_cast<std::uint8_t>(i * 37); break;
            case 1: sound[i] = static_cast<std::uint8_t>(random()); break;
            case 2: sound[i] = static_cast<std::uint8_t>(128 + 100 * std::sin(i * 0.001 * (1 + i * 1e-5))); break;
            // Blocks of 997 samples jump between 236..240 and 10..12, giving long strokes between
            // flat stretches with a little ripple.
            default: sound[i] = static_cast<std::uint8_t>((i / 997) % 2 ? 10 + i % 3 : 240 - i % 5); break;
            }
        }
        LoadSamples(sound);
        PaintOnly(c.first, c.end);
        const QImage painted = Image().copy();

        const HDC dc = GetDC(hwndMain);
        // Clears exactly the rows that PaintWaveform clears, so the rest of the image stays the
        // same and whole images can be compared. The casts are needed because RECT holds 16-bit
        // values and braces forbid silent narrowing.
        const RECT area{0, static_cast<std::int16_t>(AreaTop()), clientRect.right, static_cast<std::int16_t>(AreaBottom())};
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        LiteralPaint(dc, c.first, c.end);
        ReleaseDC(hwndMain, dc);
        EXPECT_TRUE(painted == Image()) << c.width << "x" << c.height << " samples " << c.samples << " " << c.first << ".." << c.end;
    }
}

TEST_F(PaintingTest, SilenceIsOneHorizontalLineAtHalfHeight) {
    SetScale(false);
    // Byte 128 is the zero level: (128 - 128) * f + 200 leaves each sample at row 200.
    LoadSamples(std::vector<std::uint8_t>(5000, 128));
    Repaint();
    const QImage& image = Image();
    // Column 599 is left out: LineTo omits its end point, and whether the last sum of x falls in
    // column 599 or at 600 depends on rounding.
    for (int x = 0; x < 599; ++x) ASSERT_EQ(image.pixel(x, 200), kBlack) << x;
    int black = 0;
    for (int y = AreaTop(); y < AreaBottom(); ++y)
        for (int x = 0; x < 600; ++x) black += image.pixel(x, y) == kBlack && y != 200;
    EXPECT_EQ(black, 0);
}

TEST_F(PaintingTest, HundredSamplesOverFourHundredPixelsAreJoinedByStraightLines) {
    ResizeClient(400, 400);
    SetScale(false);
    std::vector<std::uint8_t> sound(100);
    // Alternates between two heights: byte 60 gives 79 + 200 = 279 and byte 200 gives -84 + 200 =
    // 116.
    for (int i = 0; i < 100; ++i) sound[i] = static_cast<std::uint8_t>(i % 2 ? 200 : 60);
    LoadSamples(sound);
    PaintOnly(0, 100);
    const QImage& image = Image();
    const double f = 400 * -0.0029296875;
    auto heightOf = [&](int b) { return static_cast<int>((b - 128) * f) + 200; };
    // Sample k sits at x = 4 (k + 1); the first one's height is also drawn from x = 0.
    EXPECT_EQ(image.pixel(0, static_cast<int>((60 - 128) * f + 200)), kBlack);
    // Stops before the last sample, which sits at x = 4 * 100 = 400, just outside the window.
    for (int k = 0; k < 99; ++k) EXPECT_EQ(image.pixel(4 * (k + 1), heightOf(sound[k])), kBlack) << k;
    // Between two neighbours every column holds the line, and nothing lies outside their heights.
    const int top = heightOf(200), bottom = heightOf(60);
    for (int x = 0; x < 400; ++x) {
        int inColumn = 0;
        for (int y = AreaTop(); y < AreaBottom(); ++y) {
            if (image.pixel(x, y) != kBlack) continue;
            ++inColumn;
            EXPECT_TRUE(y >= top && y <= bottom) << x << "," << y;
        }
        // A column without black would mean a gap in the joined line.
        EXPECT_GT(inColumn, 0) << x;
    }
}

TEST_F(PaintingTest, EmptySoundIsWhiteWithoutScale) {
    LoadSamples({200, 10, 200});
    Repaint();
    // Drops the sound after it has been painted once, so the second repaint has old strokes to
    // clear away.
    sampleCount = 0;
    Repaint();
    const QImage& image = Image();
    for (int y = AreaTop(); y < AreaBottom(); ++y)
        for (int x = 0; x < 600; ++x) ASSERT_EQ(image.pixel(x, y), kWhite) << x << "," << y;
}

TEST_F(PaintingTest, DefaultRangeScaleAtFourHundredPixelsAndNinetySixDpi) {
    if (host::LogicalDpiY() != 96) GTEST_SKIP() << "needs 96 dpi";
    LoadSamples(std::vector<std::uint8_t>(1000, 128));
    PaintOnly(0, 1000);
    const QImage& image = Image();
    // The ruler stands at half the client width and extends to the right: ticks from column 300,
    // labels from 315.
    const int xMid = 300;
    auto red = [&](int x, int y) { return image.pixel(x, y) == kRed; };
    auto redIn = [&](int left, int top, int right, int bottom) {
        int n = 0;
        // Clipped to the image, since the rows asked for may reach past its edges.
        for (int y = std::max(top, 0); y < std::min(bottom, 400); ++y)
            for (int x = left; x < right; ++x) n += red(x, y);
        return n;
    };
    // Scale band 50 .. 350, k = -150 per unit, zero at 200, s = 0.1, every fifth tick long. The
    // tenth sum, 0.9999999999999999, puts the last ticks at 50 and, by rounding, at 350.
    struct Tick { int y; bool labelled; };
    // One step of 0.1 is 0.1 * 150 = 15 rows, so the labelled fifth ticks lie 75 rows from zero,
    // at 125 and 275. The tick at 200 shares its row with the black line of silence and must still
    // be red, so the ruler is drawn over the waveform.
    const Tick ticks[] = {{200, true}, {185, false}, {170, false}, {155, false}, {140, false}, {125, true},
                          {215, false}, {230, false}, {245, false}, {260, false}, {275, true},
                          {110, false}, {65, false}, {290, false}, {335, false}, {50, true}, {350, true}};
    for (const Tick& t : ticks) {
        const int length = t.labelled ? 10 : 5;
        for (int x = xMid; x < xMid + length; ++x) EXPECT_TRUE(red(x, t.y)) << "tick " << t.y << " x " << x;
        EXPECT_FALSE(red(xMid + length, t.y)) << "tick " << t.y;
        EXPECT_FALSE(red(xMid - 1, t.y)) << "tick " << t.y;
        // Nine rows from the top of a label at this tick. With ticks 15 rows apart, the label of
        // the tick above could be 15 rows high before reaching into this window.
        const int labelRows = redIn(xMid + 15, t.y - 6, 600, t.y - 6 + 9);
        if (t.labelled) {
            EXPECT_GT(labelRows, 10) << "label at " << t.y;
        } else {
            EXPECT_EQ(labelRows, 0) << "no label at " << t.y;
        }
    }
    // No vertical line, no ticks beyond the band.
    for (int y : {60, 100, 180, 205, 300, 345}) EXPECT_FALSE(red(xMid, y)) << y;
    // These three checks cover the left half and the tick columns above and below the band. They
    // stop before column 315 because the label of the tick at 50 begins at row 44, already above
    // the band.
    EXPECT_EQ(redIn(0, 0, xMid, 400), 0);
    EXPECT_EQ(redIn(xMid, 0, xMid + 15, 50), 0);
    EXPECT_EQ(redIn(xMid, 351, xMid + 15, 400), 0);

    // The labels are the texts "+1.0000" and "-1.0000", drawn in the small font with their
    // tops half a half-row above the tick.
    QImage expected(600, 400, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        const QFont font = host::FontOf(smallFont);
        p.setFont(font);
        p.setPen(QColor(255, 0, 0));
        // drawText wants the baseline, while the labels are placed by their top, six rows above
        // the tick.
        const int ascent = QFontMetrics(font).ascent();
        p.drawText(xMid + 15, 50 - 6 + ascent, QStringLiteral("+1.0000"));
        p.drawText(xMid + 15, 350 - 6 + ascent, QStringLiteral("-1.0000"));
        p.drawText(xMid + 15, 200 - 6 + ascent, QStringLiteral("+0.0000"));
        p.drawText(xMid + 15, 125 - 6 + ascent, QStringLiteral("+0.5000"));
    }
    // Right of xMid + 15 there is nothing but the labels.
    const int rows = QFontMetrics(host::FontOf(smallFont)).height();
    // Compares the full height of each label with text painted independently; the count of red
    // pixels makes sure that there was something to compare.
    for (int y0 : {50, 350, 200, 125}) {
        int compared = 0;
        for (int y = y0 - 6; y < y0 - 6 + rows; ++y)
            for (int x = xMid + 15; x < 600; ++x) {
                const bool want = expected.pixel(x, y) == kRed;
                EXPECT_EQ(red(x, y), want) << "label at " << y0 << ": " << x << "," << y;
                compared += want;
            }
        EXPECT_GT(compared, 10) << y0;
    }
}

TEST_F(PaintingTest, PolarSpectrumRangeHasNoNegativeTicks) {
    FftHeader.dataKind = 1;
    FftHeader.rangeMin = 0.0;
    FftHeader.rangeMax = 0.5;
    // Byte 0 puts the waveform itself at row 350, the row of the zero tick, so finding red there
    // also shows that the tick lies on top.
    LoadSamples(std::vector<std::uint8_t>(1000, 0));
    PaintOnly(0, 1000);
    const QImage& image = Image();
    // rangeMin maps to the bottom of the band (350): the zero tick, then ticks upwards only.
    EXPECT_EQ(image.pixel(300, 350), kRed);
    int below = 0, above = 0;
    for (int y = 0; y < 400; ++y) {
        // Column 301 is crossed by short and long ticks alike but lies left of the labels. Row 350
        // counts as above, so the zero tick does not disturb the check for ticks below it.
        const bool tick = image.pixel(301, y) == kRed;
        (y > 350 ? below : above) += tick;
    }
    EXPECT_EQ(below, 0);
    EXPECT_GT(above, 5);
}

TEST_F(PaintingTest, UncheckingScaleRemovesOnlyTheRuler) {
    std::vector<std::uint8_t> sound(3000);
    for (int i = 0; i < 3000; ++i) sound[i] = static_cast<std::uint8_t>(128 + 90 * std::sin(i * 0.01));
    LoadSamples(sound);
    PaintOnly(0, 3000);
    const QImage withScale = Image().copy();
    SetScale(false);
    PaintOnly(0, 3000);
    const QImage& without = Image();
    int reds = 0;
    for (int y = AreaTop(); y < AreaBottom(); ++y)
        for (int x = 0; x < 600; ++x) {
            ASSERT_NE(without.pixel(x, y), kRed);
            // A pixel may differ between the two paintings only where the ruler had put red;
            // anywhere else the waveform must be identical.
            if (withScale.pixel(x, y) == kRed) ++reds;
            else ASSERT_EQ(withScale.pixel(x, y), without.pixel(x, y)) << x << "," << y;
        }
    EXPECT_GT(reds, 100);
}

TEST_F(PaintingTest, OddRangesAndShortBandsEndAndDrawSafely) {
    LoadSamples(std::vector<std::uint8_t>(1000, 128));
    // ruler: 1 drawn, 0 none (a range of no width or no number), -1 either (only ending counts).
    struct Range { double min, max; int ruler; };
    const double inf = INFINITY, nan = NAN;
    // The ranges without width, with NaN or with an infinite end draw no ruler. The last two are
    // made of the smallest doubles there are: 4.9e-324 cannot be halved without becoming 0 or
    // itself, so tick spacing loses its meaning and the test merely asks that painting ends.
    const Range ranges[] = {{0.0, 0.0, 0},   {0.5, 0.5, 0},  {-3.0, -3.0, 0}, {nan, 1.0, 0},
                            {-1.0, inf, 0},  {-inf, inf, 0}, {-1e300, 1e300, 1}, {-2e5, 1e5, 1},
                            {1e-300, 2e-300, 1}, {4.9e-324, 1e-323, -1}, {0.0, 4.9e-324, -1}};
    for (const Range& r : ranges) {
        FftHeader.rangeMin = r.min;
        FftHeader.rangeMax = r.max;
        PaintOnly(0, 1000);
        int reds = 0;
        // Columns from 300 on hold both ticks and labels.
        for (int y = 0; y < 400; ++y)
            for (int x = 300; x < 600; ++x) reds += Image().pixel(x, y) == kRed;
        if (r.ruler == 1) {
            EXPECT_GT(reds, 20) << r.min << " .. " << r.max;
        } else if (r.ruler == 0) {
            EXPECT_EQ(reds, 0) << r.min << " .. " << r.max;
        }
    }
    // The direct calls of DrawScales below need the default range again, not the last one of the
    // table.
    FftHeader = defaultFftHeader;
    // A band shorter than three label rows (here under one) still shows zero and the ends.
    const HDC dc = GetDC(hwndMain);
    // A height of 0 makes both ends of the band and the zero tick fall together; one tick must
    // still appear.
    for (int height : {0, 10, 30, 60}) {
        const RECT band{0, 100, 600, static_cast<std::int16_t>(100 + height)};
        const RECT clear{0, 0, 600, 400};
        FillRect(dc, &clear, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawScales(dc, band);
        int reds = 0;
        // Ordinary ticks cover columns 300 to 304 and labelled ones 300 to 309, so column 305
        // meets long ticks alone.
        for (int y = 0; y < 400; ++y) reds += Image().pixel(305, y) == kRed;
        EXPECT_GE(reds, 1) << height; // at least the zero tick
    }
    ReleaseDC(hwndMain, dc);
}

TEST_F(PaintingTest, HugeLabelsAreHeldWhole) {
    // "%+7.4f" of 1e300 is over 300 characters: it must be drawn from its sign on, not cut.
    const HDC dc = GetDC(hwndMain);
    // DrawScaleLabel is called directly here, so the test itself selects the font and the red that
    // it counts afterwards.
    SelectObject(dc, smallFont);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    const RECT clear{0, 0, 600, 400};
    FillRect(dc, &clear, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The lowest finite double prints as a sign, 309 digits, a point and four decimals, 315
    // characters in all. The window cuts the row off at its right edge, but the buffer has to hold
    // the whole text.
    DrawScaleLabel(-1.7976931348623157e308, dc, 10, 100, 12);
    ReleaseDC(hwndMain, dc);
    int reds = 0;
    for (int y = 90; y < 110; ++y)
        for (int x = 0; x < 600; ++x) reds += Image().pixel(x, y) == kRed;
    EXPECT_GT(reds, 500); // the whole row of digits across the window
}

TEST_F(PaintingTest, ZeroSpanAtTheEndOfAFullMemoryReadsNothingBeyondIt) {
    SetScale(false);
    // Fills the memory up to its last byte with the loudest value, so a sample taken from inside
    // it would show at row 52 instead of 200.
    std::memset(SampleBuffer, 255, static_cast<std::size_t>(bufferCapacity));
    sampleCount = bufferCapacity;
    ZoomView(SB_BOTTOM, 0);
    ASSERT_EQ(VisibleSampleSpan(), 0);
    // The origin is now the index just after the last byte of the memory. Repaint must accept it,
    // leave it unchanged and draw without reading a sample there.
    viewOrigin = sampleCount;
    Repaint();
    EXPECT_EQ(viewOrigin, sampleCount);
    // The view past the end shows silence, not the loud bytes of the sound.
    const double f = 400 * -0.0029296875;
    EXPECT_EQ(Image().pixel(0, 200), kBlack);
    EXPECT_NE(Image().pixel(0, static_cast<int>(127 * f) + 200), kBlack);
}

TEST_F(PaintingTest, ReturnsWhetherItDrew) {
    const HDC dc = GetDC(hwndMain);
    LoadSamples({1, 2, 3});
    // Three samples are loaded, yet a range that ends at 0 counts as nothing to draw, while the
    // empty range 2 to 2 is widened to one sample.
    EXPECT_EQ(PaintWaveform(dc, 0, 0), 0);
    EXPECT_EQ(PaintWaveform(dc, 0, 3), 1);
    EXPECT_EQ(PaintWaveform(dc, 2, 2), 1); // an empty stretch shows its one sample
    ReleaseDC(hwndMain, dc);
}

TEST(PlatformDrawing, LinesLeaveOutTheirEndPointAndMatchBresenhamStepByStep) {
    RestoreStartupState();
    ResizeClient(600, 400);
    std::mt19937 random(5);
    // The reference: the all-octant Bresenham loop, one pixel per step, clipped to the image.
    auto reference = [](QImage& image, int x0, int y0, int x1, int y1) {
        // dy is kept negative so that one error term serves all directions. From (0,0) to (3,1)
        // err starts at 2 and the loop sets (0,0), (1,0) and (2,1), then stops on (3,1) without
        // drawing it.
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        while (x0 != x1 || y0 != y1) {
            // Clips pixel by pixel while the stepping goes on outside. Cutting the line to the
            // image first would restart the error term and could shift the pixels that remain.
            if (image.rect().contains(x0, y0)) image.setPixel(x0, y0, 0xFF000000);
            const int e2 = 2 * err;
            // Both tests use the e2 taken before err changes; when both hold, the step is
            // diagonal.
            if (e2 >= dy) { err += dy; x0 += sx; }
            if (e2 <= dx) { err += dx; y0 += sy; }
        }
    };
    for (int i = 0; i < 3000; ++i) {
        int x0, y0, x1, y1;
        if (i % 3 == 0) { // far outside too
            // x runs from -400 to 999 and y from -400 to 799, so lines may start, end or pass
            // wholly outside the 600 by 400 image.
            x0 = static_cast<int>(random() % 1400) - 400;
            y0 = static_cast<int>(random() % 1200) - 400;
            x1 = static_cast<int>(random() % 1400) - 400;
            y1 = static_cast<int>(random() % 1200) - 400;
        } else { // short steep and shallow lines, as the waveform draws them
            x0 = static_cast<int>(random() % 600);
            y0 = static_cast<int>(random() % 400);
            // Moves at most four columns sideways. Half of these lines get a free height and
            // become steep, the rest stay within four rows.
            x1 = std::clamp(x0 + static_cast<int>(random() % 9) - 4, 0, 599);
            y1 = i % 2 ? static_cast<int>(random() % 400) : std::clamp(y0 + static_cast<int>(random() % 9) - 4, 0, 399);
        }
        const HDC dc = GetDC(hwndMain);
        const RECT all{0, 0, 600, 400};
        // Each line needs a fresh ground, as the whole image is compared with one that holds this
        // line alone.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        MoveTo(dc, x0, y0);
        LineTo(dc, x1, y1);
        ReleaseDC(hwndMain, dc);
        QImage expected(600, 400, QImage::Format_RGB32);
        expected.fill(Qt::white);
        reference(expected, x0, y0, x1, y1);
        ASSERT_TRUE(expected == Image()) << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")";
        // The end point can be read only inside the image, and a line of no length has no end
        // point apart from its start.
        if ((x0 != x1 || y0 != y1) && QRect(0, 0, 600, 400).contains(x1, y1)) {
            ASSERT_EQ(Image().pixel(x1, y1), kWhite);
        }
    }
}

TEST(PlatformDrawing, RectanglesCoverLeftToRightMinusOneAndReversedOnesNothing) {
    RestoreStartupState();
    ResizeClient(600, 400);
    const HDC dc = GetDC(hwndMain);
    const RECT all{0, 0, 600, 400};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Right and bottom are excluded: columns 10 to 12 and rows 20 to 21 make six pixels, which
    // turn from white to black.
    const RECT r{10, 20, 13, 22};
    InvertRect(dc, &r);
    // The right edge lies left of the left edge. Swapping the two would paint column 49, which the
    // scan below includes.
    const RECT reversed{50, 20, 49, 22};
    InvertRect(dc, &reversed);
    FillRect(dc, &reversed, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(hwndMain, dc);
    for (int y = 18; y < 25; ++y)
        for (int x = 8; x < 60; ++x) {
            const bool inside = x >= 10 && x < 13 && y >= 20 && y < 22;
            EXPECT_EQ(Image().pixel(x, y), inside ? kBlack : kWhite) << x << "," << y;
        }
    // Eighteen points at 96 dpi make 24 pixels, the height of the strip in the tests that require
    // this resolution.
    EXPECT_EQ(MulDiv(18, 96, 72), 24);
    EXPECT_EQ(MulDiv(400, 7, 8), 350);
    EXPECT_EQ(MulDiv(401, 7, 8), 351); // 350.875 rounds
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);   // halves away from zero
    // A divisor of 0 reports -1 instead of dividing.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}
