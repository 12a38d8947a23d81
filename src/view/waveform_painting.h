// The waveform and its scales.
#pragma once
#include <cstdint>
#include "platform/types.h"

int PaintWaveform(platform::HDC context, std::int32_t first, std::int32_t end);
void DrawScales(platform::HDC context, const platform::RECT& rectangle);
void DrawScaleLabel(double value, platform::HDC context, int x, int y, int half);
