#include "resources/icons.h"

#include "resources/sonquill.h"

namespace {

// Columns covered by each row of the downward triangle, from the top; apex in column 15.
struct Span { int first, last; };
constexpr Span kTriangleRows[32] = {
    {0, 30}, {1, 29}, {2, 28}, {3, 27}, {4, 26}, {5, 25}, {6, 24}, {7, 23},
    {7, 23}, {8, 22}, {9, 21}, {9, 21}, {10, 20}, {10, 20}, {11, 19}, {11, 19},
    {11, 19}, {12, 18}, {12, 18}, {12, 18}, {13, 17}, {13, 17}, {13, 17}, {13, 17},
    {14, 16}, {14, 16}, {14, 16}, {14, 16}, {15, 15}, {15, 15}, {15, 15}, {15, 15},
};

std::uint32_t bits(int first, int last) {
    std::uint32_t row = 0;
    for (int c = first; c <= last; ++c) row |= 1u << (31 - c);
    return row;
}

platform::IconBits markerTop;
platform::IconBits markerBottom;
platform::IconBits programIcon;

} // namespace

platform::IconBits MakeMarkerIcon(bool pointingUp) {
    platform::IconBits icon{};
    for (int r = 0; r < 32; ++r) {
        const Span s = kTriangleRows[pointingUp ? 31 - r : r];
        icon.mask[r] = 0xFFFFFFFFu; // keep the screen everywhere ...
        icon.image[r] = bits(s.first, s.last); // ... and invert it inside the triangle
    }
    return icon;
}

// A quill over a wave line: black strokes (mask 0, image 0) on a transparent ground (mask 1, image 0).
platform::IconBits MakeProgramIcon() {
    platform::IconBits icon{};
    for (int r = 0; r < 32; ++r) icon.mask[r] = 0xFFFFFFFFu;
    auto ink = [&](int x, int y) {
        if (x >= 0 && x < 32 && y >= 0 && y < 32) icon.mask[y] &= ~(1u << (31 - x));
    };
    // the quill: a diagonal shaft with a widening vane
    for (int i = 0; i < 22; ++i) {
        const int x = 6 + i, y = 25 - i;
        ink(x, y);
        for (int w = 1; w <= i / 4; ++w) ink(x + w, y + w - 1);
    }
    // a wave below it
    static const int wave[32] = {28, 27, 26, 26, 27, 28, 29, 30, 30, 29, 28, 27, 26, 26, 27, 28,
                                 29, 30, 30, 29, 28, 27, 26, 26, 27, 28, 29, 30, 30, 29, 28, 27};
    for (int x = 1; x < 31; ++x) ink(x, wave[x]);
    return icon;
}

void RegisterProgramIcons() {
    markerTop = MakeMarkerIcon(false);
    markerBottom = MakeMarkerIcon(true);
    programIcon = MakeProgramIcon();
    platform::RegisterIconResource(IDI_SONQUILL, &programIcon);
    platform::RegisterIconResource(IDI_MARKERTOP, &markerTop);
    platform::RegisterIconResource(IDI_MARKERBOTTOM, &markerBottom);
}
