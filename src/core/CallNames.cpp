#include "core/CallNames.h"

#include "core/CallFamily.h"

const char* GetCallName(u32 callId)
{
    // Each list answers null outside its own ranges, and the ranges do not overlap.
    for (const SCallFamily* const* f = g_callFamilies; *f; ++f) {
        if (const char* name = (*f)->name(callId))
            return name;
    }
    return nullptr;
}
