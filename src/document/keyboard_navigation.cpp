// The keyboard's caret, selection and zoom commands, and the rewind and to-end buttons. Every
// command ends in SelectAndReveal or ZoomView, which clamp into the sound, set the selection and
// scroll the view.
#include "document/keyboard_navigation.h"

#include "document/sound_document.h"
#include "platform/windows.h"
#include "resources/sonquill.h"
#include "view/view_geometry.h"

using namespace platform;

namespace {

// -1 below silence, 0 silence, +1 above.
int signClass(std::uint8_t v) { return v < 128 ? -1 : (v == 128 ? 0 : 1); }

// The samples that one pixel column covers, at least 1. A window with no width (minimised) moves
// by a whole span.
std::int32_t columnStep(std::int32_t span) {
    const std::int32_t width = clientRect.right;
    const std::int32_t step = width > 0 ? span / width : span;
    return step > 0 ? step : 1;
}

// The position of the first sample left of selEnd whose sign class differs from the one at
// selEnd; at the end of the sound the last sample gives the reference. Position 0 is never
// examined, and a scan that reaches it gives 0 or -1, which SelectAndReveal clamps.
std::int32_t leftwardTarget() {
    std::int32_t p = selEnd;
    if (p > sampleCount) p = sampleCount;
    if (p < 0) p = 0;
    const std::uint8_t* const s = SampleBuffer;
    const int ref = signClass(s[p < sampleCount ? p : sampleCount - 1]);
    std::int32_t i = 1;
    while (p - i > 0 && signClass(s[p - i]) == ref) ++i;
    return p - i;
}

// The position of the first sample right of selEnd whose sign class differs from the one at
// selEnd, or sampleCount when none does; from the end of the sound nothing is examined.
std::int32_t rightwardTarget() {
    std::int32_t p = selEnd;
    if (p < 0) p = 0;
    if (p >= sampleCount) return sampleCount;
    const std::uint8_t* const s = SampleBuffer;
    const int ref = signClass(s[p]);
    std::int32_t i = 1;
    while (p + i < sampleCount && signClass(s[p + i]) == ref) ++i;
    return p + i;
}

} // namespace

void NavigationCommand(std::uint16_t id) {
    if (id == IDM_REWIND) {
        SetSelection(0, 0);
        ScrollHorizontally(SB_TOP, 0);
        return;
    }
    if (id == IDM_TOEND) {
        SetSelection(sampleCount, sampleCount);
        ScrollHorizontally(SB_BOTTOM, 0);
        return;
    }
    if (sampleCount == 0) return;

    const std::int32_t span = VisibleSampleSpan();
    std::int32_t p = 0;
    switch (id) {
    case IDM_ZOOMOUT: ZoomView(SB_LINEUP, 0); break;
    case IDM_ZOOMIN: ZoomView(SB_LINEDOWN, 0); break;
    case IDM_LEFT: p = selEnd - columnStep(span); SelectAndReveal(0, p, p); break;
    case IDM_RIGHT: p = selEnd + columnStep(span); SelectAndReveal(0, p, p); break;
    case IDM_SHIFTLEFT: SelectAndReveal(0, selStart, selEnd - columnStep(span)); break;
    case IDM_SHIFTRIGHT: SelectAndReveal(0, selStart, selEnd + columnStep(span)); break;
    case IDM_PAGEUP: p = selStart - span; SelectAndReveal(0, p, p); break;
    case IDM_PAGEDOWN: p = selStart + span; SelectAndReveal(0, p, p); break;
    case IDM_HOME: SelectAndReveal(0, viewOrigin, viewOrigin); break;
    case IDM_END: p = viewOrigin + span; SelectAndReveal(0, p, p); break;
    case IDM_CTRLHOME: SelectAndReveal(0, 0, 0); break;
    // The end of the sound in every case, whatever room the buffer has left.
    case IDM_CTRLEND: SelectAndReveal(0, sampleCount, sampleCount); break;
    case IDM_SHIFTPAGEUP: SelectAndReveal(1, selStart, selEnd - span); break;
    case IDM_SHIFTPAGEDOWN: SelectAndReveal(1, selStart, selEnd + span); break;
    case IDM_SHIFTHOME: SelectAndReveal(1, selStart, viewOrigin); break;
    case IDM_SHIFTEND: SelectAndReveal(1, selStart, viewOrigin + span); break;
    case IDM_CTRLSHIFTHOME: SelectAndReveal(1, selStart, 0); break;
    case IDM_CTRLSHIFTEND: SelectAndReveal(1, selStart, sampleCount); break;
    case IDM_CTRLLEFT: p = leftwardTarget(); SelectAndReveal(0, p, p); break;
    case IDM_CTRLRIGHT: p = rightwardTarget(); SelectAndReveal(0, p, p); break;
    case IDM_CTRLSHIFTLEFT: SelectAndReveal(0, selStart, leftwardTarget()); break;
    case IDM_CTRLSHIFTRIGHT: SelectAndReveal(0, selStart, rightwardTarget()); break;
    default: break;
    }
}
