// Edit operations on the selection and the exchange with the clipboard.
#pragma once
#include <cstdint>

int DeleteSelection();
int OpenGap();
int EraseSelection();
int CopyToClipboard();
void PasteFromClipboard();
