#pragma once

#include "core/Types.h"

// The calls the trace format itself gives a meaning: eglSwapBuffers ends a
// frame, and a trace without eglInitialize was recorded through a Java layer
// that made the display itself.
constexpr u16 kFrameEndCallId = 1022;
constexpr u16 kDisplayInitCallId = 1017;

// A closed range of call IDs.
struct SCallIdRange
{
    u16 first;
    u16 last;

    constexpr bool Holds(u32 id) const { return id >= first && id <= last; }
    constexpr u32 Count() const { return static_cast<u32>(last) - first + 1; }
};
