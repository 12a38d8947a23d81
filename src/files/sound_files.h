// Reading and writing RIFF WAVE files and spectrum files.
#pragma once
#include <cstdint>
#include "platform/mmio.h"
#include "platform/wave.h"

// The Open command: the save-changes prompt, the open dialog, then the file read into the
// document. Always 0.
int OpenDocument();
// Writes the whole sound to path: 1 when the file was written completely, 0 when it was not
// (the error has been reported and the file that was there before is untouched).
int SaveFile(const char* path);
// 0 when 16 bytes of format were read; -1 no "fmt " chunk, -2 it is shorter than 16 bytes,
// -3 reading failed, -4 the chunk could not be left.
int ReadFormatChunk(platform::HMMIO file, platform::PCMWAVEFORMAT* destination);
// The number of samples read into destination (at most bufferCapacity); -1 no "data" chunk,
// -3 the data could not be read, -4 the file's state could not be queried.
std::int32_t ReadSampleChunk(platform::HMMIO file, std::uint8_t* destination);

namespace files_testing {
// Makes the final rename of the next save fail, as if the target could not be replaced.
void FailNextRename();
} // namespace files_testing
