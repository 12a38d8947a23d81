// Placeholder: the highlight, marker and readouts are being built.
#include "view/selection_highlight.h"

std::int16_t markerX = -1;

int InvertSelection(std::int32_t, std::int32_t, std::int32_t, std::int32_t, platform::HDC) { return 0; }
int ShowPositionMarker(std::int32_t) { return 0; }
void UpdateReadout(platform::HDC, std::int32_t, int) {}
void DrawFieldFrame(platform::HDC, int, int, int, int) {}
void DrawFieldText(platform::HDC, int, int, int, int, const char*, int) {}
