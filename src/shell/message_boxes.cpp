/*
 * Shows the error and question boxes through one shared 128-byte buffer. ReportError and
 * AskQuestion first have FormatScratch build the text in scratchText, then start a system sound
 * and open the box on that buffer. A new message overwrites the last, so the text holds only until
 * the next use of the buffer.
 */
#include "shell/message_boxes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dialogs.h"
#include "platform/windows.h"
#include "shell/startup.h"

char scratchText[128] = {};

void FormatScratch(const char* format, const char* argument) {
    const char* arg = argument ? argument : "";
    int needed = std::snprintf(scratchText, sizeof scratchText, format, arg);
    if (needed < static_cast<int>(sizeof scratchText) || !std::strstr(format, "%s")) return;
    // Too long: keep the end of the argument (a file name's most telling part) behind "...".
    const int fixed = needed - static_cast<int>(std::strlen(arg));
    // Space for the argument's tail once the terminator, the format's own characters and the dots
    // are counted. With 13 fixed characters, room is 128 - 1 - 13 - 3 = 111, and 13 + 3 + 111
    // fills the 127 usable characters exactly.
    const int room = static_cast<int>(sizeof scratchText) - 1 - fixed - 3;
    if (room <= 0) return; // the format alone fills the buffer; snprintf has already cut it
    std::string shortened = "...";
    shortened += arg + (std::strlen(arg) - static_cast<std::size_t>(room));
    std::snprintf(scratchText, sizeof scratchText, format, shortened.c_str());
}

void FormatScratch(const char* format, unsigned long argument) {
    std::snprintf(scratchText, sizeof scratchText, format, argument);
}

namespace {
int showError() {
    platform::sndPlaySound("SystemAsterisk", platform::SND_ASYNC);
    platform::MessageBox(0, scratchText, "Sonquill", platform::MB_OK | platform::MB_ICONINFORMATION);
    return 0;
}
} // namespace

int ReportError(const char* format, const char* argument) {
    FormatScratch(format, argument);
    return showError();
}

int ReportError(const char* format, unsigned long argument) {
    FormatScratch(format, argument);
    return showError();
}

int AskQuestion(const char* format, const char* argument, std::int16_t withCancel) {
    FormatScratch(format, argument);
    platform::sndPlaySound("SystemQuestion", platform::SND_ASYNC);
    const std::uint16_t style = platform::MB_ICONQUESTION | (withCancel ? platform::MB_YESNOCANCEL : platform::MB_YESNO);
    return platform::MessageBox(hwndMain, scratchText, "Sonquill", style);
}
