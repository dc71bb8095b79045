#include "gl/Es2Host.h"

#include "core/HostConfig.h"
#include "core/Log.h"
#include "gl/TraceScopedPtr.h"

// The member and the symbol share the name.
#define GX_ES2_LOOKUP(fn) LookupEntry(fn, #fn)

SEs2Host::SEs2Host() : SHostLib(CHostConfig::GetInstance()->m_es2Path)
{
#define GX_ES2_HOST_LOOKUP(id, name, type) LookupEntry(name, #name);
    GX_ES2_HOST_ENTRIES(GX_ES2_HOST_LOOKUP)
#undef GX_ES2_HOST_LOOKUP

    if (HasError()) {
        // The entry points already found stay callable.
        UnloadKeepingEntryPoints();
        LogMessage("Gandolex ES2 - ERROR: failed to load entry points from host library\n"
                   "Please check library paths in gandolex.cfg\n");
    }

    // After a failure the handle is closed and these come back null.
    m_ignoreMissing = 1;
    GX_ES2_LOOKUP(Moltry_ToggleWireframe);
    GX_ES2_LOOKUP(Moltry_GetTexImage);
    GX_ES2_LOOKUP(Moltry_GetTexLevelParameteriv);
    GX_ES2_LOOKUP(Moltry_GetTexLevelParameterfv);
    m_ignoreMissing = 0;

    glRenderbufferStorageMultisampleHUX = nullptr;
    glFramebufferTexture2DMultisampleHUX = nullptr;
    glDiscardFramebufferEXT = nullptr;
    glMultiDrawElementsEXT = nullptr;
    glMultiDrawArraysEXT = nullptr;
    glMapBufferOES = nullptr;
    glUnmapBufferOES = nullptr;
    glGetBufferPointervOES = nullptr;
    glBindVertexArrayOES = nullptr;
    glDeleteVertexArraysOES = nullptr;
    glGenVertexArraysOES = nullptr;
    glIsVertexArrayOES = nullptr;
}

#undef GX_ES2_LOOKUP

namespace {

TraceScopedPtr<SEs2Host> g_es2Host;

}  // namespace

SEs2Host* GetEs2Host()
{
    if (g_es2Host.IsEmpty()) {
        // A throwing constructor leaves the holder empty for the next attempt.
        g_es2Host.Reset(new SEs2Host());
        if (g_es2Host.Get()->HasError())
            LogMessage("Could not load Host library OGLES2. Please check library paths in gandolex.cfg");
    }
    return g_es2Host.operator->();
}
