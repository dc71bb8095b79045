/*
 * Fills the extension slots of the ES2 host table with entry points from eglGetProcAddress.
 * LoadExtensions picks the loader by m_api; the ES2 one reads the driver's extension list once and
 * resolves only the groups it names. glGetString needs a current context, so the load has to run
 * after one was made current. From the ES2 loader, false means that no list could be read, not
 * that an extension is absent.
 */
#include "ext/ExtLoader.h"

#include <cstring>

#include "core/CommandLine.h"
#include "egl/EglHost.h"
#include "gles2/Es2Host.h"

namespace {

template <typename Fn>
void Resolve(PFNEGLGETPROCADDRESSPROC getProcAddress, Fn& slot, const char* name)
{
    // Without getProcAddress the slot is cleared, so users of a slot must test it for null.
    slot = getProcAddress ? reinterpret_cast<Fn>(getProcAddress(name)) : nullptr;
}

}  // namespace

// The slot and the entry point share the name.
#define GX_EXT_RESOLVE(host, fn) Resolve(getProcAddress, (host)->fn, #fn)

bool CExtLoader::LoadExtensions()
{
    switch (m_api) {
    case 1: return LoadEs1Extensions();
    case 2: return LoadEs2Extensions();
    default: return false;
    }
}

bool CExtLoader::HasExtension(const char* extensions, const char* name)
{
    // A name with a space could span two entries of the list, so it is refused like an empty one.
    if (!extensions || !name || !name[0] || strchr(name, ' '))
        return false;
    const size_t length = strlen(name);
    const char* start = extensions;
    while (const char* hit = StrStr(start, name)) {
        const char* end = hit + length;
        const bool beginsWord = hit == start || hit[-1] == ' ';
        // Without this test a search for GL_OES_mapbuffer would accept a longer name that starts
        // the same way.
        const bool endsWord = *end == ' ' || *end == '\0';
        if (beginsWord && endsWord)
            return true;
        start = end;
    }
    return false;
}

bool CExtLoader::LoadEs1Extensions()
{
    // The OpenGL ES 1.x host table does not exist yet, so there is nowhere to
    // store its 29 extension slots: the list counts as unreadable.
    return false;
}

bool CExtLoader::LoadEs2Extensions()
{
    SEs2Host* host = GetEs2Host();
    if (!host || !host->glGetString)
        return false;
    const char* list = reinterpret_cast<const char*>(host->glGetString(GL_EXTENSIONS));
    if (!list)
        return false;
    PFNEGLGETPROCADDRESSPROC getProcAddress = GetEglHost()->eglGetProcAddress;

    // The list is asked first because eglGetProcAddress may return a non-null pointer for a
    // function the driver does not support. Slots of an unlisted extension are left untouched.
    if (HasExtension(list, "GL_EXT_multi_draw_arrays")) {
        GX_EXT_RESOLVE(host, glMultiDrawElementsEXT);
        GX_EXT_RESOLVE(host, glMultiDrawArraysEXT);
    }
    if (HasExtension(list, "GL_OES_mapbuffer")) {
        GX_EXT_RESOLVE(host, glMapBufferOES);
        GX_EXT_RESOLVE(host, glUnmapBufferOES);
        GX_EXT_RESOLVE(host, glGetBufferPointervOES);
    }
    if (HasExtension(list, "GL_OES_vertex_array_object")) {
        GX_EXT_RESOLVE(host, glBindVertexArrayOES);
        GX_EXT_RESOLVE(host, glDeleteVertexArraysOES);
        GX_EXT_RESOLVE(host, glGenVertexArraysOES);
        GX_EXT_RESOLVE(host, glIsVertexArrayOES);
    }
    if (HasExtension(list, "GL_HUX_multisampled_render_to_texture")) {
        GX_EXT_RESOLVE(host, glFramebufferTexture2DMultisampleHUX);
        GX_EXT_RESOLVE(host, glRenderbufferStorageMultisampleHUX);
    }
    if (HasExtension(list, "GL_EXT_discard_framebuffer"))
        GX_EXT_RESOLVE(host, glDiscardFramebufferEXT);
    return true;
}

#undef GX_EXT_RESOLVE
