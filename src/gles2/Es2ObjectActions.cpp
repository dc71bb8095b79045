// Buffers, renderbuffers, framebuffers and textures: binds that create a live
// name for a recorded one on first use, and the texture generation that keeps
// the names binds have made.

#include <vector>

#include "core/PlayerEngine.h"
#include "gl/Es2ObjectMaps.h"
#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2PlayActions.h"
#include "gles2/Es2TableActions.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"

namespace {

const u32 kUnmapped = 0xFFFFFFFFu;

typedef void(GL_APIENTRYP PFNGENPROC)(GLsizei n, GLuint* names);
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

}  // namespace

EEs2ActionResult PlayEs2BindBuffer(SEs2CallContext& call)
{
    return BindGenerating(call, call.host->glBindBuffer, call.host->glGenBuffers, CEs2ObjectMaps::GetBuffer,
                          Es2SetBuffer);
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

EEs2ActionResult PlayEs2GenTextures(SEs2CallContext& call)
{
    if (!call.host->glGenTextures)
        return kEs2ReturnFalse;
    const std::vector<u32> recorded = Es2RecordedNames(CEs2Args(call));
    // A texture that a bind has already created keeps its name.
    if (recorded.empty() || CEs2ObjectMaps::GetTexture(recorded[0]) != 0)
        return kEs2Continue;
    return Es2GenNames<SEs2TextureNames>(call, call.host->glGenTextures);
}
