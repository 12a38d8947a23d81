// The waveform: one black polyline that shows, for every pixel column, the full vertical extent
// of the samples falling into it; and the red ruler of ticks and value labels beside it.
#include "view/waveform_painting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/sound_document.h"
#include "platform/platform.h"
#include "resources/sonquill.h"
#include "shell/startup.h"

using namespace platform;

namespace {

// 18 points in device pixels: the height of the readout strip and of the button row.
int pointsToPixels(HDC context, int points) { return MulDiv(points, GetDeviceCaps(context, LOGPIXELSY), 72); }

bool scaleChecked() {
    const std::uint16_t state = GetMenuState(GetMenu(hwndMain), IDM_SCALE, MF_BYCOMMAND);
    return state != 0xFFFF && (state & MF_CHECKED);
}

// The smallest and the largest byte of a run of samples.
void byteRange(const std::uint8_t* p, std::int32_t n, std::uint8_t& lowest, std::uint8_t& highest) {
    std::uint8_t mn = 255, mx = 0;
    std::int32_t k = 0;
#if defined(__SSE2__)
    if (n >= 32) {
        __m128i vmin = _mm_set1_epi8(static_cast<char>(0xFF)), vmax = _mm_setzero_si128();
        for (; k + 16 <= n; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            vmin = _mm_min_epu8(vmin, v);
            vmax = _mm_max_epu8(vmax, v);
        }
        alignas(16) std::uint8_t lo[16], hi[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(lo), vmin);
        _mm_store_si128(reinterpret_cast<__m128i*>(hi), vmax);
        for (int j = 0; j < 16; ++j) {
            mn = std::min(mn, lo[j]);
            mx = std::max(mx, hi[j]);
        }
    }
#endif
    for (; k < n; ++k) {
        mn = std::min(mn, p[k]);
        mx = std::max(mx, p[k]);
    }
    lowest = mn;
    highest = mx;
}

// A height truncated toward zero into the 16-bit coordinate space: a tick far off the window
// stays off it, and no conversion overflows (NaN, which no tick needs, becomes 0).
int truncatePixel(double v) {
    if (v != v) return 0;
    if (v < -32768.0) return -32768;
    if (v > 32767.0) return 32767;
    return static_cast<int>(v);
}

} // namespace

std::int32_t AdvanceRunningX(double& x, double step, double target, std::int32_t limit) {
    if (!(step > 0.0)) return limit; // the sum never grows: it never reaches the target
    constexpr std::int64_t kTop = (std::int64_t{1} << 53) - 2;
    std::int32_t made = 0;
    while (made < limit && x < target) {
        // Inside one binade every double is a multiple of its unit u, and adding the step rounds
        // to the same multiple of u each time (unless the step's remainder is exactly half a
        // unit, when ties go to even). While the sum stays inside the binade, k additions thus
        // add exactly k times that multiple, which integers compute without adding one by one.
        if (x > 0.0 && std::isfinite(x)) {
            int exponent = 0;
            std::frexp(x, &exponent);
            const double unit = std::ldexp(1.0, exponent - 53);
            const double q = step / unit;
            if (q < 0x1p53) {
                const double whole = std::floor(q), fraction = q - whole;
                if (fraction != 0.5) {
                    const std::int64_t r = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
                    if (r == 0) return limit; // each addition rounds back to x
                    const std::int64_t units = static_cast<std::int64_t>(x / unit);
                    const std::int64_t room = (kTop - units) / r; // additions that stay in the binade
                    if (room > 0) {
                        const std::int64_t allowed = std::min<std::int64_t>(room, limit - made);
                        std::int64_t take = allowed;
                        const double targetUnits = target / unit;
                        if (targetUnits <= static_cast<double>(units + allowed * r)) {
                            const std::int64_t need = static_cast<std::int64_t>(std::ceil(targetUnits)) - units;
                            take = std::min<std::int64_t>(allowed, (need + r - 1) / r);
                        }
                        x = static_cast<double>(units + take * r) * unit;
                        made += static_cast<std::int32_t>(take);
                        continue;
                    }
                }
            }
        }
        x = x + step; // the binade's edge, a tie, or the start: one ordinary addition
        ++made;
    }
    return made;
}

int PaintWaveform(HDC context, std::int32_t first, std::int32_t end) {
    const int W = std::max<int>(clientRect.right, 0), H = clientRect.bottom;
    const int p18 = pointsToPixels(context, 18);

    const RECT area{0, static_cast<std::int16_t>(p18 + 1), static_cast<std::int16_t>(W),
                    static_cast<std::int16_t>(H - p18 - 1)};
    FillRect(context, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    const RECT scale{clientRect.left, static_cast<std::int16_t>(H / 8), static_cast<std::int16_t>(W),
                     static_cast<std::int16_t>(MulDiv(H, 7, 8))};

    if (end == 0) return 0;
    if (end <= first) end = first + 1;

    // Only bytes inside the sample memory are read. A zero span at the very end of a full
    // memory would show the byte past it; that byte does not exist and is drawn as silence.
    static const std::uint8_t silence = 128;
    const std::uint8_t* samples = &silence;
    std::int32_t n = 1;
    if (first >= 0 && first < bufferCapacity && SampleBuffer) {
        samples = SampleBuffer + first;
        n = std::min(end, bufferCapacity) - first;
    }

    const int mid = H / 2;
    const double f = H * -0.0029296875;
    int heightOf[256];
    for (int b = 0; b < 256; ++b) heightOf[b] = static_cast<int>((b - 128) * f) + mid;

    const int startY = static_cast<int>((samples[0] - 128) * f + mid);
    MoveTo(context, 0, startY);
    int column = 0, low = startY, high = startY;
    const double step = static_cast<double>(W) / (end - first);

    // The samples go by in runs that share a pixel column. Within a run only the extremes
    // matter: y falls as the byte rises, so the highest point is the largest byte's.
    double x = step; // the running x after the first sample
    std::int32_t i = 0;
    while (i < n) {
        const int X = static_cast<int>(x);
        double next = x;
        const double boundary = X + 1.0;
        const std::int32_t further = AdvanceRunningX(next, step, boundary, n - 1 - i);
        const std::int32_t count = next >= boundary ? further : n - i;
        std::uint8_t lowestByte, highestByte;
        byteRange(samples + i, count, lowestByte, highestByte);
        const int runLow = heightOf[highestByte], runHigh = heightOf[lowestByte];
        if (X != column) {
            if (high != low) LineTo(context, column, low);
            LineTo(context, column, high);
            column = X;
            low = runLow;
            high = runHigh;
        } else {
            low = std::min(low, runLow);
            high = std::max(high, runHigh);
        }
        i += count;
        x = next;
    }
    LineTo(context, column, heightOf[samples[n - 1]]);

    if (scaleChecked()) DrawScales(context, scale);
    return 1;
}

void DrawScales(HDC context, const RECT& rectangle) {
    const int p18 = pointsToPixels(context, 18);
    if (p18 <= 0) return;
    const int top = rectangle.top, bottom = rectangle.bottom, right = rectangle.right;
    const double rangeMin = FftHeader.rangeMin, rangeMax = FftHeader.rangeMax;

    // A band shorter than three label rows still gets one row on each side of zero.
    std::int16_t n = static_cast<std::int16_t>(static_cast<std::int16_t>(static_cast<std::int16_t>((bottom - top) / p18) - 1) / 2);
    if (n < 1) n = 1;

    const double A = std::max(std::fabs(rangeMin), std::fabs(rangeMax));
    double s = 1.0;
    if (A > 1.0) {
        while (s < A) s = s * 10.0;
        s = s * 0.01;
    } else {
        while (s > A) s = s * 0.1;
        s = s * 0.1;
    }
    // A range too narrow for any step (it underflowed to 0) or too wide for one has no ruler.
    if (!(s > 0.0) || !std::isfinite(s)) return;
    while (n * 10.0 * s < A) s = s * 10.0;

    const int r = n * 2.0 * s > A ? 2 : (n * s * 5.0 > A ? 5 : 10);
    const int half = p18 / 2;
    const double k = (top - bottom) / (rangeMax - rangeMin);
    // A range of no width (or no number) maps every byte to one value: there is no ruler.
    if (!std::isfinite(k) || !std::isfinite(s)) return;
    const int xMid = right / 2;
    const int y0 = truncatePixel(top - rangeMax * k);

    SelectObject(context, smallFont); // and it stays selected in the paint context
    SetTextColor(context, RGB(255, 0, 0));
    SetBkMode(context, TRANSPARENT);
    const HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const HGDIOBJ oldPen = SelectObject(context, red);

    auto tick = [&](double value, int y, int count) {
        MoveTo(context, xMid, y);
        if (count % r != 0) {
            LineTo(context, xMid + 5, y);
        } else {
            LineTo(context, xMid + 10, y);
            DrawScaleLabel(value, context, xMid + 15, y, half);
        }
    };
    double v = 0.0;
    for (int count = 0; v < A; ++count) {
        if (v < rangeMax) tick(v, truncatePixel(k * v + y0), count);
        if (v != 0.0 && rangeMin + v < 0.0) tick(-v, truncatePixel(y0 - k * v), count);
        const double nextV = v + s;
        if (!(nextV > v)) break; // the step no longer moves the sum
        v = nextV;
    }

    SetTextColor(context, RGB(0, 0, 0));
    SetBkMode(context, TRANSPARENT);
    SelectObject(context, oldPen);
    DeleteObject(red);
}

void DrawScaleLabel(double value, HDC context, int x, int y, int half) {
    // Room for "%+7.4f" of any double: sign, 309 digits, point and four decimals.
    char text[std::numeric_limits<double>::max_exponent10 + 16];
    int length = std::snprintf(text, sizeof text, "%+7.4f", value);
    if (length < 0) return;
    length = std::min<int>(length, static_cast<int>(sizeof text) - 1);
    TextOut(context, x, y - half / 2, text, length);
}
