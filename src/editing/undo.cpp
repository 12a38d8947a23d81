// Placeholder: undo is being built; every gate lets its command go on.
#include "editing/undo.h"

std::uint8_t* undoSnapshot = nullptr;

int SaveUndo(std::int32_t) { return 1; }
int RestoreUndo() { return 0; }
bool UndoSnapshotPresent() { return false; }
