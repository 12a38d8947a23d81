// The one open sound: its samples, selection, formats, transform header, names and view state.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "platform/wave.h"

using platform::PCMWAVEFORMAT;

// What the sample bytes hold and which real values they stand for.
#pragma pack(push, 1)
struct FFTHEADER {
    std::int16_t dataKind;      // 0 waveform, 1 polar, 2 rectangular, 4 auto spectrum
    std::int32_t inputLength;
    std::int32_t transformSize;
    double rangeMin;
    double rangeMax;
};
#pragma pack(pop)
static_assert(sizeof(FFTHEADER) == 26, "the transform header is a packed 26-byte record");

// The samples.
extern std::uint8_t* SampleBuffer;
extern std::int32_t bufferCapacity;
extern std::int32_t sampleCount;
extern std::int16_t modified;

// Formats.
extern PCMWAVEFORMAT waveFormat;
extern PCMWAVEFORMAT playFormat;
extern PCMWAVEFORMAT recordFormat;
extern const PCMWAVEFORMAT defaultWaveFormat;

// Transform header and its default.
extern FFTHEADER FftHeader;
extern const FFTHEADER defaultFftHeader;

// Names.
extern char filePath[256];
extern char fileTitle[256];
extern char captionText[80];

// Selection: the anchor and the moving end, in the order they were set.
extern std::int32_t selStart;
extern std::int32_t selEnd;

// View state.
extern std::int32_t viewOrigin;
extern std::int16_t zoomLevel;
extern platform::RECT clientRect;
extern std::int16_t timerKind;

// Devices.
extern platform::HANDLE hWaveOut;
extern platform::HANDLE hWaveIn;
extern std::int16_t outputDevice;
extern std::int16_t inputDevice;

std::int32_t SetSelection(std::int32_t a, std::int32_t b);
void ResetDocument();
// captionText = "Sonquill - " and fileTitle (cut to fit), shown as the main window's caption.
void ShowTitledCaption();
double DequantiseSample(std::uint8_t byte);
std::uint8_t QuantiseValue(double x);

// The ordered range of the selection.
inline std::int32_t SelectionLow() { return selStart < selEnd ? selStart : selEnd; }
inline std::int32_t SelectionHigh() { return selStart < selEnd ? selEnd : selStart; }
