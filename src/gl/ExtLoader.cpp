/*
 * Fills the extension entry points of the ES1 or ES2 host table from the driver behind the current
 * context. LoadExtensions picks the API, reads the context's extension string through that table,
 * and looks up each group of functions with eglGetProcAddress only when the string names its
 * extension. The pointers are written into the shared host tables, not into the loader. A context
 * has to be current first; without an extension string the result is false and no pointer is
 * written.
 */
#include "gl/ExtLoader.h"

#include <cstring>

#include "core/CommandLine.h"
#include "gl/EglHost.h"
#include "gl/Es1Host.h"
#include "gl/Es2Host.h"

namespace {

template <typename Fn>
void Resolve(PFNEGLGETPROCADDRESSPROC getProcAddress, Fn& slot, const char* name)
{
    // Fn is deduced from the slot, so the cast takes the member's declared type and nothing checks
    // that it fits the name. Without a lookup function the slot becomes null.
    slot = getProcAddress ? reinterpret_cast<Fn>(getProcAddress(name)) : nullptr;
}

}  // namespace

// The slot and the entry point share the name.
#define GX_EXT_RESOLVE(host, fn) Resolve(getProcAddress, (host)->fn, #fn)

namespace {

// The current context's extension string through the API's table; null when
// there is none (no current context).
template <typename Host>
const char* ExtensionList(Host* host)
{
    // A host table can lack a core entry point, in which case the member is null and can't be
    // called.
    if (!host || !host->glGetString)
        return nullptr;
    return reinterpret_cast<const char*>(host->glGetString(GL_EXTENSIONS));
}

// The groups both APIs know, for either host table.
template <typename Host>
void ResolveMultiDrawArrays(PFNEGLGETPROCADDRESSPROC getProcAddress, Host* host)
{
    // The macro uses the parameter getProcAddress by its name, so renaming it here breaks the
    // build.
    GX_EXT_RESOLVE(host, glMultiDrawElementsEXT);
    GX_EXT_RESOLVE(host, glMultiDrawArraysEXT);
}

template <typename Host>
void ResolveMapbuffer(PFNEGLGETPROCADDRESSPROC getProcAddress, Host* host)
{
    // The member names have to be the same in both host tables, since this template is
    // instantiated for each.
    GX_EXT_RESOLVE(host, glMapBufferOES);
    GX_EXT_RESOLVE(host, glUnmapBufferOES);
    GX_EXT_RESOLVE(host, glGetBufferPointervOES);
}

template <typename Host>
void ResolveVertexArrayObject(PFNEGLGETPROCADDRESSPROC getProcAddress, Host* host)
{
    GX_EXT_RESOLVE(host, glBindVertexArrayOES);
    GX_EXT_RESOLVE(host, glDeleteVertexArraysOES);
    GX_EXT_RESOLVE(host, glGenVertexArraysOES);
    GX_EXT_RESOLVE(host, glIsVertexArrayOES);
}

}  // namespace

bool CExtLoader::LoadExtensions()
{
    // An API number other than 1 or 2 loads nothing and reports false, just like a missing
    // extension string.
    switch (m_api) {
    case 1: return LoadEs1Extensions();
    case 2: return LoadEs2Extensions();
    default: return false;
    }
}

bool CExtLoader::HasExtension(const char* extensions, const char* name)
{
    // A name with a space could match across two list entries, and an empty one has length 0, so
    // the search below would not move past its hit.
    if (!extensions || !name || !name[0] || strchr(name, ' '))
        return false;
    const size_t length = strlen(name);
    const char* start = extensions;
    // A hit inside a longer name must not count. Looking for GL_OES_mapbuffer in
    // "GL_OES_mapbuffer_range GL_OES_mapbuffer", the first hit ends at '_' and is passed over; the
    // second follows a space and ends at the terminator, so the answer is true.
    while (const char* hit = StrStr(start, name)) {
        const char* end = hit + length;
        // The order matters: hit[-1] is read only when the hit isn't at the start, so nothing
        // before the list is touched.
        const bool beginsWord = hit == start || hit[-1] == ' ';
        const bool endsWord = *end == ' ' || *end == '\0';
        if (beginsWord && endsWord)
            return true;
        start = end;
    }
    return false;
}

bool CExtLoader::LoadEs1Extensions()
{
    SEs1Host* host = GetEs1Host();
    const char* list = ExtensionList(host);
    if (!list)
        return false;
    // Fetched only after the list is known to exist, so a failed attempt doesn't need the EGL
    // table.
    PFNEGLGETPROCADDRESSPROC getProcAddress = GetEglHost()->eglGetProcAddress;

    // The list is asked first because eglGetProcAddress may return a non-null pointer for a
    // function the context doesn't support. A group that isn't listed keeps what its slots held
    // before.
    if (HasExtension(list, "GL_OES_matrix_palette")) {
        GX_EXT_RESOLVE(host, glCurrentPaletteMatrixOES);
        GX_EXT_RESOLVE(host, glLoadPaletteFromModelViewMatrixOES);
        GX_EXT_RESOLVE(host, glMatrixIndexPointerOES);
        GX_EXT_RESOLVE(host, glWeightPointerOES);
    }
    if (HasExtension(list, "GL_OES_mapbuffer"))
        ResolveMapbuffer(getProcAddress, host);
    if (HasExtension(list, "GL_OES_framebuffer_object")) {
        GX_EXT_RESOLVE(host, glIsRenderbufferOES);
        GX_EXT_RESOLVE(host, glBindRenderbufferOES);
        GX_EXT_RESOLVE(host, glDeleteRenderbuffersOES);
        GX_EXT_RESOLVE(host, glGenRenderbuffersOES);
        GX_EXT_RESOLVE(host, glRenderbufferStorageOES);
        GX_EXT_RESOLVE(host, glGetRenderbufferParameterivOES);
        GX_EXT_RESOLVE(host, glIsFramebufferOES);
        GX_EXT_RESOLVE(host, glBindFramebufferOES);
        GX_EXT_RESOLVE(host, glDeleteFramebuffersOES);
        GX_EXT_RESOLVE(host, glGenFramebuffersOES);
        GX_EXT_RESOLVE(host, glCheckFramebufferStatusOES);
        GX_EXT_RESOLVE(host, glFramebufferTexture2DOES);
        GX_EXT_RESOLVE(host, glFramebufferRenderbufferOES);
        GX_EXT_RESOLVE(host, glGetFramebufferAttachmentParameterivOES);
        GX_EXT_RESOLVE(host, glGenerateMipmapOES);
    }
    if (HasExtension(list, "GL_EXT_multi_draw_arrays"))
        ResolveMultiDrawArrays(getProcAddress, host);
    if (HasExtension(list, "GL_OES_vertex_array_object"))
        ResolveVertexArrayObject(getProcAddress, host);
    if (HasExtension(list, "GL_EXT_discard_framebuffer"))
        GX_EXT_RESOLVE(host, glDiscardFramebufferEXT);
    // True means the string was read, even if it named none of these groups.
    return true;
}

bool CExtLoader::LoadEs2Extensions()
{
    SEs2Host* host = GetEs2Host();
    const char* list = ExtensionList(host);
    if (!list)
        return false;
    PFNEGLGETPROCADDRESSPROC getProcAddress = GetEglHost()->eglGetProcAddress;

    // Slots of unlisted groups keep the null that the SEs2Host constructor gave them, unless an
    // earlier load filled them.
    if (HasExtension(list, "GL_EXT_multi_draw_arrays"))
        ResolveMultiDrawArrays(getProcAddress, host);
    if (HasExtension(list, "GL_OES_mapbuffer"))
        ResolveMapbuffer(getProcAddress, host);
    if (HasExtension(list, "GL_OES_vertex_array_object"))
        ResolveVertexArrayObject(getProcAddress, host);
    if (HasExtension(list, "GL_HUX_multisampled_render_to_texture")) {
        GX_EXT_RESOLVE(host, glFramebufferTexture2DMultisampleHUX);
        GX_EXT_RESOLVE(host, glRenderbufferStorageMultisampleHUX);
    }
    if (HasExtension(list, "GL_EXT_discard_framebuffer"))
        GX_EXT_RESOLVE(host, glDiscardFramebufferEXT);
    // LoadEs2Extensions in CEs2ObjectMaps keeps the loader on true and doesn't try again until
    // Reset, so this must not be returned before the list was available.
    return true;
}

#undef GX_EXT_RESOLVE
