#include "gles2/Es2DrawActions.h"
#include "gles2/Es2PlayActions.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/DulmString.h"
#include "core/Log.h"
#include "core/PlayerEngine.h"
#include "gl/EglContextApi.h"
#include "gl/Es2Host.h"
#include "gl/Es2ObjectMaps.h"
#include "gl/Es3Host.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlDrawSizes.h"
#include "gl/GlElementBuffers.h"
#include "gl/ViewportRescale.h"
#include "gles2/Es2Player.h"
#include "model/CallInfo.h"
#include "model/DataBlocks.h"
#include "model/NamedTypes.h"

namespace {

const char kDrawArraysNoData[] =
    "glDrawArrays: No enought Data. No Pointer replaced with real memory. glDrawArrays would crash.";
const char kDrawElementsNoData[] =
    "glDrawElements: No enought Data. No Pointer replaced with real memory. glDrawElements would crash.";

// More attributes than any driver has; bounds the walk if one answers nonsense.
const u32 kAttribLimit = 1024;

const GLenum kVertexAttribArrayInteger = 0x88FD;

SViewportRescale g_es2Viewport;

// The client blocks of a draw record and the attribute location each was
// recorded for (-1 throughout in layouts without locations).
struct SClientBlocks
{
    const CallVector<SDataPtr*>* blocks = nullptr;
    const CallVector<int>* locations = nullptr;

    size_t Count() const
    {
        if (!blocks)
            return 0;
        if (!locations)
            return blocks->size();
        return blocks->size() < locations->size() ? blocks->size() : locations->size();
    }
    // Blocks without locations go to the client-side attributes in order.
    bool Sequential() const { return Count() > 0 && (!locations || (*locations)[0] == -1); }
};

// The blocks of a draw whose trace holds client data (none without it: the
// draw reads only from buffers).
template <typename Args>
SClientBlocks BlocksOf(const Args& args)
{
    SClientBlocks blocks;
    if (args.recorded()) {
        blocks.blocks = &args.vertexData().m_vector;
        blocks.locations = &args.vertexDataIndex().m_vector;
    }
    return blocks;
}

// An enabled attribute sourced from client memory, as the live context holds it.
struct SClientAttribute
{
    GLint size = 0;
    GLint type = 0;
    GLint normalized = 0;
    bool nullPointer = false;  // as a frame restore leaves it: only a block of its own can feed it
    GLint integer = 0;         // set with glVertexAttribIPointer: re-specified the same way
};

bool IsClientAttribute(SEs2Host* host, GLuint location, SClientAttribute& attribute, bool withNull = false,
                       bool integers = false)
{
    GLint enabled = 0;
    host->glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (!enabled)
        return false;
    GLint buffer = 0;
    host->glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    if (buffer != 0)
        return false;
    void* pointer = nullptr;
    host->glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    if (!pointer && !withNull)
        return false;
    attribute.nullPointer = !pointer;
    host->glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribute.size);
    host->glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &attribute.type);
    host->glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &attribute.normalized);
    if (integers)
        host->glGetVertexAttribiv(location, kVertexAttribArrayInteger, &attribute.integer);
    return true;
}

// Whether a block holds every vertex the draw reads of the attribute, tightly packed.
bool BlockHolds(SDataPtr* block, const SClientAttribute& attribute, CEs2VertexRange& range)
{
    u64 vertices = 0;
    if (!block || !block->GetData() || !range.Get(vertices))
        return false;
    const u32 element = GlVertexElementSize(attribute.size, static_cast<u32>(attribute.type));
    if (element == 0)
        return false;
    return block->GetSize() >= vertices * element;
}

// The live location of each recorded one below count: the program's mapping,
// else the recorded number itself unless a mapping already took it. A live
// location no recorded one reaches has no block of its own.
void MapLocations(u32 count, std::vector<i32>& live, std::vector<u8>& reached)
{
    static std::vector<u8> mapped;
    live.assign(count, -1);
    reached.assign(count, 0);
    mapped.assign(count, 0);
    for (u32 i = 0; i < count; ++i) {
        const i32 location = CEs2ObjectMaps::GetAttribLocation(static_cast<i32>(i));
        if (location == -1)
            continue;
        mapped[i] = 1;
        if (location >= 0 && static_cast<u32>(location) < count && !reached[location]) {
            live[i] = location;
            reached[location] = 1;
        }
    }
    for (u32 i = 0; i < count; ++i) {
        if (!mapped[i] && !reached[i]) {
            live[i] = static_cast<i32>(i);
            reached[i] = 1;
        }
    }
}

// Copies of the blocks an attribute points at, per location, for calls that
// do not outlive the draw; grown, never shrunk.
const u8* KeptCopy(GLuint location, const SDataPtr& block)
{
    static std::vector<std::vector<u8>> copies;
    if (copies.size() <= location)
        copies.resize(location + 1);
    std::vector<u8>& copy = copies[location];
    if (copy.size() < block.GetSize())
        copy.resize(block.GetSize());
    std::memcpy(copy.data(), const_cast<SDataPtr&>(block).GetData(), block.GetSize());
    return copy.data();
}

// Client-side attributes the draw must not read, disabled until it is done.
std::vector<GLuint>& Disabled()
{
    // Kept from draw to draw: a draw allocates nothing once warm.
    static std::vector<GLuint> disabled;
    return disabled;
}

// Points every client-side attribute of the live context at the recorded
// block of the location it came from (or at the next block, in layouts
// without locations), with the array buffer unbound meanwhile. An attribute
// the record has no block for was not read by the recorded draw: it is
// disabled for this one (Disabled), so that the driver never reads the
// recorded address it holds. False, after the draw's message and with nothing
// disabled, when a block does not hold what the draw reads of its attribute
// or that reach is not known.
bool PointClientAttributes(SEs2Host* host, const SClientBlocks& blocks, CEs2VertexRange& range, bool dropError,
                           const char* message, u32& pointed, const SEs2ClientWalk& walk = SEs2ClientWalk())
{
    pointed = 0;
    GLint savedArrayBuffer = 0;
    host->glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &savedArrayBuffer);
    if (dropError && host->glGetError)
        host->glGetError();
    host->glBindBuffer(GL_ARRAY_BUFFER, 0);

    GLint maxAttribs = 0;
    host->glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttribs);
    const u32 count = static_cast<u32>(maxAttribs) < kAttribLimit ? static_cast<u32>(maxAttribs) : kAttribLimit;
    static std::vector<i32> live;
    static std::vector<u8> reached;
    MapLocations(count, live, reached);
    std::vector<GLuint>& disabled = Disabled();
    disabled.clear();

    const size_t blockCount = blocks.Count();
    const bool sequential = blocks.Sequential();
    size_t next = 0;
    bool covered = true;
    for (u32 i = 0; i < count && covered; ++i) {
        if (live[i] < 0)
            continue;
        const GLuint location = static_cast<GLuint>(live[i]);
        SClientAttribute attribute;
        // A null pointer (a restored attribute) counts only where blocks name
        // their locations: it takes its block, or is disabled without one.
        if (!IsClientAttribute(host, location, attribute, !sequential, walk.iPointer != nullptr))
            continue;
        size_t k = blockCount;
        if (sequential) {
            k = next;
        } else {
            for (size_t j = 0; j < blockCount; ++j) {
                if ((*blocks.locations)[j] == static_cast<int>(i))
                    k = j;  // the last match wins
            }
        }
        if (k >= blockCount) {
            disabled.push_back(location);
            continue;
        }
        if (!BlockHolds((*blocks.blocks)[k], attribute, range)) {
            covered = false;
            break;
        }
        const SDataPtr& block = *(*blocks.blocks)[k];
        const void* bytes = walk.copyBlocks ? KeptCopy(location, block) : const_cast<SDataPtr&>(block).GetData();
        if (attribute.integer)
            walk.iPointer(location, attribute.size, static_cast<GLenum>(attribute.type), 0, bytes);
        else
            host->glVertexAttribPointer(location, attribute.size, static_cast<GLenum>(attribute.type),
                                        static_cast<GLboolean>(attribute.normalized & 0xFF), 0, bytes);
        ++pointed;
        if (sequential)
            ++next;
    }
    // A client-side attribute at a live location that no recorded one reaches.
    for (u32 location = 0; location < count && covered; ++location) {
        SClientAttribute attribute;
        if (!reached[location] && IsClientAttribute(host, location, attribute))
            disabled.push_back(location);
    }
    if (covered) {
        for (GLuint location : disabled)
            host->glDisableVertexAttribArray(location);
    } else {
        disabled.clear();
        LogMessage(message);
    }

    host->glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(savedArrayBuffer));
    return covered;
}

}  // namespace

// After the draw: the attributes it was kept from are enabled again.
void Es2EnableDisabled(SEs2Host* host)
{
    for (GLuint location : Disabled())
        host->glEnableVertexAttribArray(location);
    Disabled().clear();
}

namespace {

// Integer attributes exist only once OpenGL ES 3.0 calls played (the ES3
// table is made by the first of them): then the ES2 draws re-specify them as
// integers too.
SEs2ClientWalk Es2DrawWalk()
{
    SEs2ClientWalk walk;
    if (HasEs3Host())
        walk.iPointer = GetEs3Host()->glVertexAttribIPointer;
    return walk;
}

bool HasWalkEntryPoints(const SEs2Host* host)
{
    return host && host->glGetIntegerv && host->glBindBuffer && host->glGetVertexAttribiv &&
           host->glGetVertexAttribPointerv && host->glVertexAttribPointer && host->glEnableVertexAttribArray &&
           host->glDisableVertexAttribArray;
}

}  // namespace

bool CEs2VertexRange::Get(u64& vertices)
{
    if (m_state == kFromBuffer) {
        GLint size = -1;
        if (m_host->glGetBufferParameteriv)
            m_host->glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        u32 largest = 0;
        const bool known = CGlElementBuffers::LargestIndex(m_buffer, size, m_offset, m_type, m_count, largest);
        m_vertices = static_cast<u64>(largest) + 1;
        m_state = known ? kKnown : kUnknown;
    }
    vertices = m_vertices;
    return m_state == kKnown;
}

bool Es2HasClientWalkEntryPoints(const SEs2Host* host) { return HasWalkEntryPoints(host); }

bool Es2PointClientBlocks(SEs2Host* host, const CallVector<SDataPtr*>& blocks, CEs2VertexRange& range,
                          const char* message, const SEs2ClientWalk& walk, u32& pointed)
{
    SClientBlocks sequential;
    sequential.blocks = &blocks;
    return PointClientAttributes(host, sequential, range, false, message, pointed, walk);
}

bool Es2ElementIndicesHold(SEs2Host* host, GLuint buffer, u32 offset, u32 type, i32 count, const char* callName)
{
    const u32 indexSize = GlIndexSize(type);
    if (count <= 0 || indexSize == 0)
        return true;
    return ElementRangeHeld(Es2BufferSizes(), buffer, offset, static_cast<u64>(count), indexSize, host->glGetIntegerv,
                            host->glBindBuffer, host->glGetBufferParameteriv, callName);
}

void RescaleEs2Viewport(CPlayerEngine* playback)
{
    RescaleHostViewport(playback, CEs2ObjectMaps::ViewportChanged(), g_es2Viewport, GetEs2Host());
}

void NoteEs2Viewport(i32 x, i32 y, i32 width, i32 height) { g_es2Viewport.NoteRecorded(x, y, width, height); }

namespace {

// Checks the buffer-backed attributes against their buffers, points the
// client-side ones at the blocks and bounds a draw that reads no array; false
// after a message when the draw must not reach the driver.
bool PointAttributes(SEs2Host* host, const SDrawReach& reach, const SClientBlocks& blocks, CEs2VertexRange& range,
                     bool dropError, const char* message, const char* name)
{
    bool bounded = false;
    if (!Es2BufferAttributesHold(host, reach, name, bounded))
        return false;
    u32 pointed = 0;
    if (!PointClientAttributes(host, blocks, range, dropError, message, pointed, Es2DrawWalk()))
        return false;
    if (!bounded && pointed == 0 && !GlArraylessDrawAllowed(reach, name)) {
        Es2EnableDisabled(host);
        return false;
    }
    return true;
}

}  // namespace

EEs2ActionResult PlayEs2DrawArrays(SEs2CallContext& call, const SEs2Args_glDrawArrays& args)
{
    SEs2Host* host = call.host;
    if (!HasWalkEntryPoints(host) || !host->glDrawArrays || !DrawFitsCurrentContext(2, "glDrawArrays"))
        return kEs2ReturnFalse;
    const GLenum mode = args.mode();
    const GLint first = args.first();
    const GLsizei count = args.count();

    RescaleEs2Viewport(call.playback);

    // Vertices first to first + count - 1; a negative first or count the
    // driver refuses without reading.
    CEs2VertexRange range(count > 0 && first >= 0 ? static_cast<u64>(first) + static_cast<u64>(count) : 0);
    SDrawReach reach;
    range.Get(reach.vertices);
    reach.drawn = count > 0 ? static_cast<u64>(count) : 0;
    if (!PointAttributes(host, reach, BlocksOf(args), range, true, kDrawArraysNoData, "glDrawArrays"))
        return kEs2ReturnFalse;
    host->glDrawArrays(mode, first, count);
    Es2EnableDisabled(host);
    return kEs2Continue;
}

namespace {

// glDrawElements: the index block when the record holds index bytes, and the
// recorded pointer (an offset into the element-array buffer; 0 without one).
EEs2ActionResult DrawElements(SEs2CallContext& call, GLenum mode, GLsizei count, GLenum type, SDataPtr* indexBlock,
                              u32 offset, const SClientBlocks& blocks)
{
    SEs2Host* host = call.host;
    if (!HasWalkEntryPoints(host) || !host->glDrawElements || !DrawFitsCurrentContext(2, "glDrawElements"))
        return kEs2ReturnFalse;
    RescaleEs2Viewport(call.playback);

    GLint elementBuffer = 0;
    host->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    const void* indices = nullptr;
    CEs2VertexRange range(0);
    if (elementBuffer != 0) {
        const u32 at = offset;
        indices = reinterpret_cast<const void*>(static_cast<uintptr_t>(at));
        const u32 indexSize = GlIndexSize(type);
        if (count > 0 && indexSize != 0) {
            if (!ElementRangeHeld(Es2BufferSizes(), static_cast<GLuint>(elementBuffer), at,
                                  static_cast<u64>(count), indexSize, host->glGetIntegerv, host->glBindBuffer,
                                  host->glGetBufferParameteriv))
                return kEs2ReturnFalse;
        }
        // The indices the player stored into that buffer say how far the draw reads.
        if (count > 0)
            range = CEs2VertexRange(host, static_cast<GLuint>(elementBuffer), at, type, static_cast<u32>(count));
    } else if (count > 0) {
        // Client indices: the block must hold them all, and its largest index
        // says how far the draw reads every client-side attribute.
        const u8* bytes = indexBlock ? indexBlock->GetData() : nullptr;
        u32 largest = 0;
        if (!bytes || !GlLargestIndex(type, bytes, indexBlock->GetSize(), static_cast<u32>(count), largest)) {
            LogMessage(kDrawElementsNoData);
            return kEs2ReturnFalse;
        }
        indices = bytes;
        range = CEs2VertexRange(static_cast<u64>(largest) + 1);
    } else if (indexBlock) {
        indices = indexBlock->GetData();
    }

    SDrawReach reach;
    reach.known = range.Get(reach.vertices);
    reach.drawn = count > 0 ? static_cast<u64>(count) : 0;
    if (!PointAttributes(host, reach, blocks, range, false, kDrawElementsNoData, "glDrawElements"))
        return kEs2ReturnFalse;
    CheckEs2Error(call.playback);
    host->glDrawElements(mode, count, type, indices);
    Es2EnableDisabled(host);
    CheckEs2Error(call.playback);
    return kEs2Continue;
}

}  // namespace

EEs2ActionResult PlayEs2DrawElements(SEs2CallContext& call, const SEs2Args_glDrawElements_v1& args)
{
    // Without client data the record holds the offset alone.
    SDataPtr& indices = args.indices();
    const bool block = indices.GetSize() != 0;
    return DrawElements(call, args.mode(), args.count(), args.type(), block ? &indices : nullptr,
                        block ? 0 : args.indicesOffset(), SClientBlocks());
}

EEs2ActionResult PlayEs2DrawElements(SEs2CallContext& call, const SEs2Args_glDrawElements_v7& args)
{
    if (!args.recorded())
        return DrawElements(call, args.mode(), args.count(), args.type(), nullptr, args.indicesPtr().GetValue(),
                            SClientBlocks());
    SDataPtr& indices = args.indices();
    return DrawElements(call, args.mode(), args.count(), args.type(), indices.GetData() ? &indices : nullptr,
                        args.indicesOffset(), BlocksOf(args));
}
