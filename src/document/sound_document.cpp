/*
 * Defines the globals that the editing, undo, navigation and file code read and write directly.
 * SetSelection keeps the menu, highlight and readout in step with the selection; code that assigns
 * selStart and selEnd itself skips that. The two conversions map sample bytes to real values and
 * back through the range in FftHeader, so loading a file or undoing can change their results.
 */
#include "document/sound_document.h"

#include <cstring>
#include <initializer_list>

#include "platform/windows.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "view/selection_highlight.h"

std::uint8_t* SampleBuffer = nullptr;
std::int32_t bufferCapacity = 0;
std::int32_t sampleCount = 0;
std::int16_t modified = 0;

const PCMWAVEFORMAT defaultWaveFormat = {platform::WAVE_FORMAT_PCM, 1, 11000, 11000, 1, 8};
PCMWAVEFORMAT waveFormat = defaultWaveFormat;
PCMWAVEFORMAT playFormat = defaultWaveFormat;
PCMWAVEFORMAT recordFormat = defaultWaveFormat;

const FFTHEADER defaultFftHeader = {0, 0, 0, -1.0, 1.0};
FFTHEADER FftHeader = defaultFftHeader;

char filePath[256] = {};
char fileTitle[256] = {};
char captionText[80] = {};

std::int32_t selStart = 0;
std::int32_t selEnd = 0;

std::int32_t viewOrigin = 0;
std::int16_t zoomLevel = 0;
platform::RECT clientRect;
std::int16_t timerKind = 0;

platform::HANDLE hWaveOut = 0;
platform::HANDLE hWaveIn = 0;
std::int16_t outputDevice = -1;
std::int16_t inputDevice = -1;

std::int32_t SetSelection(std::int32_t a, std::int32_t b) {
    // Read before selStart and selEnd are overwritten, since InvertSelection needs the old range
    // as well as the new.
    const std::int32_t oldLow = SelectionLow(), oldHigh = SelectionHigh();
    const std::int32_t low = a < b ? a : b, high = a < b ? b : a;

    const std::uint16_t state = low == high ? platform::MF_GRAYED : platform::MF_ENABLED;
    const platform::HMENU menu = platform::GetMenu(hwndMain);
    for (std::uint16_t id : {IDM_CUT, IDM_COPY, IDM_DELETE, IDM_DUPLICATE, IDM_INSERTSILENCE, IDM_ERASE})
        platform::EnableMenuItem(menu, id, platform::MF_BYCOMMAND | state);

    InvertSelection(oldLow, oldHigh, low, high, 0);
    // Stored unordered: (900, 300) highlights 300 to 900 but keeps 900 as the anchor.
    selStart = a;
    selEnd = b;
    UpdateReadout(0, selStart, 2);
    return 1;
}

void ResetDocument() {
    std::strcpy(captionText, "Sonquill");
    platform::SetWindowText(hwndMain, captionText);
    fileTitle[0] = 0;
    modified = 0;
    sampleCount = 0;
    SetSelection(0, 0);
    platform::RedrawWindow(hwndMain, nullptr, 0, platform::RDW_INVALIDATE);
    FftHeader = defaultFftHeader;
}

void ShowTitledCaption() {
    static constexpr char prefix[] = "Sonquill - ";
    std::size_t n = sizeof prefix - 1;
    std::memcpy(captionText, prefix, n);
    // Stops at index 79 to leave room for the zero byte, so at most 68 title characters follow the
    // 11-character prefix.
    for (const char* t = fileTitle; *t && n + 1 < sizeof captionText; ++t) captionText[n++] = *t;
    captionText[n] = 0;
    platform::SetWindowText(hwndMain, captionText);
}

double DequantiseSample(std::uint8_t byte) {
    // The factor is 1/256: with the default range, byte 128 gives 0.0 and 255 gives 0.9921875,
    // never rangeMax.
    return (FftHeader.rangeMax - FftHeader.rangeMin) * byte * 0.00390625 + FftHeader.rangeMin;
}

std::uint8_t QuantiseValue(double x) {
    double t = (x - FftHeader.rangeMin) / (FftHeader.rangeMax - FftHeader.rangeMin) * 256.0;
    // With the default range, 1.0 scales to 256, which would not fit a byte.
    if (t > 255.0)
        t = 255.0;
    else if (t < 0.0)
        t = 0.0;
    else if (t != t) // a range of zero width gives no number: take the bottom of the scale
        t = 0.0;
    return static_cast<std::uint8_t>(t);
}
