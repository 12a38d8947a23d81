// The clipboard: registered formats become private MIME types; data are global memory blocks.
#pragma once
#include <cstdint>
#include "platform/types.h"

namespace platform {

std::uint16_t RegisterClipboardFormat(const char* name); // 0 on failure
bool OpenClipboard(HWND owner);
bool CloseClipboard();
bool EmptyClipboard();
// Hands the block to the clipboard, which owns it from then on.
HANDLE SetClipboardData(std::uint16_t format, HGLOBAL block);
// A block holding the clipboard's data of that format (owned by the clipboard), 0 when none.
HGLOBAL GetClipboardData(std::uint16_t format);
bool IsClipboardFormatAvailable(std::uint16_t format);

} // namespace platform
