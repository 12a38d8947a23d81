// The sound document: quantisation, the selection and the reset to an empty sound.
#include <gtest/gtest.h>

#include <cstring>

#include "document/sound_document.h"
#include "platform/platform.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "test_support.h"

using namespace platform;

namespace {

// Checks how bytes map to sample values, the byte layout of the header, the selection with its
// menu items, the document reset and the caption. The mapping reads its range from the global
// FftHeader, so the tests without the fixture set that header first and put the default back if
// they changed it. The fixture tests start from the restored start-up state and look at the main
// window's menu and caption too.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override { RestoreStartupState(); }
};

bool greyed(std::uint16_t id) { return GetMenuState(GetMenu(hwndMain), id, MF_BYCOMMAND) & MF_GRAYED; }

// These are greyed or enabled together, by whether the two selection ends differ.
constexpr std::uint16_t kSelectionItems[] = {IDM_CUT, IDM_COPY, IDM_DELETE, IDM_DUPLICATE, IDM_ERASE, IDM_INSERTSILENCE};

} // namespace

TEST(Quantisation, DefaultRangeValues) {
    FftHeader = defaultFftHeader;
    // The range is split into 256 steps from its lower end: 64 gives -1 + 64 * 2 / 256 = -0.5.
    // Byte 255 therefore stays one step below 1.0.
    struct { std::uint8_t byte; double value; } bytes[] = {{128, 0.0}, {0, -1.0}, {255, 0.9921875}, {64, -0.5}};
    for (auto c : bytes) EXPECT_EQ(DequantiseSample(c.byte), c.value) << int(c.byte);
    // The way back drops the fraction and clamps: 0.99 gives 1.99 * 128 = 254.72, so 254, while
    // 1.0 gives 256 and is held at 255.
    struct { double value; std::uint8_t byte; } values[] = {
        {0.0, 128}, {1.0, 255}, {-1.0, 0}, {5.0, 255}, {-7.0, 0}, {0.99, 254}, {-0.999, 0}};
    for (auto c : values) EXPECT_EQ(QuantiseValue(c.value), c.byte) << c.value;
}

TEST(Quantisation, EveryByteRoundTripsInAnyRange) {
    for (auto range : {std::pair{-1.0, 1.0}, std::pair{0.0, 0.5}, std::pair{-3000.0, 12.5}}) {
        FftHeader = defaultFftHeader;
        FftHeader.rangeMin = range.first;
        FftHeader.rangeMax = range.second;
        // Because fractions are dropped, a value even slightly below its step would come back as b
        // - 1.
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(QuantiseValue(DequantiseSample(static_cast<std::uint8_t>(b))), b) << range.first << " " << b;
    }
    FftHeader = defaultFftHeader;
}

TEST(Quantisation, EqualRangeEndsGiveAByteNotUndefinedBehaviour) {
    FftHeader = defaultFftHeader;
    FftHeader.rangeMin = FftHeader.rangeMax = 0.0;
    // NaN compares false with both limits, so an ordinary clamp would let it through to an
    // undefined integer conversion.
    EXPECT_EQ(QuantiseValue(0.0), 0);   // 0/0: no number, bottom of the scale
    EXPECT_EQ(QuantiseValue(1.0), 255); // +inf clamps
    EXPECT_EQ(QuantiseValue(-1.0), 0);
    FftHeader = defaultFftHeader;
}

TEST(FftHeaderLayout, IsPacked26BytesLittleEndian) {
    // Without padding the fields take 2 + 4 + 4 + 8 + 8 = 26 bytes. The distinct digits show both
    // the offset and the byte order of each integer.
    FFTHEADER h{4, 0x01020304, 0x0A0B0C0D, -1.0, 0.5};
    unsigned char bytes[26];
    std::memcpy(bytes, &h, sizeof bytes);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[2], 0x04);
    EXPECT_EQ(bytes[5], 0x01);
    EXPECT_EQ(bytes[6], 0x0D);
    double min;
    // Offset 10 is not aligned for a double, so the bytes are copied out.
    std::memcpy(&min, bytes + 10, 8);
    EXPECT_EQ(min, -1.0);
}

TEST_F(DocumentTest, SetSelectionKeepsTheOrderGivenAndEnablesTheSixItems) {
    LoadSamples(std::vector<std::uint8_t>(1000, 128));
    SetSelection(500, 200);
    EXPECT_EQ(selStart, 500);
    EXPECT_EQ(selEnd, 200);
    EXPECT_EQ(SelectionLow(), 200);
    EXPECT_EQ(SelectionHigh(), 500);
    for (auto id : kSelectionItems) EXPECT_FALSE(greyed(id)) << id;
    // Undo and Paste are decided when a menu opens, not here.
    EXPECT_TRUE(greyed(IDM_UNDO));
    EXPECT_TRUE(greyed(IDM_PASTE));

    // Equal ends mean an empty selection, even away from 0.
    SetSelection(7, 7);
    for (auto id : kSelectionItems) EXPECT_TRUE(greyed(id)) << id;
}

TEST_F(DocumentTest, ResetDocumentEmptiesTheSoundButKeepsZoomAndFormats) {
    LoadSamples(std::vector<std::uint8_t>(5000, 100));
    std::strcpy(fileTitle, "song.wav");
    std::strcpy(filePath, "/tmp/song.wav");
    ShowTitledCaption();
    waveFormat.nSamplesPerSec = 22050;
    zoomLevel = 2000;
    viewOrigin = 1000;
    modified = 1;
    // Moved off the defaults so that the comparison after the reset can notice a field left
    // behind.
    FftHeader.dataKind = 1;
    FftHeader.rangeMax = 0.5;
    SetSelection(10, 300);

    ResetDocument();
    EXPECT_STREQ(captionText, "Sonquill");
    char caption[100];
    GetWindowText(hwndMain, caption, sizeof caption);
    EXPECT_STREQ(caption, "Sonquill");
    EXPECT_EQ(fileTitle[0], 0);
    EXPECT_STREQ(filePath, "/tmp/song.wav"); // New does not clear the path
    EXPECT_EQ(sampleCount, 0);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 0);
    for (auto id : kSelectionItems) EXPECT_TRUE(greyed(id)) << id;
    // Comparing raw bytes works because the packed header has no padding.
    EXPECT_EQ(std::memcmp(&FftHeader, &defaultFftHeader, sizeof FftHeader), 0);
    EXPECT_EQ(zoomLevel, 2000);
    EXPECT_EQ(waveFormat.nSamplesPerSec, 22050u);
    Pump(); // the repaint brings the origin back into the (now empty) sound
    EXPECT_EQ(viewOrigin, 0);
}

TEST_F(DocumentTest, TitledCaptionIsCutToItsBuffer) {
    std::memset(fileTitle, 'x', 200);
    fileTitle[200] = 0;
    ShowTitledCaption();
    // A full buffer less the terminating zero: the title is cut, and the string still ends inside
    // the array.
    EXPECT_EQ(std::strlen(captionText), sizeof captionText - 1);
    // 14 is the 11 characters of "Sonquill - " plus three of the title.
    EXPECT_EQ(std::strncmp(captionText, "Sonquill - xxx", 14), 0);
}
