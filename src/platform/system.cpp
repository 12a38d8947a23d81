// The program file, the module loader's error, beeps and system sounds, device counts.
#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/testing_internal.h"
#include "platform/wave.h"
#include "platform/windows.h"

namespace platform {

int GetModuleFileName(HINSTANCE, char* buffer, int size) {
    if (size <= 0) return 0;
    const std::string path = testing_internal::ProgramPath();
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", path.c_str());
    return static_cast<int>(std::string(buffer).size());
}

unsigned LoadLibraryError(const char* path) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return static_cast<unsigned>(errno);
    ::close(fd);
    return ENOEXEC; // readable, but not a font the desktop could load
}

void MessageBeep(std::uint16_t) {
    testing_internal::NoteBeep();
    QApplication::beep();
}

bool sndPlaySound(const char* soundName, std::uint16_t) {
    testing_internal::NoteSystemSound(soundName ? soundName : "");
    QApplication::beep();
    return true;
}

// No wave devices until the audio devices are built.
std::uint16_t waveOutGetNumDevs() { return 0; }
std::uint16_t waveInGetNumDevs() { return 0; }

} // namespace platform
