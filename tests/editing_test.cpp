// The Edit commands on the selection, the private clipboard block, and clipboard data that come
// from outside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "document/sound_document.h"
#include "editing/edit_operations.h"
#include "platform/platform.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "test_support.h"

using namespace platform;
namespace pt = platform::testing;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A sound whose every sample tells where it came from (and never equals silence by accident).
Bytes pattern(std::int32_t n, int seed = 0) {
    Bytes v(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(1 + (i * 7 + seed) % 127);
    return v;
}

Bytes sound() { return Bytes(SampleBuffer, SampleBuffer + sampleCount); }

void command(std::uint16_t id) { SendMessage(hwndMain, WM_COMMAND, id, 0); }

void select(std::int32_t a, std::int32_t b) { SetSelection(a, b); }

// Puts raw bytes on the clipboard under the program's format, as another program could.
void putClipboardBlock(const Bytes& bytes) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<std::uint32_t>(bytes.size()));
    ASSERT_NE(block, 0u);
    if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(hwndMain));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(clipboardFormat, block), 0u);
    ASSERT_TRUE(CloseClipboard());
}

// A clipboard block: the length field, the reference field, the samples.
Bytes makeBlock(std::int32_t length, const Bytes& samples, std::uint32_t reference = 0) {
    Bytes b(8);
    const auto l = static_cast<std::uint32_t>(length);
    for (int k = 0; k < 4; ++k) {
        b[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(l >> (8 * k));
        b[static_cast<std::size_t>(4 + k)] = static_cast<std::uint8_t>(reference >> (8 * k));
    }
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

// The raw bytes the clipboard holds under the program's format (empty when none).
Bytes clipboardBytes() {
    Bytes out;
    if (!OpenClipboard(hwndMain)) return out;
    const HGLOBAL block = GetClipboardData(clipboardFormat);
    if (block) {
        const std::uint8_t* p = GlobalLock(block);
        out.assign(p, p + GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return out;
}

class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        RestoreStartupState();
        savedCapacity = bufferCapacity;
    }
    void TearDown() override {
        bufferCapacity = savedCapacity;
        pt::SetAllocationFailure(nullptr);
    }
    std::int32_t savedCapacity = 0;
};

} // namespace

// Delete, Duplicate, Erase and Insert Silence of [200, 500) in 1000 samples, with the selection
// made in either direction, and the empty selection.
TEST_F(EditTest, EditCommandsOnTheOrderedRange) {
    const Bytes base = pattern(1000);
    auto cut = [&](int from, int to) {
        Bytes v = base;
        v.erase(v.begin() + from, v.begin() + to);
        return v;
    };
    auto withInsert = [&](int at, const Bytes& what) {
        Bytes v = base;
        v.insert(v.begin() + at, what.begin(), what.end());
        return v;
    };
    const Bytes selected(base.begin() + 200, base.begin() + 500);
    Bytes erased = base;
    std::fill(erased.begin() + 200, erased.begin() + 500, 128);
    struct Case {
        const char* name;
        std::uint16_t id;
        std::int32_t a, b;
        Bytes expected;
        std::int32_t selStart, selEnd;
        std::int16_t modified;
    } cases[] = {
        {"delete", IDM_DELETE, 200, 500, cut(200, 500), 200, 200, 1},
        {"delete, selected leftward", IDM_DELETE, 500, 200, cut(200, 500), 200, 200, 1},
        {"delete of nothing", IDM_DELETE, 300, 300, base, 300, 300, 0},
        {"duplicate", IDM_DUPLICATE, 200, 500, withInsert(500, selected), 200, 500, 1},
        {"duplicate, selected leftward", IDM_DUPLICATE, 500, 200, withInsert(500, selected), 500, 200, 1},
        {"duplicate of nothing", IDM_DUPLICATE, 300, 300, base, 300, 300, 1},
        {"erase", IDM_ERASE, 200, 500, erased, 200, 500, 1},
        {"insert silence", IDM_INSERTSILENCE, 200, 500, withInsert(200, Bytes(300, 128)), 200, 500, 1},
        {"insert silence, selected leftward", IDM_INSERTSILENCE, 500, 200, withInsert(200, Bytes(300, 128)), 500, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreStartupState();
        LoadSamples(base);
        select(c.a, c.b);
        command(c.id);
        EXPECT_EQ(sound(), c.expected);
        EXPECT_EQ(selStart, c.selStart);
        EXPECT_EQ(selEnd, c.selEnd);
        EXPECT_EQ(modified, c.modified);
        EXPECT_TRUE(pt::Boxes().empty());
    }
}

// Growing the sound stops at the capacity: nothing is written at or beyond it.
TEST_F(EditTest, DuplicateAndInsertSilenceStopAtTheCapacity) {
    const Bytes base = pattern(1000);
    struct Case {
        const char* name;
        std::uint16_t id;
        std::int32_t capacity, low, high;
        Bytes expected;
    } cases[] = {
        {"duplicate cut short", IDM_DUPLICATE, 1100, 200, 500, [&] {
             Bytes v(base.begin(), base.begin() + 500);
             v.insert(v.end(), base.begin() + 200, base.begin() + 800);
             return v;
         }()},
        {"duplicate of the end of a full buffer", IDM_DUPLICATE, 1000, 900, 1000, base},
        {"insert silence cut short", IDM_INSERTSILENCE, 1050, 900, 1000, [&] {
             Bytes v(base.begin(), base.begin() + 900);
             v.insert(v.end(), 100, 128);
             v.insert(v.end(), base.begin() + 900, base.begin() + 950);
             return v;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreStartupState();
        LoadSamples(base);
        bufferCapacity = c.capacity;
        // The memory beyond the capacity is still there; it must stay untouched.
        std::memset(SampleBuffer + c.capacity, 0xA5, 64);
        select(c.low, c.high);
        pt::AnswerNextBox(IDYES); // the buffer is too full for an undo snapshot
        command(c.id);
        EXPECT_EQ(sound(), c.expected);
        EXPECT_EQ(sampleCount, static_cast<std::int32_t>(c.expected.size()));
        EXPECT_EQ(selStart, c.low);
        EXPECT_EQ(selEnd, c.high);
        EXPECT_EQ(Bytes(SampleBuffer + c.capacity, SampleBuffer + c.capacity + 64), Bytes(64, 0xA5));
        bufferCapacity = savedCapacity;
    }
}

// Copy puts the selection on the clipboard as a block of its length, a zero reference field
// and the samples; Cut also removes them; the document stays unmodified by Copy.
TEST_F(EditTest, CopyAndCutMakeTheBlock) {
    const Bytes base = pattern(1000);
    LoadSamples(base);
    select(600, 100);
    command(IDM_COPY);
    EXPECT_EQ(clipboardBytes(), makeBlock(500, Bytes(base.begin() + 100, base.begin() + 600)));
    EXPECT_EQ(sound(), base);
    EXPECT_EQ(modified, 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(clipboardFormat));

    select(10, 14);
    command(IDM_CUT);
    EXPECT_EQ(clipboardBytes(), makeBlock(4, Bytes(base.begin() + 10, base.begin() + 14)));
    Bytes expected = base;
    expected.erase(expected.begin() + 10, expected.begin() + 14);
    EXPECT_EQ(sound(), expected);
    EXPECT_EQ(selStart, 10);
    EXPECT_EQ(selEnd, 10);
    EXPECT_EQ(modified, 1);

    // An empty selection (reached without the menu) gives an 8-byte block; pasting it changes
    // no sample but marks the document modified.
    modified = 0;
    CopyToClipboard();
    EXPECT_EQ(clipboardBytes(), makeBlock(0, {}));
    command(IDM_PASTE);
    EXPECT_EQ(sound(), expected);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(selStart, 10);
    EXPECT_EQ(selEnd, 10);
}

TEST_F(EditTest, CutWithoutMemoryForTheBlockRemovesNothing) {
    const Bytes base = pattern(1000);
    LoadSamples(base);
    select(0, 3);
    command(IDM_COPY);
    const Bytes before = clipboardBytes();
    select(200, 500);
    pt::SetAllocationFailure([](std::uint32_t bytes) { return bytes == 308; });
    command(IDM_CUT);
    ASSERT_EQ(pt::Boxes().size(), 1u);
    EXPECT_EQ(pt::Boxes()[0].text, "Not enough memory for clipboard");
    EXPECT_EQ(sound(), base);
    EXPECT_EQ(selStart, 200);
    EXPECT_EQ(selEnd, 500);
    EXPECT_EQ(modified, 0);
    pt::SetAllocationFailure(nullptr);
    EXPECT_EQ(clipboardBytes(), before);
}

// Pastes near and at the capacity: the pasted run is cut at the capacity first, then the old end
// of the sound is lost; the pasted samples are selected; no message.
TEST_F(EditTest, PasteReplacesTheSelectionAndStopsAtTheCapacity) {
    constexpr std::int32_t cap = 20000;
    const Bytes clip = pattern(300, 50);
    struct Case {
        const char* name;
        std::int32_t count, a, b;
        Bytes clipboard;
        std::int32_t pasted;
    } cases[] = {
        {"300 at 100 in capacity - 100", cap - 100, 100, 100, clip, 300},
        {"caret 50 before the capacity, sound full", cap, cap - 50, cap - 50, clip, 50},
        {"caret 50 before the capacity at the end of the sound", cap - 50, cap - 50, cap - 50, clip, 50},
        {"caret at the capacity", cap, cap, cap, clip, 0},
        {"4 over a selection of 10", 1000, 510, 500, Bytes(clip.begin(), clip.begin() + 4), 4},
        {"300 into an empty sound", 0, 0, 0, clip, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreStartupState();
        bufferCapacity = cap;
        const Bytes base = pattern(c.count);
        if (!base.empty()) LoadSamples(base); // the empty sound is the start-up state
        putClipboardBlock(makeBlock(static_cast<std::int32_t>(c.clipboard.size()), c.clipboard));
        select(c.a, c.b);
        pt::AnswerNextBox(IDYES);
        command(IDM_PASTE);
        const std::int32_t low = std::min(c.a, c.b), high = std::max(c.a, c.b);
        Bytes expected = base;
        expected.erase(expected.begin() + low, expected.begin() + high);
        expected.insert(expected.begin() + low, c.clipboard.begin(), c.clipboard.begin() + c.pasted);
        if (expected.size() > static_cast<std::size_t>(cap)) expected.resize(cap);
        EXPECT_EQ(sound(), expected);
        EXPECT_EQ(selStart, low);
        EXPECT_EQ(selEnd, low + c.pasted);
        EXPECT_EQ(modified, 1);
        // At most the undo question, never an error.
        for (const auto& box : pt::Boxes()) EXPECT_EQ(box.text, "Not enough memory for UNDO, continue?");
        bufferCapacity = savedCapacity;
    }
}

// Clipboard data under the program's format can come from any program: only the bytes the block
// really has are pasted, whatever its length field says, and its reference field is ignored.
TEST_F(EditTest, PasteTrustsOnlyTheBytesTheBlockHas) {
    const Bytes five = {10, 20, 30, 40, 50};
    struct Case {
        const char* name;
        Bytes block;
        bool pastes;       // false: the block is no paste at all
        Bytes inserted;
    } cases[] = {
        {"empty block", {}, false, {}},
        {"shorter than the header", Bytes{1, 0, 0, 0, 0, 0, 0}, false, {}},
        {"header only, length 0", makeBlock(0, {}), true, {}},
        {"header only, length 5", makeBlock(5, {}), true, {}},
        {"exact", makeBlock(5, five), true, five},
        {"length larger than the block", makeBlock(1000, five), true, five},
        {"negative length", makeBlock(-1, five), true, five},
        {"most negative length", makeBlock(INT32_MIN, five), true, five},
        {"length smaller than the block", makeBlock(3, five), true, Bytes(five.begin(), five.begin() + 3)},
        {"reference field pointing anywhere", makeBlock(5, five, 0xFFFFFFF0u), true, five},
    };
    const Bytes base = pattern(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreStartupState();
        LoadSamples(base);
        putClipboardBlock(c.block);
        select(40, 40);
        command(IDM_PASTE);
        Bytes expected = base;
        expected.insert(expected.begin() + 40, c.inserted.begin(), c.inserted.end());
        EXPECT_EQ(sound(), expected);
        EXPECT_EQ(selStart, 40);
        EXPECT_EQ(selEnd, 40 + static_cast<std::int32_t>(c.inserted.size()));
        EXPECT_EQ(modified, c.pastes ? 1 : 0);
        EXPECT_TRUE(pt::Boxes().empty());
    }
}

// Another program holds the clipboard: Copy, Cut and Paste change nothing and say nothing.
TEST_F(EditTest, ClipboardHeldElsewhereChangesNothing) {
    const Bytes base = pattern(1000);
    LoadSamples(base);
    select(0, 7);
    command(IDM_COPY);
    const Bytes before = clipboardBytes();

    ASSERT_TRUE(OpenClipboard(0)); // held by someone else
    select(100, 200);
    command(IDM_COPY);
    command(IDM_CUT);
    EXPECT_EQ(sound(), base);
    EXPECT_EQ(selStart, 100);
    EXPECT_EQ(selEnd, 200);
    select(300, 300);
    command(IDM_PASTE);
    PasteFromClipboard(); // also with a selection: its own delete must not run either
    select(300, 310);
    PasteFromClipboard();
    EXPECT_EQ(sound(), base);
    EXPECT_EQ(selStart, 300);
    EXPECT_EQ(selEnd, 310);
    EXPECT_EQ(modified, 0);
    EXPECT_TRUE(pt::Boxes().empty());
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(clipboardBytes(), before);
}

// The seeds of the paste fuzzer, pasted as ordinary clipboard blocks: whatever a block holds, the
// sound keeps its bounds and the paste inserts at most what the block has.
TEST_F(EditTest, PasteFuzzSeedsKeepTheSoundInBounds) {
    const std::filesystem::path dir = std::filesystem::path(SourceDir()) / "fuzz" / "corpus" / "paste";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        RestoreStartupState();
        bufferCapacity = 4096;
        const Bytes base = pattern(3000);
        LoadSamples(base);
        select(1000, 1000);
        putClipboardBlock(block);
        PasteFromClipboard();
        const std::int32_t held = block.size() < 8 ? 0 : static_cast<std::int32_t>(block.size() - 8);
        EXPECT_LE(sampleCount, bufferCapacity);
        EXPECT_EQ(selStart, 1000);
        ASSERT_LE(selEnd - selStart, held);
        if (held > 0) {
            EXPECT_EQ(Bytes(SampleBuffer + selStart, SampleBuffer + selEnd),
                      Bytes(block.begin() + 8, block.begin() + 8 + (selEnd - selStart)));
        }
        bufferCapacity = savedCapacity;
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

// Each paste takes what the clipboard holds at that moment, also when the same data are pasted
// again or other data of the same length replace them.
TEST_F(EditTest, EachPasteReadsTheCurrentClipboard) {
    const Bytes base = pattern(100);
    LoadSamples(base);
    SetSelection(0, 4);
    command(IDM_COPY);
    SetSelection(50, 50);
    command(IDM_PASTE);
    SetSelection(10, 10);
    command(IDM_PASTE);
    const Bytes a(base.begin(), base.begin() + 4);
    Bytes expected = base;
    expected.insert(expected.begin() + 50, a.begin(), a.end());
    expected.insert(expected.begin() + 10, a.begin(), a.end());
    EXPECT_EQ(sound(), expected);

    const Bytes b = {200, 201, 202, 203};
    putClipboardBlock(makeBlock(4, b));
    SetSelection(0, 0);
    command(IDM_PASTE);
    expected.insert(expected.begin(), b.begin(), b.end());
    EXPECT_EQ(sound(), expected);
    SetSelection(0, 4); // copying the pasted run back gives the same bytes, of the same length
    command(IDM_COPY);
    EXPECT_EQ(clipboardBytes(), makeBlock(4, b));
}
