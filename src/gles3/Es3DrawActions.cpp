// The ES3 draws and the transform-feedback upload. The indexed draws point
// the client-side attributes at the record's blocks through the ES2 draws'
// walk (blocks in order, each checked against what the draw reads) and take
// their indices from the record or the bound element-array buffer; the
// instanced array draw runs the same walk without blocks, so that no
// attribute reaches the driver with a recorded address.

#include <cstdint>
#include <vector>

#include "core/Log.h"
#include "core/PlayerEngine.h"
#include "core/TraceModel.h"
#include "gl/EglContextApi.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlDrawSizes.h"
#include "gles2/Es2DrawActions.h"
#include "gles2/Es2Player.h"
#include "gles2/Es2UploadChecks.h"
#include "gles3/Es3Calls.h"
#include "gles3/Es3PlayActions.h"
#include "model/DataBlocks.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"

namespace {

const char kDrawRangeElementsNoData[] = "glDrawRangeElements: No enought Data. No Pointer replaced with real memory. "
                                        "glDrawRangeElements would crash.";
const char kDrawElementsInstancedNoData[] = "glDrawElementsInstanced: No enought Data. No Pointer replaced with real "
                                            "memory. glDrawElementsInstanced would crash.";

const GLenum kTransformFeedbackBuffer = 0x8C8E;
const GLenum kBufferUsage = 0x8765;

SEs2ClientWalk WalkOf(const SEs3CallContext& call)
{
    SEs2ClientWalk walk;
    walk.iPointer = call.host->glVertexAttribIPointer;
    // A streamed call is freed after it played: the attributes must not keep
    // pointing at its blocks.
    walk.copyBlocks = call.playback->m_traceModel && call.playback->m_traceModel->Streaming();
    return walk;
}

// What an indexed draw hands the driver: where its indices are and how far
// it reads the client-side attributes.
struct SIndexedDraw
{
    GLsizei count;
    GLenum type;
    SDataPtr* block;  // the recorded index bytes, null when none
    u32 offset;       // the recorded pointer: an offset into a bound element-array buffer
    const CallVector<SDataPtr*>* vertexBlocks;
    const char* message;
    const char* name;
    GLsizei instances;  // 1 for a draw that is not instanced
};

// Checks the buffer-backed attributes against their buffers, points the
// client-side ones at the blocks, and bounds a draw that reads no array;
// false after a message when the draw must not reach the driver.
bool PointAttributes(SEs3CallContext& call, const SDrawReach& reach, const CallVector<SDataPtr*>* blocks,
                     CEs2VertexRange& range, const char* message, const char* name)
{
    SEs2Host* host = call.SEs2CallContext::host;
    bool bounded = false, perInstance = false;
    if (!Es2BufferAttributesHold(host, reach, name, bounded, &perInstance))
        return false;
    if (!perInstance && !GlInstancesAllowed(reach, name))
        return false;
    static const CallVector<SDataPtr*> kNoBlocks;
    u32 pointed = 0;
    if (!Es2PointClientBlocks(host, blocks ? *blocks : kNoBlocks, range, message, WalkOf(call), pointed))
        return false;
    if (!bounded && pointed == 0 && !GlArraylessDrawAllowed(reach, name)) {
        Es2EnableDisabled(host);
        return false;
    }
    return true;
}

// Points the client-side attributes at the blocks and works out the index
// pointer; false (after the message) when the record lacks what the draw reads.
bool PrepareIndexedDraw(SEs3CallContext& call, const SIndexedDraw& draw, const void*& indices)
{
    SEs2Host* host = call.SEs2CallContext::host;
    RescaleEs2Viewport(call.playback);

    GLint elementBuffer = 0;
    host->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    indices = nullptr;
    CEs2VertexRange range(0);
    if (elementBuffer != 0) {
        indices = reinterpret_cast<const void*>(static_cast<uintptr_t>(draw.offset));
        if (!Es2ElementIndicesHold(host, static_cast<GLuint>(elementBuffer), draw.offset, draw.type, draw.count,
                                   draw.name))
            return false;
        if (draw.count > 0)
            range = CEs2VertexRange(host, static_cast<GLuint>(elementBuffer), draw.offset, draw.type,
                                    static_cast<u32>(draw.count));
    } else if (draw.count > 0) {
        // Client indices: the block must hold them all, and its largest index
        // says how far the draw reads every client-side attribute.
        const u8* bytes = draw.block ? draw.block->GetData() : nullptr;
        u32 largest = 0;
        if (!bytes || !GlLargestIndex(draw.type, bytes, draw.block->GetSize(), static_cast<u32>(draw.count), largest)) {
            LogMessage(draw.message);
            return false;
        }
        indices = bytes;
        range = CEs2VertexRange(static_cast<u64>(largest) + 1);
    } else if (draw.block) {
        indices = draw.block->GetData();
    }
    SDrawReach reach;
    reach.known = range.Get(reach.vertices);
    reach.drawn = draw.count > 0 ? static_cast<u64>(draw.count) : 0;
    reach.instances = draw.instances > 0 ? static_cast<u64>(draw.instances) : 0;
    return PointAttributes(call, reach, draw.vertexBlocks, range, draw.message, draw.name);
}

// The recorded index pointer: "indicesOffset" in traces with data, else the
// bare pointer the call read.
template <typename Args>
u32 RecordedIndexPointer(const Args& args)
{
    return args.recorded() ? args.indicesOffset() : args.indicesPtr().GetValue();
}

}  // namespace

EEs3ActionResult PlayEs3DrawRangeElements(SEs3CallContext& call, const SEs3Args_glDrawRangeElements& args)
{
    SEs2Host* host = call.SEs2CallContext::host;
    if (!Es2HasClientWalkEntryPoints(host) || !call.host->glDrawRangeElements ||
        !DrawFitsCurrentContext(2, "glDrawRangeElements"))
        return kEs3ReturnFalse;
    const GLenum mode = args.mode();
    const GLuint start = args.start();
    const GLuint end = args.end();
    SIndexedDraw draw;
    draw.count = args.count();
    draw.type = args.type();
    // Without client data the record holds no index block.
    draw.block = args.recorded() ? &args.indices() : nullptr;
    draw.offset = RecordedIndexPointer(args);
    draw.vertexBlocks = &args.vertexBlocks().m_vector;
    draw.message = kDrawRangeElementsNoData;
    draw.name = "glDrawRangeElements";
    draw.instances = 1;

    const void* indices = nullptr;
    if (!PrepareIndexedDraw(call, draw, indices))
        return kEs3ReturnFalse;
    CheckEs2Error(call.playback);
    call.host->glDrawRangeElements(mode, start, end, draw.count, draw.type, indices);
    Es2EnableDisabled(host);
    CheckEs2Error(call.playback);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3DrawElementsInstanced(SEs3CallContext& call, const SEs3Args_glDrawElementsInstanced& args)
{
    SEs2Host* host = call.SEs2CallContext::host;
    if (!Es2HasClientWalkEntryPoints(host) || !call.host->glDrawElementsInstanced ||
        !DrawFitsCurrentContext(2, "glDrawElementsInstanced"))
        return kEs3ReturnFalse;
    const GLenum mode = args.mode();
    const GLsizei instances = args.instanceCount();
    SIndexedDraw draw;
    draw.count = args.count();
    draw.type = args.type();
    // "indices" is the index block when the record holds index bytes, else
    // the recorded pointer.
    draw.block = args.recorded() && args.indices().GetData() ? &args.indices() : nullptr;
    draw.offset = RecordedIndexPointer(args);
    draw.vertexBlocks = &args.vertexBlocks().m_vector;
    draw.message = kDrawElementsInstancedNoData;
    draw.name = "glDrawElementsInstanced";
    draw.instances = instances;

    const void* indices = nullptr;
    if (!PrepareIndexedDraw(call, draw, indices))
        return kEs3ReturnFalse;
    CheckEs2Error(call.playback);
    call.host->glDrawElementsInstanced(mode, draw.count, draw.type, indices, instances);
    Es2EnableDisabled(host);
    CheckEs2Error(call.playback);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3DrawArraysInstanced(SEs3CallContext& call, const SEs3Args_glDrawArraysInstanced& args)
{
    SEs2Host* host = call.SEs2CallContext::host;
    if (!Es2HasClientWalkEntryPoints(host) || !call.host->glDrawArraysInstanced ||
        !DrawFitsCurrentContext(2, "glDrawArraysInstanced"))
        return kEs3ReturnFalse;
    const GLenum mode = args.mode();
    const GLint first = args.first();
    const GLsizei count = args.count();
    const GLsizei instances = args.primcount();
    RescaleEs2Viewport(call.playback);
    SDrawReach reach;
    reach.vertices = count > 0 && first >= 0 ? static_cast<u64>(first) + static_cast<u64>(count) : 0;
    reach.drawn = count > 0 ? static_cast<u64>(count) : 0;
    reach.instances = instances > 0 ? static_cast<u64>(instances) : 0;
    // The record has no blocks: a client-side attribute is kept from the draw.
    CEs2VertexRange range(reach.vertices);
    if (!PointAttributes(call, reach, nullptr, range, "", "glDrawArraysInstanced"))
        return kEs3ReturnFalse;
    call.host->glDrawArraysInstanced(mode, first, count, instances);
    Es2EnableDisabled(host);
    return kEs3Continue;
}

// Transform feedback never runs while playing: what it captured when
// recorded replaces the store of the buffer bound for it.
EEs3ActionResult PlayEs3EndTransformFeedback(SEs3CallContext& call, const SEs3Args_glEndTransformFeedback& args)
{
    if (!call.host->glGetBufferParameteriv || !call.host->glBufferData)
        return kEs3ReturnFalse;
    // A trace without data has no captured contents: the store stays as the
    // tracked state keeps it.
    if (!args.recorded())
        return kEs3Continue;
    SDataPtr& captured = args.tfbuffer();
    GLint usage = 0;
    call.host->glGetBufferParameteriv(kTransformFeedbackBuffer, kBufferUsage, &usage);
    const u32 size = captured.GetData() ? captured.GetSize() : 0;
    call.host->glBufferData(kTransformFeedbackBuffer, static_cast<GLsizeiptr>(size), captured.GetData(),
                            static_cast<GLenum>(usage));
    Es2NoteUpload(call, SBufferUpload{kTransformFeedbackBuffer, true, 0, size, captured.GetData(),
                                      static_cast<u32>(usage)});
    return kEs3Continue;
}
