// The one-level undo kept in the free end of the sample memory.
#pragma once
#include <cstdint>

extern std::uint8_t* undoSnapshot;

int SaveUndo(std::int32_t extra);
int RestoreUndo();
// True while a snapshot exists and its tag is intact.
bool UndoSnapshotPresent();
