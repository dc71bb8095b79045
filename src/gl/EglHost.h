#pragma once

#include <EGL/egl.h>

#include "core/HostLib.h"
#include "gl/EglHostEntries.h"

// The host's EGL entry points, one per EGL call ID from 1001 to 1034 in call-ID
// order (the list comes from the call table).
struct SEglHost : public SHostLib
{
    SEglHost();
    ~SEglHost() override {}

#define GX_EGL_HOST_MEMBER(id, name, type) type name;
    GX_EGL_HOST_ENTRIES(GX_EGL_HOST_MEMBER)
#undef GX_EGL_HOST_MEMBER
};

// The process's EGL table, built on first use. Throws CHostLibException when
// the library cannot be opened; a later call then tries again.
SEglHost* GetEglHost();
