/*
 * Keeps a list of EGL contexts with the client version each was created for, and a copy of the
 * current one's version, which draws are checked against. A context has to be noted at creation
 * before it is noted as current, because the version is copied at that moment. The serial moves on
 * at both steps and at a reset.
 */
#include "gl/EglContextApi.h"

#include <vector>

#include "core/DulmString.h"
#include "core/Log.h"

namespace {

const EGLint kClientVersion = 0x3098;  // EGL_CONTEXT_CLIENT_VERSION, EGL_CONTEXT_MAJOR_VERSION
// More than an attribute list has; bounds the walk of one without its end.
const int kAttribWords = 256;

struct SContextVersion
{
    EGLContext context;
    u32 version;
};

std::vector<SContextVersion>& Contexts()
{
    static std::vector<SContextVersion> contexts;
    return contexts;
}

u32 g_current = 0;
u32 g_serial = 1;

}  // namespace

void NoteEglContextCreated(EGLContext context, const EGLint* attribs)
{
    if (context == EGL_NO_CONTEXT)
        return;
    ++g_serial;  // a handle given again may be the current one
    u32 version = 1;  // EGL's default
    // Steps over key and value pairs, the last one that fits being words 254 and 255. {0x3098, 2,
    // EGL_NONE} gives 2; a null list keeps 1.
    for (int i = 0; attribs && i + 1 < kAttribWords && attribs[i] != EGL_NONE; i += 2) {
        if (attribs[i] == kClientVersion)
            version = attribs[i + 1] > 0 ? static_cast<u32>(attribs[i + 1]) : 0;
    }
    for (SContextVersion& known : Contexts()) {
        if (known.context == context) {
            known.version = version;
            return;
        }
    }
    Contexts().push_back({context, version});
}

void NoteEglContextCurrent(EGLContext context)
{
    ++g_serial;
    g_current = 0;
    for (const SContextVersion& known : Contexts()) {
        if (known.context == context)
            g_current = known.version;
    }
}

u32 CurrentEglContextVersion() { return g_current; }

u32 EglContextSerial() { return g_serial; }

bool DrawFitsCurrentContext(u32 family, const char* callName)
{
    // Versions 2 and 3 count as one family: family 2 with current 3 compares false with false and
    // plays, while family 1 with current 3 is refused.
    if (g_current == 0 || (family == 1) == (g_current == 1))
        return true;
    LogMessage(FormatString("%s: an OpenGL ES %s draw in an OpenGL ES %s context. Not played.", callName,
                            family == 1 ? "1.x" : "2.0+", g_current == 1 ? "1.x" : "2.0+")
                   .c_str());
    return false;
}

void ResetEglContextApi()
{
    Contexts().clear();
    g_current = 0;
    ++g_serial;
}
