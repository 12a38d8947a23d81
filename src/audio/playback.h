// Playback and recording through the wave devices.
#pragma once
#include <cstdint>
#include "platform/types.h"

// Stops an active playback or recording as the Stop command does.
void StopActiveDevices();
// The transport commands: Play (411), Loop Play (415), Stop (413), Record (414).
void PlayCommand(std::uint16_t id);
void StopCommand();
void RecordCommand();
// The 100 ms position timers and the device notifications.
void PlaybackPositionTick();
void RecordingPositionTick();
void PlaybackBufferDone(platform::WPARAM device, platform::LPARAM header);
void RecordBufferDone(platform::WPARAM device, platform::LPARAM header);
