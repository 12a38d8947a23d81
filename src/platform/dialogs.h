// Modal interaction: message boxes, the open and save dialogs, dialog boxes, the help viewer.
#pragma once
#include "platform/types.h"

namespace platform {

enum : std::uint16_t {
    MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_YESNOCANCEL = 0x0003, MB_YESNO = 0x0004,
    MB_ICONHAND = 0x0010, MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
    MB_ICONINFORMATION = 0x0040, MB_ICONASTERISK = 0x0040,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// A box with no owner (owner 0) leaves the main window usable.
int MessageBox(HWND owner, const char* text, const char* title, std::uint16_t style);

struct OPENFILENAME {
    std::uint32_t lStructSize = 0;
    HWND hwndOwner = 0;
    HINSTANCE hInstance = 0;
    const char* lpstrFilter = nullptr;      // pairs of zero-terminated strings, ended by an empty one
    char* lpstrCustomFilter = nullptr;
    std::uint32_t nMaxCustFilter = 0;
    std::uint32_t nFilterIndex = 0;
    char* lpstrFile = nullptr;              // the full path, in and out
    std::uint32_t nMaxFile = 0;
    char* lpstrFileTitle = nullptr;         // the name without its directory, out
    std::uint32_t nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    std::uint32_t Flags = 0;
    std::uint16_t nFileOffset = 0, nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
};

bool GetOpenFileName(OPENFILENAME* record);
bool GetSaveFileName(OPENFILENAME* record);

// Modal dialogs from the program's dialog tables, by template name. The dialog procedure is
// the program's; the result is the value the dialog ends with, -1 when the template is unknown.
using DLGPROC = std::intptr_t (*)(HWND, std::uint16_t, WPARAM, LPARAM);
std::intptr_t DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure);
std::intptr_t DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner,
                             DLGPROC procedure, LPARAM param);
bool EndDialog(HWND dialog, std::intptr_t result);

// Help viewer.
enum : std::uint16_t { HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_INDEX = 0x0003, HELP_HELPONHELP = 0x0004, HELP_KEY = 0x0101 };
bool WinHelp(HWND owner, const char* helpFile, std::uint16_t command, std::uintptr_t data);

} // namespace platform
