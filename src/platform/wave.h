// Wave-audio devices.
#pragma once
#include <cstdint>
#include "platform/types.h"

namespace platform {

#pragma pack(push, 1)
struct PCMWAVEFORMAT {
    std::uint16_t wFormatTag;
    std::uint16_t nChannels;
    std::uint32_t nSamplesPerSec;
    std::uint32_t nAvgBytesPerSec;
    std::uint16_t nBlockAlign;
    std::uint16_t wBitsPerSample;
};
#pragma pack(pop)
static_assert(sizeof(PCMWAVEFORMAT) == 16);

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// Device counts: the devices with output (input) channels.
std::uint16_t waveOutGetNumDevs();
std::uint16_t waveInGetNumDevs();

} // namespace platform
