// Reading and writing RIFF WAVE files and spectrum files.
#pragma once
#include <cstdint>
#include "platform/mmio.h"
#include "platform/wave.h"

int OpenDocument();
int SaveFile(const char* path);
int ReadFormatChunk(platform::HMMIO file, platform::PCMWAVEFORMAT* destination);
std::int32_t ReadSampleChunk(platform::HMMIO file, std::uint8_t* destination);
