// Placeholder: the file reader and writer are being built. Saving reports failure.
#include "files/sound_files.h"

#include "shell/message_boxes.h"

int OpenDocument() { return 0; }
int SaveFile(const char* path) {
    ReportError("Cannot create '%s'.", path);
    return 0;
}
int ReadFormatChunk(platform::HMMIO, platform::PCMWAVEFORMAT*) { return -1; }
std::int32_t ReadSampleChunk(platform::HMMIO, std::uint8_t*) { return -1; }
