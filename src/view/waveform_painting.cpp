// Placeholder: the waveform painting is being built.
#include "view/waveform_painting.h"

int PaintWaveform(platform::HDC, std::int32_t, std::int32_t end) { return end != 0; }
void DrawScales(platform::HDC, const platform::RECT&) {}
void DrawScaleLabel(double, platform::HDC, int, int, int) {}
