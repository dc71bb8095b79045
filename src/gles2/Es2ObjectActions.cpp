// Buffers, renderbuffers, framebuffers and textures: binds that create a live
// name for a recorded one on first use, and the texture generation that keeps
// the names binds have made.

#include <vector>

#include "core/PlayerEngine.h"
#include "gl/Es2ObjectMaps.h"
#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2PlayActions.h"
#include "gles2/Es2TableActions.h"
#include "model/RecordedName.h"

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
template <typename Names>
EEs2ActionResult BindGenerating(GLenum target, typename Names::Name recorded, PFNBINDPROC bind, PFNGENPROC gen)
{
    if (!bind)
        return kEs2ReturnFalse;
    GLuint live = Names::Get(recorded);
    if (live == kUnmapped) {
        if (!GenerateOne(gen, live))
            return kEs2ReturnFalse;
        Names::Set(recorded, live);
    }
    bind(target, live);
    return kEs2Continue;
}

}  // namespace

EEs2ActionResult PlayEs2BindBuffer(SEs2CallContext& call, const SEs2Args_glBindBuffer& args)
{
    return BindGenerating<SEs2BufferNames>(args.target(), args.buffer(), call.host->glBindBuffer, call.host->glGenBuffers);
}

EEs2ActionResult PlayEs2BindRenderbuffer(SEs2CallContext& call, const SEs2Args_glBindRenderbuffer& args)
{
    return BindGenerating<SEs2RenderbufferNames>(args.target(), args.renderbuffer(), call.host->glBindRenderbuffer,
                                                call.host->glGenRenderbuffers);
}

EEs2ActionResult PlayEs2BindFramebuffer(SEs2CallContext& call, const SEs2Args_glBindFramebuffer& args)
{
    SEs2Host* host = call.host;
    if (!host->glBindFramebuffer)
        return kEs2ReturnFalse;
    const TRecordedName<ENameKind::kFramebuffer> recorded = args.framebuffer();
    GLuint live = SEs2FramebufferNames::Get(recorded);
    // The recorder's own name for the window's framebuffer.
    if (recorded.Recorded() == kUnmapped)
        live = call.playback->m_defaultFramebuffer;
    if (live == kUnmapped) {
        if (!GenerateOne(host->glGenFramebuffers, live))
            return kEs2ReturnFalse;
        SEs2FramebufferNames::Set(recorded, live);
    }
    host->glBindFramebuffer(args.target(), live);
    CEs2ObjectMaps::ViewportChanged() = 1;
    return kEs2Continue;
}

EEs2ActionResult PlayEs2BindTexture(SEs2CallContext& call, const SEs2Args_glBindTexture& args)
{
    SEs2Host* host = call.host;
    if (!host->glBindTexture)
        return kEs2ReturnFalse;
    const TRecordedName<ENameKind::kTexture> recorded = args.texture();
    GLuint live = SEs2TextureNames::Get(recorded);
    if (recorded.Recorded() != 0 && live == 0) {
        if (!GenerateOne(host->glGenTextures, live))
            return kEs2ReturnFalse;
        SEs2TextureNames::Set(recorded, live);
    }
    host->glBindTexture(args.target(), live);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2GenTextures(SEs2CallContext& call, const SEs2Args_glGenTextures& args)
{
    if (!call.host->glGenTextures)
        return kEs2ReturnFalse;
    const TRecordedNames<ENameKind::kTexture> recorded = args.textures();
    // A texture that a bind has already created keeps its name.
    if (recorded.empty() || SEs2TextureNames::Get(recorded[0]) != 0)
        return kEs2Continue;
    return Es2GenNames<SEs2TextureNames>(call, args, call.host->glGenTextures);
}
