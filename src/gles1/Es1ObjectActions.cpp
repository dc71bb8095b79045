// The ES1 calls that map recorded object names, the client-array pointer
// calls, the viewport, and the calls that hand the driver recorded bytes
// (each checked against what the record holds).

#include <cstdint>
#include <vector>

#include "core/PlayerEngine.h"
#include "core/TraceModel.h"
#include "gl/Es1ObjectMaps.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlElementBuffers.h"
#include "gl/GlUploadActions.h"
#include "gl/ViewportRescale.h"
#include "gles1/Es1DrawActions.h"
#include "gles1/Es1PlayActions.h"
#include "gles1/Es1TableActions.h"
#include "model/ApiCall.h"
#include "model/DataBlocks.h"
#include "model/RecordedName.h"
#include "model/UploadCheck.h"

namespace {

// A pixel read larger than this is refused rather than given a scratch buffer.
const u64 kMostReadPixelBytes = u64(1) << 28;

EEs1ActionResult Es1Result(EUploadResult result)
{
    return result == EUploadResult::kPlayed ? kEs1Continue : kEs1ReturnFalse;
}

// The buffer sizes and the element-array bytes that the draws check stay in
// step with what the player writes into live buffers. ES1 has two buffer
// targets; the driver refuses any other without writing.
void NoteUpload(SEs1CallContext& call, const SBufferUpload& upload)
{
    const bool element = upload.target == GL_ELEMENT_ARRAY_BUFFER;
    if (!element && upload.target != GL_ARRAY_BUFFER)
        return;
    if (!call.host->glGetIntegerv) {
        // Which buffer took it is not known.
        CGlElementBuffers::ForgetAll();
        Es1BufferSizes().ForgetAll();
        return;
    }
    GLint buffer = 0;
    call.host->glGetIntegerv(element ? GL_ELEMENT_ARRAY_BUFFER_BINDING : GL_ARRAY_BUFFER_BINDING, &buffer);
    if (buffer == 0)
        return;
    const GLuint live = static_cast<GLuint>(buffer);
    if (upload.whole)
        Es1BufferSizes().NoteBufferData(live, upload.size, upload.usage);
    if (!element)
        CGlElementBuffers::Forget(live);
    else if (upload.whole)
        CGlElementBuffers::Store(live, upload.size, upload.data);
    else
        CGlElementBuffers::Update(live, upload.offset, upload.size, upload.data);
}

}  // namespace

void Es1SetBuffer(u32 recorded, u32 live)
{
    CEs1ObjectMaps::SetBuffer(recorded, live);
    CGlElementBuffers::Forget(live);
    Es1BufferSizes().Forget(live);
}

EEs1ActionResult PlayEs1BindBuffer(SEs1CallContext& call, const SEs1Args_glBindBuffer& args)
{
    return Es1BindName<SEs1BufferNames>(args.target(), args.buffer(), call.host->glBindBuffer,
                                        call.host->glGenBuffers);
}

EEs1ActionResult PlayEs1BindTexture(SEs1CallContext& call, const SEs1Args_glBindTexture& args)
{
    return Es1BindName<SEs1TextureNames>(args.target(), args.texture(), call.host->glBindTexture,
                                         call.host->glGenTextures);
}

EEs1ActionResult PlayEs1GenTextures(SEs1CallContext& call, const SEs1Args_glGenTextures& args)
{
    if (!call.host->glGenTextures)
        return kEs1ReturnFalse;
    // Names already mapped (a frame played again) keep their textures.
    const TRecordedNames<ENameKind::kTexture> recorded = args.textures();
    if (recorded.empty() || SEs1TextureNames::Get(recorded[0]) != 0)
        return kEs1Continue;
    return GlGenNames<SEs1TextureNames>(call, args, call.host->glGenTextures);
}

EEs1ActionResult PlayEs1DeleteBuffers(SEs1CallContext& call, const SEs1Args_glDeleteBuffers& args)
{
    if (!call.host->glDeleteBuffers)
        return kEs1ReturnFalse;
    const TRecordedNames<ENameKind::kBuffer> recorded = args.buffers();
    // The map keeps its entries: a later bind of the name binds the deleted
    // live name again, which the driver takes as a new buffer.
    for (u32 i = 0; i < recorded.size(); ++i) {
        const GLuint live = SEs1BufferNames::Get(recorded[i]);
        CGlElementBuffers::Forget(live);
        Es1BufferSizes().Forget(live);
        call.host->glDeleteBuffers(1, &live);
    }
    return kEs1Continue;
}

EEs1ActionResult PlayEs1VertexPointer(SEs1CallContext& call, const SEs1Args_glVertexPointer& args)
{
    // An error pending from earlier calls is not this call's; nor is the one
    // read right after it (the closing check then sees none).
    CheckEs1Error(call.playback);
    const EEs1ActionResult result = Es1SizedPointer(call, args, call.host->glVertexPointer);
    CheckEs1Error(call.playback);
    return result;
}

EEs1ActionResult PlayEs1PointSizePointer(SEs1CallContext& call, const SEs1Args_glPointSizePointerOES& args)
{
    CEs1ObjectMaps::LoadEs1Extensions();
    return Es1UnsizedPointer(call, args, call.host->glPointSizePointerOES);
}

EEs1ActionResult PlayEs1Viewport(SEs1CallContext& call, const SEs1Args_glViewport& args)
{
    return PlayGlViewport(call, args, CEs1ObjectMaps::ViewportChanged(), NoteEs1Viewport);
}

EEs1ActionResult PlayEs1BufferData(SEs1CallContext& call, const SEs1Args_glBufferData& args)
{
    return Es1Result(PlayGlBufferData(call, args, NoteUpload));
}

EEs1ActionResult PlayEs1BufferSubData(SEs1CallContext& call, const SEs1Args_glBufferSubData& args)
{
    return Es1Result(PlayGlBufferSubData(call, args, NoteUpload));
}

EEs1ActionResult PlayEs1CompressedTexImage2D(SEs1CallContext& call, const SEs1Args_glCompressedTexImage2D& args)
{
    return Es1Result(PlayGlCompressedTexImage2D(call, args, args.data()));
}

EEs1ActionResult PlayEs1CompressedTexSubImage2D(SEs1CallContext& call,
                                               const SEs1Args_glCompressedTexSubImage2D& args)
{
    return Es1Result(PlayGlCompressedTexSubImage2D(call, args));
}

EEs1ActionResult PlayEs1TexImage2D(SEs1CallContext& call, const SEs1Args_glTexImage2D& args)
{
    return Es1Result(PlayGlTexImage2D(call, args));
}

EEs1ActionResult PlayEs1TexSubImage2D(SEs1CallContext& call, const SEs1Args_glTexSubImage2D& args)
{
    // An error left pending by earlier calls is not charged to this one.
    CheckEs1Error(call.playback);
    return Es1Result(PlayGlTexSubImage2D(call, args));
}

EEs1ActionResult PlayEs1ReadPixels(SEs1CallContext& call, const SEs1Args_glReadPixels& args)
{
    if (!call.host->glReadPixels)
        return kEs1ReturnFalse;
    const i32 width = args.width();
    const i32 height = args.height();
    const GLenum format = args.format();
    const GLenum type = args.type();
    // The live pixels go to a buffer of the size the read writes, whatever the
    // recorded block holds.
    u64 needed = 0;
    if (!GetUploadSpan(format, type, width, height, 1, 0, LiveAlignment(call.host, GL_PACK_ALIGNMENT), needed)) {
        LogUnknownPixels(call.record->m_call->GetName(), format, type);
        return kEs1ReturnFalse;
    }
    if (needed > kMostReadPixelBytes)
        return Es1RefuseShortData(call, kMostReadPixelBytes, needed, "bytes of scratch");
    static std::vector<u8> scratch;
    if (scratch.size() < needed)
        scratch.resize(static_cast<size_t>(needed));
    call.host->glReadPixels(args.x(), args.y(), width, height, format, type, scratch.empty() ? nullptr : scratch.data());
    return kEs1Continue;
}
