// Opens arbitrary bytes as a sound file through the Open command, with the program started
// offscreen. Every input must end in a message of the table or a successful load, with the
// document inside its bounds.
#include <QApplication>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "document/sound_document.h"
#include "open_messages.h"
#include "program_harness.h"
#include "files/sound_files.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "platform/testing.h"
#include "resources/resource_tables.h"
#include "shell/startup.h"

namespace {

std::string inputPath;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "open_document_fuzz: %s\n", what);
    std::abort();
}

bool isOpenMessage(const std::string& text) {
    for (const char* format : kOpenMessages) {
        char expected[128];
        std::snprintf(expected, sizeof expected, format, "input.wav");
        if (text == expected) return true;
    }
    return false;
}

} // namespace

// The system's font configuration keeps caches that it never frees; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    // Lives for the whole process: destroying it at exit would outlive Qt's own statics.
    static QApplication* app = new QApplication(qtArgc, qtArgv);
    (void)app;
    (void)argc;

    // The glyph font lies beside the fuzz target in the build folder.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    platform::InstallHost(self.string().c_str(), false);
    if (!StartProgram((self.parent_path() / "sonquill").string())) fail("the program did not start");

    // A small window: every input is painted, and the painting should not dominate the run.
    platform::SetWindowPos(hwndMain, 0, 0, 0, 320, 200, platform::SWP_NOMOVE | platform::SWP_NOZORDER);
    platform::ProcessPendingMessages();

    const auto dir = std::filesystem::temp_directory_path() / ("sonquill-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    inputPath = (dir / "input.wav").string();
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(inputPath).parent_path()); });

    // One ordinary open first, so that the one-time caches of drawing the readouts are filled
    // before the inputs are counted.
    static const unsigned char warmUp[] = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                           1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a',
                                           2, 0, 0, 0, 0x80, 0x90};
    LLVMFuzzerTestOneInput(warmUp, sizeof warmUp);
    if (sampleCount != 2) fail("the warm-up file did not load");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(inputPath.c_str(), "wb");
    if (!f) fail("cannot write the input file");
    if (size && std::fwrite(data, 1, size, f) != size) fail("cannot write the input file");
    std::fclose(f);

    platform::testing::Reset();
    platform::testing::SetStrict(true);
    modified = 0;
    platform::testing::AnswerNextFileDialog(inputPath);
    OpenDocument();
    platform::ProcessPendingMessages(); // the repaint of what was loaded

    const auto& boxes = platform::testing::Boxes();
    if (boxes.size() > 1) fail("more than one message");
    if (boxes.size() == 1 && !isOpenMessage(boxes[0].text)) fail("a message that is not in the table");
    if (boxes.size() == 1 && sampleCount != 0) fail("a refused file left samples");
    if (sampleCount < 0 || sampleCount > bufferCapacity) fail("sampleCount outside the sample memory");
    if (selStart != 0 || selEnd != 0 || modified != 0) fail("the document was not left as Open leaves it");
    if (std::strcmp(fileTitle, "input.wav") != 0) fail("the file title is not the chosen file's");
    return 0;
}
