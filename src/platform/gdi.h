// Drawing: device contexts over the client area's backing image, pens, brushes, fonts, text,
// icons and clipping. Pixel rules: a line leaves out its end point; rectangles cover columns
// left .. right-1 and rows top .. bottom-1; no antialiasing.
#pragma once
#include "platform/types.h"

namespace platform {

enum : int { LOGPIXELSY = 90, LOGPIXELSX = 88 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { PS_SOLID = 0 };
enum : int { WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, BLACK_BRUSH = 4, WHITE_PEN = 6, BLACK_PEN = 7, SYSTEM_FONT = 13 };

struct PAINTSTRUCT {
    HDC hdc = 0;
    bool fErase = false;
    RECT rcPaint;
};

constexpr int LF_FACESIZE = 32;
struct LOGFONT {
    std::int16_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
    std::uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0,
                 lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

struct SIZE {
    std::int16_t cx = 0, cy = 0;
};

// Contexts.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
void EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC context);
int GetDeviceCaps(HDC context, int index);

// Objects.
HGDIOBJ GetStockObject(int which);
HPEN CreatePen(int style, int width, COLORREF color);
HGDIOBJ SelectObject(HDC context, HGDIOBJ object); // returns the previous object of that kind
bool DeleteObject(HGDIOBJ object);

// Fonts. AddFontResource returns how many fonts the file added (0 on failure).
int AddFontResource(const char* path);
bool RemoveFontResource(const char* path);
HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, int italic,
                 int underline, int strikeOut, int charSet, int outPrecision, int clipPrecision,
                 int quality, int pitchAndFamily, const char* face);

// Lines and areas.
std::uint32_t MoveTo(HDC context, int x, int y);
bool LineTo(HDC context, int x, int y);
int FillRect(HDC context, const RECT* rect, HBRUSH brush);
void InvertRect(HDC context, const RECT* rect);
bool Rectangle(HDC context, int left, int top, int right, int bottom);

// Text.
COLORREF SetTextColor(HDC context, COLORREF color);
int SetBkMode(HDC context, int mode);
bool TextOut(HDC context, int x, int y, const char* text, int length);
std::uint32_t GetTextExtent(HDC context, const char* text, int length); // width low, height high

// Clipping.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
int SelectClipRgn(HDC context, HRGN region); // region 0 removes the clipping

// Icons: 32 x 32, screen = (screen AND mask) XOR image.
HICON LoadIcon(HINSTANCE instance, int id);
bool DrawIcon(HDC context, int x, int y, HICON icon);

// a * b / c with a 32-bit intermediate, rounded to the nearest integer; -1 when c is 0.
int MulDiv(int a, int b, int c);

} // namespace platform
