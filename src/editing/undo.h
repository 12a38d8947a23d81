// The one-level undo kept in the free end of the sample memory.
#pragma once
#include <cstdint>

#include "document/sound_document.h"

// The snapshot's header; the copy of the samples follows it at once and ends at the end of the
// sample memory, so the tag is the part nearest to the sound.
#pragma pack(push, 1)
struct UndoHeader {
    char tag[4];                    // "UND" and a zero byte
    std::int32_t viewOrigin;
    std::int32_t selStart;
    std::int32_t selEnd;
    std::int32_t sampleCount;
    FFTHEADER fftHeader;
    std::uint32_t sampleReference;  // position in SampleBuffer of the first copied sample
    std::uint32_t reserved;         // 0, never read
};
#pragma pack(pop)
static_assert(sizeof(UndoHeader) == 54, "the undo header is a packed 54-byte record");

// The snapshot's header inside SampleBuffer, or null when none was taken (or it was restored).
extern std::uint8_t* undoSnapshot;

// 1: snapshot taken; -1: no room and the user went on without one; 0: no room, user declined.
int SaveUndo(std::int32_t extra);
// 1: the sound was restored; 0: no valid snapshot (after its message).
int RestoreUndo();
// True while a snapshot exists and its tag is intact.
bool UndoSnapshotPresent();
