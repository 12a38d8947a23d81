// Placeholder: the RIFF chunk layer is being built; every file fails to open.
#include "platform/mmio.h"

namespace platform {
HMMIO mmioOpen(const char*, MMIOINFO*, std::uint32_t) { return 0; }
std::uint16_t mmioClose(HMMIO, std::uint16_t) { return 0; }
std::int32_t mmioRead(HMMIO, void*, std::int32_t) { return -1; }
std::int32_t mmioWrite(HMMIO, const void*, std::int32_t) { return -1; }
std::uint16_t mmioDescend(HMMIO, MMCKINFO*, const MMCKINFO*, std::uint16_t) { return 1; }
std::uint16_t mmioAscend(HMMIO, MMCKINFO*, std::uint16_t) { return 1; }
std::uint16_t mmioCreateChunk(HMMIO, MMCKINFO*, std::uint16_t) { return 1; }
std::uint16_t mmioGetInfo(HMMIO, MMIOINFO*, std::uint16_t) { return 1; }
} // namespace platform
