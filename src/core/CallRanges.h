#pragma once

#include "core/Types.h"

// A closed range of call IDs.
struct SCallIdRange
{
    u16 first;
    u16 last;

    constexpr bool Holds(u32 id) const { return id >= first && id <= last; }
    constexpr u32 Count() const { return static_cast<u32>(last) - first + 1; }
};
