// Basic types of the platform layer: handles, rectangles, message parameters.
#pragma once
#include <cstdint>

namespace platform {

// Handles are small opaque numbers; 0 is "none".
using HANDLE = std::uint32_t;
using HWND = HANDLE;
using HDC = HANDLE;
using HMENU = HANDLE;
using HFONT = HANDLE;
using HPEN = HANDLE;
using HBRUSH = HANDLE;
using HGDIOBJ = HANDLE;
using HRGN = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HINSTANCE = HANDLE;
using HACCEL = HANDLE;
using HGLOBAL = HANDLE;
using HMMIO = HANDLE;

using WPARAM = std::uint16_t;   // the 16-bit word parameter
using LPARAM = std::intptr_t;   // the long parameter (wide enough for a record's address)
using LRESULT = std::int32_t;
using COLORREF = std::uint32_t; // 0x00BBGGRR

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

struct RECT {
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
    std::int16_t x = 0, y = 0;
};
struct MINMAXINFO {
    POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

constexpr std::uint16_t LOWORD(LPARAM l) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(l) & 0xFFFF); }
constexpr std::uint16_t HIWORD(LPARAM l) { return static_cast<std::uint16_t>((static_cast<std::uint32_t>(l) >> 16) & 0xFFFF); }
constexpr LPARAM MAKELONG(std::uint16_t lo, std::uint16_t hi) {
    return static_cast<LPARAM>(static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16)));
}

} // namespace platform
