// The visible span, the zoom law, the two scroll bars and the Zoom! command.
#pragma once
#include <cstdint>
#include "platform/types.h"

std::int32_t VisibleSampleSpan();
void InitScrollRanges(platform::HWND window);
void SyncHorizontalThumb(std::int32_t origin);
void ScrollHorizontally(std::uint16_t requestCode, std::uint16_t thumbPosition);
void ZoomView(std::uint16_t requestCode, std::uint16_t thumbPosition);
void SelectAndReveal(int trackMovingEnd, std::int32_t a, std::int32_t b);
void ZoomToSelection();
