/*
 * Plays extension calls on the live driver. PlayExtCall passes over a call that recorded an error,
 * has the extensions of its API loaded, finds the action for the id and runs it with that API's
 * entry points; the action's result then decides whether CheckExtError is asked. The entry points
 * are views of host-table slots, built once per API, so a pointer loaded later is still seen. The
 * actions written out here do more than forward a call: the unmap restores recorded contents, and
 * the multisample calls limit the sample count.
 */
#include "ext/ExtPlayer.h"

#include <cstring>

#include "core/DulmString.h"
#include "core/Log.h"
#include "core/PlayerEngine.h"
#include "core/TraceModel.h"
#include "ext/ExtCall.h"
#include "ext/ExtPlayActions.h"
#include "gl/EglHost.h"
#include "gl/GlElementBuffers.h"

namespace {

const GLenum kBufferMapped = 0x88BC;      // GL_BUFFER_MAPPED_OES
const GLenum kBufferMapPointer = 0x88BD;  // GL_BUFFER_MAP_POINTER_OES
const GLenum kMaxSamples = 0x9135;        // GL_MAX_SAMPLES of the multisample extension

SExtEntries Es1Entries()
{
    // Each Bind stores the address of a slot, not its present value, and returning the struct
    // copies those addresses. The host table must therefore stay in place as long as the static
    // entries in ExtEntriesOf are used.
    SEs1Host* host = GetEs1Host();
    SExtEntries entries;
#define GX_EXT_BIND_ES1(id, name, type) entries.name.Bind(host->name);
    GX_ES1_EXT_HOST_ENTRIES(GX_EXT_BIND_ES1)
#undef GX_EXT_BIND_ES1
    entries.glGetError.Bind(host->glGetError);
    entries.glGetIntegerv.Bind(host->glGetIntegerv);
    entries.glGetBufferParameteriv.Bind(host->glGetBufferParameteriv);
    return entries;
}

SExtEntries Es2Entries()
{
    // An entry not bound here stays null on ES2 even if the ES1 table has it, so a new ES2
    // extension needs a line here as well as in the loader.
    SEs2Host* host = GetEs2Host();
    SExtEntries entries;
#define GX_EXT_BIND_ES2(name) entries.name.Bind(host->name);
    GX_EXT_BIND_ES2(glRenderbufferStorageMultisampleHUX)
    GX_EXT_BIND_ES2(glFramebufferTexture2DMultisampleHUX)
    GX_EXT_BIND_ES2(glDiscardFramebufferEXT)
    GX_EXT_BIND_ES2(glMultiDrawElementsEXT)
    GX_EXT_BIND_ES2(glMultiDrawArraysEXT)
    GX_EXT_BIND_ES2(glMapBufferOES)
    GX_EXT_BIND_ES2(glUnmapBufferOES)
    GX_EXT_BIND_ES2(glGetBufferPointervOES)
    GX_EXT_BIND_ES2(glBindVertexArrayOES)
    GX_EXT_BIND_ES2(glDeleteVertexArraysOES)
    GX_EXT_BIND_ES2(glGenVertexArraysOES)
    GX_EXT_BIND_ES2(glIsVertexArrayOES)
    GX_EXT_BIND_ES2(glGetError)
    GX_EXT_BIND_ES2(glGetIntegerv)
    GX_EXT_BIND_ES2(glGetBufferParameteriv)
#undef GX_EXT_BIND_ES2
    return entries;
}

// The live buffer bound to a buffer target; 0 when the target is not one
// whose binding can be asked.
GLuint BoundBuffer(const SExtEntries& host, GLenum target)
{
    GLenum binding = 0;
    if (target == GL_ARRAY_BUFFER)
        binding = GL_ARRAY_BUFFER_BINDING;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        binding = GL_ELEMENT_ARRAY_BUFFER_BINDING;
    GLint bound = 0;
    if (binding && host.glGetIntegerv)
        host.glGetIntegerv(binding, &bound);
    return static_cast<GLuint>(bound);
}

// The index bytes the draws keep for the buffer the unmap wrote to follow the
// write (both players keep them, by live name).
void NoteMappedWrite(const SExtEntries& host, GLenum target, u32 bytes, const void* data)
{
    // With no buffer name to update, all kept bytes are dropped, since any of them might be the
    // ones just overwritten.
    const GLuint buffer = BoundBuffer(host, target);
    if (buffer)
        CGlElementBuffers::Update(buffer, 0, bytes, data);
    else
        CGlElementBuffers::ForgetAll();
}

// The recorded sample count, or the platform's largest when it asks for more.
GLsizei LimitSamples(const SExtCallContext& call, GLsizei samples, const char* message)
{
    // Starting from samples means that a query that writes nothing leaves the count as recorded.
    // With a limit of 4, a request for 8 is logged and becomes 4, while 4 passes without a
    // message. The message needs two %d, the request first.
    GLint most = samples;
    if (call.host->glGetIntegerv)
        call.host->glGetIntegerv(kMaxSamples, &most);
    if (samples <= most)
        return samples;
    LogMessage(FormatString(message, samples, most).c_str());
    return most;
}

}  // namespace

const SExtEntries& ExtEntriesOf(u32 api)
{
    if (api == 1) {
        static const SExtEntries s_es1 = Es1Entries();
        return s_es1;
    }
    if (api == 2) {
        static const SExtEntries s_es2 = Es2Entries();
        return s_es2;
    }
    static const SExtEntries s_none;
    return s_none;
}

bool CheckExtError(CPlayerEngine* playback, u32 api)
{
    if (api == 1 || api == 2) {
        const SExtEntries& host = ExtEntriesOf(api);
        // Without glGetError the call cannot be confirmed.
        if (!host.glGetError)
            return false;
        const GLenum error = host.glGetError();
        playback->m_lastError = error;
        return error == GL_NO_ERROR;
    }
    SEglHost* egl = GetEglHost();
    if (!egl || !egl->eglGetError)
        return false;
    // EGL_SUCCESS is 0x3000, not 0, so m_lastError is nonzero even after a good EGL call.
    const EGLint error = egl->eglGetError();
    playback->m_lastError = static_cast<u32>(error);
    return error == EGL_SUCCESS;
}

// glUnmapBufferOES: the recorded contents go into the live mapping just before
// the unmap, never more of them than the live buffer holds.
EExtActionResult PlayExtUnmapBuffer(SExtCallContext& call, const SExtArgs_glUnmapBufferOES& args)
{
    const SExtEntries& host = *call.host;
    if (!host.glUnmapBufferOES || !host.glGetBufferPointervOES)
        return kExtMissing;
    const GLenum target = args.target();
    SDataPtr& data = args.data();
    GLint mapped = 0;
    if (host.glGetBufferParameteriv)
        host.glGetBufferParameteriv(target, kBufferMapped, &mapped);
    // mapped can be nonzero only when glGetBufferParameteriv exists, which is why the size query
    // below does not test the entry again.
    if (mapped) {
        void* pointer = nullptr;
        host.glGetBufferPointervOES(target, kBufferMapPointer, &pointer);
        GLint size = 0;
        host.glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
        const u32 room = size > 0 ? static_cast<u32>(size) : 0;
        // The smaller size wins: 4096 recorded bytes for a live buffer of 1024 copy 1024, while
        // 256 recorded bytes copy 256 and leave the rest alone. Without recorded data nothing is
        // copied.
        const u32 bytes = data.GetData() ? (data.GetSize() < room ? data.GetSize() : room) : 0;
        if (pointer && bytes) {
            std::memcpy(pointer, data.GetData(), bytes);
            NoteMappedWrite(host, target, bytes, data.GetData());
        }
    }
    // This runs even when nothing was copied. GL raises an error for a buffer that is not mapped,
    // and kExtContinue leaves that to the error check.
    host.glUnmapBufferOES(target);
    return kExtContinue;
}

// The multisample calls exist on ES2 alone; the limit is asked only of a
// driver that has them (elsewhere the query is an error of its own).
EExtActionResult PlayExtRenderbufferStorageMultisample(SExtCallContext& call,
                                                       const SExtArgs_glRenderbufferStorageMultisampleHUX& args)
{
    const auto& entry = call.host->glRenderbufferStorageMultisampleHUX;
    if (!entry)
        return kExtMissing;
    const GLsizei samples =
        LimitSamples(call, args.samples(),
                     "ID_EXT_glRenderbufferStorageMultisampleHUX:  Requested samples is not supported (%d), set to %d\n");
    const GLsizei width = args.width();
    const GLsizei height = args.height();
    // A size refused here fails the call before the storage request reaches the driver.
    if (!RenderbufferFitsLimits(LimitQueriesOf(call), "glRenderbufferStorageMultisampleHUX", width, height))
        return kExtReturnFalse;
    entry(args.target(), samples, args.internalformat(), width, height);
    return kExtContinue;
}

EExtActionResult PlayExtFramebufferTexture2DMultisample(SExtCallContext& call,
                                                        const SExtArgs_glFramebufferTexture2DMultisampleHUX& args)
{
    const auto& entry = call.host->glFramebufferTexture2DMultisampleHUX;
    if (!entry)
        return kExtMissing;
    // The call has an ES2 slot alone: the ES2 map.
    const GLuint texture = CEs2ObjectMaps::GetTexture(args.texture().Recorded());
    const GLsizei samples =
        LimitSamples(call, args.samples(),
                     "glFramebufferTexture2DMultisampleHUX:  Requested samples is not supported (%d), set to %d\n");
    entry(args.target(), args.attachment(), args.textarget(), texture, args.level(), samples);
    return kExtContinue;
}

bool PlayExtCall(CPlayerEngine* playback, CCallRecord* record)
{
    CExtCall* call = dynamic_cast<CExtCall*>(record->m_call);
    if (!call)
        return false;
    // A call that failed when it was recorded counts as played, without any driver call.
    if (call->m_error.GetValue() != 0)
        return true;

    // Loading has to precede the action, which tests the slots and reports kExtMissing for an
    // empty one.
    const u32 api = call->m_api.GetValue();
    if (api == 1)
        CEs1ObjectMaps::LoadEs1Extensions();
    else if (api == 2)
        CEs2ObjectMaps::LoadEs2Extensions();

    const ExtAction action = FindExtAction(call->m_id);
    if (!action)
        return false;
    // Set before the action runs; the warning below prints m_lastCallName.
    CPlayerEngine::SetLastCallName(playback, call->GetName());
    SExtCallContext context = {playback, record, &ExtEntriesOf(api), api};
    const EExtActionResult result = action(context);
    // The other three results are defined from kAction values. kExtMissing is not, so it has to be
    // dealt with before the cast to EActionResult.
    if (result == kExtMissing) {
        LogWarning(FormatString("The extension function '%s' is not available on this platform\n",
                                playback->m_lastCallName)
                       .c_str());
        return true;
    }
    return FinishAction(static_cast<EActionResult>(result), [playback, api] { return CheckExtError(playback, api); });
}
