#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>

#include "core/HostLib.h"
#include "gl/EmulationEntries.h"
#include "gl/Es1HostEntries.h"
#include "gl/ExtHostEntries.h"

// The host's OpenGL ES 1.x entry points: one per call ID from 3001 to 3145 in
// call-ID order, each typed like the GL function of its name; then the 29
// extension slots of call IDs 4001 to 4029 (null until the extension loader
// finds them in the live driver); then the optional emulation-layer ones.
// A core member is null when the library lacks that name.
struct SEs1Host : public SHostLib
{
    SEs1Host();
    ~SEs1Host() override {}

    // The OpenGL ES 1.x headers declare no pointer types for the core functions.
#define GX_ES1_HOST_MEMBER(id, name, type) decltype(&::name) name;
    GX_ES1_HOST_ENTRIES(GX_ES1_HOST_MEMBER)
#undef GX_ES1_HOST_MEMBER

    // Filled by CExtLoader, each group only when GL_EXTENSIONS names it.
#define GX_ES1_EXT_HOST_MEMBER(id, name, type) type name;
    GX_ES1_EXT_HOST_ENTRIES(GX_ES1_EXT_HOST_MEMBER)
#undef GX_ES1_EXT_HOST_MEMBER

    GX_EMULATION_ENTRY_MEMBERS
};

// The process's OpenGL ES 1.x table, built on first use and kept until exit.
// Throws CHostLibException when the library cannot be opened; the next call
// then tries again. A table with missing core entry points is still returned.
SEs1Host* GetEs1Host();
