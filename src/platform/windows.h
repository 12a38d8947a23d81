// Windows, messages, menus, accelerators, scroll bars, timers and the mouse.
#pragma once
#include "platform/types.h"

namespace platform {

// Messages.
enum : std::uint16_t {
    WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_SIZE = 0x0005,
    WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_FONTCHANGE = 0x001D,
    WM_GETMINMAXINFO = 0x0024, WM_SETFONT = 0x0030, WM_KEYDOWN = 0x0100,
    WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115, WM_INITMENUPOPUP = 0x0117, WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_RBUTTONDOWN = 0x0204,
    MM_WOM_DONE = 0x03BD, MM_WIM_DATA = 0x03C0,
};
constexpr std::uint16_t SC_CLOSE = 0xF060;
constexpr HWND HWND_BROADCAST = 0xFFFF;

// WM_SIZE types.
enum : std::uint16_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// Mouse key state.
enum : std::uint16_t { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008 };

// Scroll bars and their requests.
enum : int { SB_HORZ = 0, SB_VERT = 1 };
enum : std::uint16_t {
    SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8,
};

// Window styles.
constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr std::uint32_t WS_VSCROLL = 0x00200000;
constexpr std::uint32_t WS_HSCROLL = 0x00100000;
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr int CW_USEDEFAULT = -32768;
enum : int { SW_SHOWNORMAL = 1 };

// Menu item flags.
enum : std::uint16_t {
    MF_BYCOMMAND = 0x0000, MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002,
    MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008,
};
// RedrawWindow flags.
enum : std::uint16_t { RDW_INVALIDATE = 0x0001, RDW_UPDATENOW = 0x0100, RDW_ERASE = 0x0004 };
// SetWindowPos flags.
enum : std::uint16_t { SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004 };

using WNDPROC = LRESULT (*)(HWND, std::uint16_t, WPARAM, LPARAM);

struct WNDCLASS {
    std::uint16_t style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0, cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    HCURSOR hCursor = 0;
    HBRUSH hbrBackground = 0;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

struct MSG {
    HWND hwnd = 0;
    std::uint16_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Classes and windows. The main window's class names its menu; "BUTTON" makes a push button
// whose clicks send WM_COMMAND with its child id to the parent.
std::uint16_t RegisterClass(const WNDCLASS& wc);
HWND CreateWindow(const char* className, const char* caption, std::uint32_t style, int x, int y,
                  int width, int height, HWND parent, HMENU menuOrChildId, HINSTANCE instance,
                  void* param);
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
bool ShowWindow(HWND window, int showState);
void UpdateWindow(HWND window);           // paints at once when something is invalid
bool SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
void GetClientRect(HWND window, RECT* rect);
bool SetWindowPos(HWND window, HWND after, int x, int y, int width, int height, std::uint16_t flags);
bool GetWindowRectOf(HWND window, RECT* rect); // a child's rectangle in its parent's client coordinates
bool EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);
void RedrawWindow(HWND window, const RECT* rect, HRGN region, std::uint16_t flags);
void InvalidateRect(HWND window, const RECT* rect, bool erase);
bool GetUpdateRect(HWND window, RECT* rect, bool erase); // true when an update region exists
bool ScreenToClient(HWND window, POINT* point);
bool ClientToScreen(HWND window, POINT* point);

// Messages.
LRESULT SendMessage(HWND window, std::uint16_t message, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND window, std::uint16_t message, WPARAM wParam, LPARAM lParam); // thread-safe
LRESULT DefWindowProc(HWND window, std::uint16_t message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// The main loop: runs until the quit message and returns its code. Accelerators of the table
// are translated for `accelWindow` before any other handling of a key.
int RunMessageLoop(HWND accelWindow, HACCEL accelerators);
// Makes the accelerator table active for a window without running the loop (tests).
void SetAcceleratorTarget(HWND window, HACCEL accelerators);
// Handles every pending message, then returns (used by tests and by modal loops).
void ProcessPendingMessages();
std::uint32_t GetMessagePos(); // screen x in the low word, y in the high word

// Menus.
HMENU GetMenu(HWND window);
std::uint16_t EnableMenuItem(HMENU menu, std::uint16_t id, std::uint16_t flags); // previous state or 0xFFFF
std::uint16_t CheckMenuItem(HMENU menu, std::uint16_t id, std::uint16_t flags);
std::uint16_t GetMenuState(HMENU menu, std::uint16_t id, std::uint16_t flags);   // MF_ flags or 0xFFFF

// Accelerators.
HACCEL LoadAccelerators(HINSTANCE instance, const char* name);

// Scroll bars.
void SetScrollRange(HWND window, int bar, int minimum, int maximum, bool redraw);
int SetScrollPos(HWND window, int bar, int position, bool redraw);
int GetScrollPos(HWND window, int bar);
void GetScrollRange(HWND window, int bar, int* minimum, int* maximum);

// Timers: WM_TIMER with the id every `milliseconds`; the result is the id, 0 on failure.
std::uint16_t SetTimer(HWND window, std::uint16_t id, std::uint16_t milliseconds, void* unused);
bool KillTimer(HWND window, std::uint16_t id);

// Mouse capture.
HWND SetCapture(HWND window);
HWND GetCapture();
void ReleaseCapture();

// Beeps and system sounds (the desktop's bell).
void MessageBeep(std::uint16_t type);
enum : std::uint16_t { SND_SYNC = 0, SND_ASYNC = 1 };
bool sndPlaySound(const char* soundName, std::uint16_t flags);

// Module and instance.
int GetModuleFileName(HINSTANCE instance, char* buffer, int size);
// Loads a file as a module only to learn why it cannot be used: the error number (errno) or 0.
unsigned LoadLibraryError(const char* path);

} // namespace platform
