// Calls that hand the driver recorded bytes or values: buffer and texture
// uploads, texture parameter and uniform arrays and the
// vertex-attribute values, each checked against what the record holds; and
// the few single-entry calls with a step of their own.


#include "core/DulmString.h"
#include "core/Log.h"
#include "core/TraceModel.h"
#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2UploadChecks.h"
#include "gles2/Es2DrawActions.h"
#include "gles2/Es2ElementBuffers.h"
#include "gles2/Es2ObjectMaps.h"
#include "gles2/Es2PlayActions.h"
#include "model/ApiCall.h"
#include "model/DataBlocks.h"
#include "model/GlDataSize.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"

namespace {

// A recorded size as the bytes the driver reads: none for a negative one,
// which the driver refuses.
u64 SizeRead(i32 size) { return Es2SizeRead(size); }

}  // namespace

GLint Es2LiveAlignment(SEs2Host* host, GLenum pname)
{
    GLint alignment = 4;
    if (host->glGetIntegerv)
        host->glGetIntegerv(pname, &alignment);
    return (alignment == 1 || alignment == 2 || alignment == 4 || alignment == 8) ? alignment : 4;
}

EEs2ActionResult Es2RefuseUnknownPixels(SEs2CallContext& call, u32 format, u32 type)
{
    LogMessage(FormatString("%s: no pixel size is known for format 0x%x and type 0x%x. Not played.",
                            call.record->m_call->GetName(), format, type)
                   .c_str());
    return kEs2ReturnFalse;
}

GLenum Es2BufferBindingQuery(GLenum target)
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

void Es2NoteUpload(SEs2CallContext& call, GLenum target, bool whole, i64 offset, i64 size, const void* data)
{
    const bool element = target == GL_ELEMENT_ARRAY_BUFFER;
    if (!element && CEs2ElementBuffers::Empty())
        return;
    const GLenum query = Es2BufferBindingQuery(target);
    if (!query || !call.host->glGetIntegerv) {
        CEs2ElementBuffers::ForgetAll();
        return;
    }
    GLint buffer = 0;
    call.host->glGetIntegerv(query, &buffer);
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

void Es2ForgetBoundBuffer(SEs2CallContext& call, GLenum target)
{
    if (CEs2ElementBuffers::Empty())
        return;
    const GLenum query = Es2BufferBindingQuery(target);
    if (!query || !call.host->glGetIntegerv) {
        CEs2ElementBuffers::ForgetAll();
        return;
    }
    GLint buffer = 0;
    call.host->glGetIntegerv(query, &buffer);
    if (buffer != 0)
        CEs2ElementBuffers::Forget(static_cast<GLuint>(buffer));
}

EEs2ActionResult PlayEs2BufferData(SEs2CallContext& call)
{
    if (!call.host->glBufferData)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const i32 size = args.Get<TintType<26>>(1).GetValue();
    EEs2ActionResult refused;
    const void* data = Es2UploadBytes(call, args.Get<SDataPtr>(2), SizeRead(size), true, refused);
    if (refused != kEs2Continue)
        return refused;
    const GLenum target = args.Get<TGLenum>(0).GetValue();
    call.host->glBufferData(target, size, data, args.Get<TGLenum>(3).GetValue());
    Es2NoteUpload(call, target, true, 0, size, data);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2BufferSubData(SEs2CallContext& call)
{
    if (!call.host->glBufferSubData)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const i32 size = args.Get<TintType<26>>(2).GetValue();
    EEs2ActionResult refused;
    const void* data = Es2UploadBytes(call, args.Get<SDataPtr>(3), SizeRead(size), false, refused);
    if (refused != kEs2Continue)
        return refused;
    const GLenum target = args.Get<TGLenum>(0).GetValue();
    const i32 offset = args.Get<TintType<25>>(1).GetValue();
    call.host->glBufferSubData(target, offset, size, data);
    Es2NoteUpload(call, target, false, offset, size, data);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2CompressedTexImage2D(SEs2CallContext& call)
{
    if (!call.host->glCompressedTexImage2D)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const GLsizei imageSize = args.Get<TintType<18>>(6).GetValue();
    EEs2ActionResult refused;
    const void* data = Es2UploadBytes(call, args.Get<SImage2D>(7), SizeRead(imageSize), true, refused);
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
    const void* data = Es2UploadBytes(call, args.Get<SImage2D>(8), SizeRead(imageSize), false, refused);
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
        Es2TexImageBytes(call, args.Get<SImage2D>(8), format, type, width, height, 1, border, true, data);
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
        Es2TexImageBytes(call, args.Get<SImage2D>(8), format, type, width, height, 1, 0, false, data);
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
