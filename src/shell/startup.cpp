/*
 * Brings the program up, runs it and takes it down. WinMain registers the resources and, when
 * there is no previous instance, the window class; InitInstance then adds the symbol font, claims
 * the sample memory and builds the main window with its six buttons before the message loop takes
 * over. A zero from either step ends the program early. Shutdown gives back the fonts and the
 * memory and posts the quit message.
 */
#include "shell/startup.h"

#include <cstdio>
#include <cstring>

#include "audio/playback.h"
#include "document/sound_document.h"
#include "platform/platform.h"
#include "resources/resource_tables.h"
#include "resources/sonquill.h"
#include "shell/main_window.h"
#include "shell/message_boxes.h"
#include "view/view_geometry.h"

using namespace platform;

HINSTANCE hInst = 0;
HWND hwndMain = 0;
HACCEL hAccel = 0;
char helpPath[256] = {};
char fontPath[256] = {};
HFONT symbolFont = 0;
HFONT smallFont = 0;
std::uint16_t clipboardFormat = 0;
HICON markerTopIcon = 0;
HICON markerBottomIcon = 0;
OPENFILENAME ofn;

// The order matters: EnableTransportButtons pairs its flags with these entries by index, and
// InitInstance reaches the record button as entry 4.
TransportButton transportButtons[6] = {
    {0, "\"\"", IDM_REWIND}, {0, "!", IDM_PLAY},   {0, "!!", IDM_TOEND},
    {0, "#", IDM_STOP},      {0, "%", IDM_RECORD}, {0, "@", IDM_LOOPPLAY},
};

namespace {
// Pairs of label and pattern, each ended by a zero; the zero written at the end and the literal's
// own terminator form the double zero that closes the list.
constexpr char kFilters[] =
    "Wave Files (*.WAV)\0*.WAV\0Fourier Transform Files (*.FFT)\0*.FFT\0All Files (*.*)\0*.*\0";
constexpr std::uint16_t kSampleMemoryFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE; // 0x2042
HGLOBAL sampleMemory = 0;
} // namespace

// Cuts the module's path at its last slash, so the result has no trailing slash and the appended
// file names bring their own.
char* ModuleDirectory(HINSTANCE instance, char* buffer, int size) {
    GetModuleFileName(instance, buffer, size);
    if (char* slash = std::strrchr(buffer, '/')) *slash = 0;
    return buffer;
}

std::uint16_t RegisterMainClass(HINSTANCE instance) {
    clipboardFormat = RegisterClipboardFormat("Sonquill");
    WNDCLASS wc;
    wc.style = 0;
    wc.lpfnWndProc = MAINWNDPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, IDI_SONQUILL);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = "SonquillMenu";
    wc.lpszClassName = "SonquillWClass";
    return RegisterClass(wc);
}

namespace {

// Appends `tail` to `path` within a 256-character buffer.
void appendName(char* path, const char* tail) {
    const std::size_t used = std::strlen(path);
    std::snprintf(path + used, 256 - used, "%s", tail);
}

// Halves the request until an allocation succeeds: k runs 60, 30, 15, 7, 3, 1, which is 2,646,000
// bytes down to 44,100. One more halving makes k 0, which ends the loop and marks the failure.
bool allocateSampleMemory() {
    int k = 60;
    while (k > 0) {
        sampleMemory = GlobalAlloc(kSampleMemoryFlags, static_cast<std::uint32_t>(k) * 44100u);
        if (sampleMemory) break;
        k /= 2;
    }
    if (k == 0) {
        ReportError("Not enough memory.");
        return false;
    }
    SampleBuffer = GlobalLock(sampleMemory);
    // Must match the allocated size, since PaintWaveform bounds its reads of the sample memory by
    // this value.
    bufferCapacity = k * 44100;
    return true;
}

} // namespace

int InitInstance(HINSTANCE instance, int showState) {
    hInst = instance;
    ModuleDirectory(instance, helpPath, 256);
    // Copied while helpPath still holds the bare directory, before either file name is appended.
    std::memcpy(fontPath, helpPath, sizeof fontPath);
    appendName(helpPath, kHelpFileName);
    appendName(fontPath, kFontFileName);

    if (AddFontResource(fontPath) == 0) {
        FormatScratch("Cannot add font '%s'.  ", fontPath);
        const std::size_t used = std::strlen(scratchText);
        std::snprintf(scratchText + used, sizeof scratchText - used, "Error %u.", LoadLibraryError(fontPath));
        MessageBeep(MB_ICONHAND);
        MessageBox(0, scratchText, "Error", MB_ICONHAND | MB_OK);
        return 0;
    }
    SendMessage(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);

    if (!allocateSampleMemory()) return 0;

    hAccel = LoadAccelerators(instance, "SonquillAcc");

    hwndMain = CreateWindow("SonquillWClass", "Sonquill", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
    if (!hwndMain) return 0;
    GetClientRect(hwndMain, &clientRect);
    std::strcpy(captionText, "Sonquill");

    LOGFONT glyphFont;
    glyphFont.lfHeight = static_cast<std::int16_t>(clientRect.bottom / 20);
    glyphFont.lfCharSet = 254;
    std::strcpy(glyphFont.lfFaceName, "Sonquill");
    symbolFont = CreateFontIndirect(&glyphFont);
    if (!symbolFont) ReportError("Cannot create font.");

    const HDC dc = GetDC(hwndMain);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    smallFont = CreateFont(MulDiv(8, dpi, 72), 0, 0, 0, 400, 0, 0, 0, 1, 2, 1, 2, 0x22, "MS Sans Serif");
    // The button row is 18 points high in device pixels: at 96 dpi, 18 * 96 / 72 = 24.
    const int h = MulDiv(18, dpi, 72);
    ReleaseDC(hwndMain, dc);

    const int w = clientRect.right, height = clientRect.bottom;
    for (int i = 0; i < 6; ++i) {
        TransportButton& b = transportButtons[i];
        // Multiplying before dividing keeps rounding from piling up: at w = 640 the buttons start
        // at 0, 106, 213, 320, 426 and 533. For a child window the menu argument is its
        // identifier, so b.command comes back in the button's WM_COMMAND messages.
        b.window = CreateWindow("BUTTON", b.glyphs, WS_CHILD | WS_VISIBLE, (w * i) / 6, height - h, w / 6, h,
                                hwndMain, b.command, instance, nullptr);
        SendMessage(b.window, WM_SETFONT, static_cast<WPARAM>(symbolFont), 1);
    }

    EnableTransportButtons();

    ofn = OPENFILENAME{};
    ofn.lStructSize = 72;
    ofn.hwndOwner = hwndMain;
    ofn.lpstrFilter = kFilters;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = filePath;
    ofn.nMaxFile = 256;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = 256;
    ofn.Flags = 0;
    ofn.lpstrDefExt = "WAV";

    ShowWindow(hwndMain, showState);
    UpdateWindow(hwndMain);
    InitScrollRanges(hwndMain);

    markerTopIcon = LoadIcon(instance, IDI_MARKERTOP);
    markerBottomIcon = LoadIcon(instance, IDI_MARKERBOTTOM);

    outputDevice = waveOutGetNumDevs() > 0 ? 0 : -1;
    inputDevice = waveInGetNumDevs() > 0 ? 0 : -1;
    // The devices are chosen only after EnableTransportButtons has run above, so the record button
    // is switched on separately here.
    if (inputDevice != -1) EnableWindow(transportButtons[4].window, true);
    return 1;
}

void EnableTransportButtons() {
    // Idle means that neither wave handle is set; stop is the one button that needs the opposite.
    const bool idle = hWaveOut == 0 && hWaveIn == 0;
    const bool sound = sampleCount != 0;
    const bool enabled[6] = {
        sound && idle,                        // rewind
        sound && outputDevice != -1 && idle,  // play
        sound && idle,                        // to end
        !idle,                                // stop
        inputDevice != -1 && idle,            // record
        sound && outputDevice != -1 && idle,  // loop play
    };
    for (int i = 0; i < 6; ++i) EnableWindow(transportButtons[i].window, enabled[i]);
}

// The order matters: the devices are stopped before the sample memory is freed, and the font
// objects are deleted before the font file is removed. Other programs are told of the font change
// only if the removal worked.
void Shutdown() {
    StopActiveDevices();
    DeleteObject(symbolFont);
    DeleteObject(smallFont);
    symbolFont = smallFont = 0;
    if (RemoveFontResource(fontPath)) SendMessage(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    GlobalUnlock(sampleMemory);
    GlobalFree(sampleMemory);
    sampleMemory = 0;
    SampleBuffer = nullptr;
    PostQuitMessage(0);
}

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* /*commandLine*/, int showState) {
    RegisterProgramResources();
    if (!previousInstance && !RegisterMainClass(instance)) return 0;
    if (!InitInstance(instance, showState)) return 0;
    const int code = RunMessageLoop(hwndMain, hAccel);
    // A close request from outside ends the loop without destroying the window: release the
    // fonts and the sample memory the same way as on Exit.
    if (IsWindow(hwndMain)) DestroyWindow(hwndMain);
    return code;
}
