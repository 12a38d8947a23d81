// Placeholder: the edit operations are being built.
#include "editing/edit_operations.h"

int DeleteSelection() { return 0; }
int OpenGap() { return 0; }
int EraseSelection() { return 0; }
int CopyToClipboard() { return 0; }
void PasteFromClipboard() {}
