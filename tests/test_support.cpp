/*
 * Runs the real program inside the test process and keeps its window alive across cases, although
 * its state sits in globals that every case changes. main creates the Qt application and installs
 * the host first; RestoreStartupState then starts the program when there is no window and
 * otherwise only resets it. The other helpers work on the same globals and window, and samples
 * written straight into memory show only after Repaint.
 */
#include "test_support.h"

#include "program_harness.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "document/sound_document.h"
#include "editing/undo.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "resources/resource_tables.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "view/selection_highlight.h"

namespace {
bool started = false;
}

std::string SourceDir() { return SONQUILL_SOURCE_DIR; }
std::string ExecutableDir() { return std::filesystem::path(SONQUILL_EXECUTABLE).parent_path().string(); }

void Pump() { platform::ProcessPendingMessages(); }

QImage& Image() { return platform::host::ClientOf(hwndMain)->image; }

void Repaint() {
    platform::RedrawWindow(hwndMain, nullptr, 0, platform::RDW_INVALIDATE);
    Pump();
}

// MulDiv rounds to the nearest pixel: at 96 dpi this is 18 * 96 / 72 = 24.
int P18() { return platform::MulDiv(18, platform::host::LogicalDpiY(), 72); }

void RestoreStartupState() {
    platform::testing::Reset();
    platform::testing::SetStrict(true);
    // A case may have destroyed the window, so the flag alone does not settle it. A failed ASSERT
    // leaves only this function and skips the rest of the restore.
    if (!started || !platform::IsWindow(hwndMain)) {
        // The program file is taken to live beside the built executable, where its font is.
        ASSERT_TRUE(StartProgram(ExecutableDir() + "/sonquill"));
        started = true;
    }
    platform::testing::SetModulePath(ExecutableDir() + "/sonquill");
    // The document and view as start-up leaves them.
    sampleCount = 0;
    modified = 0;
    selStart = selEnd = 0;
    viewOrigin = 0;
    zoomLevel = 0;
    timerKind = 0;
    markerX = -1;
    undoSnapshot = nullptr;
    waveFormat = playFormat = recordFormat = defaultWaveFormat;
    FftHeader = defaultFftHeader;
    fileTitle[0] = filePath[0] = 0;
    std::strcpy(captionText, "Sonquill");
    platform::SetWindowText(hwndMain, captionText);
    // Clears bufferCapacity bytes only, so a case that lowered the capacity must put it back
    // before calling this.
    std::memset(SampleBuffer, 0, static_cast<std::size_t>(bufferCapacity));
    const platform::HMENU menu = platform::GetMenu(hwndMain);
    platform::CheckMenuItem(menu, IDM_SCALE, platform::MF_CHECKED);
    platform::CheckMenuItem(menu, IDM_SECONDS, platform::MF_CHECKED);
    platform::CheckMenuItem(menu, IDM_SAMPLES, platform::MF_UNCHECKED);
    for (std::uint16_t id : {IDM_UNDO, IDM_CUT, IDM_COPY, IDM_PASTE, IDM_DELETE, IDM_DUPLICATE, IDM_ERASE, IDM_INSERTSILENCE})
        platform::EnableMenuItem(menu, id, platform::MF_GRAYED);
    platform::SetScrollPos(hwndMain, platform::SB_HORZ, 0, false);
    platform::SetScrollPos(hwndMain, platform::SB_VERT, 0, false);
    QGuiApplication::clipboard()->clear();
    platform::RedrawWindow(hwndMain, nullptr, 0, platform::RDW_INVALIDATE);
    Pump();
    // The second reset drops what starting and restoring recorded, so that box counts begin at
    // zero in the case; strict mode and the path are then set anew.
    platform::testing::Reset();
    platform::testing::SetStrict(true);
    platform::testing::SetModulePath(ExecutableDir() + "/sonquill");
}

void ResizeClient(int w, int h) { ASSERT_TRUE(ResizeClientTo(w, h)) << w << " x " << h; }

// The samples must fit in bufferCapacity; bytes past the new sampleCount keep their old values.
void LoadSamples(const std::vector<std::uint8_t>& samples) {
    if (!samples.empty()) std::memcpy(SampleBuffer, samples.data(), samples.size());
    sampleCount = static_cast<std::int32_t>(samples.size());
}

std::string TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info ? info->test_suite_name() : "t") + "_" + (info ? info->name() : "x");
    // Names of parameterized tests contain slashes, which would otherwise create nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    const auto dir = std::filesystem::temp_directory_path() / ("sonquill-tests-" + std::to_string(::getpid())) / name;
    // A second call within the same test returns the same path, emptied again.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

int main(int argc, char** argv) {
    // Must come before QApplication, which reads the variable in its constructor; a platform
    // chosen by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    platform::InstallHost(argv[0], false); // a test run ends on SIGTERM as usual
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
