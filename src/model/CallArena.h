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
void* CallArenaAllocate(size_t size);
void CallArenaFree(void* p, size_t size) noexcept;
// A thread that ends gives its arena's blocks back (when none of its objects is left).
void CallArenaReleaseThread() noexcept;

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
