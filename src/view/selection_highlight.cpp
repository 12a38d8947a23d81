// The selection highlight (inverted columns of the waveform band, moved by inverting only what
// changed), the position marker (two inverting triangles drawn twice to erase), and the readout
// strip with its five sunken number fields.
#include "view/selection_highlight.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/sound_document.h"
#include "platform/platform.h"
#include "resources/sonquill.h"
#include "shell/message_boxes.h"
#include "shell/startup.h"
#include "view/view_geometry.h"

using namespace platform;

std::int16_t markerX = -1;

namespace {

int bandTop() { return clientRect.bottom / 8; }
int bandBottom() { return (7 * clientRect.bottom) / 8; }

// The exact column of a position, in 64 bits: off-window columns keep their order, so the
// comparisons of the highlight never merge two of them.
double columnOf(std::int32_t p, std::int32_t span) {
    return (static_cast<double>(p) - viewOrigin) * clientRect.right / span;
}

// Inverts the columns between l and r over the band. Given in either order: for an empty
// selection r is l - 1 and the one column between the two edges, l - 1, is the caret line.
// Inverting from l to r therefore flips the columns below l and those below r, whatever their
// order, which keeps every incremental change in step with a full repaint.
void invertColumns(HDC context, std::int64_t l, std::int64_t r) {
    if (l > r) std::swap(l, r);
    l = std::max<std::int64_t>(l, 0);
    r = std::min<std::int64_t>(r, clientRect.right);
    if (l >= r) return;
    const RECT band{static_cast<std::int16_t>(l), static_cast<std::int16_t>(bandTop()), static_cast<std::int16_t>(r),
                    static_cast<std::int16_t>(bandBottom())};
    InvertRect(context, &band);
}

int dpiOf(HDC context) { return GetDeviceCaps(context, LOGPIXELSY); }

bool samplesChecked() {
    const std::uint16_t state = GetMenuState(GetMenu(hwndMain), IDM_SAMPLES, MF_BYCOMMAND);
    return state != 0xFFFF && (state & MF_CHECKED);
}

int textWidth(HDC context, const char* text) {
    return LOWORD(GetTextExtent(context, text, static_cast<int>(std::strlen(text))));
}

// One value in the unit of the readouts. Without a rate there are no seconds: dashes.
void formatValue(char* out, std::size_t size, std::int32_t value, bool samples, std::uint32_t rate, const char* secondsFormat) {
    if (samples) std::snprintf(out, size, "%6ld", static_cast<long>(value));
    else if (rate == 0) std::snprintf(out, size, "%6s", "--");
    else std::snprintf(out, size, secondsFormat, static_cast<double>(value) / rate);
}

} // namespace

int InvertSelection(std::int32_t oldLow, std::int32_t oldHigh, std::int32_t newLow, std::int32_t newHigh, HDC context) {
    const std::int32_t span = VisibleSampleSpan();
    if (span == 0) return 0;
    if (oldLow > oldHigh) std::swap(oldLow, oldHigh);
    if (newLow > newHigh) std::swap(newLow, newHigh);
    const int W = clientRect.right;

    auto leftColumn = [&](std::int32_t p) { return std::max<std::int64_t>(static_cast<std::int64_t>(columnOf(p, span)), 0); };
    auto rightColumn = [&](std::int32_t p) {
        const std::int64_t c = static_cast<std::int64_t>(columnOf(p, span) - 1.0);
        return c >= W ? std::int64_t{W - 1} : c;
    };
    const std::int64_t a1 = leftColumn(oldLow), b1 = leftColumn(newLow);
    const std::int64_t a2 = rightColumn(oldHigh), b2 = rightColumn(newHigh);

    const HDC dc = context ? context : GetDC(hwndMain);
    if (a1 != b1 && a2 != b2) {
        invertColumns(dc, a1, a2);
        // A new range inside the first column or two is still drawn (its caret line).
        if (b2 > 0 || b1 > 0) invertColumns(dc, b1, b2);
    } else if (a1 != b1) {
        invertColumns(dc, a1, b1);
    } else if (a2 != b2) {
        invertColumns(dc, a2, b2);
    }
    if (!context) ReleaseDC(hwndMain, dc);
    return 1;
}

int ShowPositionMarker(std::int32_t position) {
    const int top = bandTop(), bottom = bandBottom();
    if (position == -1) {
        if (markerX == -1) return 0;
    } else {
        const std::int32_t span = VisibleSampleSpan();
        const std::int32_t d = span != 0 ? span : bufferCapacity;
        if (d == 0) return 0;
        const double x = (static_cast<double>(position) - viewOrigin) * clientRect.right / d;
        if (x < clientRect.left || x > clientRect.right) return 0;
        markerX = static_cast<std::int16_t>(x);
    }
    const HDC dc = GetDC(hwndMain);
    DrawIcon(dc, markerX - 16, top, markerTopIcon);
    DrawIcon(dc, markerX - 16, bottom - 32, markerBottomIcon);
    if (position == -1) markerX = -1;
    else UpdateReadout(dc, position, 4);
    ReleaseDC(hwndMain, dc);
    return 1;
}

void UpdateReadout(HDC context, std::int32_t position, int fields) {
    const std::uint32_t rate = waveFormat.nSamplesPerSec;
    const HDC dc = context ? context : GetDC(hwndMain);
    const int dpi = dpiOf(dc);
    const int W = clientRect.right;

    if ((fields & 0xFF) == 0xFF) {
        const RECT strip{clientRect.left, clientRect.top, static_cast<std::int16_t>(W),
                         static_cast<std::int16_t>(MulDiv(18, dpi, 72))};
        FillRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    }
    const bool samples = samplesChecked();

    const int top = MulDiv(3, dpi, 72), bottom = MulDiv(15, dpi, 72);
    const HGDIOBJ oldFont = SelectObject(dc, smallFont);
    SetBkMode(dc, TRANSPARENT);
    const int wide = textWidth(dc, " 888.88x888.88"), narrow = textWidth(dc, " 888.88");
    const int free = W - 3 * narrow - 2 * wide;
    const int gap = static_cast<int>(free * 0.19607843137254904);

    const std::int32_t span = VisibleSampleSpan();
    struct Field {
        int width;
        char label;
        std::int32_t first, second; // second unused by the single-value fields
        bool pair;
        const char* secondsFormat;
    };
    const Field table[5] = {
        {wide, 0x26, viewOrigin, viewOrigin + span, true, "%6.3f"},
        {wide, 0x27, SelectionLow(), SelectionHigh(), true, "%6.3f"},
        {narrow, 0x28, position, 0, false, "%6.3f"},
        {narrow, 0x29, sampleCount, 0, false, "%6.3f"},
        {narrow, 0x2A, bufferCapacity, 0, false, "%6.2f"},
    };
    int left = gap;
    for (int i = 0; i < 5; ++i) {
        const Field& field = table[i];
        const int right = left + field.width;
        if (fields & (1 << i)) {
            SelectObject(dc, symbolFont);
            DrawFieldText(dc, left - 1, top, left - 1, bottom, &field.label, 1);
            SelectObject(dc, smallFont);
            DrawFieldFrame(dc, left, top, right, bottom);
            char a[64], b[64];
            formatValue(a, sizeof a, field.first, samples, rate, field.secondsFormat);
            if (field.pair) {
                formatValue(b, sizeof b, field.second, samples, rate, field.secondsFormat);
                std::snprintf(scratchText, sizeof scratchText, "%sx%s", a, b);
            } else {
                std::snprintf(scratchText, sizeof scratchText, "%s", a);
            }
            DrawFieldText(dc, left, top, right, bottom, scratchText, static_cast<int>(std::strlen(scratchText)));
        }
        left = right + gap;
    }

    SelectObject(dc, oldFont);
    if (!context) ReleaseDC(hwndMain, dc);
}

void DrawFieldFrame(HDC context, int left, int top, int right, int bottom) {
    const RECT field{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
                     static_cast<std::int16_t>(bottom)};
    FillRect(context, &field, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    const HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    const HGDIOBJ oldPen = SelectObject(context, grey);
    MoveTo(context, right, top);
    LineTo(context, left, top);
    LineTo(context, left, bottom);
    SelectObject(context, GetStockObject(WHITE_PEN));
    LineTo(context, right, bottom);
    LineTo(context, right, top);
    SelectObject(context, oldPen);
    DeleteObject(grey);
}

void DrawFieldText(HDC context, int left, int top, int right, int bottom, const char* text, int length) {
    HRGN clip = 0;
    if (left != right) {
        clip = CreateRectRgn(left, top, right, bottom);
        SelectClipRgn(context, clip);
    }
    const int width = LOWORD(GetTextExtent(context, text, length));
    TextOut(context, right - width - 1, top, text, length);
    if (clip) {
        DeleteObject(clip);
        SelectClipRgn(context, 0);
    }
}
