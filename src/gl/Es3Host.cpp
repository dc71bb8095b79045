#include "gl/Es3Host.h"

#include <cstdlib>

#include "core/HostConfig.h"
#include "core/Log.h"
#include "gl/TraceScopedPtr.h"

SEs3Host::SEs3Host() : SHostLib(CHostConfig::GetInstance()->m_es2Path)
{
    // Every missing name is reported before the table gives up.
#define GX_ES3_HOST_LOOKUP(id, name, type) LookupEntry(name, #name);
    GX_ES2_HOST_ENTRIES(GX_ES3_HOST_LOOKUP)
    GX_ES3_HOST_ENTRIES(GX_ES3_HOST_LOOKUP)
#undef GX_ES3_HOST_LOOKUP

    if (HasError()) {
        LogMessage("Gandolex ES2 - ERROR: failed to load entry points from host library\n"
                   "Please check library paths in gandolex.cfg\n");
        Unload();
    }
}

namespace {

TraceScopedPtr<SEs3Host> g_es3Host;

}  // namespace

SEs3Host* GetEs3Host()
{
    if (g_es3Host.IsEmpty()) {
        // A throwing constructor leaves the holder empty for the next attempt.
        g_es3Host.Reset(new SEs3Host());
        if (g_es3Host.Get()->HasError())
            exit(-1);
    }
    return g_es3Host.operator->();
}

bool HasEs3Host() { return !g_es3Host.IsEmpty(); }
