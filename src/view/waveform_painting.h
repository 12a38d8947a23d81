// The waveform and its scales.
#pragma once
#include <cstdint>
#include "platform/types.h"

int PaintWaveform(platform::HDC context, std::int32_t first, std::int32_t end);
void DrawScales(platform::HDC context, const platform::RECT& rectangle);
void DrawScaleLabel(double value, platform::HDC context, int x, int y, int half);

// The running x of the waveform is a sum of equal steps added one at a time. This advances
// `x` by at most `limit` such additions, stopping at the first sum that reaches `target`, and
// returns how many were made; `x` is left at the last sum. The sums are bit for bit those of
// adding one step at a time, but long runs are jumped over instead of added.
std::int32_t AdvanceRunningX(double& x, double step, double target, std::int32_t limit);
