// Edit operations on the selected range of the sound, and the exchange of samples through the
// program's private clipboard format.
//
// Samples move in place inside SampleBuffer, one byte at a time, in the direction that never
// overwrites a sample before it has been moved; no copy of the sound is made. The loops work on
// local copies of the globals so that the byte stores cannot be taken to change their bounds.
#include "editing/edit_operations.h"

#include <cstring>

#include "document/sound_document.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "shell/message_boxes.h"
#include "shell/startup.h"
#include "view/selection_highlight.h"

using namespace platform;

namespace {

// The clipboard block: the sample count L, a reference field, then the L samples.
constexpr std::uint32_t kBlockHeader = 8;
constexpr std::uint16_t kBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE; // 0x2042
// The readout fields of the selection and of the sample count.
constexpr int kSelectionAndCount = 10;

void putLittleEndian32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
    at[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t getLittleEndian32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The moves go block by block in the safe direction. When the distance is at least a block, the
// bytes of one block are read from outside the range it writes, so the bytes inside a block may
// be moved in any order; the compiler then moves them a vector at a time. Shorter distances, and
// the part that fills no whole block, go strictly one byte after the other.
constexpr std::int32_t kBlock = 256;

inline void moveBlock(std::uint8_t* to, const std::uint8_t* from) {
#if defined(__clang__)
#pragma clang loop vectorize(assume_safety)
#else
#pragma GCC ivdep
#endif
    for (std::int32_t k = 0; k < kBlock; ++k) to[k] = from[k];
}

// s[i] = s[i + distance] for i from `from` while i < `end`, in ascending order.
void moveTowardStart(std::uint8_t* s, std::int32_t from, std::int32_t end, std::int32_t distance) {
    std::int32_t i = from;
    if (distance >= kBlock)
        for (; i + kBlock <= end; i += kBlock) moveBlock(s + i, s + i + distance);
    for (; i < end; ++i) s[i] = s[i + distance];
}

// s[i] = s[i - distance] for i from `last` down to `first`, in descending order.
void moveTowardEnd(std::uint8_t* s, std::int32_t first, std::int32_t last, std::int32_t distance) {
    std::int32_t i = last;
    if (distance >= kBlock)
        for (; i - kBlock + 1 >= first; i -= kBlock) moveBlock(s + i - kBlock + 1, s + i - kBlock + 1 - distance);
    for (; i >= first; --i) s[i] = s[i - distance];
}

} // namespace

int DeleteSelection() {
    const std::int32_t low = SelectionLow();
    const std::int32_t len = SelectionHigh() - low;
    if (len == 0) return 0;
    // Ascending: every sample is read before the stores behind it reach its place.
    const std::int32_t newCount = sampleCount - len;
    moveTowardStart(SampleBuffer, low, newCount, len);
    sampleCount = newCount;
    modified = 1;
    selStart = selEnd = low;
    UpdateReadout(0, low, kSelectionAndCount);
    return 1;
}

int OpenGap() {
    const std::int32_t high = SelectionHigh();
    const std::int32_t len = high - SelectionLow();
    std::int32_t newCount = sampleCount + len;
    if (newCount > bufferCapacity) newCount = bufferCapacity;
    // Descending: the samples from low onward move up by len; what would land at or beyond the
    // capacity is never written.
    moveTowardEnd(SampleBuffer, high, newCount - 1, len);
    sampleCount = newCount;
    modified = 1;
    UpdateReadout(0, selStart, kSelectionAndCount);
    return 0;
}

int EraseSelection() {
    const std::int32_t high = SelectionHigh();
    std::uint8_t* const s = SampleBuffer;
    for (std::int32_t i = SelectionLow(); i < high; ++i) s[i] = 128;
    modified = 1;
    return 0;
}

int CopyToClipboard() {
    const std::int32_t low = SelectionLow();
    const std::int32_t len = SelectionHigh() - low;
    const HGLOBAL block = GlobalAlloc(kBlockFlags, static_cast<std::uint32_t>(len) + kBlockHeader);
    if (!block) {
        ReportError("Not enough memory for clipboard");
        return 0;
    }
    // Another program holds the clipboard: nothing is handed over, and Cut then removes nothing.
    if (!OpenClipboard(hwndMain)) {
        GlobalFree(block);
        return 0;
    }
    std::uint8_t* const bytes = GlobalLock(block);
    putLittleEndian32(bytes, static_cast<std::uint32_t>(len));
    // No address can name the samples in another process: the reference field stays 0 and the
    // samples are always the bytes after the header.
    putLittleEndian32(bytes + 4, 0);
    if (len > 0) std::memcpy(bytes + kBlockHeader, SampleBuffer + low, static_cast<std::size_t>(len));
    GlobalUnlock(block);
    EmptyClipboard();
    const bool handedOver = SetClipboardData(clipboardFormat, block) != 0;
    if (!handedOver) GlobalFree(block);
    const bool closed = CloseClipboard();
    // Success only when the samples are really on the clipboard, so that Cut never loses them.
    return handedOver && closed ? 1 : 0;
}

void PasteFromClipboard() {
    if (!OpenClipboard(hwndMain)) return;
    const HGLOBAL block = GetClipboardData(clipboardFormat);
    if (!block) {
        CloseClipboard();
        return;
    }
    // The block may come from any program: use only the bytes it really has.
    const std::uint8_t* const bytes = GlobalLock(block);
    const std::uint32_t size = GlobalSize(block);
    if (!bytes || size < kBlockHeader) {
        if (bytes) GlobalUnlock(block);
        CloseClipboard();
        return;
    }
    const std::uint32_t held = size - kBlockHeader;
    std::uint32_t count = getLittleEndian32(bytes); // a negative length reads as too large
    if (count > held) count = held;

    DeleteSelection();
    const std::int64_t end = static_cast<std::int64_t>(selStart) + count;
    selEnd = end > bufferCapacity ? bufferCapacity : static_cast<std::int32_t>(end);
    OpenGap();
    const std::int32_t pasted = selEnd - selStart;
    if (pasted > 0) std::memcpy(SampleBuffer + selStart, bytes + kBlockHeader, static_cast<std::size_t>(pasted));
    GlobalUnlock(block);
    CloseClipboard();
    modified = 1;
}
