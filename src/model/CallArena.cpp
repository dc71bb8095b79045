#include "model/CallArena.h"

#include <cstdlib>
#include <new>

namespace gx_arena {

thread_local SArena t_arena;

} // namespace gx_arena

namespace {

using namespace gx_arena;

const size_t kBlockBytes = size_t(1) << 20;

void NewBlock()
{
    SArena& a = t_arena;
    if (a.blockCount == a.blockCapacity) {
        const size_t capacity = a.blockCapacity ? a.blockCapacity * 2 : 64;
        char** grown = static_cast<char**>(realloc(a.blocks, capacity * sizeof(char*)));
        if (!grown)
            throw std::bad_alloc();
        a.blocks = grown;
        a.blockCapacity = capacity;
    }
    char* block = static_cast<char*>(malloc(kBlockBytes));
    if (!block)
        throw std::bad_alloc();
    a.blocks[a.blockCount++] = block;
    a.cursor = block;
    a.end = block + kBlockBytes;
}

// No object left: every block but the first goes back. With the first alone
// there is nothing to give back, and its free lists stay valid: a streamed
// trace empties the arena after every call.
void Empty()
{
    SArena& a = t_arena;
    if (a.blockCount <= 1)
        return;
    for (size_t i = 1; i < a.blockCount; ++i)
        free(a.blocks[i]);
    a.blockCount = 1;
    for (SFreeSlot*& head : a.free)
        head = nullptr;
    a.cursor = a.blocks[0];
    a.end = a.blocks[0] + kBlockBytes;
}

// The free list of an object of `size` bytes and the bytes it is carved with.
size_t SlotOf(size_t size, size_t& bytes)
{
    if (size <= kLargest) {
        const size_t slot = size ? (size + kGrain - 1) / kGrain : 1;
        bytes = slot * kGrain;
        return slot;
    }
    size_t slot = kSmallSlots;
    for (bytes = 1024; bytes < size; bytes <<= 1)
        ++slot;
    return slot;
}

} // namespace

void* gx_arena::Allocate(size_t size)
{
    if (kPlainAllocator || size > kLargestPooled)
        return ::operator new(size);
    size_t bytes = 0;
    const size_t slot = SlotOf(size, bytes);
    SArena& a = t_arena;
    if (SFreeSlot* reused = a.free[slot]) {
        a.free[slot] = reused->next;
        ++a.live;
        return reused;
    }
    if (static_cast<size_t>(a.end - a.cursor) < bytes)
        NewBlock();
    void* p = a.cursor;
    a.cursor += bytes;
    ++a.live;
    return p;
}

void gx_arena::Free(void* p, size_t size) noexcept
{
    if (!p)
        return;
    if (kPlainAllocator || size > kLargestPooled) {
        ::operator delete(p);
        return;
    }
    size_t bytes = 0;
    const size_t slot = SlotOf(size, bytes);
    SArena& a = t_arena;
    SFreeSlot* freed = static_cast<SFreeSlot*>(p);
    freed->next = a.free[slot];
    a.free[slot] = freed;
    if (--a.live == 0)
        Empty();
}

void CallArenaReleaseThread() noexcept
{
    SArena& a = t_arena;
    if (a.live != 0)
        return;
    for (size_t i = 0; i < a.blockCount; ++i)
        free(a.blocks[i]);
    free(a.blocks);
    a = SArena();
}
