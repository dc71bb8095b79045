// The ES1 calls that map recorded object names, the client-array pointer
// calls, the viewport, and the calls that hand the driver recorded bytes
// (each checked against what the record holds).

#include <cstdint>
#include <vector>

#include "core/Playback.h"
#include "core/TraceModel.h"
#include "gles1/Es1DrawActions.h"
#include "gles1/Es1ObjectMaps.h"
#include "gles1/Es1PlayActions.h"
#include "gles2/Es2ElementBuffers.h"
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

const void* RecordedPointer(u32 recorded) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(recorded)); }

EEs1ActionResult Refusal(SEs1CallContext& call, const SUploadBytes& bytes, u32 format = 0, u32 type = 0)
{
    switch (bytes.check) {
    case EUploadCheck::kPlay: return kEs1Continue;
    case EUploadCheck::kShort: return Es1RefuseShortData(call, bytes.held, bytes.needed);
    case EUploadCheck::kUnknownPixels: break;
    }
    LogUnknownPixels(call.record->m_call->GetName(), format, type);
    return kEs1ReturnFalse;
}

// A recorded size as the bytes the driver reads: none for a negative one,
// which the driver refuses.
u64 SizeRead(i64 size) { return size > 0 ? static_cast<u64>(size) : 0; }

// The element-array bytes that the draws read indices from stay in step with
// what the player writes into live buffers.
void NoteUpload(SEs1CallContext& call, GLenum target, bool whole, i64 offset, i64 size, const void* data)
{
    const bool element = target == GL_ELEMENT_ARRAY_BUFFER;
    if (!element && CEs2ElementBuffers::Empty())
        return;
    if (!call.host->glGetIntegerv) {
        CEs2ElementBuffers::ForgetAll();
        return;
    }
    GLint buffer = 0;
    call.host->glGetIntegerv(element ? GL_ELEMENT_ARRAY_BUFFER_BINDING : GL_ARRAY_BUFFER_BINDING, &buffer);
    if (buffer == 0)
        return;
    const GLuint live = static_cast<GLuint>(buffer);
    if (!element)
        CEs2ElementBuffers::Forget(live);
    else if (whole)
        CEs2ElementBuffers::Store(live, size, data);
    else
        CEs2ElementBuffers::Update(live, offset, size, data);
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
        CEs1ObjectMaps::SetBuffer(recorded, live);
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
    if (!call.host->glGenBuffers)
        return kEs1ReturnFalse;
    std::vector<u32>& recorded = RecordedScratch();
    Es1RecordedNames(CEs1Args(call), recorded);
    if (recorded.empty())
        return kEs1Continue;
    std::vector<GLuint>& live = LiveScratch();
    live.assign(recorded.size(), 0);
    call.host->glGenBuffers(static_cast<GLsizei>(live.size()), live.data());
    for (size_t i = 0; i < recorded.size(); ++i)
        CEs1ObjectMaps::SetBuffer(recorded[i], live[i]);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1GenTextures(SEs1CallContext& call)
{
    if (!call.host->glGenTextures)
        return kEs1ReturnFalse;
    std::vector<u32>& recorded = RecordedScratch();
    Es1RecordedNames(CEs1Args(call), recorded);
    // Names already mapped (a frame played again) keep their textures.
    if (recorded.empty() || CEs1ObjectMaps::GetTexture(recorded[0]) != 0)
        return kEs1Continue;
    std::vector<GLuint>& live = LiveScratch();
    live.assign(recorded.size(), 0);
    call.host->glGenTextures(static_cast<GLsizei>(live.size()), live.data());
    for (size_t i = 0; i < recorded.size(); ++i)
        CEs1ObjectMaps::SetTexture(recorded[i], live[i]);
    return kEs1Continue;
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
        CEs2ElementBuffers::Forget(live);
        call.host->glDeleteBuffers(1, &live);
    }
    return kEs1Continue;
}

EEs1ActionResult PlayEs1ColorPointer(SEs1CallContext& call)
{
    if (!call.host->glColorPointer)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    call.host->glColorPointer(args.Get<TintType<17>>(0).GetValue(), args.Get<TGLenum>(1).GetValue(),
                              args.Get<TintType<18>>(2).GetValue(), RecordedPointer(args.Get<TPointer>(4).GetValue()));
    return kEs1Continue;
}

EEs1ActionResult PlayEs1TexCoordPointer(SEs1CallContext& call)
{
    if (!call.host->glTexCoordPointer)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    call.host->glTexCoordPointer(args.Get<TintType<17>>(0).GetValue(), args.Get<TGLenum>(1).GetValue(),
                                 args.Get<TintType<18>>(2).GetValue(),
                                 RecordedPointer(args.Get<TPointer>(4).GetValue()));
    return kEs1Continue;
}

EEs1ActionResult PlayEs1VertexPointer(SEs1CallContext& call)
{
    if (!call.host->glVertexPointer)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    // An error pending from earlier calls is not this call's; nor is the one
    // read right after it (the closing check then sees none).
    CheckEs1Error(call.playback);
    call.host->glVertexPointer(args.Get<TintType<17>>(0).GetValue(), args.Get<TGLenum>(1).GetValue(),
                               args.Get<TintType<18>>(2).GetValue(), RecordedPointer(args.Get<TPointer>(4).GetValue()));
    CheckEs1Error(call.playback);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1NormalPointer(SEs1CallContext& call)
{
    if (!call.host->glNormalPointer)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    call.host->glNormalPointer(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<18>>(1).GetValue(),
                               RecordedPointer(args.Get<TPointer>(3).GetValue()));
    return kEs1Continue;
}

EEs1ActionResult PlayEs1PointSizePointer(SEs1CallContext& call)
{
    CEs1ObjectMaps::LoadEs1Extensions();
    if (!call.host->glPointSizePointerOES)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    call.host->glPointSizePointerOES(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<18>>(1).GetValue(),
                                     RecordedPointer(args.Get<TPointer>(3).GetValue()));
    return kEs1Continue;
}

EEs1ActionResult PlayEs1Viewport(SEs1CallContext& call)
{
    if (!call.host->glViewport)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    CEs1ObjectMaps::ViewportChanged() = 1;
    const i32 x = args.Get<TintType<17>>(0).GetValue();
    const i32 y = args.Get<TintType<17>>(1).GetValue();
    const i32 width = args.Get<TintType<18>>(2).GetValue();
    const i32 height = args.Get<TintType<18>>(3).GetValue();
    NoteEs1Viewport(x, y, width, height);
    call.host->glViewport(x, y, width, height);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1BufferData(SEs1CallContext& call)
{
    if (!call.host->glBufferData)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    const i32 size = args.Get<TintType<26>>(1).GetValue();
    const SUploadBytes bytes = CheckUpload(args.Get<SDataPtr>(2), SizeRead(size), true);
    if (bytes.check != EUploadCheck::kPlay)
        return Refusal(call, bytes);
    const GLenum target = args.Get<TGLenum>(0).GetValue();
    call.host->glBufferData(target, size, bytes.data, args.Get<TGLenum>(3).GetValue());
    NoteUpload(call, target, true, 0, size, bytes.data);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1BufferSubData(SEs1CallContext& call)
{
    if (!call.host->glBufferSubData)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    const i32 size = args.Get<TintType<26>>(2).GetValue();
    const SUploadBytes bytes = CheckUpload(args.Get<SDataPtr>(3), SizeRead(size), false);
    if (bytes.check != EUploadCheck::kPlay)
        return Refusal(call, bytes);
    const GLenum target = args.Get<TGLenum>(0).GetValue();
    const i32 offset = args.Get<TintType<25>>(1).GetValue();
    call.host->glBufferSubData(target, offset, size, bytes.data);
    NoteUpload(call, target, false, offset, size, bytes.data);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1CompressedTexImage2D(SEs1CallContext& call)
{
    if (!call.host->glCompressedTexImage2D)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    const GLsizei imageSize = args.Get<TintType<18>>(6).GetValue();
    const SUploadBytes bytes = CheckUpload(args.Get<SImage2D>(7), SizeRead(imageSize), true);
    if (bytes.check != EUploadCheck::kPlay)
        return Refusal(call, bytes);
    call.host->glCompressedTexImage2D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                                      static_cast<GLenum>(args.Get<TintType<17>>(2).GetValue()),
                                      args.Get<TintType<18>>(3).GetValue(), args.Get<TintType<18>>(4).GetValue(),
                                      args.Get<TintType<17>>(5).GetValue(), imageSize, bytes.data);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1CompressedTexSubImage2D(SEs1CallContext& call)
{
    if (!call.host->glCompressedTexSubImage2D)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    const GLsizei imageSize = args.Get<TintType<18>>(7).GetValue();
    const SUploadBytes bytes = CheckUpload(args.Get<SImage2D>(8), SizeRead(imageSize), false);
    if (bytes.check != EUploadCheck::kPlay)
        return Refusal(call, bytes);
    call.host->glCompressedTexSubImage2D(
        args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(), args.Get<TintType<17>>(2).GetValue(),
        args.Get<TintType<17>>(3).GetValue(), args.Get<TintType<18>>(4).GetValue(),
        args.Get<TintType<18>>(5).GetValue(), args.Get<TGLenum>(6).GetValue(), imageSize, bytes.data);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1TexImage2D(SEs1CallContext& call)
{
    if (!call.host->glTexImage2D)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    const i32 width = args.Get<TintType<18>>(3).GetValue();
    const i32 height = args.Get<TintType<18>>(4).GetValue();
    const i32 border = args.Get<TintType<17>>(5).GetValue();
    const GLenum format = args.Get<TGLenum>(6).GetValue();
    const GLenum type = args.Get<TGLenum>(7).GetValue();
    const SUploadBytes bytes = CheckImageUpload(args.Get<SImage2D>(8), format, type, width, height, border,
                                                LiveAlignment(call.host, GL_UNPACK_ALIGNMENT), true);
    if (bytes.check != EUploadCheck::kPlay)
        return Refusal(call, bytes, format, type);
    // The recorded "alignment" is not used: the driver unpacks at its own.
    call.host->glTexImage2D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                            args.Get<TintType<17>>(2).GetValue(), width, height, border, format, type, bytes.data);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1TexSubImage2D(SEs1CallContext& call)
{
    if (!call.host->glTexSubImage2D)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    // An error left pending by earlier calls is not charged to this one.
    CheckEs1Error(call.playback);
    const i32 width = args.Get<TintType<18>>(4).GetValue();
    const i32 height = args.Get<TintType<18>>(5).GetValue();
    const GLenum format = args.Get<TGLenum>(6).GetValue();
    const GLenum type = args.Get<TGLenum>(7).GetValue();
    const SUploadBytes bytes = CheckImageUpload(args.Get<SImage2D>(8), format, type, width, height, 0,
                                                LiveAlignment(call.host, GL_UNPACK_ALIGNMENT), false);
    if (bytes.check != EUploadCheck::kPlay)
        return Refusal(call, bytes, format, type);
    call.host->glTexSubImage2D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                               args.Get<TintType<17>>(2).GetValue(), args.Get<TintType<17>>(3).GetValue(), width,
                               height, format, type, bytes.data);
    return kEs1Continue;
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
