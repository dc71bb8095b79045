// Calls that hand the driver recorded bytes or values: buffer and texture
// uploads, texture parameter and uniform arrays and the
// vertex-attribute values, each checked against what the record holds; and
// the few single-entry calls with a step of their own.


#include "core/DulmString.h"
#include "core/Log.h"
#include "core/TraceModel.h"
#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2BufferSizes.h"
#include "gles2/Es2DrawActions.h"
#include "gles2/Es2ElementBuffers.h"
#include "gles2/Es2ObjectMaps.h"
#include "gles2/Es2PlayActions.h"
#include "model/ApiCall.h"
#include "model/DataBlocks.h"
#include "model/GlDataSize.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"
#include "model/UploadCheck.h"

namespace {

// Continue when the check lets the upload play; else the refusal, with its message.
EEs2ActionResult Refusal(SEs2CallContext& call, const SUploadBytes& bytes, u32 format = 0, u32 type = 0)
{
    switch (bytes.check) {
    case EUploadCheck::kPlay: return kEs2Continue;
    case EUploadCheck::kShort: return Es2RefuseShortData(call, bytes.held, bytes.needed);
    case EUploadCheck::kUnknownPixels: break;
    }
    LogUnknownPixels(call.record->m_call->GetName(), format, type);
    return kEs2ReturnFalse;
}

// The bytes an upload hands the driver: null for a null recorded pointer when
// the call only allocates (mayAllocate), else the recorded bytes when there
// are at least `needed` of them. Sets `refused` when the call must not play.
template <typename Block>
const void* UploadBytes(SEs2CallContext& call, Block& block, u64 needed, bool mayAllocate, EEs2ActionResult& refused)
{
    const SUploadBytes bytes = CheckUpload(block, needed, mayAllocate);
    refused = Refusal(call, bytes);
    return bytes.data;
}

// The query that names the live buffer bound to an upload's target; 0 for a
// target the player does not know.
GLenum BindingQuery(GLenum target)
{
    switch (target) {
    case GL_ARRAY_BUFFER: return GL_ARRAY_BUFFER_BINDING;
    case GL_ELEMENT_ARRAY_BUFFER: return GL_ELEMENT_ARRAY_BUFFER_BINDING;
    case 0x8F36:  // GL_COPY_READ_BUFFER
    case 0x8F37:  // GL_COPY_WRITE_BUFFER
        return target;
    case 0x88EB: return 0x88ED;  // GL_PIXEL_PACK_BUFFER
    case 0x88EC: return 0x88EF;  // GL_PIXEL_UNPACK_BUFFER
    case 0x8A11: return 0x8A28;  // GL_UNIFORM_BUFFER
    case 0x8C8E: return 0x8C8F;  // GL_TRANSFORM_FEEDBACK_BUFFER
    default: return 0;
    }
}

// Keeps the buffer sizes and the element-array stores in step with an upload
// just played: the bytes of an element-array buffer are kept, any other
// buffer written is forgotten there.
void NoteUpload(SEs2CallContext& call, GLenum target, bool whole, i64 offset, i64 size, const void* data,
                GLenum usage = 0)
{
    const bool element = target == GL_ELEMENT_ARRAY_BUFFER;
    if (!whole && !element && CEs2ElementBuffers::Empty())
        return;
    const GLenum query = BindingQuery(target);
    if (!query || !call.host->glGetIntegerv) {
        // Which buffer took it is not known.
        CEs2ElementBuffers::ForgetAll();
        if (whole)
            Es2BufferSizes().ForgetAll();
        return;
    }
    GLint buffer = 0;
    call.host->glGetIntegerv(query, &buffer);
    if (buffer == 0)
        return;
    const GLuint live = static_cast<GLuint>(buffer);
    if (whole)
        Es2BufferSizes().NoteBufferData(live, size, usage);
    if (!element)
        CEs2ElementBuffers::Forget(live);
    else if (whole)
        CEs2ElementBuffers::Store(live, size, data);
    else
        CEs2ElementBuffers::Update(live, offset, size, data);
}

// A recorded size as the bytes the driver reads: none for a negative one,
// which the driver refuses.
u64 SizeRead(i32 size) { return size > 0 ? static_cast<u64>(size) : 0; }

EEs2ActionResult TexImageBytes(SEs2CallContext& call, SImage2D& pixels, u32 format, u32 type, i32 width, i32 height,
                               i32 border, bool mayAllocate, const void*& data)
{
    const SUploadBytes bytes = CheckImageUpload(pixels, format, type, width, height, border,
                                                LiveAlignment(call.host, GL_UNPACK_ALIGNMENT), mayAllocate);
    data = bytes.data;
    return Refusal(call, bytes, format, type);
}

}  // namespace

EEs2ActionResult PlayEs2BufferData(SEs2CallContext& call)
{
    if (!call.host->glBufferData)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const i32 size = args.Get<TintType<26>>(1).GetValue();
    EEs2ActionResult refused;
    const void* data = UploadBytes(call, args.Get<SDataPtr>(2), SizeRead(size), true, refused);
    if (refused != kEs2Continue)
        return refused;
    const GLenum target = args.Get<TGLenum>(0).GetValue();
    call.host->glBufferData(target, size, data, args.Get<TGLenum>(3).GetValue());
    NoteUpload(call, target, true, 0, size, data, args.Get<TGLenum>(3).GetValue());
    return kEs2Continue;
}

EEs2ActionResult PlayEs2BufferSubData(SEs2CallContext& call)
{
    if (!call.host->glBufferSubData)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const i32 size = args.Get<TintType<26>>(2).GetValue();
    EEs2ActionResult refused;
    const void* data = UploadBytes(call, args.Get<SDataPtr>(3), SizeRead(size), false, refused);
    if (refused != kEs2Continue)
        return refused;
    const GLenum target = args.Get<TGLenum>(0).GetValue();
    const i32 offset = args.Get<TintType<25>>(1).GetValue();
    call.host->glBufferSubData(target, offset, size, data);
    NoteUpload(call, target, false, offset, size, data);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2CompressedTexImage2D(SEs2CallContext& call)
{
    if (!call.host->glCompressedTexImage2D)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const GLsizei imageSize = args.Get<TintType<18>>(6).GetValue();
    EEs2ActionResult refused;
    const void* data = UploadBytes(call, args.Get<SImage2D>(7), SizeRead(imageSize), true, refused);
    if (refused != kEs2Continue)
        return refused;
    call.host->glCompressedTexImage2D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                                      args.Get<TGLenum>(2).GetValue(), args.Get<TintType<18>>(3).GetValue(),
                                      args.Get<TintType<18>>(4).GetValue(), args.Get<TintType<17>>(5).GetValue(),
                                      imageSize, data);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2CompressedTexSubImage2D(SEs2CallContext& call)
{
    if (!call.host->glCompressedTexSubImage2D)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const GLsizei imageSize = args.Get<TintType<18>>(7).GetValue();
    EEs2ActionResult refused;
    const void* data = UploadBytes(call, args.Get<SImage2D>(8), SizeRead(imageSize), false, refused);
    if (refused != kEs2Continue)
        return refused;
    call.host->glCompressedTexSubImage2D(
        args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(), args.Get<TintType<17>>(2).GetValue(),
        args.Get<TintType<17>>(3).GetValue(), args.Get<TintType<18>>(4).GetValue(),
        args.Get<TintType<18>>(5).GetValue(), args.Get<TGLenum>(6).GetValue(), imageSize, data);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2TexImage2D(SEs2CallContext& call)
{
    if (!call.host->glTexImage2D)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const i32 width = args.Get<TintType<18>>(3).GetValue();
    const i32 height = args.Get<TintType<18>>(4).GetValue();
    const i32 border = args.Get<TintType<17>>(5).GetValue();
    const GLenum format = args.Get<TGLenum>(6).GetValue();
    const GLenum type = args.Get<TGLenum>(7).GetValue();
    const void* data = nullptr;
    const EEs2ActionResult checked =
        TexImageBytes(call, args.Get<SImage2D>(8), format, type, width, height, border, true, data);
    if (checked != kEs2Continue)
        return checked;
    // The recorded "alignment" is not used: the driver unpacks at its own.
    call.host->glTexImage2D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                            static_cast<GLint>(args.Get<TGLenum>(2).GetValue()), width, height, border, format, type,
                            data);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2TexSubImage2D(SEs2CallContext& call)
{
    if (!call.host->glTexSubImage2D)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const i32 width = args.Get<TintType<18>>(4).GetValue();
    const i32 height = args.Get<TintType<18>>(5).GetValue();
    const GLenum format = args.Get<TGLenum>(6).GetValue();
    const GLenum type = args.Get<TGLenum>(7).GetValue();
    const void* data = nullptr;
    const EEs2ActionResult checked =
        TexImageBytes(call, args.Get<SImage2D>(8), format, type, width, height, 0, false, data);
    if (checked != kEs2Continue)
        return checked;
    call.host->glTexSubImage2D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                               args.Get<TintType<17>>(2).GetValue(), args.Get<TintType<17>>(3).GetValue(), width,
                               height, format, type, data);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2ReleaseShaderCompiler(SEs2CallContext& call)
{
    if (!call.host->glReleaseShaderCompiler)
        return kEs2ReturnFalse;
    call.host->glReleaseShaderCompiler();
    // Drivers that keep their compiler raise an error here; it is not the trace's.
    if (call.host->glGetError)
        call.host->glGetError();
    return kEs2Continue;
}

EEs2ActionResult PlayEs2Viewport(SEs2CallContext& call)
{
    if (!call.host->glViewport)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    CEs2ObjectMaps::ViewportChanged() = 1;
    const i32 x = args.Get<TintType<17>>(0).GetValue();
    const i32 y = args.Get<TintType<17>>(1).GetValue();
    const i32 width = args.Get<TintType<18>>(2).GetValue();
    const i32 height = args.Get<TintType<18>>(3).GetValue();
    NoteEs2Viewport(x, y, width, height);
    call.host->glViewport(x, y, width, height);
    return kEs2Continue;
}
