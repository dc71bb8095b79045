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
#include "model/ScalarTypes.h"

namespace {

const GLbitfield kMapWriteBit = 0x0002;

// The live program of a recorded one; null when no replayed call or restore
// made it, and the call is not played.
const CEs2ProgramEntry* LiveProgram(SEs3CallContext& call, u32 recorded)
{
    const CEs2ProgramEntry* entry = CEs2ObjectMaps::GetProgram(recorded);
    if (!entry)
        Es2RefuseMissingData(call, "program the player made");
    return entry;
}

// The live sync object of a recorded handle. The fence record holds no handle
// of its own, so a handle that nothing maps yet belongs to the oldest fence
// played without one.
GLsync LiveSync(u32 recorded)
{
    GLsync live = CEs2ObjectMaps::GetSync(recorded);
    if (!live && recorded != 0) {
        live = CEs2ObjectMaps::TakePendingSync();
        if (live)
            CEs2ObjectMaps::SetSync(recorded, live);
    }
    return live;
}

}  // namespace

EEs3ActionResult PlayEs3UnmapBuffer(SEs3CallContext& call)
{
    if (!call.host->glUnmapBuffer)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    // The result (GL_FALSE for a store lost while mapped) changes nothing here.
    call.host->glUnmapBuffer(args.Get<TGLenum>(0).GetValue());
    return kEs3Continue;
}

EEs3ActionResult PlayEs3MapBufferRange(SEs3CallContext& call)
{
    if (!call.host->glMapBufferRange)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const GLenum target = args.Get<TGLenum>(0).GetValue();
    const GLbitfield access = args.Get<TGLbitfield>(3).GetValue();
    // Nothing is written into the range, but what the recorded application
    // wrote there is not what the buffer now holds.
    call.host->glMapBufferRange(target, args.Get<TintType<25>>(1).GetValue(), args.Get<TintType<26>>(2).GetValue(),
                                access);
    if (access & kMapWriteBit)
        Es2ForgetBoundBuffer(call, target);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3CopyBufferSubData(SEs3CallContext& call)
{
    if (!call.host->glCopyBufferSubData)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const GLenum writeTarget = args.Get<TGLenum>(1).GetValue();
    call.host->glCopyBufferSubData(args.Get<TGLenum>(0).GetValue(), writeTarget, args.Get<TintType<25>>(2).GetValue(),
                                   args.Get<TintType<25>>(3).GetValue(), args.Get<TintType<26>>(4).GetValue());
    Es2ForgetBoundBuffer(call, writeTarget);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3UniformBlockBinding(SEs3CallContext& call)
{
    if (!call.host->glUniformBlockBinding)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const CEs2ProgramEntry* program = LiveProgram(call, args.Get<TuintType<21>>(0).GetValue());
    if (!program)
        return kEs3ReturnFalse;
    call.host->glUniformBlockBinding(program->liveName, args.Get<TuintType<21>>(1).GetValue(),
                                     args.Get<TuintType<21>>(2).GetValue());
    return kEs3Continue;
}

EEs3ActionResult PlayEs3ProgramParameteri(SEs3CallContext& call)
{
    if (!call.host->glProgramParameteri)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const CEs2ProgramEntry* program = LiveProgram(call, args.Get<TuintType<21>>(0).GetValue());
    if (!program)
        return kEs3ReturnFalse;
    call.host->glProgramParameteri(program->liveName, args.Get<TGLenum>(1).GetValue(),
                                   args.Get<TintType<17>>(2).GetValue());
    return kEs3Continue;
}

EEs3ActionResult PlayEs3ProgramBinary(SEs3CallContext& call)
{
    if (!call.host->glProgramBinary)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const CEs2ProgramEntry* program = LiveProgram(call, args.Get<TuintType<21>>(0).GetValue());
    if (!program)
        return kEs3ReturnFalse;
    const GLsizei length = args.Get<TintType<18>>(3).GetValue();
    const SUploadBytes binary = CheckUpload(args.Get<SDataPtr>(2), gx_upload::SizeRead(length), false);
    if (gx_upload::Refused(call, binary))
        return kEs3ReturnFalse;
    call.host->glProgramBinary(program->liveName, args.Get<TGLenum>(1).GetValue(), binary.data, length);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3FenceSync(SEs3CallContext& call)
{
    if (!call.host->glFenceSync)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    GLsync live = call.host->glFenceSync(args.Get<TGLenum>(0).GetValue(), args.Get<TGLbitfield>(1).GetValue());
    if (!live)
        return kEs3Continue;
    // A fence no later call ever named is dropped once enough others wait.
    GLsync evicted = CEs2ObjectMaps::AddPendingSync(live);
    if (evicted && evicted != CEs2ObjectMaps::EarlierSync() && call.host->glDeleteSync)
        call.host->glDeleteSync(evicted);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3DeleteSync(SEs3CallContext& call)
{
    if (!call.host->glDeleteSync)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const u32 recorded = args.Get<TPointer>(0).GetValue();
    GLsync live = LiveSync(recorded);
    if (live != CEs2ObjectMaps::EarlierSync())
        call.host->glDeleteSync(live);
    // The recorded handle comes back for the next fence the application made.
    if (recorded != 0)
        CEs2ObjectMaps::SetSync(recorded, nullptr);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3ClientWaitSync(SEs3CallContext& call)
{
    if (!call.host->glClientWaitSync)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    GLsync live = LiveSync(args.Get<TPointer>(0).GetValue());
    // A fence of a frame before the one sought has nothing to wait for.
    if (live != CEs2ObjectMaps::EarlierSync())
        call.host->glClientWaitSync(live, args.Get<TGLbitfield>(1).GetValue(),
                                    args.Get<TuintWideType<31>>(2).GetWideValue());
    return kEs3Continue;
}

EEs3ActionResult PlayEs3WaitSync(SEs3CallContext& call)
{
    if (!call.host->glWaitSync)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    GLsync live = LiveSync(args.Get<TPointer>(0).GetValue());
    if (live != CEs2ObjectMaps::EarlierSync())
        call.host->glWaitSync(live, args.Get<TGLbitfield>(1).GetValue(), args.Get<TuintWideType<31>>(2).GetWideValue());
    return kEs3Continue;
}
