// The selection highlight, the position marker and the readout strip.
#pragma once
#include <cstdint>
#include "platform/types.h"

// Column of the marker now drawn, or -1 when there is none.
extern std::int16_t markerX;

int InvertSelection(std::int32_t oldLow, std::int32_t oldHigh, std::int32_t newLow, std::int32_t newHigh,
                    platform::HDC context);
int ShowPositionMarker(std::int32_t position);
// Bits 0 to 4 of fields each pick one field, so 4 is the position; a low byte of 0xFF also
// repaints the strip's background.
void UpdateReadout(platform::HDC context, std::int32_t position, int fields);
void DrawFieldFrame(platform::HDC context, int left, int top, int right, int bottom);
void DrawFieldText(platform::HDC context, int left, int top, int right, int bottom, const char* text, int length);
