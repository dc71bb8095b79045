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
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"
#include "model/UploadCheck.h"

namespace {

const u32 kNoName = 0xFFFFFFFFu;

// A pixel read larger than this is refused rather than given a scratch buffer.
const u64 kMostReadPixelBytes = u64(1) << 28;

// Kept from call to call: a warm call allocates nothing.
std::vector<u32>& RecordedScratch()
{
    static std::vector<u32> names;
    return names;
}

std::vector<GLuint>& LiveScratch()
{
    static std::vector<GLuint> names;
    return names;
}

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

// A live buffer name the driver hands out (again) has no store yet.
void ForgetBuffer(u32 recorded, u32 live)
{
    CEs1ObjectMaps::SetBuffer(recorded, live);
    CGlElementBuffers::Forget(live);
    Es1BufferSizes().Forget(live);
}

typedef void(GL_APIENTRYP PFNES1GENPROC)(GLsizei n, GLuint* names);

// glGenBuffers and glGenTextures: each recorded name gets a live one; with
// keptLive nothing is generated when it maps the first name already.
EEs1ActionResult GenNames(SEs1CallContext& call, PFNES1GENPROC gen, void (*setLive)(u32, u32),
                          u32 (*keptLive)(u32) = nullptr)
{
    if (!gen)
        return kEs1ReturnFalse;
    std::vector<u32>& recorded = RecordedScratch();
    Es1RecordedNames(CEs1Args(call), recorded);
    if (recorded.empty() || (keptLive && keptLive(recorded[0]) != 0))
        return kEs1Continue;
    std::vector<GLuint>& live = LiveScratch();
    live.assign(recorded.size(), 0);
    gen(static_cast<GLsizei>(live.size()), live.data());
    for (size_t i = 0; i < recorded.size(); ++i)
        setLive(recorded[i], live[i]);
    return kEs1Continue;
}

}  // namespace

EEs1ActionResult PlayEs1BindBuffer(SEs1CallContext& call)
{
    SEs1Host* host = call.host;
    if (!host->glBindBuffer || !host->glGenBuffers)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    const u32 recorded = args.Get<TuintType<21>>(1).GetValue();
    GLuint live = CEs1ObjectMaps::GetBuffer(recorded);
    if (live == kNoName) {
        host->glGenBuffers(1, &live);
        ForgetBuffer(recorded, live);
    }
    host->glBindBuffer(args.Get<TGLenum>(0).GetValue(), live);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1BindTexture(SEs1CallContext& call)
{
    SEs1Host* host = call.host;
    if (!host->glBindTexture || !host->glGenTextures)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    const u32 recorded = args.Get<TuintType<21>>(1).GetValue();
    GLuint live = CEs1ObjectMaps::GetTexture(recorded);
    if (recorded != 0 && live == 0) {
        host->glGenTextures(1, &live);
        CEs1ObjectMaps::SetTexture(recorded, live);
    }
    host->glBindTexture(args.Get<TGLenum>(0).GetValue(), live);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1GenBuffers(SEs1CallContext& call)
{
    return GenNames(call, call.host->glGenBuffers, ForgetBuffer);
}

EEs1ActionResult PlayEs1GenTextures(SEs1CallContext& call)
{
    // Names already mapped (a frame played again) keep their textures.
    return GenNames(call, call.host->glGenTextures, CEs1ObjectMaps::SetTexture, CEs1ObjectMaps::GetTexture);
}

EEs1ActionResult PlayEs1DeleteTextures(SEs1CallContext& call)
{
    if (!call.host->glDeleteTextures)
        return kEs1ReturnFalse;
    std::vector<u32>& recorded = RecordedScratch();
    Es1RecordedNames(CEs1Args(call), recorded);
    if (recorded.empty())
        return kEs1Continue;
    std::vector<GLuint>& live = LiveScratch();
    live.resize(recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        live[i] = CEs1ObjectMaps::GetTexture(recorded[i]);
        CEs1ObjectMaps::RemoveTexture(recorded[i]);
    }
    call.host->glDeleteTextures(static_cast<GLsizei>(live.size()), live.data());
    return kEs1Continue;
}

EEs1ActionResult PlayEs1DeleteBuffers(SEs1CallContext& call)
{
    if (!call.host->glDeleteBuffers)
        return kEs1ReturnFalse;
    std::vector<u32>& recorded = RecordedScratch();
    Es1RecordedNames(CEs1Args(call), recorded);
    // The map keeps its entries: a later bind of the name binds the deleted
    // live name again, which the driver takes as a new buffer.
    for (u32 name : recorded) {
        const GLuint live = CEs1ObjectMaps::GetBuffer(name);
        CGlElementBuffers::Forget(live);
        Es1BufferSizes().Forget(live);
        call.host->glDeleteBuffers(1, &live);
    }
    return kEs1Continue;
}

EEs1ActionResult PlayEs1VertexPointer(SEs1CallContext& call)
{
    // An error pending from earlier calls is not this call's; nor is the one
    // read right after it (the closing check then sees none).
    CheckEs1Error(call.playback);
    const EEs1ActionResult result =
        Es1SizedPointer(call, SEs1Args_glVertexPointer::From(*call.record->m_call), call.host->glVertexPointer);
    CheckEs1Error(call.playback);
    return result;
}

EEs1ActionResult PlayEs1PointSizePointer(SEs1CallContext& call)
{
    CEs1ObjectMaps::LoadEs1Extensions();
    return Es1UnsizedPointer(call, SEs1Args_glPointSizePointerOES::From(*call.record->m_call),
                             call.host->glPointSizePointerOES);
}

EEs1ActionResult PlayEs1Viewport(SEs1CallContext& call)
{
    return PlayGlViewport(call, SEs1Args_glViewport::From(*call.record->m_call), CEs1ObjectMaps::ViewportChanged(),
                          NoteEs1Viewport);
}

EEs1ActionResult PlayEs1BufferData(SEs1CallContext& call)
{
    return Es1Result(PlayGlBufferData(call, SEs1Args_glBufferData::From(*call.record->m_call), NoteUpload));
}

EEs1ActionResult PlayEs1BufferSubData(SEs1CallContext& call)
{
    return Es1Result(PlayGlBufferSubData(call, SEs1Args_glBufferSubData::From(*call.record->m_call), NoteUpload));
}

EEs1ActionResult PlayEs1CompressedTexImage2D(SEs1CallContext& call)
{
    const SEs1Args_glCompressedTexImage2D args = SEs1Args_glCompressedTexImage2D::From(*call.record->m_call);
    return Es1Result(PlayGlCompressedTexImage2D(call, args, args.data()));
}

EEs1ActionResult PlayEs1CompressedTexSubImage2D(SEs1CallContext& call)
{
    return Es1Result(PlayGlCompressedTexSubImage2D(call, SEs1Args_glCompressedTexSubImage2D::From(*call.record->m_call)));
}

EEs1ActionResult PlayEs1TexImage2D(SEs1CallContext& call)
{
    return Es1Result(PlayGlTexImage2D(call, SEs1Args_glTexImage2D::From(*call.record->m_call)));
}

EEs1ActionResult PlayEs1TexSubImage2D(SEs1CallContext& call)
{
    // An error left pending by earlier calls is not charged to this one.
    CheckEs1Error(call.playback);
    return Es1Result(PlayGlTexSubImage2D(call, SEs1Args_glTexSubImage2D::From(*call.record->m_call)));
}

EEs1ActionResult PlayEs1ReadPixels(SEs1CallContext& call)
{
    if (!call.host->glReadPixels)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    const i32 width = args.Get<TintType<18>>(2).GetValue();
    const i32 height = args.Get<TintType<18>>(3).GetValue();
    const GLenum format = args.Get<TGLenum>(4).GetValue();
    const GLenum type = args.Get<TGLenum>(5).GetValue();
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
    call.host->glReadPixels(args.Get<TintType<17>>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(), width, height,
                            format, type, scratch.empty() ? nullptr : scratch.data());
    return kEs1Continue;
}
