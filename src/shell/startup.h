// Start-up, the main loop and shutdown; the transport buttons.
#pragma once
#include <cstdint>

#include "platform/dialogs.h"
#include "platform/types.h"

extern platform::HINSTANCE hInst;
extern platform::HWND hwndMain;
extern platform::HACCEL hAccel;
extern char helpPath[256];
extern char fontPath[256];
extern platform::HFONT symbolFont;
extern platform::HFONT smallFont;
extern std::uint16_t clipboardFormat;
extern platform::HICON markerTopIcon;
extern platform::HICON markerBottomIcon;
extern platform::OPENFILENAME ofn;

struct TransportButton {
    platform::HWND window;
    const char* glyphs;
    std::uint16_t command;
};
extern TransportButton transportButtons[6];

// The file names beside the program.
constexpr const char* kHelpFileName = "/sonquill.hlp";
constexpr const char* kFontFileName = "/sqglyphs.fon";

int WinMain(platform::HINSTANCE instance, platform::HINSTANCE previousInstance, const char* commandLine, int showState);
std::uint16_t RegisterMainClass(platform::HINSTANCE instance);
int InitInstance(platform::HINSTANCE instance, int showState);
char* ModuleDirectory(platform::HINSTANCE instance, char* buffer, int size);
void EnableTransportButtons();
// The shutdown steps that follow the main window's destruction.
void Shutdown();
