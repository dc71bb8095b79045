/*
 * Fills the table of EGL entry points from the library at the configured path and hands out one
 * instance of it. Missing symbols are logged, and the table is still returned with those it found.
 */
#include "gl/EglHost.h"

#include "core/HostConfig.h"
#include "core/Log.h"

SEglHost::SEglHost() : SHostLib(CHostConfig::GetInstance()->m_eglPath)
{
#define GX_EGL_HOST_LOOKUP(id, name, type) LookupEntry(name, #name);
    GX_EGL_HOST_ENTRIES(GX_EGL_HOST_LOOKUP)
#undef GX_EGL_HOST_LOOKUP

    if (HasError()) {
        // The entry points that were found stay in use.
        UnloadKeepingEntryPoints();
        LogMessage("Gandolex EGL - ERROR: failed to load entry points from host library\n"
                   "Please check library paths in gandolex.cfg\n");
        LogMessage("\nGandolex - aborting\n");
    } else {
        m_error = 0;
    }
}

namespace {

SEglHost* g_eglHost = nullptr;

SEglHost* GetEglHostSingleton()
{
    // The pointer is set only once the constructor has returned, so one that throws leaves it
    // null.
    if (!g_eglHost)
        g_eglHost = new SEglHost();
    return g_eglHost;
}

}  // namespace

SEglHost* GetEglHost() { return GetEglHostSingleton(); }
