// RIFF chunk access over ordinary files.
//
// A handle names one open regular file. Reading goes straight to the file at the handle's
// position; writing collects bytes in the handle's I/O buffer (MMIO_ALLOCBUF) and hands them to
// the file when the buffer is full, on a seek, a flush or the close. Every size read from a
// file is treated as a claim: searches stop at the end of the file and of the parent chunk,
// and no read goes beyond what the caller asked for.
#include "platform/mmio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr FOURCC kRiff = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC kList = mmioFOURCC('L', 'I', 'S', 'T');
constexpr std::size_t kBufferSize = 64 * 1024;
// Chunk offsets are 32-bit: nothing beyond this position can be described by a chunk record.
constexpr std::uint64_t kLastOffset = 0xFFFFFFFFu;

struct File {
    int fd = -1;
    std::uint32_t flags = 0;
    bool canRead = false;
    bool canWrite = false;
    std::uint64_t position = 0;    // where the next read or write happens
    std::uint64_t readSize = 0;    // size of the file when it was opened for reading
    std::vector<unsigned char> buffer; // pending output (empty capacity: unbuffered)
    std::size_t pending = 0;       // bytes waiting in the buffer
    std::uint64_t pendingStart = 0; // file offset of buffer[0]
};

std::unordered_map<HMMIO, std::unique_ptr<File>> openFiles;
HMMIO nextHandle = 1;

std::int64_t writeLimit = -1; // test seam: bytes that may still reach files
bool syncFails = false;

File* find(HMMIO handle) {
    auto it = openFiles.find(handle);
    return it == openFiles.end() ? nullptr : it->second.get();
}

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void putLe32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Writes all bytes at the offset; false on any failure (including the simulated full device).
bool writeAt(int fd, const unsigned char* data, std::size_t count, std::uint64_t offset) {
    std::size_t allowed = count;
    bool full = false;
    if (writeLimit >= 0 && static_cast<std::uint64_t>(writeLimit) < count) {
        allowed = static_cast<std::size_t>(writeLimit);
        full = true;
    }
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::pwrite(fd, data + done, allowed - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
        if (writeLimit >= 0) writeLimit -= n;
    }
    if (full) errno = ENOSPC;
    return !full;
}

// Reads up to count bytes at the offset; the count read (short at the end of the file), or -1.
std::int64_t readAt(int fd, unsigned char* data, std::size_t count, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, data + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? static_cast<std::int64_t>(done) : -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool flush(File& f) {
    if (f.pending == 0) {
        f.pendingStart = f.position;
        return true;
    }
    const bool ok = writeAt(f.fd, f.buffer.data(), f.pending, f.pendingStart);
    f.pending = 0;
    f.pendingStart = f.position;
    return ok;
}

bool seek(File& f, std::uint64_t to) {
    const bool ok = flush(f);
    f.position = to;
    f.pendingStart = to;
    return ok;
}

bool put(File& f, const void* source, std::size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(source);
    const std::size_t capacity = f.buffer.size();
    if (f.pending + count > capacity && !flush(f)) {
        f.position += count;
        f.pendingStart = f.position;
        return false;
    }
    if (count >= capacity) { // large blocks go straight to the file
        const bool ok = writeAt(f.fd, bytes, count, f.position);
        f.position += count;
        f.pendingStart = f.position;
        return ok;
    }
    std::memcpy(f.buffer.data() + f.pending, bytes, count);
    f.pending += count;
    f.position += count;
    return true;
}

std::uint64_t fileEnd(const File& f) {
    if (!f.canWrite) return f.readSize;
    struct stat st {};
    const std::uint64_t onDisk = ::fstat(f.fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    const std::uint64_t buffered = f.pendingStart + f.pending;
    return onDisk > buffered ? onDisk : buffered;
}

} // namespace

HMMIO mmioOpen(const char* path, MMIOINFO* info, std::uint32_t flags) {
    if (info) *info = MMIOINFO{};
    if (!path || !*path) return 0;
    const std::uint32_t access = flags & 0x3;
    int mode;
    if (access == MMIO_READ) mode = O_RDONLY;
    else if (access == MMIO_WRITE) mode = O_WRONLY;
    else if (access == MMIO_READWRITE) mode = O_RDWR;
    else return 0;
    if (flags & MMIO_CREATE) {
        if (access == MMIO_READ) return 0; // creating a file only to read it makes no sense
        mode |= O_CREAT | O_TRUNC;
    }
    // Non-blocking so that a named pipe cannot hang the open; only regular files are accepted.
    const int fd = ::open(path, mode | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    auto f = std::make_unique<File>();
    f->fd = fd;
    f->flags = flags;
    f->canRead = access != MMIO_WRITE;
    f->canWrite = access != MMIO_READ;
    f->readSize = static_cast<std::uint64_t>(st.st_size);
    if ((flags & MMIO_ALLOCBUF) && f->canWrite) f->buffer.resize(kBufferSize);

    while (nextHandle == 0 || openFiles.count(nextHandle)) ++nextHandle;
    const HMMIO handle = nextHandle++;
    openFiles.emplace(handle, std::move(f));
    return handle;
}

std::uint16_t mmioClose(HMMIO handle, std::uint16_t) {
    File* f = find(handle);
    if (!f) return MMIOERR_INVALIDHANDLE;
    const bool flushed = !f->canWrite || flush(*f);
    const bool closed = ::close(f->fd) == 0;
    openFiles.erase(handle);
    if (!flushed) return MMIOERR_CANNOTWRITE;
    return closed ? 0 : MMIOERR_CANNOTCLOSE;
}

std::int32_t mmioRead(HMMIO handle, void* destination, std::int32_t count) {
    File* f = find(handle);
    if (!f || !f->canRead || count < 0 || (count > 0 && !destination)) return -1;
    if (count == 0) return 0;
    if (f->canWrite && !flush(*f)) return -1;
    const std::int64_t n = readAt(f->fd, static_cast<unsigned char*>(destination), static_cast<std::size_t>(count), f->position);
    if (n < 0) return -1;
    f->position += static_cast<std::uint64_t>(n);
    f->pendingStart = f->position;
    return static_cast<std::int32_t>(n);
}

std::int32_t mmioWrite(HMMIO handle, const void* source, std::int32_t count) {
    File* f = find(handle);
    if (!f || !f->canWrite || count < 0 || (count > 0 && !source)) return -1;
    if (count == 0) return 0;
    return put(*f, source, static_cast<std::size_t>(count)) ? count : -1;
}

std::uint16_t mmioDescend(HMMIO handle, MMCKINFO* chunk, const MMCKINFO* parent, std::uint16_t flags) {
    File* f = find(handle);
    if (!f || !chunk || !f->canRead) return MMIOERR_INVALIDHANDLE;
    if (f->canWrite && !flush(*f)) return MMIOERR_CANNOTWRITE;

    // What to look for; the record is overwritten by every header read.
    FOURCC wantId = 0, wantType = 0;
    if (flags & MMIO_FINDCHUNK) wantId = chunk->ckid;
    if (flags & MMIO_FINDLIST) { wantId = kList; wantType = chunk->fccType; }
    if (flags & MMIO_FINDRIFF) { wantId = kRiff; wantType = chunk->fccType; }

    const std::uint64_t start = f->position;
    std::uint64_t limit = fileEnd(*f);
    if (parent) {
        const std::uint64_t parentEnd = static_cast<std::uint64_t>(parent->dwDataOffset) + parent->cksize;
        if (start < parent->dwDataOffset || start >= parentEnd) return MMIOERR_CHUNKNOTFOUND;
        if (parentEnd < limit) limit = parentEnd;
    }
    if (limit > kLastOffset + 1) limit = kLastOffset + 1;

    for (std::uint64_t at = start; at + 8 <= limit;) {
        unsigned char header[12];
        const std::int64_t got = readAt(f->fd, header, sizeof header, at);
        if (got < 8) break;
        const FOURCC id = le32(header);
        const std::uint32_t size = le32(header + 4);
        const bool isForm = id == kRiff || id == kList;
        const FOURCC type = isForm && got >= 12 ? le32(header + 8) : 0;
        if ((wantId == 0 || id == wantId) && (wantType == 0 || type == wantType)) {
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->fccType = type;
            chunk->dwDataOffset = static_cast<std::uint32_t>(at + 8);
            chunk->dwFlags = 0;
            f->position = at + 8 + (isForm ? 4 : 0);
            f->pendingStart = f->position;
            return 0;
        }
        at += 8 + static_cast<std::uint64_t>(size) + (size & 1);
    }
    return MMIOERR_CHUNKNOTFOUND;
}

std::uint16_t mmioAscend(HMMIO handle, MMCKINFO* chunk, std::uint16_t) {
    File* f = find(handle);
    if (!f || !chunk) return MMIOERR_INVALIDHANDLE;
    bool ok = true;
    if (chunk->dwFlags & MMIO_DIRTY) {
        // A chunk being written: its data end here. Pad an odd size, then fix the size field.
        if (!f->canWrite || f->position < chunk->dwDataOffset) return MMIOERR_CANNOTWRITE;
        const std::uint64_t trueSize = f->position - chunk->dwDataOffset;
        if (trueSize > kLastOffset) return MMIOERR_CANNOTWRITE;
        const auto size = static_cast<std::uint32_t>(trueSize);
        if (size & 1) {
            const unsigned char zero = 0;
            ok = put(*f, &zero, 1) && ok;
        }
        if (size != chunk->cksize) {
            const std::uint64_t back = f->position;
            unsigned char field[4];
            putLe32(field, size);
            ok = seek(*f, chunk->dwDataOffset - 4u) && ok;
            ok = put(*f, field, sizeof field) && ok;
            ok = seek(*f, back) && ok;
            chunk->cksize = size;
        }
        chunk->dwFlags &= ~static_cast<std::uint32_t>(MMIO_DIRTY);
        return ok ? 0 : MMIOERR_CANNOTWRITE;
    }
    // A chunk being read: move past its data and pad byte. A chunk whose data would run past
    // the end of the file cannot be left properly; the position still goes past it, so that
    // nothing inside the claimed data is taken for a later chunk.
    const std::uint64_t dataEnd = static_cast<std::uint64_t>(chunk->dwDataOffset) + chunk->cksize;
    if (!seek(*f, dataEnd + (chunk->cksize & 1))) ok = false;
    if (dataEnd > fileEnd(*f)) return MMIOERR_CANNOTSEEK;
    return ok ? 0 : MMIOERR_CANNOTWRITE;
}

std::uint16_t mmioCreateChunk(HMMIO handle, MMCKINFO* chunk, std::uint16_t flags) {
    File* f = find(handle);
    if (!f || !chunk || !f->canWrite) return MMIOERR_INVALIDHANDLE;
    if (flags & MMIO_CREATERIFF) chunk->ckid = kRiff;
    else if (flags & MMIO_CREATELIST) chunk->ckid = kList;
    const bool isForm = chunk->ckid == kRiff || chunk->ckid == kList;
    if (f->position + 8 > kLastOffset) return MMIOERR_CANNOTWRITE;
    unsigned char header[12];
    putLe32(header, chunk->ckid);
    putLe32(header + 4, chunk->cksize);
    putLe32(header + 8, chunk->fccType);
    const std::uint64_t at = f->position;
    if (!put(*f, header, isForm ? 12 : 8)) {
        seek(*f, at);
        return MMIOERR_CANNOTWRITE;
    }
    chunk->dwDataOffset = static_cast<std::uint32_t>(at + 8);
    chunk->dwFlags = MMIO_DIRTY;
    if (!isForm) chunk->fccType = 0;
    return 0;
}

std::uint16_t mmioGetInfo(HMMIO handle, MMIOINFO* info, std::uint16_t) {
    File* f = find(handle);
    if (!f || !info) return MMIOERR_INVALIDHANDLE;
    info->dwFlags = f->flags;
    info->lBufOffset = static_cast<std::int32_t>(f->pending);
    info->lDiskOffset = static_cast<std::int32_t>(f->position > kLastOffset ? kLastOffset : f->position);
    return 0;
}

std::uint16_t mmioFlush(HMMIO handle, std::uint16_t) {
    File* f = find(handle);
    if (!f) return MMIOERR_INVALIDHANDLE;
    if (!f->canWrite) return 0;
    return flush(*f) ? 0 : MMIOERR_CANNOTWRITE;
}

std::uint16_t mmioFlushToDisk(HMMIO handle) {
    File* f = find(handle);
    if (!f) return MMIOERR_INVALIDHANDLE;
    if (!f->canWrite) return 0;
    if (!flush(*f)) return MMIOERR_CANNOTWRITE;
    if (syncFails || ::fsync(f->fd) != 0) return MMIOERR_CANNOTWRITE;
    return 0;
}

namespace mmio_testing {
void SetMmioWriteLimit(std::int64_t bytes) { writeLimit = bytes; }
void SetMmioSyncFailure(bool fail) { syncFails = fail; }
} // namespace mmio_testing

} // namespace platform
