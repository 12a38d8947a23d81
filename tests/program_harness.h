// Starting the real program offscreen, for the tests, the benchmarks and the fuzz targets.
// Needs the application object and platform::InstallHost first.
#pragma once
#include <QMainWindow>

#include <cstdio>
#include <string>

#include "document/sound_document.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "platform/testing.h"
#include "resources/resource_tables.h"
#include "shell/startup.h"

// Runs the program's start-up with `moduleFile` as the program file (its folder must hold the
// glyph font), in strict mode so that no box blocks; the accelerators work without the loop.
inline bool StartProgram(const std::string& moduleFile) {
    platform::testing::SetStrict(true);
    platform::testing::SetModulePath(moduleFile);
    RegisterProgramResources();
    if (!RegisterMainClass(1) || InitInstance(1, platform::SW_SHOWNORMAL) != 1) return false;
    platform::SetAcceleratorTarget(hwndMain, hAccel);
    return true;
}

// Starts the program for a benchmark with the font from the source tree and checks that start-up
// got the full sample memory; says why on stderr when not.
inline bool StartProgramForBenchmark(const char* name, std::int32_t capacity) {
    if (!StartProgram(std::string(SONQUILL_SOURCE_DIR) + "/src/resources/sonquill")) {
        std::fprintf(stderr, "%s: start-up failed\n", name);
        return false;
    }
    if (bufferCapacity < capacity) {
        std::fprintf(stderr, "%s: the sample memory is %d bytes, not %d\n", name, bufferCapacity, capacity);
        return false;
    }
    return true;
}

// Resizes the main window until its client area is exactly w x h; true when it is.
inline bool ResizeClientTo(int w, int h) {
    QMainWindow* top = platform::host::TopOf(hwndMain);
    platform::host::ClientArea* client = platform::host::ClientOf(hwndMain);
    if (!top || !client) return false;
    for (int i = 0; i < 5 && (client->width() != w || client->height() != h); ++i) {
        top->resize(top->width() + w - client->width(), top->height() + h - client->height());
        platform::ProcessPendingMessages();
    }
    platform::GetClientRect(hwndMain, &clientRect);
    return client->width() == w && client->height() == h;
}
