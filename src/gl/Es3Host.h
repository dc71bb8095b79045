#pragma once

#include <GLES3/gl3.h>

#include "core/HostLib.h"
#include "gl/Es2HostEntries.h"
#include "gl/Es3HostEntries.h"

// The host's OpenGL ES 2.0 and 3.0 entry points, from the ES2 library: the
// ES2 names in call-ID order, then one per ES3 call ID from 5143 to 5246 (both
// lists come from the call tables). Every name is required.
struct SEs3Host : public SHostLib
{
    SEs3Host();
    ~SEs3Host() override {}

#define GX_ES3_HOST_MEMBER(id, name, type) type name;
    GX_ES2_HOST_ENTRIES(GX_ES3_HOST_MEMBER)
    GX_ES3_HOST_ENTRIES(GX_ES3_HOST_MEMBER)
#undef GX_ES3_HOST_MEMBER
};

// The process's OpenGL ES 3.0 table, built on first use and kept until exit.
// A library that lacks any of its names ends the process (status 255); one
// that cannot be opened throws CHostLibException, and the next call tries again.
SEs3Host* GetEs3Host();
// Whether the table exists; builds nothing.
bool HasEs3Host();
