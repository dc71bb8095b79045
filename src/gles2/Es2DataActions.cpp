// Calls that hand the driver recorded bytes or values: buffer and texture
// uploads, texture parameter and uniform arrays and the
// vertex-attribute values, each checked against what the record holds; and
// the few single-entry calls with a step of their own.


#include "core/DulmString.h"
#include "core/Log.h"
#include "core/TraceModel.h"
#include "gl/Es2ObjectMaps.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlElementBuffers.h"
#include "gl/GlUploadActions.h"
#include "gl/ViewportRescale.h"
#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2DrawActions.h"
#include "gles2/Es2PlayActions.h"
#include "gles2/Es2UploadChecks.h"
#include "model/ApiCall.h"
#include "model/DataBlocks.h"
#include "model/GlDataSize.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"
#include "model/UploadCheck.h"

// Gives the glGetIntegerv name that tells which buffer is bound to a target. Zero means the target
// is not known here, and callers must then assume that any buffer may have changed.
GLenum Es2BufferBindingQuery(GLenum target)
{
    switch (target) {
    case GL_ARRAY_BUFFER: return GL_ARRAY_BUFFER_BINDING;
    case GL_ELEMENT_ARRAY_BUFFER: return GL_ELEMENT_ARRAY_BUFFER_BINDING;
    case 0x8F36:  // GL_COPY_READ_BUFFER
    case 0x8F37:  // GL_COPY_WRITE_BUFFER
        // For the two copy targets GL uses the same value for the target and its binding query.
        return target;
    case 0x88EB: return 0x88ED;  // GL_PIXEL_PACK_BUFFER
    case 0x88EC: return 0x88EF;  // GL_PIXEL_UNPACK_BUFFER
    case 0x8A11: return 0x8A28;  // GL_UNIFORM_BUFFER
    case 0x8C8E: return 0x8C8F;  // GL_TRANSFORM_FEEDBACK_BUFFER
    default: return 0;
    }
}

// Passed to the shared buffer uploads to keep two records in step with the driver: the buffer
// sizes, and the copies of index contents from which CEs2VertexRange finds a draw's largest index.
void Es2NoteUpload(SEs2CallContext& call, const SBufferUpload& upload)
{
    const GLenum target = upload.target;
    const bool whole = upload.whole;
    const bool element = target == GL_ELEMENT_ARRAY_BUFFER;
    // A partial upload to a non-index target changes no size, and with no index copies kept there
    // is nothing to drop, so the driver query is saved.
    if (!whole && !element && CGlElementBuffers::Empty())
        return;
    const GLenum query = Es2BufferBindingQuery(target);
    if (!query || !call.host->glGetIntegerv) {
        // Which buffer took it is not known.
        CGlElementBuffers::ForgetAll();
        // Only a whole upload sets a new size; after a partial one the recorded sizes still hold.
        if (whole)
            Es2BufferSizes().ForgetAll();
        return;
    }
    GLint buffer = 0;
    call.host->glGetIntegerv(query, &buffer);
    // With no buffer bound to the target, no store was changed.
    if (buffer == 0)
        return;
    const GLuint live = static_cast<GLuint>(buffer);
    if (whole)
        Es2BufferSizes().NoteBufferData(live, upload.size, upload.usage);
    // A buffer is not tied to one target: one filled as an index buffer may later be written
    // through GL_ARRAY_BUFFER. Its kept copy would then be out of date, so it is dropped.
    if (!element)
        CGlElementBuffers::Forget(live);
    else if (whole)
        CGlElementBuffers::Store(live, upload.size, upload.data);
    else
        CGlElementBuffers::Update(live, upload.offset, upload.size, upload.data);
}

// Drops the index copy of the buffer bound to a target, for a change whose new bytes are not at
// hand. The recorded size is kept.
void Es2ForgetBoundBuffer(SEs2CallContext& call, GLenum target)
{
    if (CGlElementBuffers::Empty())
        return;
    const GLenum query = Es2BufferBindingQuery(target);
    if (!query || !call.host->glGetIntegerv) {
        // The buffer cannot be named, so all copies go: a lost copy leaves a draw's reach unknown,
        // a stale one would give a wrong reach.
        CGlElementBuffers::ForgetAll();
        return;
    }
    GLint buffer = 0;
    call.host->glGetIntegerv(query, &buffer);
    if (buffer != 0)
        CGlElementBuffers::Forget(static_cast<GLuint>(buffer));
}

namespace {

EEs2ActionResult Es2Result(EUploadResult result)
{
    // Every result other than kPlayed fails the call.
    return result == EUploadResult::kPlayed ? kEs2Continue : kEs2ReturnFalse;
}

}  // namespace

EEs2ActionResult PlayEs2BufferData(SEs2CallContext& call, const SEs2Args_glBufferData& args)
{
    return Es2Result(PlayGlBufferData(call, args, Es2NoteUpload));
}

EEs2ActionResult PlayEs2BufferSubData(SEs2CallContext& call, const SEs2Args_glBufferSubData& args)
{
    return Es2Result(PlayGlBufferSubData(call, args, Es2NoteUpload));
}

EEs2ActionResult PlayEs2CompressedTexImage2D(SEs2CallContext& call, const SEs2Args_glCompressedTexImage2D& args)
{
    return Es2Result(PlayGlCompressedTexImage2D(call, args, args.pixels()));
}

EEs2ActionResult PlayEs2CompressedTexSubImage2D(SEs2CallContext& call, const SEs2Args_glCompressedTexSubImage2D& args)
{
    return Es2Result(PlayGlCompressedTexSubImage2D(call, args));
}

EEs2ActionResult PlayEs2TexImage2D(SEs2CallContext& call, const SEs2Args_glTexImage2D& args)
{
    return Es2Result(PlayGlTexImage2D(call, args));
}

EEs2ActionResult PlayEs2TexSubImage2D(SEs2CallContext& call, const SEs2Args_glTexSubImage2D& args)
{
    return Es2Result(PlayGlTexSubImage2D(call, args));
}

EEs2ActionResult PlayEs2ReleaseShaderCompiler(SEs2CallContext& call, const SEs2Args_glReleaseShaderCompiler&)
{
    // Checked first, so that a missing entry point fails the call before any pending error is
    // taken.
    if (!call.host->glReleaseShaderCompiler)
        return kEs2ReturnFalse;
    call.host->glReleaseShaderCompiler();
    // Drivers that keep their compiler raise an error here; it is not the trace's.
    if (call.host->glGetError)
        call.host->glGetError();
    return kEs2Continue;
}

EEs2ActionResult PlayEs2Viewport(SEs2CallContext& call, const SEs2Args_glViewport& args)
{
    // NoteEs2Viewport stores the recorded rectangle in the state that RescaleEs2Viewport uses
    // before each ES2 draw.
    return PlayGlViewport(call, args, CEs2ObjectMaps::ViewportChanged(), NoteEs2Viewport);
}
