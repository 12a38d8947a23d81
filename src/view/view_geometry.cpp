// The window onto the sound: the zoom law, the horizontal scroll bar that moves the view
// origin, the vertical scroll bar that is the zoom control, and Zoom! fitting the selection.
#include "view/view_geometry.h"

#include <cmath>

#include "document/sound_document.h"
#include "platform/windows.h"
#include "shell/startup.h"

using namespace platform;

namespace {

constexpr int kBarRange = 30000;
// Equal to the bar range, so a zoom level serves directly as the vertical thumb position.
constexpr std::int16_t kMaxZoom = 30000;

// The span at a zoom level: each 1000 steps halve it.
std::int32_t spanAtLevel(std::int32_t level) {
    // Level 0 gives the exact count; above it the result is cut to a whole number. With 44100
    // samples, level 1000 shows 22050 and level 2000 shows 11025. A high level on a short sound
    // can give 0, so a span must not be used as a divisor unchecked.
    if (level == 0) return sampleCount;
    return static_cast<std::int32_t>(sampleCount / std::pow(2.0, level * 0.001));
}

// The horizontal thumb position of an origin.
int thumbFor(std::int32_t origin, std::int32_t span) {
    // Also keeps the divisor below from being zero. With 44100 samples and a span of 22050, origin
    // 11025 gives 11025 * 30000 / 22050 = 15000.
    if (span >= sampleCount) return 0;
    return static_cast<int>(origin * 30000.0 / (sampleCount - span));
}

void invalidate() { RedrawWindow(hwndMain, nullptr, 0, RDW_INVALIDATE); }

// Steps 5 to 7 of a zoom change: keep the view inside the sound, move both thumbs, repaint.
void applyZoom() {
    // Works from the globals, so zoomLevel and any new viewOrigin must be set before the call.
    const std::int32_t span = VisibleSampleSpan();
    if (viewOrigin + span > sampleCount) viewOrigin = sampleCount - span;
    const int h = thumbFor(viewOrigin, span);
    SetScrollPos(hwndMain, SB_VERT, zoomLevel, true);
    SetScrollPos(hwndMain, SB_HORZ, h, true);
    invalidate();
}

} // namespace

std::int32_t VisibleSampleSpan() { return spanAtLevel(zoomLevel); }

void InitScrollRanges(HWND window) {
    SetScrollRange(window, SB_HORZ, 0, kBarRange, false);
    SetScrollPos(window, SB_HORZ, 0, false);
    SetScrollRange(window, SB_VERT, 0, kBarRange, false);
    SetScrollPos(window, SB_VERT, 0, false);
}

// Moves the thumb only: the origin is limited in a local copy, and viewOrigin stays as it is.
void SyncHorizontalThumb(std::int32_t origin) {
    const std::int32_t span = VisibleSampleSpan();
    const int current = GetScrollPos(hwndMain, SB_HORZ);
    std::int32_t o = origin;
    if (o > sampleCount - span) o = sampleCount - span;
    if (o < 0) o = 0;
    const int p = span == sampleCount ? 0 : static_cast<int>(o * 30000.0 / (sampleCount - span));
    if (p != current) SetScrollPos(hwndMain, SB_HORZ, p, true);
}

void ScrollHorizontally(std::uint16_t requestCode, std::uint16_t thumbPosition) {
    const std::int32_t span = VisibleSampleSpan();
    // There is nothing to scroll when the whole sound shows, and a drag counts only when its
    // release arrives as SB_THUMBPOSITION.
    if (span >= sampleCount || requestCode == SB_THUMBTRACK) return;
    const std::int32_t old = viewOrigin;
    const std::int32_t half = span / 2;
    switch (requestCode) {
    case SB_LINEUP: viewOrigin -= half; break;
    case SB_LINEDOWN: viewOrigin += half; break;
    case SB_PAGEUP: viewOrigin -= span; break;
    case SB_PAGEDOWN: viewOrigin += span; break;
    case SB_THUMBPOSITION:
        // The reverse of thumbFor, in floating point because samples times thumb position can
        // exceed 32 bits.
        viewOrigin = static_cast<std::int32_t>((sampleCount - span) * (1.0 / 30000) * thumbPosition);
        break;
    case SB_TOP: viewOrigin = 0; break;
    case SB_BOTTOM: viewOrigin = sampleCount - span; break;
    default: break;
    }
    if (viewOrigin < 0) viewOrigin = 0;
    if (viewOrigin > sampleCount - span) viewOrigin = sampleCount - span;
    const int p = thumbFor(viewOrigin, span);
    if (p != GetScrollPos(hwndMain, SB_HORZ)) SetScrollPos(hwndMain, SB_HORZ, p, true);
    if (viewOrigin != old) invalidate();
}

void ZoomView(std::uint16_t requestCode, std::uint16_t thumbPosition) {
    const int current = GetScrollPos(hwndMain, SB_VERT);
    std::int32_t level = zoomLevel;
    switch (requestCode) {
    case SB_LINEUP: level -= 1000; break;
    case SB_LINEDOWN: level += 1000; break;
    case SB_PAGEUP: level -= 2000; break;
    case SB_PAGEDOWN: level += 2000; break;
    case SB_THUMBPOSITION: level = thumbPosition; break;
    case SB_TOP: level = 0; break;
    case SB_BOTTOM: level = kMaxZoom; break;
    default: break;
    }
    if (level < 0) level = 0;
    // Both limits come before the narrowing below, since an unsigned thumb position can exceed
    // what 16 signed bits hold.
    if (level > kMaxZoom) level = kMaxZoom;
    zoomLevel = static_cast<std::int16_t>(level);
    if (zoomLevel == current) return;
    applyZoom();
}

void SelectAndReveal(int trackMovingEnd, std::int32_t a, std::int32_t b) {
    auto clamp = [](std::int32_t p) { return p < 0 ? 0 : (p > sampleCount ? sampleCount : p); };
    a = clamp(a);
    b = clamp(b);
    const std::int32_t key = trackMovingEnd ? b : a;
    const std::int32_t span = VisibleSampleSpan();
    // At least 1, so the loops below still advance when the span is 0. The view moves by whole
    // spans: from origin 0 with span 1000, a key of 2500 stops it at origin 2000.
    const std::int32_t step = span > 0 ? span : 1;
    bool scrolled = false;
    if (viewOrigin > key) {
        while (viewOrigin > key) viewOrigin -= step;
        if (viewOrigin < 0) viewOrigin = 0;
        scrolled = true;
    } else if (viewOrigin + span > key) {
        // the key is in view
    } else {
        while (viewOrigin + span < key) viewOrigin += step;
        if (viewOrigin + span > sampleCount) viewOrigin = sampleCount - span;
        scrolled = true;
    }
    SetSelection(a, b);
    if (scrolled) {
        SyncHorizontalThumb(viewOrigin);
        invalidate();
    }
}

void ZoomToSelection() {
    const std::int32_t low = SelectionLow(), high = SelectionHigh();
    if (low == high) return;
    const std::int32_t len = high - low;
    std::int32_t lo = 1, hi = 30000, mid = 0;
    // Bisects the levels, whose span shrinks as they rise, so a selection longer than the span
    // needs a lower level. For 2000 of 8000 samples, level 15000 gives span 0, hi drops to 14999,
    // and the search closes in near level 2000. If no span matches exactly, mid keeps the last
    // level tried.
    do {
        mid = (lo + hi) / 2;
        const std::int32_t s = spanAtLevel(mid);
        if (len > s) hi = mid - 1;
        else if (len == s) break;
        else lo = mid + 1;
    } while (hi > lo);
    viewOrigin = low;
    zoomLevel = static_cast<std::int16_t>(mid);
    applyZoom();
}
