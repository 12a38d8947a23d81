// The program's error box and question box, and the shared text buffer they format into.
#pragma once
#include <cstdint>

extern char scratchText[128];

// Formats one message (at most one conversion: %s or %lu) into scratchText; a text that would
// not fit is shortened, never written past the buffer.
void FormatScratch(const char* format, const char* argument);
void FormatScratch(const char* format, unsigned long argument);

int ReportError(const char* format, const char* argument = nullptr);
int ReportError(const char* format, unsigned long argument);
int AskQuestion(const char* format, const char* argument, std::int16_t withCancel);
