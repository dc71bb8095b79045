// Buffers, renderbuffers, framebuffers and textures: binds that create a live
// name for a recorded one on first use, generation and deletion by name
// lists, and the framebuffer attachments.

#include <vector>

#include "core/Playback.h"
#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2CallActions.h"
#include "gles2/Es2ElementBuffers.h"
#include "gles2/Es2ObjectMaps.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"

namespace {

const u32 kUnmapped = 0xFFFFFFFFu;

typedef void(GL_APIENTRYP PFNGENPROC)(GLsizei n, GLuint* names);
typedef void(GL_APIENTRYP PFNDELETEPROC)(GLsizei n, const GLuint* names);
typedef void(GL_APIENTRYP PFNBINDPROC)(GLenum target, GLuint name);

// One new live name; false when the library has no generator.
bool GenerateOne(PFNGENPROC gen, GLuint& live)
{
    if (!gen)
        return false;
    live = 0;
    gen(1, &live);
    return true;
}

// Buffers and renderbuffers: an unmapped recorded name gets a live one first.
EEs2ActionResult BindGenerating(SEs2CallContext& call, PFNBINDPROC bind, PFNGENPROC gen, u32 (*get)(u32),
                                void (*set)(u32, u32))
{
    if (!bind)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const u32 recorded = Es2RecordedName(args, 1);
    GLuint live = get(recorded);
    if (live == kUnmapped) {
        if (!GenerateOne(gen, live))
            return kEs2ReturnFalse;
        set(recorded, live);
    }
    bind(args.Get<TGLenum>(0).GetValue(), live);
    return kEs2Continue;
}

EEs2ActionResult Generate(SEs2CallContext& call, PFNGENPROC gen, void (*set)(u32, u32))
{
    if (!gen)
        return kEs2ReturnFalse;
    const std::vector<u32> recorded = Es2RecordedNames(CEs2Args(call));
    if (recorded.empty())
        return kEs2Continue;
    std::vector<GLuint> live(recorded.size(), 0);
    gen(static_cast<GLsizei>(live.size()), live.data());
    for (size_t i = 0; i < recorded.size(); ++i)
        set(recorded[i], live[i]);
    return kEs2Continue;
}

// Unmapped names reach the driver as the map's miss value, which it ignores.
EEs2ActionResult Delete(SEs2CallContext& call, PFNDELETEPROC del, u32 (*get)(u32), void (*remove)(u32))
{
    if (!del)
        return kEs2ReturnFalse;
    const std::vector<u32> recorded = Es2RecordedNames(CEs2Args(call));
    if (recorded.empty())
        return kEs2Continue;
    std::vector<GLuint> live(recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        live[i] = get(recorded[i]);
        remove(recorded[i]);
    }
    del(static_cast<GLsizei>(live.size()), live.data());
    return kEs2Continue;
}

// A buffer about to be deleted: its name may come back for another one.
u32 LiveBufferForgotten(u32 recorded)
{
    const u32 live = CEs2ObjectMaps::GetBuffer(recorded);
    CEs2ElementBuffers::Forget(live);
    return live;
}

}  // namespace

EEs2ActionResult PlayEs2BindBuffer(SEs2CallContext& call)
{
    return BindGenerating(call, call.host->glBindBuffer, call.host->glGenBuffers, CEs2ObjectMaps::GetBuffer,
                          CEs2ObjectMaps::SetBuffer);
}

EEs2ActionResult PlayEs2BindRenderbuffer(SEs2CallContext& call)
{
    return BindGenerating(call, call.host->glBindRenderbuffer, call.host->glGenRenderbuffers,
                          CEs2ObjectMaps::GetRenderbuffer, CEs2ObjectMaps::SetRenderbuffer);
}

EEs2ActionResult PlayEs2BindFramebuffer(SEs2CallContext& call)
{
    SEs2Host* host = call.host;
    if (!host->glBindFramebuffer)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const u32 recorded = Es2RecordedName(args, 1);
    GLuint live = CEs2ObjectMaps::GetFramebuffer(recorded);
    // The recorder's own name for the window's framebuffer.
    if (recorded == kUnmapped)
        live = call.playback->m_defaultFramebuffer;
    if (live == kUnmapped) {
        if (!GenerateOne(host->glGenFramebuffers, live))
            return kEs2ReturnFalse;
        CEs2ObjectMaps::SetFramebuffer(recorded, live);
    }
    host->glBindFramebuffer(args.Get<TGLenum>(0).GetValue(), live);
    CEs2ObjectMaps::ViewportChanged() = 1;
    return kEs2Continue;
}

EEs2ActionResult PlayEs2BindTexture(SEs2CallContext& call)
{
    SEs2Host* host = call.host;
    if (!host->glBindTexture)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const u32 recorded = Es2RecordedName(args, 1);
    GLuint live = CEs2ObjectMaps::GetTexture(recorded);
    if (recorded != 0 && live == 0) {
        if (!GenerateOne(host->glGenTextures, live))
            return kEs2ReturnFalse;
        CEs2ObjectMaps::SetTexture(recorded, live);
    }
    host->glBindTexture(args.Get<TGLenum>(0).GetValue(), live);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2GenBuffers(SEs2CallContext& call)
{
    return Generate(call, call.host->glGenBuffers, CEs2ObjectMaps::SetBuffer);
}

EEs2ActionResult PlayEs2GenFramebuffers(SEs2CallContext& call)
{
    return Generate(call, call.host->glGenFramebuffers, CEs2ObjectMaps::SetFramebuffer);
}

EEs2ActionResult PlayEs2GenRenderbuffers(SEs2CallContext& call)
{
    return Generate(call, call.host->glGenRenderbuffers, CEs2ObjectMaps::SetRenderbuffer);
}

EEs2ActionResult PlayEs2GenTextures(SEs2CallContext& call)
{
    if (!call.host->glGenTextures)
        return kEs2ReturnFalse;
    const std::vector<u32> recorded = Es2RecordedNames(CEs2Args(call));
    // A texture that a bind has already created keeps its name.
    if (recorded.empty() || CEs2ObjectMaps::GetTexture(recorded[0]) != 0)
        return kEs2Continue;
    return Generate(call, call.host->glGenTextures, CEs2ObjectMaps::SetTexture);
}

EEs2ActionResult PlayEs2DeleteBuffers(SEs2CallContext& call)
{
    return Delete(call, call.host->glDeleteBuffers, LiveBufferForgotten, CEs2ObjectMaps::RemoveBuffer);
}

EEs2ActionResult PlayEs2DeleteFramebuffers(SEs2CallContext& call)
{
    return Delete(call, call.host->glDeleteFramebuffers, CEs2ObjectMaps::GetFramebuffer,
                  CEs2ObjectMaps::RemoveFramebuffer);
}

EEs2ActionResult PlayEs2DeleteRenderbuffers(SEs2CallContext& call)
{
    return Delete(call, call.host->glDeleteRenderbuffers, CEs2ObjectMaps::GetRenderbuffer,
                  CEs2ObjectMaps::RemoveRenderbuffer);
}

EEs2ActionResult PlayEs2DeleteTextures(SEs2CallContext& call)
{
    return Delete(call, call.host->glDeleteTextures, CEs2ObjectMaps::GetTexture, CEs2ObjectMaps::RemoveTexture);
}

EEs2ActionResult PlayEs2FramebufferRenderbuffer(SEs2CallContext& call)
{
    if (!call.host->glFramebufferRenderbuffer)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    // An unmapped renderbuffer goes on as 0xFFFFFFFF: nothing is generated here.
    call.host->glFramebufferRenderbuffer(args.Get<TGLenum>(0).GetValue(), args.Get<TGLenum>(1).GetValue(),
                                         args.Get<TGLenum>(2).GetValue(),
                                         CEs2ObjectMaps::GetRenderbuffer(Es2RecordedName(args, 3)));
    return kEs2Continue;
}

EEs2ActionResult PlayEs2FramebufferTexture2D(SEs2CallContext& call)
{
    if (!call.host->glFramebufferTexture2D)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    call.host->glFramebufferTexture2D(args.Get<TGLenum>(0).GetValue(), args.Get<TGLenum>(1).GetValue(),
                                      args.Get<TGLenum>(2).GetValue(),
                                      CEs2ObjectMaps::GetTexture(Es2RecordedName(args, 3)),
                                      args.Get<TintType<17>>(4).GetValue());
    return kEs2Continue;
}
