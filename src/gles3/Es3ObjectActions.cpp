// The ES3 calls on objects and buffers that a row cannot say: programs looked
// up in the program table, sync objects paired with their recorded handles,
// and the buffer writes that the element-array bookkeeping must hear of.

#include "gl/GlElementBuffers.h"
#include "gl/Es2ObjectMaps.h"
#include "gles2/Es2UploadChecks.h"
#include "gles3/Es3PlayActions.h"
#include "model/UploadCheck.h"
#include "model/DataBlocks.h"
#include "model/NamedTypes.h"
#include "model/RecordedName.h"
#include "model/ScalarTypes.h"

namespace {

const GLbitfield kMapWriteBit = 0x0002;

// The live program of a recorded one; null when no replayed call or restore
// made it, and the call is not played.
const CEs2ProgramEntry* LiveProgram(SEs3CallContext& call, TRecordedName<ENameKind::kProgram> recorded)
{
    const CEs2ProgramEntry* entry = CEs2ObjectMaps::GetProgram(recorded.Recorded());
    if (!entry)
        Es2RefuseMissingData(call, "program the player made");
    return entry;
}

// The live sync object of a recorded handle. The fence record holds no handle
// of its own, so a handle that nothing maps yet belongs to the oldest fence
// played without one.
GLsync LiveSync(TRecordedName<ENameKind::kSync> recorded)
{
    GLsync live = CEs2ObjectMaps::GetSync(recorded.Recorded());
    if (!live && recorded.Recorded() != 0) {
        live = CEs2ObjectMaps::TakePendingSync();
        if (live)
            CEs2ObjectMaps::SetSync(recorded.Recorded(), live);
    }
    return live;
}

}  // namespace

EEs3ActionResult PlayEs3UnmapBuffer(SEs3CallContext& call, const SEs3Args_glUnmapBuffer& args)
{
    if (!call.host->glUnmapBuffer)
        return kEs3ReturnFalse;
    // The result (GL_FALSE for a store lost while mapped) changes nothing here.
    call.host->glUnmapBuffer(args.target());
    return kEs3Continue;
}

EEs3ActionResult PlayEs3MapBufferRange(SEs3CallContext& call, const SEs3Args_glMapBufferRange& args)
{
    if (!call.host->glMapBufferRange)
        return kEs3ReturnFalse;
    const GLenum target = args.target();
    const GLbitfield access = args.access();
    // Nothing is written into the range, but what the recorded application
    // wrote there is not what the buffer now holds.
    call.host->glMapBufferRange(target, args.offset(), args.length(), access);
    if (access & kMapWriteBit)
        Es2ForgetBoundBuffer(call, target);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3CopyBufferSubData(SEs3CallContext& call, const SEs3Args_glCopyBufferSubData& args)
{
    if (!call.host->glCopyBufferSubData)
        return kEs3ReturnFalse;
    const GLenum writeTarget = args.writeTarget();
    call.host->glCopyBufferSubData(args.readTarget(), writeTarget, args.readOffset(), args.writeOffset(), args.size());
    Es2ForgetBoundBuffer(call, writeTarget);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3UniformBlockBinding(SEs3CallContext& call, const SEs3Args_glUniformBlockBinding& args)
{
    if (!call.host->glUniformBlockBinding)
        return kEs3ReturnFalse;
    const CEs2ProgramEntry* program = LiveProgram(call, args.program());
    if (!program)
        return kEs3ReturnFalse;
    call.host->glUniformBlockBinding(program->liveName, args.uniformBlockIndex(), args.uniformBlockBinding());
    return kEs3Continue;
}

EEs3ActionResult PlayEs3ProgramParameteri(SEs3CallContext& call, const SEs3Args_glProgramParameteri& args)
{
    if (!call.host->glProgramParameteri)
        return kEs3ReturnFalse;
    const CEs2ProgramEntry* program = LiveProgram(call, args.program());
    if (!program)
        return kEs3ReturnFalse;
    call.host->glProgramParameteri(program->liveName, args.pname(), args.value());
    return kEs3Continue;
}

EEs3ActionResult PlayEs3ProgramBinary(SEs3CallContext& call, const SEs3Args_glProgramBinary& args)
{
    if (!call.host->glProgramBinary)
        return kEs3ReturnFalse;
    const CEs2ProgramEntry* program = LiveProgram(call, args.program());
    if (!program)
        return kEs3ReturnFalse;
    const GLsizei length = args.length();
    const SUploadBytes binary = CheckUpload(args.binary(), gx_upload::SizeRead(length), false);
    if (gx_upload::Refused(call, binary))
        return kEs3ReturnFalse;
    call.host->glProgramBinary(program->liveName, args.binaryFormat(), binary.data, length);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3FenceSync(SEs3CallContext& call, const SEs3Args_glFenceSync& args)
{
    if (!call.host->glFenceSync)
        return kEs3ReturnFalse;
    GLsync live = call.host->glFenceSync(args.condition(), args.flags());
    if (!live)
        return kEs3Continue;
    // A fence no later call ever named is dropped once enough others wait.
    GLsync evicted = CEs2ObjectMaps::AddPendingSync(live);
    if (evicted && evicted != CEs2ObjectMaps::EarlierSync() && call.host->glDeleteSync)
        call.host->glDeleteSync(evicted);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3DeleteSync(SEs3CallContext& call, const SEs3Args_glDeleteSync& args)
{
    if (!call.host->glDeleteSync)
        return kEs3ReturnFalse;
    const TRecordedName<ENameKind::kSync> recorded = args.sync();
    GLsync live = LiveSync(recorded);
    if (live != CEs2ObjectMaps::EarlierSync())
        call.host->glDeleteSync(live);
    // The recorded handle comes back for the next fence the application made.
    if (recorded.Recorded() != 0)
        CEs2ObjectMaps::SetSync(recorded.Recorded(), nullptr);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3ClientWaitSync(SEs3CallContext& call, const SEs3Args_glClientWaitSync& args)
{
    if (!call.host->glClientWaitSync)
        return kEs3ReturnFalse;
    GLsync live = LiveSync(args.sync());
    // A fence of a frame before the one sought has nothing to wait for.
    if (live != CEs2ObjectMaps::EarlierSync())
        call.host->glClientWaitSync(live, args.flags(), args.timeout().GetWideValue());
    return kEs3Continue;
}

EEs3ActionResult PlayEs3WaitSync(SEs3CallContext& call, const SEs3Args_glWaitSync& args)
{
    if (!call.host->glWaitSync)
        return kEs3ReturnFalse;
    GLsync live = LiveSync(args.sync());
    if (live != CEs2ObjectMaps::EarlierSync())
        call.host->glWaitSync(live, args.flags(), args.timeout().GetWideValue());
    return kEs3Continue;
}
