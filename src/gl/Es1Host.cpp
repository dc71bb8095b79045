/*
 * Builds the OpenGL ES 1.x function table in one pass: the core entries by name, then the optional
 * emulation ones, then the error check. The extension slots are only cleared here. One table is
 * kept for the process, even when core entries are missing.
 */
#include "gl/Es1Host.h"

#include "core/HostConfig.h"
#include "core/Log.h"
#include "gl/TraceScopedPtr.h"

// The member and the symbol share the name.
#define GX_ES1_LOOKUP(fn) LookupEntry(fn, #fn)

SEs1Host::SEs1Host() : SHostLib(CHostConfig::GetInstance()->m_es1Path)
{
#define GX_ES1_HOST_LOOKUP(id, name, type) LookupEntry(this->name, #name);
    GX_ES1_HOST_ENTRIES(GX_ES1_HOST_LOOKUP)
#undef GX_ES1_HOST_LOOKUP

    m_ignoreMissing = 1;
    // These lookups run with m_ignoreMissing set, so that a library without them does not fail the
    // check below.
    GX_ES1_LOOKUP(Moltry_ToggleWireframe);
    GX_ES1_LOOKUP(Moltry_GetTexImage);
    GX_ES1_LOOKUP(Moltry_GetTexLevelParameteriv);
    GX_ES1_LOOKUP(Moltry_GetTexLevelParameterfv);
    m_ignoreMissing = 0;

    if (HasError()) {
        // The entry points already found stay callable.
        UnloadKeepingEntryPoints();
        LogMessage("Gandolex ES1 - ERROR: failed to load entry points from host library\n"
                   "Please check library paths in gandolex.cfg\n");
    }

#define GX_ES1_EXT_CLEAR(id, name, type) this->name = nullptr;
    GX_ES1_EXT_HOST_ENTRIES(GX_ES1_EXT_CLEAR)
#undef GX_ES1_EXT_CLEAR
}

#undef GX_ES1_LOOKUP

namespace {

TraceScopedPtr<SEs1Host> g_es1Host;

}  // namespace

SEs1Host* GetEs1Host()
{
    if (g_es1Host.IsEmpty()) {
        // A throwing constructor leaves the holder empty for the next attempt.
        g_es1Host.Reset(new SEs1Host());
        // Reached only when a table has just been built, so the message is logged once and not on
        // each call.
        if (g_es1Host.Get()->HasError())
            LogMessage("Could not load Host library OGLES1. Please check library paths in gandolex.cfg if you "
                       "are not using Extensions.Ignored..");
    }
    return g_es1Host.Get();
}
