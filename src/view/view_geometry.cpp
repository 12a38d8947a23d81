// Placeholder: the view geometry is being built; only the zoom law is in place.
#include "view/view_geometry.h"

#include <cmath>

#include "document/sound_document.h"

std::int32_t VisibleSampleSpan() {
    if (zoomLevel == 0) return sampleCount;
    return static_cast<std::int32_t>(sampleCount / std::pow(2.0, zoomLevel * 0.001));
}
void InitScrollRanges(platform::HWND) {}
void SyncHorizontalThumb(std::int32_t) {}
void ScrollHorizontally(std::uint16_t, std::uint16_t) {}
void ZoomView(std::uint16_t, std::uint16_t) {}
void SelectAndReveal(int, std::int32_t a, std::int32_t b) { SetSelection(a, b); }
void ZoomToSelection() {}
