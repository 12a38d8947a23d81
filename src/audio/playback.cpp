// Playback and recording are not built yet: the platform reports no wave devices, so Play,
// Loop Play and Record stay disabled and no device is ever open. These entry points keep the
// window procedure and the dispatcher in their final shape.
#include "audio/playback.h"

#include "document/sound_document.h"

void StopActiveDevices() {}
void PlayCommand(std::uint16_t) {}
void StopCommand() {}
void RecordCommand() {}
void PlaybackPositionTick() {}
void RecordingPositionTick() {}
void PlaybackBufferDone(platform::WPARAM, platform::LPARAM) {}
void RecordBufferDone(platform::WPARAM, platform::LPARAM) {}
