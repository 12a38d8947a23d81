// Pastes arbitrary clipboard blocks: the fuzzer's bytes become the clipboard's data under the
// program's private format, then the Paste command runs on a sound near the capacity.
#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/sound_document.h"
#include "editing/edit_operations.h"
#include "editing/undo.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "platform/testing.h"
#include "resources/resource_tables.h"
#include "resources/sonquill.h"
#include "shell/startup.h"

using namespace platform;
namespace pt = platform::testing;

namespace {

// A capacity small enough that long blocks meet it and each run stays quick.
constexpr std::int32_t kCapacity = 4096;
std::int32_t allocatedCapacity = 0;

void startProgram(const char* argv0) {
    static int argc = 1;
    static char name[] = "paste_fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives for the whole process: destroying it at exit would outlive Qt's own statics.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    InstallHost(argv0, false);
    pt::SetStrict(true);
    // Start-up looks for its glyph font beside the program file: the one in the sources.
    const std::string here = __FILE__;
    const std::string sources = here.substr(0, here.rfind('/')) + "/../src/resources/sonquill";
    pt::SetModulePath(sources);
    RegisterProgramResources();
    if (!RegisterMainClass(1) || InitInstance(1, SW_SHOWNORMAL) != 1) std::abort();
    allocatedCapacity = bufferCapacity;
}

void putBlock(const std::uint8_t* data, std::size_t size) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<std::uint32_t>(size));
    if (!block) std::abort();
    if (size) std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    if (!OpenClipboard(hwndMain)) std::abort();
    EmptyClipboard();
    SetClipboardData(clipboardFormat, block);
    CloseClipboard();
}

} // namespace

// Fontconfig keeps caches it never frees; they are no fault of a paste.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startProgram(*argc > 0 ? (*argv)[0] : "paste_fuzz");
    // One paste and repaint before fuzzing, so that lazily made fonts and caches exist already.
    const std::uint8_t warmUp[] = {4, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    bufferCapacity = kCapacity;
    sampleCount = 100;
    SetSelection(10, 10);
    putBlock(warmUp, sizeof warmUp);
    SendMessage(hwndMain, WM_COMMAND, IDM_PASTE, 0);
    ProcessPendingMessages();
    bufferCapacity = allocatedCapacity;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return -1;
    pt::Reset();
    pt::SetStrict(true);
    bufferCapacity = kCapacity;
    // The first samples of the block (when it has them) also choose the length of the sound,
    // the caret and the selection, so that pastes meet the middle, the end and the capacity.
    const std::int32_t count = size > 10 ? 1000 + data[10] * 12 : 1500;
    for (std::int32_t i = 0; i < count; ++i) SampleBuffer[i] = static_cast<std::uint8_t>(i * 31);
    sampleCount = count;
    const std::int32_t caret = size > 8 ? (data[8] * count) / 255 : count / 2;
    const std::int32_t other = size > 9 ? caret + data[9] % 16 : caret;
    SetSelection(caret, other > count ? count : other);
    undoSnapshot = nullptr;
    putBlock(data, size);
    pt::AnswerNextBox(IDYES); // in case the undo snapshot finds no room

    const std::int32_t low = SelectionLow(), high = SelectionHigh();
    // The Paste command without its repaint (painting is not what is tried here): the undo
    // gate, the delete of the selection, the paste.
    if (SaveUndo(0) == 0) std::abort();
    DeleteSelection();
    PasteFromClipboard();

    // Only the bytes the block has are pasted, at the caret, within the capacity.
    std::uint32_t expected = 0;
    if (size >= 8) {
        std::uint32_t length;
        std::memcpy(&length, data, 4);
        const std::uint32_t held = static_cast<std::uint32_t>(size - 8);
        expected = length > held ? held : length;
        if (expected > static_cast<std::uint32_t>(kCapacity - low)) expected = static_cast<std::uint32_t>(kCapacity - low);
    }
    std::int64_t expectedCount = static_cast<std::int64_t>(count) - (high - low) + expected;
    if (expectedCount > kCapacity) expectedCount = kCapacity;
    if (size < 8) expectedCount = count - (high - low); // no paste, only the dispatcher's delete
    if (sampleCount != expectedCount) std::abort();
    if (selStart != low || selEnd - selStart != static_cast<std::int32_t>(expected)) std::abort();
    if (expected > 0 && std::memcmp(SampleBuffer + selStart, data + 8, expected) != 0) std::abort();
    // Whatever the readouts queued for the screen is handled now, so nothing piles up between runs.
    ProcessPendingMessages();
    bufferCapacity = allocatedCapacity;
    return 0;
}
