// Global memory blocks, with failure injection for tests.
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "platform/memory.h"
#include "platform/testing_internal.h"

namespace platform {
namespace {
// Blocks live in a map keyed by handle; a block's bytes keep their address from allocation until
// GlobalFree, locked or not.
struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t size = 0;
    int locks = 0;
};
std::map<HGLOBAL, Block> blocks;
// Starts at 1 because handle 0 reports failure.
HGLOBAL nextBlock = 1;
} // namespace

HGLOBAL GlobalAlloc(std::uint16_t, std::uint32_t bytes) {
    if (testing_internal::AllocationFails(bytes)) return 0;
    // A zero-byte request still allocates one byte, so GlobalLock returns a non-null pointer; the
    // trailing () zero-fills whatever the flags.
    std::unique_ptr<std::uint8_t[]> memory(new (std::nothrow) std::uint8_t[bytes ? bytes : 1]());
    if (!memory) return 0;
    const HGLOBAL h = nextBlock++;
    blocks[h] = Block{std::move(memory), bytes, 0};
    return h;
}

std::uint8_t* GlobalLock(HGLOBAL block) {
    auto it = blocks.find(block);
    if (it == blocks.end()) return nullptr;
    ++it->second.locks;
    return it->second.bytes.get();
}

bool GlobalUnlock(HGLOBAL block) {
    auto it = blocks.find(block);
    if (it == blocks.end() || it->second.locks == 0) return false;
    // True while locks remain: after two locks, the first unlock returns true, the second false.
    return --it->second.locks > 0;
}

// Ignores the lock count, so pointers from GlobalLock dangle afterwards.
HGLOBAL GlobalFree(HGLOBAL block) { return blocks.erase(block) ? 0 : block; }

std::uint32_t GlobalSize(HGLOBAL block) {
    auto it = blocks.find(block);
    return it == blocks.end() ? 0 : it->second.size;
}

} // namespace platform
