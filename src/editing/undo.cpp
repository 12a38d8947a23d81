// One level of undo. Before a command changes the sound, the whole sound and the state that goes
// with it are copied into the free room at the far end of SampleBuffer; Undo copies them back.
// The snapshot costs no memory of its own and is lost once the sound grows into it, which the
// tag at its low end tells.
#include "editing/undo.h"

#include <cstring>

#include "platform/dialogs.h"
#include "shell/message_boxes.h"

std::uint8_t* undoSnapshot = nullptr;

namespace {

constexpr char kTag[4] = {'U', 'N', 'D', 0};
constexpr std::int32_t kHeaderSize = static_cast<std::int32_t>(sizeof(UndoHeader));

// The header of the snapshot when it is still intact. Besides the tag, the header must describe a
// sample copy that lies inside the buffer above the sound it restores, and a selection inside that
// sound: a sound that grew into the snapshot could in principle leave the tag's bytes in place, and
// its samples must then never be taken as positions.
bool intactHeader(UndoHeader* header) {
    if (!undoSnapshot || !SampleBuffer) return false;
    const std::int64_t at = undoSnapshot - SampleBuffer;
    if (at < 0 || at + kHeaderSize > bufferCapacity) return false;
    std::memcpy(header, undoSnapshot, sizeof *header);
    if (std::memcmp(header->tag, kTag, sizeof kTag) != 0) return false;
    const std::int64_t n = header->sampleCount;
    if (n < 0 || n > at) return false;
    if (header->sampleReference != at + kHeaderSize || at + kHeaderSize + n > bufferCapacity) return false;
    if (header->selStart < 0 || header->selStart > n || header->selEnd < 0 || header->selEnd > n) return false;
    return true;
}

} // namespace

int SaveUndo(std::int32_t extra) {
    // A negative extra room (a generator's wrapped product) must not let the snapshot reach down
    // into the sound: it counts as none.
    if (extra < 0) extra = 0;
    const std::int32_t need = sampleCount + kHeaderSize;
    const std::int32_t room = bufferCapacity - sampleCount - extra;
    if (room < need) {
        if (AskQuestion("Not enough memory for UNDO, continue?", nullptr, 0) == platform::IDNO) return 0;
        return -1;
    }
    const std::int32_t at = bufferCapacity - need;
    UndoHeader header{};
    std::memcpy(header.tag, kTag, sizeof kTag);
    header.viewOrigin = viewOrigin;
    header.selStart = selStart;
    header.selEnd = selEnd;
    header.sampleCount = sampleCount;
    header.fftHeader = FftHeader;
    header.sampleReference = static_cast<std::uint32_t>(at + kHeaderSize);
    header.reserved = 0;
    std::memcpy(SampleBuffer + at, &header, sizeof header);
    if (sampleCount > 0) std::memcpy(SampleBuffer + at + kHeaderSize, SampleBuffer, static_cast<std::size_t>(sampleCount));
    undoSnapshot = SampleBuffer + at;
    return 1;
}

int RestoreUndo() {
    UndoHeader header;
    if (!intactHeader(&header)) {
        ReportError("UNDO buffer overwritten by previous operation, sorry!");
        return 0;
    }
    sampleCount = header.sampleCount;
    viewOrigin = header.viewOrigin;
    selStart = header.selStart;
    selEnd = header.selEnd;
    FftHeader = header.fftHeader;
    undoSnapshot = nullptr; // the same snapshot is never restored twice
    // The copy lies above the sound it restores, so the two never overlap.
    if (sampleCount > 0) std::memcpy(SampleBuffer, SampleBuffer + header.sampleReference, static_cast<std::size_t>(sampleCount));
    return 1;
}

bool UndoSnapshotPresent() {
    UndoHeader header;
    return intactHeader(&header);
}
