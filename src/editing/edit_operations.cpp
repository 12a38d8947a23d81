// Edit operations on the selected range of the sound, and the exchange of samples through the
// program's private clipboard format.
//
// Samples move in place inside SampleBuffer with memmove, which leaves what a byte-by-byte move
// in the direction that never overwrites a sample before it has been moved leaves; no copy of
// the sound is made.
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

} // namespace

int DeleteSelection() {
    const std::int32_t low = SelectionLow();
    const std::int32_t len = SelectionHigh() - low;
    if (len == 0) return 0;
    // The samples from high onward move down by len, in place; memmove gives exactly what the
    // ascending byte-by-byte move gives.
    const std::int32_t newCount = sampleCount - len;
    if (newCount > low) std::memmove(SampleBuffer + low, SampleBuffer + low + len, static_cast<std::size_t>(newCount - low));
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
    // The samples from low onward move up by len, in place (as the descending byte-by-byte move
    // does); what would land at or beyond the capacity is never written.
    if (newCount > high) std::memmove(SampleBuffer + high, SampleBuffer + high - len, static_cast<std::size_t>(newCount - high));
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
