// Global memory blocks. One helper serves every block of the program, so tests can make it fail.
#pragma once
#include <cstdint>
#include "platform/types.h"

namespace platform {

enum : std::uint16_t { GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GMEM_DDESHARE = 0x2000 };

HGLOBAL GlobalAlloc(std::uint16_t flags, std::uint32_t bytes); // 0 on failure
std::uint8_t* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block); // 0 on success
std::uint32_t GlobalSize(HGLOBAL block);


} // namespace platform
