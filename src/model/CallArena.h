#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Storage of the call objects and call records of a trace: about a million
// small objects that live as long as the loaded trace. They are carved from
// large blocks by size, without an allocator header each, and a freed one
// goes to the free list of its size; once none is left, the blocks go back
// to the system but the first, which a streamed trace's one call at a time
// keeps reusing. Sanitizer builds use the plain allocator, which checks.
inline void* CallArenaAllocate(size_t size);
inline void CallArenaFree(void* p, size_t size) noexcept;
// A thread that ends gives its arena's blocks back (when none of its objects is left).
void CallArenaReleaseThread() noexcept;

namespace gx_arena {

#if defined(__SANITIZE_ADDRESS__)
const bool kPlainAllocator = true;
#else
const bool kPlainAllocator = false;
#endif

const size_t kGrain = 8;
const size_t kLargest = 512;
// Larger objects (long texts: shader sources, extension strings) are carved
// in powers of two up to this size; beyond it they come from the system.
const size_t kLargestPooled = size_t(64) << 10;
const size_t kSmallSlots = kLargest / kGrain + 1;
const size_t kSlots = kSmallSlots + 7;  // 1 KiB .. 64 KiB

struct SFreeSlot
{
    SFreeSlot* next;
};

// Plain data, zero at start-up and never destroyed: records are freed from
// static destructors at exit. One a thread: the log's thread builds calls of
// its own while the playing thread builds its.
struct SArena
{
    SFreeSlot* free[kSlots];
    char* cursor;
    char* end;
    char** blocks;
    size_t blockCount;
    size_t blockCapacity;
    size_t live;
};

extern thread_local SArena t_arena;

void* Allocate(size_t size);
void Free(void* p, size_t size) noexcept;

} // namespace gx_arena

// Inline for the case of almost every call built while playing: a small
// object whose size has a free one to take, or to give back where that
// leaves the blocks as they are.
inline void* CallArenaAllocate(size_t size)
{
    using namespace gx_arena;
    if (!kPlainAllocator && size - 1 < kLargest) {
        SArena& a = t_arena;
        const size_t slot = (size + kGrain - 1) / kGrain;
        if (SFreeSlot* reused = a.free[slot]) {
            a.free[slot] = reused->next;
            ++a.live;
            return reused;
        }
    }
    return Allocate(size);
}

inline void CallArenaFree(void* p, size_t size) noexcept
{
    using namespace gx_arena;
    if (!kPlainAllocator && p && size - 1 < kLargest) {
        SArena& a = t_arena;
        // The last object out empties the arena, which keeps its first block.
        if (a.live > 1 || a.blockCount <= 1) {
            SFreeSlot* freed = static_cast<SFreeSlot*>(p);
            const size_t slot = (size + kGrain - 1) / kGrain;
            freed->next = a.free[slot];
            a.free[slot] = freed;
            --a.live;
            return;
        }
    }
    Free(p, size);
}

// The class operators that put a class's objects there.
#define GX_CALL_ARENA_OPERATORS                                                          \
    static void* operator new(size_t size) { return CallArenaAllocate(size); }          \
    static void operator delete(void* p, size_t size) noexcept { CallArenaFree(p, size); }

// Runs of a call's values (array elements, native copies), carved the same
// way: a call built again while playing allocates nothing from the system.
template <typename T>
T* NewCallArray(size_t count)
{
    T* items = static_cast<T*>(CallArenaAllocate(count * sizeof(T)));
    for (size_t k = 0; k < count; ++k)
        new (items + k) T();
    return items;
}

template <typename T>
void DeleteCallArray(T* items, size_t count) noexcept
{
    if (!items)
        return;
    for (size_t k = count; k-- > 0;)
        items[k].~T();
    CallArenaFree(items, count * sizeof(T));
}

// A container of a call's values carved the same way, so a draw call's block
// lists grow without the system once the arena is warm.
template <typename T>
struct CallArenaAllocator
{
    using value_type = T;
    CallArenaAllocator() = default;
    template <typename U>
    CallArenaAllocator(const CallArenaAllocator<U>&) noexcept {}
    T* allocate(size_t count) { return static_cast<T*>(CallArenaAllocate(count * sizeof(T))); }
    void deallocate(T* p, size_t count) noexcept { CallArenaFree(p, count * sizeof(T)); }
    template <typename U>
    bool operator==(const CallArenaAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const CallArenaAllocator<U>&) const noexcept { return false; }
};

template <typename T>
using CallVector = std::vector<T, CallArenaAllocator<T>>;
