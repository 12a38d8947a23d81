// Multimedia file I/O: RIFF chunk access over ordinary files.
#pragma once
#include <cstdint>
#include "platform/types.h"

namespace platform {

using FOURCC = std::uint32_t;
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<std::uint8_t>(a)) | (static_cast<FOURCC>(static_cast<std::uint8_t>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<std::uint8_t>(c)) << 16) | (static_cast<FOURCC>(static_cast<std::uint8_t>(d)) << 24);
}

enum : std::uint32_t {
    MMIO_READ = 0x00000000, MMIO_WRITE = 0x00000001, MMIO_READWRITE = 0x00000002,
    MMIO_CREATE = 0x00001000, MMIO_ALLOCBUF = 0x00010000,
};
enum : std::uint16_t { MMIO_FINDCHUNK = 0x0010, MMIO_FINDRIFF = 0x0020, MMIO_FINDLIST = 0x0040, MMIO_CREATERIFF = 0x0020 };
enum : std::uint16_t { MMIO_CREATELIST = 0x0040 };
enum : std::uint32_t { MMIO_DIRTY = 0x10000000 };

// Error results of the chunk and flush operations (0 is success).
enum : std::uint16_t {
    MMIOERR_CANNOTOPEN = 259, MMIOERR_CANNOTCLOSE = 260, MMIOERR_CANNOTREAD = 261,
    MMIOERR_CANNOTWRITE = 262, MMIOERR_CANNOTSEEK = 263, MMIOERR_CHUNKNOTFOUND = 265,
    MMIOERR_INVALIDHANDLE = 266,
};

struct MMCKINFO {
    FOURCC ckid = 0;
    std::uint32_t cksize = 0;
    FOURCC fccType = 0;
    std::uint32_t dwDataOffset = 0;
    std::uint32_t dwFlags = 0;
};

struct MMIOINFO {
    std::uint32_t dwFlags = 0;
    std::int32_t lBufOffset = 0;
    std::int32_t lDiskOffset = 0;
};

HMMIO mmioOpen(const char* path, MMIOINFO* info, std::uint32_t flags); // 0 on failure
std::uint16_t mmioClose(HMMIO file, std::uint16_t flags);
std::int32_t mmioRead(HMMIO file, void* destination, std::int32_t count);   // bytes, 0 at end, -1 error
std::int32_t mmioWrite(HMMIO file, const void* source, std::int32_t count); // bytes, -1 error
std::uint16_t mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, std::uint16_t flags); // 0 found
std::uint16_t mmioAscend(HMMIO file, MMCKINFO* chunk, std::uint16_t flags);     // 0 success
std::uint16_t mmioCreateChunk(HMMIO file, MMCKINFO* chunk, std::uint16_t flags); // 0 success
std::uint16_t mmioGetInfo(HMMIO file, MMIOINFO* info, std::uint16_t flags);      // 0 success
// Hands the bytes in the I/O buffer to the file; 0 when they were all written.
std::uint16_t mmioFlush(HMMIO file, std::uint16_t flags);
// Flushes, then waits until the file's contents are on the storage device; 0 success.
std::uint16_t mmioFlushToDisk(HMMIO file);

namespace mmio_testing {
// Simulates a full device: once this many more bytes have reached files opened for writing,
// every further write fails (-1: no limit). Seeks back to fix sizes count as writes too.
void SetMmioWriteLimit(std::int64_t bytes);
// Makes mmioFlushToDisk fail (after flushing).
void SetMmioSyncFailure(bool fail);
} // namespace mmio_testing

} // namespace platform
