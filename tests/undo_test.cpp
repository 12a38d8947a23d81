// The one-level undo in the free end of the sample memory, and a randomized run of edits, pastes
// and undos checked step by step against a plain model of the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "document/sound_document.h"
#include "editing/undo.h"
#include "platform/platform.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "test_support.h"

using namespace platform;
namespace pt = platform::testing;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr const char* kNoRoom = "Not enough memory for UNDO, continue?";
constexpr const char* kOverwritten = "UNDO buffer overwritten by previous operation, sorry!";

Bytes pattern(std::int32_t n, int seed = 0) {
    Bytes v(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(1 + (i * 5 + seed) % 250);
    return v;
}

Bytes sound() { return Bytes(SampleBuffer, SampleBuffer + sampleCount); }
void command(std::uint16_t id) { SendMessage(hwndMain, WM_COMMAND, id, 0); }

std::int32_t readInt32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool undoItemEnabled() {
    const HMENU menu = GetMenu(hwndMain);
    SendMessage(hwndMain, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), 0);
    return !(GetMenuState(menu, IDM_UNDO, MF_BYCOMMAND) & MF_GRAYED);
}

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        RestoreStartupState();
        savedCapacity = bufferCapacity;
    }
    void TearDown() override { bufferCapacity = savedCapacity; }
    std::int32_t savedCapacity = 0;
};

} // namespace

// Room for a snapshot: 2n + extra + 54 must fit; otherwise the question decides.
TEST_F(UndoTest, RoomLimits) {
    struct Case {
        std::int32_t count, extra;
        bool room;
    } cases[] = {
        {22023, 0, true}, {22024, 0, false}, {21523, 1000, true}, {21524, 1000, false},
        {0, 0, true}, {0, 44100, false}, {10000, 44100 - 20054, true}, {10000, 44100 - 20053, false},
        // A negative extra (a wrapped product) counts as none: the snapshot never reaches the sound.
        {22024, -30000, false}, {22023, -30000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " samples, extra " << c.extra);
        for (int answer : {IDYES, IDNO}) {
            RestoreStartupState();
            bufferCapacity = 44100;
            const Bytes base = pattern(c.count);
            if (!base.empty()) LoadSamples(base);
            std::uint8_t* earlier = SampleBuffer + 100; // stands for an earlier snapshot's place
            undoSnapshot = earlier;
            pt::AnswerNextBox(answer);
            const int result = SaveUndo(c.extra);
            EXPECT_EQ(sound(), base);
            if (c.room) {
                EXPECT_EQ(result, 1);
                EXPECT_TRUE(pt::Boxes().empty());
                EXPECT_EQ(undoSnapshot, SampleBuffer + 44100 - c.count - 54);
                EXPECT_TRUE(UndoSnapshotPresent());
            } else {
                EXPECT_EQ(result, answer == IDNO ? 0 : -1);
                ASSERT_EQ(pt::Boxes().size(), 1u);
                EXPECT_EQ(pt::Boxes()[0].text, kNoRoom);
                EXPECT_EQ(pt::Boxes()[0].style, MB_ICONQUESTION | MB_YESNO);
                EXPECT_EQ(undoSnapshot, earlier);
            }
            bufferCapacity = savedCapacity;
        }
    }
}

// Through the dispatcher: No to the question abandons the command, Yes runs it without a snapshot.
TEST_F(UndoTest, DeclinedGateAbandonsTheCommand) {
    bufferCapacity = 44100;
    const Bytes base = pattern(22024);
    LoadSamples(base);
    SetSelection(100, 200);
    pt::AnswerNextBox(IDNO);
    command(IDM_DELETE);
    EXPECT_EQ(sound(), base);
    EXPECT_EQ(modified, 0);
    pt::AnswerNextBox(IDYES);
    command(IDM_DELETE);
    EXPECT_EQ(sampleCount, 22024 - 100);
    EXPECT_EQ(undoSnapshot, nullptr);
    EXPECT_EQ(pt::Boxes().size(), 2u);
    EXPECT_EQ(pt::UnansweredCount(), 0);
}

// The snapshot's layout: header at capacity - (n + 54), samples to the very end of the buffer.
TEST_F(UndoTest, SnapshotLayout) {
    const Bytes base = pattern(1234);
    LoadSamples(base);
    SetSelection(700, 300);
    viewOrigin = 55;
    FftHeader = {1, 1234, 2048, -3.5, 7.25};
    ASSERT_EQ(SaveUndo(0), 1);
    const std::int32_t at = bufferCapacity - (1234 + 54);
    const std::uint8_t* h = SampleBuffer + at;
    ASSERT_EQ(undoSnapshot, h);
    EXPECT_EQ(std::memcmp(h, "UND", 4), 0);
    EXPECT_EQ(readInt32(h + 4), 55);
    EXPECT_EQ(readInt32(h + 8), 700);
    EXPECT_EQ(readInt32(h + 12), 300);
    EXPECT_EQ(readInt32(h + 16), 1234);
    EXPECT_EQ(std::memcmp(h + 20, &FftHeader, 26), 0);
    EXPECT_EQ(readInt32(h + 46), at + 54);
    EXPECT_EQ(readInt32(h + 50), 0);
    EXPECT_EQ(Bytes(h + 54, static_cast<const std::uint8_t*>(SampleBuffer + bufferCapacity)), base);
}

// Delete, then Undo: everything the snapshot holds comes back; modified stays set. A second Undo
// is greyed and, reached anyway, reports and changes nothing.
TEST_F(UndoTest, UndoRestoresOnceOnly) {
    const Bytes base = pattern(1000);
    LoadSamples(base);
    SetSelection(500, 200);
    viewOrigin = 123;
    FftHeader = {4, 10, 16, 0.0, 2.0};
    const FFTHEADER before = FftHeader;
    EXPECT_FALSE(undoItemEnabled());
    command(IDM_DELETE);
    EXPECT_EQ(sampleCount, 700);
    EXPECT_TRUE(undoItemEnabled());
    viewOrigin = 0;
    FftHeader = defaultFftHeader;
    zoomLevel = 2000;
    command(IDM_UNDO);
    EXPECT_EQ(sound(), base);
    EXPECT_EQ(selStart, 500);
    EXPECT_EQ(selEnd, 200);
    EXPECT_EQ(viewOrigin, 123);
    EXPECT_EQ(std::memcmp(&FftHeader, &before, sizeof before), 0);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(zoomLevel, 2000); // not part of the snapshot
    EXPECT_TRUE(pt::Boxes().empty());
    EXPECT_FALSE(undoItemEnabled());

    zoomLevel = 0;
    SetSelection(0, 10);
    command(IDM_UNDO);
    ASSERT_EQ(pt::Boxes().size(), 1u);
    EXPECT_EQ(pt::Boxes()[0].text, kOverwritten);
    EXPECT_EQ(sound(), base);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 10);
}

// A growing edit that reaches the snapshot destroys its tag: Undo reports, the edit stays.
TEST_F(UndoTest, GrowingIntoTheSnapshotDestroysIt) {
    bufferCapacity = 10000;
    const Bytes base = pattern(4000);
    LoadSamples(base);
    SetSelection(0, 3000);
    command(IDM_DUPLICATE); // snapshot at 10000 - 4054 = 5946; the sound grows to 7000 through it
    EXPECT_EQ(sampleCount, 7000);
    EXPECT_FALSE(UndoSnapshotPresent());
    EXPECT_FALSE(undoItemEnabled());
    const Bytes grown = sound();
    command(IDM_UNDO);
    ASSERT_EQ(pt::Boxes().size(), 1u);
    EXPECT_EQ(pt::Boxes()[0].text, kOverwritten);
    EXPECT_EQ(sound(), grown);
}

// Yes to the question keeps the earlier snapshot: Undo then takes back both commands.
TEST_F(UndoTest, GoingOnWithoutRoomKeepsTheEarlierSnapshot) {
    bufferCapacity = 10000;
    const Bytes base = pattern(3000);
    LoadSamples(base);
    SetSelection(0, 3000);
    command(IDM_DUPLICATE); // snapshot at 10000 - 3054 = 6946; the sound grows to 6000 below it
    ASSERT_TRUE(UndoSnapshotPresent());
    SetSelection(4000, 5990);
    pt::AnswerNextBox(IDYES); // 2 * 6000 + 54 > 10000: no room, go on
    command(IDM_ERASE);
    ASSERT_EQ(pt::Boxes().size(), 1u);
    EXPECT_EQ(pt::Boxes()[0].text, kNoRoom);
    command(IDM_UNDO);
    EXPECT_EQ(sound(), base);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 3000);
}

// New neither takes nor clears a snapshot: Undo after it brings back the earlier sound.
TEST_F(UndoTest, UndoAfterNewBringsBackTheSound) {
    const Bytes base = pattern(500);
    LoadSamples(base);
    SetSelection(10, 20);
    command(IDM_ERASE);
    pt::AnswerNextBox(IDNO); // "Save changes to file?"
    command(IDM_NEW);
    ASSERT_EQ(sampleCount, 0);
    EXPECT_EQ(modified, 0);
    command(IDM_UNDO);
    EXPECT_EQ(sound(), base);
    EXPECT_EQ(modified, 0);
}

// The tag is not enough to trust a header: one that would copy from or to outside the buffer,
// or restore a selection outside the sound, counts as overwritten.
TEST_F(UndoTest, InconsistentHeaderIsNotRestored) {
    struct Case {
        const char* name;
        int offset;          // field offset inside the header
        std::int32_t value;
    } cases[] = {
        {"huge sample count", 16, 0x7FFFFFF0},
        {"negative sample count", 16, -5},
        {"sample count reaching the header", 16, 2000000},
        {"reference outside the buffer", 46, -100},
        {"reference not right after the header", 46, 0},
        {"selection beyond the sound", 8, 1001},
        {"negative selection end", 12, -1},
    };
    const Bytes base = pattern(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreStartupState();
        LoadSamples(base);
        ASSERT_EQ(SaveUndo(0), 1);
        std::memcpy(undoSnapshot + c.offset, &c.value, 4);
        EXPECT_FALSE(UndoSnapshotPresent());
        SetSelection(1, 2);
        EXPECT_EQ(RestoreUndo(), 0);
        ASSERT_EQ(pt::Boxes().size(), 1u);
        EXPECT_EQ(pt::Boxes()[0].text, kOverwritten);
        EXPECT_EQ(sound(), base);
        EXPECT_EQ(selStart, 1);
    }
}

namespace {

// The plain model: the sound as a vector, the clipboard as a vector, the snapshot as a saved
// copy plus the tag bytes written into a model of the whole buffer, so that a sound that grows
// into the snapshot destroys it exactly where the real one does.
struct Model {
    std::int32_t capacity = 0;
    Bytes memory;   // the whole sample memory, capacity bytes
    Bytes sound;
    std::int32_t selStart = 0, selEnd = 0;
    std::int16_t modified = 0;
    std::optional<Bytes> clipboard;
    struct Snapshot {
        std::int32_t at;
        Bytes sound;
        std::int32_t selStart, selEnd, viewOrigin;
    };
    std::optional<Snapshot> snapshot;
    int capacityCuts = 0;   // how often the run met the capacity

    std::int32_t low() const { return std::min(selStart, selEnd); }
    std::int32_t high() const { return std::max(selStart, selEnd); }
    void store() { std::copy(sound.begin(), sound.end(), memory.begin()); }
    std::int32_t count() const { return static_cast<std::int32_t>(sound.size()); }

    bool snapshotIntact() const {
        return snapshot && std::memcmp(memory.data() + snapshot->at, "UND", 4) == 0;
    }
    bool roomForSnapshot() const { return 2 * count() + 54 <= capacity; }
    void save(std::int32_t viewOrigin) {
        const std::int32_t at = capacity - count() - 54;
        snapshot = Snapshot{at, sound, selStart, selEnd, viewOrigin};
        std::memcpy(memory.data() + at, "UND", 4);
    }
    void erase(std::int32_t from, std::int32_t to) {
        sound.erase(sound.begin() + from, sound.begin() + to);
    }
    void insertCut(std::int32_t at, const Bytes& what) {
        sound.insert(sound.begin() + at, what.begin(), what.end());
        if (count() > capacity) {
            sound.resize(static_cast<std::size_t>(capacity));
            ++capacityCuts;
        }
    }
    void deleteSelection() {
        if (low() == high()) return;
        erase(low(), high());
        selStart = selEnd = low();
        modified = 1;
        store();
    }
    void duplicate() {
        insertCut(high(), Bytes(sound.begin() + low(), sound.begin() + high()));
        modified = 1;
        store();
    }
    void eraseSelection() {
        std::fill(sound.begin() + low(), sound.begin() + high(), 128);
        modified = 1;
        store();
    }
    void insertSilence() {
        insertCut(low(), Bytes(static_cast<std::size_t>(high() - low()), 128));
        modified = 1;
        store();
    }
    void copy() { clipboard = Bytes(sound.begin() + low(), sound.begin() + high()); }
    void paste() {
        if (!clipboard) return;
        deleteSelection();
        const std::int32_t room = capacity - selStart;
        const std::int32_t n = std::min(static_cast<std::int32_t>(clipboard->size()), room);
        insertCut(selStart, Bytes(clipboard->begin(), clipboard->begin() + n));
        selEnd = selStart + n;
        modified = 1;
        store();
    }
};

} // namespace

TEST_F(UndoTest, RandomEditsAgreeWithAPlainModel) {
    constexpr std::int32_t cap = 6000;
    std::mt19937 rng(20240601);
    auto uniform = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };

    bufferCapacity = cap;
    Model m;
    m.capacity = cap;
    m.memory.assign(SampleBuffer, SampleBuffer + cap);
    {
        Bytes start(1500);
        for (auto& b : start) b = static_cast<std::uint8_t>(uniform(0, 255));
        LoadSamples(start);
        m.sound = start;
        m.store();
    }
    std::size_t boxes = 0;
    int restores = 0, refusedUndos = 0, questions = 0;
    for (int step = 0; step < 8000; ++step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        // A new selection now and then, in either direction.
        if (uniform(0, 2) == 0) {
            std::int32_t a = uniform(0, m.count()), b = uniform(0, m.count());
            if (uniform(0, 3) == 0) b = a;
            else if (uniform(0, 1) == 0) b = std::min(m.count(), a + uniform(0, 40));
            else if (uniform(0, 1) == 0) std::swap(a, b);
            SetSelection(a, b);
            m.selStart = a;
            m.selEnd = b;
        }
        static const std::uint16_t ids[] = {IDM_DELETE, IDM_DUPLICATE, IDM_DUPLICATE, IDM_ERASE, IDM_INSERTSILENCE,
                                            IDM_CUT,    IDM_COPY,      IDM_COPY,      IDM_PASTE, IDM_PASTE,
                                            IDM_PASTE,  IDM_UNDO,      IDM_UNDO};
        const std::uint16_t id = ids[uniform(0, static_cast<std::int32_t>(std::size(ids)) - 1)];
        const bool gated = id != IDM_COPY && id != IDM_UNDO;
        bool runs = true;
        std::optional<std::int32_t> restoredOrigin;
        if (gated && !m.roomForSnapshot()) {
            const bool yes = uniform(0, 3) != 0;
            pt::AnswerNextBox(yes ? IDYES : IDNO);
            runs = yes;
            ++boxes;
            ++questions;
        } else if (gated) {
            viewOrigin = uniform(0, m.count());
            m.save(viewOrigin);
        }
        if (runs) {
            switch (id) {
            case IDM_DELETE: m.deleteSelection(); break;
            case IDM_DUPLICATE: m.duplicate(); break;
            case IDM_ERASE: m.eraseSelection(); break;
            case IDM_INSERTSILENCE: m.insertSilence(); break;
            case IDM_CUT: m.copy(); m.deleteSelection(); break;
            case IDM_COPY: m.copy(); break;
            case IDM_PASTE: m.deleteSelection(); m.paste(); break;
            case IDM_UNDO:
                if (m.snapshotIntact()) {
                    m.sound = m.snapshot->sound;
                    m.selStart = m.snapshot->selStart;
                    m.selEnd = m.snapshot->selEnd;
                    restoredOrigin = m.snapshot->viewOrigin;
                    m.store();
                    m.snapshot.reset();
                    ++restores;
                } else {
                    pt::AnswerNextBox(IDOK);
                    ++boxes;
                    ++refusedUndos;
                }
                break;
            }
        }
        command(id);
        if (restoredOrigin) {
            ASSERT_EQ(viewOrigin, *restoredOrigin);
        }
        ASSERT_EQ(sampleCount, m.count()) << "command " << id;
        ASSERT_EQ(selStart, m.selStart) << "command " << id;
        ASSERT_EQ(selEnd, m.selEnd) << "command " << id;
        ASSERT_EQ(modified, m.modified) << "command " << id;
        ASSERT_TRUE(std::equal(m.sound.begin(), m.sound.end(), SampleBuffer)) << "command " << id;
        ASSERT_EQ(UndoSnapshotPresent(), m.snapshotIntact()) << "command " << id;
        ASSERT_EQ(pt::Boxes().size(), boxes) << "command " << id;
        ASSERT_EQ(pt::UnansweredCount(), 0);
        // Now and then outside data arrive on the clipboard.
        if (uniform(0, 30) == 0) {
            m.clipboard = Bytes(static_cast<std::size_t>(uniform(0, 300)));
            for (auto& b : *m.clipboard) b = static_cast<std::uint8_t>(uniform(0, 255));
            const std::int32_t claimed = uniform(0, 2) == 0 ? -uniform(1, 1000) : static_cast<std::int32_t>(m.clipboard->size()) + uniform(0, 500);
            Bytes block(8 + m.clipboard->size(), 0);
            std::memcpy(block.data(), &claimed, 4);
            std::copy(m.clipboard->begin(), m.clipboard->end(), block.begin() + 8);
            const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::uint32_t>(block.size()));
            std::memcpy(GlobalLock(h), block.data(), block.size());
            GlobalUnlock(h);
            ASSERT_TRUE(OpenClipboard(hwndMain));
            EmptyClipboard();
            SetClipboardData(clipboardFormat, h);
            CloseClipboard();
        }
        // Keep the sound from filling the buffer for good.
        if (m.count() > cap - 200 && uniform(0, 7) == 0) {
            SetSelection(0, m.count() / 2);
            m.selStart = 0;
            m.selEnd = m.count() / 2;
        }
    }
    // The run went through every path that matters, not only the easy ones.
    EXPECT_GT(restores, 50);
    EXPECT_GT(refusedUndos, 50);
    EXPECT_GT(questions, 50);
    EXPECT_GT(m.capacityCuts, 10);
    std::printf("random run: %d restores, %d refused undos, %d questions, %d capacity cuts\n", restores, refusedUndos,
                questions, m.capacityCuts);
}
