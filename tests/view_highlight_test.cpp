// The selection highlight, the position marker and the readout strip, on the client's pixels.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/sound_document.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "resources/sonquill.h"
#include "shell/message_boxes.h"
#include "shell/startup.h"
#include "test_support.h"
#include "view/selection_highlight.h"
#include "view/view_geometry.h"

using namespace platform;

namespace {

// The values carry the opaque alpha byte, because QImage::pixel returns it too and the tests
// compare whole pixels with ==.
constexpr QRgb kLightGrey = 0xFFC0C0C0, kGrey = 0xFF808080, kWhite = 0xFFFFFFFF;

// The columns in which every pixel of the band changed to its inverse, and whether anything
// else below the readout strip changed at all.
struct Change {
    // Ascending, since Compare walks x from left to right, so a test can compare the list directly
    // with Columns(from, to).
    std::vector<int> inverted;
    bool elsewhere = false;
};
// Sorts each column of two equally large images into unchanged, fully inverted or otherwise
// changed. At a height of 400 the band is rows 50 to 349, so a column enters the list when its 300
// band pixels are all inverted. A changed pixel outside the band, or a change in the band that is
// no inversion, sets elsewhere.
Change Compare(const QImage& before, const QImage& after) {
    Change c;
    const int W = before.width(), H = before.height(), top = H / 8, bottom = 7 * H / 8;
    for (int x = 0; x < W; ++x) {
        int flipped = 0;
        // Starts under the readout strip, whose texts may differ between the two images without
        // the highlight being wrong.
        for (int y = P18(); y < H; ++y) {
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            if (y >= top && y < bottom) {
                // XOR yields ones in the 24 colour bits exactly when each bit flipped. The mask
                // drops the alpha byte, which is the same in both pixels and would otherwise spoil
                // the comparison.
                if (((a ^ b) & 0xFFFFFF) == 0xFFFFFF) ++flipped;
                else if (a != b) c.elsewhere = true;
            } else if (a != b) {
                c.elsewhere = true;
            }
        }
        // A column inverted over part of the band is an error of its own: it is left out of the
        // list and reported through elsewhere.
        if (flipped == bottom - top) c.inverted.push_back(x);
        else if (flipped != 0) c.elsewhere = true;
    }
    return c;
}

// Both ends are included, and from > to gives an empty list.
std::vector<int> Columns(int from, int to) {
    std::vector<int> v;
    for (int x = from; x <= to; ++x) v.push_back(x);
    return v;
}

bool Checked(std::uint16_t id) { return GetMenuState(GetMenu(hwndMain), id, MF_BYCOMMAND) & MF_CHECKED; }
// Sets the check marks directly, without sending a command, so nothing is redrawn here. The two
// items are given opposite states because they stand for one choice.
void UseSamples(bool samples) {
    CheckMenuItem(GetMenu(hwndMain), IDM_SAMPLES, samples ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(GetMenu(hwndMain), IDM_SECONDS, samples ? MF_UNCHECKED : MF_CHECKED);
}

// A window 600 pixels wide showing positions 0 .. 1200 of a ramp.
class HighlightTest : public ::testing::Test {
protected:
    // Gives the tests a round scale: 1200 samples over 600 pixels make two positions per column,
    // so position p falls at column p / 2. The bytes wrap at 256 (sample 36 is 252, sample 37 is
    // 3). The closing repaint brings the image up to date before a test copies it.
    void SetUp() override {
        RestoreStartupState();
        ResizeClient(600, 400);
        std::vector<std::uint8_t> sound(1200);
        for (int i = 0; i < 1200; ++i) sound[i] = static_cast<std::uint8_t>(i * 7);
        LoadSamples(sound);
        Repaint();
    }
};

} // namespace

TEST_F(HighlightTest, SelectingInvertsItsColumnsOverTheBand) {
    // The copy is needed because later drawing shows up in Image(); without it both sides of the
    // comparison would be the same picture.
    const QImage before = Image().copy();
    SetSelection(300, 600);
    const Change c = Compare(before, Image());
    // Position 300 gives the first column, 300 / 2 = 150. Position 600 gives 300, and the
    // highlight stops two columns short of that, at 298; column 299 is where a caret at 600
    // stands.
    EXPECT_EQ(c.inverted, Columns(150, 298));
    EXPECT_FALSE(c.elsewhere);
    // A full repaint draws the same highlight (the strip's position field shows selStart only
    // after a repaint, so the strip is not compared).
    const QImage incremental = Image().copy();
    // Compares the highlight drawn by SetSelection with one painted from scratch. An empty result
    // means that the two agree on the pixels under the strip.
    Repaint();
    const Change again = Compare(incremental, Image());
    EXPECT_TRUE(again.inverted.empty());
    EXPECT_FALSE(again.elsewhere);
}

// The first selection ends at column 298 and the second at 700 / 2 - 2 = 348, so just 299 to 348
// may flip. Inverting the old range again would turn its highlight off, and a gap or overlap at
// the seam would show up as a missing column.
TEST_F(HighlightTest, MovingTheEndInvertsOnlyTheDifference) {
    SetSelection(300, 600);
    const QImage before = Image().copy();
    SetSelection(300, 700);
    const Change c = Compare(before, Image());
    EXPECT_EQ(c.inverted, Columns(299, 348));
    EXPECT_FALSE(c.elsewhere);
}

TEST_F(HighlightTest, SelectionStartingLeftOfTheViewIsHighlightedFromTheLeftEdge) {
    ZoomView(SB_LINEDOWN, 0); // span 600
    // Assigning the origin draws nothing, so the repaint must come before the copy that serves as
    // the starting picture.
    viewOrigin = 400;
    Repaint();
    const QImage before = Image().copy();
    // With a span of 600 one column is one position. The end lies at 700 - 400 = 300, less two
    // gives 298, while the start, 300 positions left of the view, is cut to column 0.
    SetSelection(100, 700); // up to column 298 of the view 400 .. 1000
    EXPECT_EQ(Compare(before, Image()).inverted, Columns(0, 298));
}

TEST_F(HighlightTest, ZeroSpanDrawsNothing) {
    LoadSamples({1, 2, 3});
    // Zooming fully in on three samples makes the span come out as 0, which the next line asserts
    // because the test would otherwise prove nothing about that case.
    ZoomView(SB_BOTTOM, 0);
    ASSERT_EQ(VisibleSampleSpan(), 0);
    EXPECT_EQ(InvertSelection(0, 0, 1, 2, 0), 0);
}

TEST_F(HighlightTest, EveryChangeOfSelectionStaysInStepWithARepaint) {
    // Carets (a one-pixel line between the two edges), ranges inside the first columns, beyond
    // either edge and in between, in any order: after each change the incremental highlight is
    // what a full repaint shows.
    std::mt19937 random(3);
    // A negative zoom is no scroll position but the sign to load the long sound instead. That view
    // must stay last, because the others count on the 1200 samples from SetUp.
    struct View { std::int16_t zoom; std::int32_t origin; };
    for (const View v : {View{0, 0}, View{1000, 300}, View{3000, 1000}, View{-1, 0}}) {
        if (v.zoom < 0) {
            LoadSamples(std::vector<std::uint8_t>(1000000, 128)); // many samples per column
            ZoomView(SB_TOP, 0);
        } else {
            ZoomView(SB_THUMBPOSITION, static_cast<std::uint16_t>(v.zoom));
            viewOrigin = v.origin;
        }
        // Starts each view from a known selection and a full repaint, as the change of zoom and
        // origin above leaves the old picture behind.
        SetSelection(0, 0);
        Repaint();
        for (int i = 0; i < 60; ++i) {
            const std::int32_t n = sampleCount;
            // The remainder is taken by n + 1 so that n itself, the position after the last
            // sample, can come up as well.
            std::int32_t a = static_cast<std::int32_t>(random() % (n + 1)), b = a;
            switch (random() % 4) {
            case 0: break;                                                              // caret
            // b is drawn independently of a and may be smaller, so selections running backwards
            // are covered here.
            case 1: b = static_cast<std::int32_t>(random() % (n + 1)); break;           // anywhere
            case 2: a = static_cast<std::int32_t>(random() % 8); b = a + random() % 8; break; // first columns
            // Ranges of 0 to 4 positions are often narrower than one column, where the two edges
            // meet; min keeps the end within the sound.
            default: b = std::min<std::int32_t>(n, a + static_cast<std::int32_t>(random() % 5)); break;
            }
            SetSelection(a, b);
            // Must be copied before the repaint, which overwrites the incremental result. As the
            // repaint also starts the next round from a fresh picture, a failure belongs to the
            // one change named in its message.
            const QImage incremental = Image().copy();
            Repaint();
            const Change c = Compare(incremental, Image());
            ASSERT_TRUE(c.inverted.empty() && !c.elsewhere)
                << "view " << v.zoom << "/" << viewOrigin << " selection " << a << ".." << b << ", "
                << c.inverted.size() << " columns differ";
        }
    }
}

TEST_F(HighlightTest, CaretIsOnePixelLine) {
    const QImage before = Image().copy();
    SetSelection(600, 600);
    // Position 600 maps to 600 / 2 = 300 and the line stands one column before it.
    EXPECT_EQ(Compare(before, Image()).inverted, std::vector<int>{299});
}

// Each pair holds the first and last covered column of a row, both included. The pairs add up to
// 30, which centres the shape on column 15. The 14 rows written out and the 3 + 3 + 4 + 4 + 4
// repeated ones make the 32 rows of the icon.
TEST(MarkerIcons, TrianglesHaveTheirRowsAndApexInColumnFifteen) {
    RestoreStartupState();
    // Columns covered by the downward triangle's rows, from the top.
    std::vector<std::pair<int, int>> rows = {{0, 30}, {1, 29}, {2, 28}, {3, 27}, {4, 26}, {5, 25}, {6, 24},
                                             {7, 23}, {7, 23}, {8, 22}, {9, 21}, {9, 21}, {10, 20}, {10, 20}};
    for (int i = 0; i < 3; ++i) rows.push_back({11, 19});
    for (int i = 0; i < 3; ++i) rows.push_back({12, 18});
    for (int i = 0; i < 4; ++i) rows.push_back({13, 17});
    for (int i = 0; i < 4; ++i) rows.push_back({14, 16});
    for (int i = 0; i < 4; ++i) rows.push_back({15, 15});
    ASSERT_EQ(rows.size(), 32u);
    ResizeClient(600, 400);
    const HDC dc = GetDC(hwndMain);
    const RECT all{0, 0, 600, 400};
    // The checks below take any pixel that is not white as covered by an icon, so the ground has
    // to be white first.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIcon(dc, 100, 100, markerTopIcon);
    DrawIcon(dc, 200, 100, markerBottomIcon);
    ReleaseDC(hwndMain, dc);
    for (int r = 0; r < 32; ++r)
        for (int c = -2; c < 34; ++c) {
            // The loop looks two columns past either side of the 32, so that an icon drawn too
            // wide or shifted is noticed.
            const bool top = c >= rows[r].first && c <= rows[r].second;
            // The bottom icon is the same triangle upside down: its row 0 is compared with
            // rows[31], the single column 15, and its row 31 with the wide rows[0].
            const bool bottom = c >= rows[31 - r].first && c <= rows[31 - r].second;
            EXPECT_EQ(Image().pixel(100 + c, 100 + r) != kWhite, top) << "501 row " << r << " column " << c;
            EXPECT_EQ(Image().pixel(200 + c, 100 + r) != kWhite, bottom) << "502 row " << r << " column " << c;
        }
}

// Position 600 gives markerX 300 and an apex at 299. As the apex is column 15 of the icon, the
// icon starts at 284. The top one fills rows 50 to 81, the bottom one 318 to 349.
TEST_F(HighlightTest, MarkerApexesInTheColumnBeforeItAndItsExactErase) {
    const QImage before = Image().copy();
    EXPECT_EQ(ShowPositionMarker(600), 1);
    EXPECT_EQ(markerX, 300);
    // A reference, not a copy: it follows the live picture, so the checks through it must come
    // before the marker is taken off.
    const QImage& image = Image();
    const int top = 50, bottom = 350;
    auto inverted = [&](int x, int y) { return ((before.pixel(x, y) ^ image.pixel(x, y)) & 0xFFFFFF) == 0xFFFFFF; };
    // These are the first and last of the four one-pixel rows of each triangle: rows 78 and 81 at
    // the top, 318 and 321 at the bottom.
    for (int y : {top + 28, top + 31, bottom - 32, bottom - 29}) {
        EXPECT_TRUE(inverted(299, y)) << y;
        EXPECT_FALSE(inverted(298, y)) << y;
        EXPECT_FALSE(inverted(300, y)) << y;
    }
    for (int x = 284; x <= 314; ++x) EXPECT_TRUE(inverted(x, top)) << x; // the wide top row
    EXPECT_FALSE(inverted(283, top));
    EXPECT_FALSE(inverted(315, top));
    // Row 82 follows the last row of the top icon and row 317 precedes the first of the bottom
    // one; no line may join the two.
    EXPECT_FALSE(inverted(299, top + 32));
    EXPECT_FALSE(inverted(299, bottom - 33));

    // A position of -1 takes the marker off. It returns 1 because there was one to erase; the same
    // call further down finds none, returns 0 and must leave the picture alone.
    EXPECT_EQ(ShowPositionMarker(-1), 1);
    EXPECT_EQ(markerX, -1);
    const Change c = Compare(before, Image());
    EXPECT_TRUE(c.inverted.empty());
    EXPECT_FALSE(c.elsewhere);
    const QImage erased = Image().copy();
    EXPECT_EQ(ShowPositionMarker(-1), 0);
    EXPECT_TRUE(erased == Image());
}

TEST_F(HighlightTest, MarkerOutsideTheViewDrawsNothing) {
    ZoomView(SB_LINEDOWN, 0); // 0 .. 600 in view
    Repaint();
    // Showing and hiding a marker first brings the readout's position field to its state without a
    // marker, so the later comparison of the whole image can include the strip.
    ShowPositionMarker(100);
    ShowPositionMarker(-1);
    const QImage before = Image().copy();
    EXPECT_EQ(ShowPositionMarker(900), 0);
    EXPECT_EQ(ShowPositionMarker(-20), 0);
    EXPECT_EQ(markerX, -1);
    EXPECT_TRUE(before == Image()); // the readout's position field too
}

TEST_F(HighlightTest, MarkerAtZeroSpanUsesTheMemorySize) {
    LoadSamples({1, 2, 3});
    ZoomView(SB_BOTTOM, 0);
    viewOrigin = 0;
    // A span of 0 gives no scale for placing the marker, so the whole capacity stands in for the
    // width: half of it lands at 600 / 2 = 300.
    EXPECT_EQ(ShowPositionMarker(bufferCapacity / 2), 1);
    EXPECT_EQ(markerX, 300);
    ShowPositionMarker(-1);
}

TEST_F(HighlightTest, ReadoutTexts) {
    std::vector<std::uint8_t> sound(22050, 128);
    LoadSamples(sound);
    // Set directly and in reverse order: the texts for field 2 expect the smaller position first,
    // "   100x 11025".
    selStart = 11025;
    selEnd = 100;
    // The expected memory texts depend on this capacity: 2646000 / 11000 = 240.545, shown as
    // "240.55".
    ASSERT_EQ(bufferCapacity, 2646000);
    struct Case {
        bool samples;
        std::uint32_t rate;
        int field;
        std::int32_t position;
        const char* text;
    };
    // The fields are single bits. Seconds are samples divided by the rate, 22050 / 11000 = 2.0045
    // giving " 2.005". A rate of 0 gives dashes in seconds, but leaves sample counts as they are.
    const Case cases[] = {
        {true, 11000, 8, 0, " 22050"},           {false, 11000, 8, 0, " 2.005"},
        {false, 11000, 16, 0, "240.55"},         {true, 11000, 16, 0, "2646000"},
        {true, 11000, 1, 0, "     0x 22050"},    {false, 11000, 1, 0, " 0.000x 2.005"},
        {true, 11000, 2, 0, "   100x 11025"},    {false, 22050, 2, 0, " 0.005x 0.500"},
        {true, 11000, 4, 7, "     7"},           {false, 44100, 4, 44100, " 1.000"},
        {false, 0, 8, 0, "    --"},              {false, 0, 1, 0, "    --x    --"},
        {false, 0, 16, 0, "    --"},             {true, 0, 8, 0, " 22050"},
    };
    for (const Case& c : cases) {
        UseSamples(c.samples);
        waveFormat.nSamplesPerSec = c.rate;
        // Cleared so that the text of the previous case cannot pass for this one if a call writes
        // nothing.
        std::memset(scratchText, 0, sizeof scratchText);
        UpdateReadout(0, c.position, c.field);
        EXPECT_STREQ(scratchText, c.text) << "field " << c.field << (c.samples ? " samples" : " seconds") << " rate " << c.rate;
    }
}

TEST_F(HighlightTest, ReadoutStripFieldsAndFrames) {
    if (host::LogicalDpiY() != 96) GTEST_SKIP() << "needs 96 dpi";
    UseSamples(true);
    const QImage before = Image().copy();
    // 0xFF has the bits of all five fields set, so the whole strip is drawn at once.
    UpdateReadout(0, selStart, 0xFF);
    const QImage& image = Image();
    // Only the strip (the top 24 rows) is drawn; the waveform stays.
    for (int y = P18(); y < 400; ++y)
        for (int x = 0; x < 600; ++x) ASSERT_EQ(before.pixel(x, y), image.pixel(x, y)) << x << "," << y;

    // Field geometry from the templates measured in the small font.
    const QFontMetrics fm(host::FontOf(smallFont));
    const int wide = fm.horizontalAdvance(" 888.88x888.88"), narrow = fm.horizontalAdvance(" 888.88");
    // What the three narrow and two wide fields leave of the 600 pixels is shared out as gaps,
    // each a little under a fifth and cut to whole pixels.
    const int gap = static_cast<int>((600 - 3 * narrow - 2 * wide) * 0.19607843137254904);
    const int top = 4, bottom = 20;
    const int left4 = gap + wide + gap + wide + gap + narrow + gap, right4 = left4 + narrow;
    // Sunken frame: grey top and left edges, white bottom and right edges, grey inside.
    EXPECT_EQ(image.pixel(left4 + 5, top), kGrey);
    EXPECT_EQ(image.pixel(left4, top + 5), kGrey);
    EXPECT_EQ(image.pixel(left4 + 5, bottom), kWhite);
    EXPECT_EQ(image.pixel(right4, top + 5), kWhite);
    EXPECT_EQ(image.pixel(right4, top), kGrey);
    EXPECT_EQ(image.pixel(left4 + 1, bottom - 1), kLightGrey);
    EXPECT_EQ(image.pixel(0, 0), kLightGrey);
    EXPECT_EQ(image.pixel(599, P18() - 1), kLightGrey);

    // The count " 1200" is right-aligned one pixel inside the field's right edge.
    QImage expected(image.size(), QImage::Format_RGB32);
    expected.fill(QColor(192, 192, 192));
    {
        // The inner block ends the painter before the pixels of expected are read.
        QPainter p(&expected);
        p.setFont(host::FontOf(smallFont));
        p.setPen(Qt::black);
        const QString text = QStringLiteral("  1200");
        // drawText takes the baseline, hence the ascent added to the top of the field. The leading
        // spaces pad the number to six characters and count in its width.
        p.drawText(right4 - fm.horizontalAdvance(text) - 1, top + fm.ascent(), text);
    }
    int ink = 0;
    for (int y = top + 1; y < bottom; ++y)
        for (int x = left4 + 1; x < right4; ++x) {
            // Pure black alone counts as ink, on both sides.
            const bool want = expected.pixel(x, y) == 0xFF000000;
            EXPECT_EQ(image.pixel(x, y) == 0xFF000000, want) << x << "," << y;
            ink += want;
        }
    // Without this, two empty fields would match as well.
    EXPECT_GT(ink, 10);
    // Each field's label glyph ends two pixels left of its field.
    bool labelInk = false;
    for (int y = top; y < bottom; ++y)
        for (int x = left4 - 12; x < left4 - 2; ++x) labelInk |= image.pixel(x, y) == 0xFF000000;
    EXPECT_TRUE(labelInk);
    for (int y = top + 1; y < bottom; ++y) {
        EXPECT_NE(image.pixel(left4 - 1, y), 0xFF000000u) << y;
        EXPECT_NE(image.pixel(left4 - 2, y), 0xFF000000u) << y;
    }
}

TEST_F(HighlightTest, WideTextIsClippedToItsField) {
    const HDC dc = GetDC(hwndMain);
    SelectObject(dc, smallFont);
    SetBkMode(dc, TRANSPARENT);
    const RECT strip{0, 0, 600, 24};
    FillRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    DrawFieldFrame(dc, 200, 4, 240, 20);
    const char text[] = "123456789012345678901234567890";
    // Thirty digits are far wider than the 40 pixels of the field. The ground and the frame are
    // grey and white, so a black pixel can come from the text alone.
    DrawFieldText(dc, 200, 4, 240, 20, text, static_cast<int>(std::strlen(text)));
    ReleaseDC(hwndMain, dc);
    int inside = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 600; ++x) {
            if (Image().pixel(x, y) != 0xFF000000) continue;
            EXPECT_TRUE(x >= 200 && x < 240 && y >= 4 && y < 20) << x << "," << y;
            ++inside;
        }
    EXPECT_GT(inside, 20);
}

TEST_F(HighlightTest, SwitchingUnitsRewritesTheFieldsWithoutRepaintingTheWaveform) {
    SetSelection(300, 600);
    const QImage before = Image().copy();
    // Sends the command for the unit that is not checked, so that the choice really changes
    // whatever the starting state was.
    SendMessage(hwndMain, WM_COMMAND, Checked(IDM_SAMPLES) ? IDM_SECONDS : IDM_SAMPLES, 0);
    // No repaint may be pending afterwards: the strip has to be rewritten directly, and the pixel
    // comparison below then sees the final picture.
    EXPECT_FALSE(host::ClientOf(hwndMain)->invalid);
    bool stripChanged = false;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) {
            if (y < P18()) stripChanged |= before.pixel(x, y) != Image().pixel(x, y);
            else ASSERT_EQ(before.pixel(x, y), Image().pixel(x, y)) << x << "," << y;
        }
    EXPECT_TRUE(stripChanged);
}
