#include "gles1/Es1DrawActions.h"

#include <cstdint>
#include <vector>

#include "core/DulmString.h"
#include "core/Log.h"
#include "core/PlayerEngine.h"
#include "gl/EglContextApi.h"
#include "gl/Es1ObjectMaps.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlDrawSizes.h"
#include "gl/GlElementBuffers.h"
#include "gl/ViewportRescale.h"
#include "gles1/Es1ActionSupport.h"
#include "model/DataBlocks.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"

namespace {

const char kDrawArraysNoData[] =
    "glDrawArrays: No enought Data. No Pointer replaced with real memory. glDrawArrays would crash.";
const char kDrawElementsNoData[] =
    "glDrawElements: No enought Data. No Pointer replaced with real memory. glDrawElements would crash.";

const u32 kTextureKinds = 8;  // kinds 6 to 13: texture units 0 to 7
const u32 kKinds = 6 + kTextureKinds;
const u32 kMatrixIndexKind = 4;
const u32 kWeightKind = 5;

// The queries of one client array and the pointer call that re-specifies it.
struct SArrayKind
{
    GLenum cap;
    GLenum size;  // 0: the array has a fixed size
    i32 fixedSize;
    GLenum type;
    GLenum binding;
    GLenum pointer;
    GLenum stride;
    const char* name;
};

const SArrayKind kArrayKinds[7] = {
    {GL_COLOR_ARRAY, GL_COLOR_ARRAY_SIZE, 0, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_BUFFER_BINDING,
     GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_STRIDE, "colour"},
    {GL_NORMAL_ARRAY, 0, 3, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_BUFFER_BINDING, GL_NORMAL_ARRAY_POINTER,
     GL_NORMAL_ARRAY_STRIDE, "normal"},
    {GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_SIZE, 0, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_BUFFER_BINDING,
     GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_STRIDE, "vertex"},
    {GL_POINT_SIZE_ARRAY_OES, 0, 1, GL_POINT_SIZE_ARRAY_TYPE_OES, GL_POINT_SIZE_ARRAY_BUFFER_BINDING_OES,
     GL_POINT_SIZE_ARRAY_POINTER_OES, GL_POINT_SIZE_ARRAY_STRIDE_OES, "point size"},
    {GL_MATRIX_INDEX_ARRAY_OES, GL_MATRIX_INDEX_ARRAY_SIZE_OES, 0, GL_MATRIX_INDEX_ARRAY_TYPE_OES,
     GL_MATRIX_INDEX_ARRAY_BUFFER_BINDING_OES, GL_MATRIX_INDEX_ARRAY_POINTER_OES, GL_MATRIX_INDEX_ARRAY_STRIDE_OES,
     "matrix index"},
    {GL_WEIGHT_ARRAY_OES, GL_WEIGHT_ARRAY_SIZE_OES, 0, GL_WEIGHT_ARRAY_TYPE_OES, GL_WEIGHT_ARRAY_BUFFER_BINDING_OES,
     GL_WEIGHT_ARRAY_POINTER_OES, GL_WEIGHT_ARRAY_STRIDE_OES, "weight"},
    {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_SIZE, 0, GL_TEXTURE_COORD_ARRAY_TYPE,
     GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, GL_TEXTURE_COORD_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_STRIDE,
     "texture coordinate"},
};

// The widest array element: four components of four bytes. Used for a type
// the player cannot size, so that the check never reads short.
const u32 kWidestElement = 16;

const SArrayKind& KindOf(u32 kind) { return kArrayKinds[kind < 6 ? kind : 6]; }

SViewportRescale g_es1Viewport;

// The recorded arguments of a draw, by visit position; the block lists may be absent.
template <typename V>
V* FindField(const SEs1CallContext& call, size_t k)
{
    if (!call.fields || k >= call.fields->size())
        return nullptr;
    return dynamic_cast<V*>((*call.fields)[k]);
}

// The client blocks of a draw record and the array kind each was recorded
// for (-1 throughout when the blocks are used in order).
struct SClientBlocks
{
    const CallVector<SDataPtr*>* blocks = nullptr;
    const CallVector<int>* kinds = nullptr;

    size_t Count() const
    {
        if (!blocks || !kinds)
            return 0;
        return blocks->size() < kinds->size() ? blocks->size() : kinds->size();
    }
};

SClientBlocks BlocksOf(const SEs1CallContext& call, size_t dataField)
{
    SClientBlocks blocks;
    if (SVectorData<SDataPtr*>* data = FindField<SVectorData<SDataPtr*>>(call, dataField))
        blocks.blocks = &data->m_vector;
    if (SVectorData<int>* kinds = FindField<SVectorData<int>>(call, dataField + 1))
        blocks.kinds = &kinds->m_vector;
    return blocks;
}

// How many vertices the draw reads of each client array: known up front for
// glDrawArrays and client indices; from an element-array buffer it is worked
// out on first need, from what the player stored into that buffer.
struct SVertexReach
{
    u64 vertices = 0;
    bool known = true;
    bool fromBuffer = false;
    GLuint buffer = 0;
    u64 offset = 0;
    u32 type = 0;
    u32 count = 0;

    bool Get(SEs1Host* host, u64& out)
    {
        if (fromBuffer) {
            fromBuffer = false;
            GLint size = -1;
            if (host->glGetBufferParameteriv)
                host->glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
            u32 largest = 0;
            known = CGlElementBuffers::LargestIndex(buffer, size, offset, type, count, largest);
            vertices = static_cast<u64>(largest) + 1;
        }
        out = vertices;
        return known;
    }
};

// An array the draw must not read, disabled until it is done.
struct SDisabledArray
{
    u32 kind;
};

std::vector<SDisabledArray>& Disabled()
{
    // Kept from draw to draw: a draw allocates nothing once warm.
    static std::vector<SDisabledArray> disabled;
    return disabled;
}

// Enables or disables one array; a texture unit's with that unit client-active.
void SetArrayEnabled(SEs1Host* host, u32 kind, bool enable)
{
    GLint savedUnit = GL_TEXTURE0;
    if (kind >= 6) {
        host->glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &savedUnit);
        host->glClientActiveTexture(GL_TEXTURE0 + (kind - 6));
    }
    const GLenum cap = KindOf(kind).cap;
    if (enable)
        host->glEnableClientState(cap);
    else
        host->glDisableClientState(cap);
    if (kind >= 6)
        host->glClientActiveTexture(static_cast<GLenum>(savedUnit));
}

bool Respecify(SEs1Host* host, u32 kind, GLint size, GLenum type, const void* data)
{
    switch (kind) {
    case 0: host->glColorPointer(size, type, 0, data); return true;
    case 1: host->glNormalPointer(type, 0, data); return true;
    case 2: host->glVertexPointer(size, type, 0, data); return true;
    case 3: host->glPointSizePointerOES(type, 0, data); return true;
    case kMatrixIndexKind:
        if (!host->glMatrixIndexPointerOES)
            return false;
        host->glMatrixIndexPointerOES(size, type, 0, data);
        return true;
    case kWeightKind:
        if (!host->glWeightPointerOES)
            return false;
        host->glWeightPointerOES(size, type, 0, data);
        return true;
    default: host->glTexCoordPointer(size, type, 0, data); return true;
    }
}

// One enabled array as the live context holds it.
struct SClientArray
{
    GLint size = 0;
    GLint type = 0;
    GLint buffer = 0;  // 0: client memory
    void* pointer = nullptr;
};

enum EArraySource
{
    kNotRead,       // disabled, or nothing the draw re-specifies or checks
    kClientMemory,  // takes its recorded block
    kBufferObject,  // read from a buffer: checked against its size
};

// Where the array of this kind is read from, with its size and type: client
// memory when enabled with no buffer and a pointer (for the normal array of
// glDrawElements, whatever its pointer). A texture unit's array is queried
// with its unit client-active.
EArraySource SourceOf(SEs1Host* host, u32 kind, bool normalWithoutPointer, SClientArray& array)
{
    const SArrayKind& k = KindOf(kind);
    if (kind < 6 && !host->glIsEnabled(k.cap))
        return kNotRead;
    if (k.size)
        host->glGetIntegerv(k.size, &array.size);
    else
        array.size = k.fixedSize;
    host->glGetIntegerv(k.type, &array.type);
    host->glGetIntegerv(k.binding, &array.buffer);
    host->glGetPointerv(k.pointer, &array.pointer);
    if (kind >= 6 && host->glIsEnabled(k.cap) != GL_TRUE)
        return kNotRead;
    if (array.buffer != 0)
        return kBufferObject;
    if (array.pointer || (kind == 1 && normalWithoutPointer))
        return kClientMemory;
    return kNotRead;
}

// Whether a buffer-backed array holds every element the draw reads of it; a
// reach that cannot be known (indices in a buffer the player did not fill)
// is not checked here.
bool BufferHolds(SEs1Host* host, u32 kind, const SClientArray& array, SVertexReach& reach, const char* callName)
{
    u64 vertices = 0;
    if (!reach.Get(host, vertices))
        return true;
    GLint stride = 0;
    host->glGetIntegerv(KindOf(kind).stride, &stride);
    u32 element = GlVertexElementSize(array.size, static_cast<u32>(array.type));
    if (element == 0)
        element = kWidestElement;
    const GLuint live = static_cast<GLuint>(array.buffer);
    const i64 held =
        Es1BufferSizes().Learn(live, host->glGetIntegerv, host->glBindBuffer, host->glGetBufferParameteriv);
    const u64 end = ArrayReadEnd(reinterpret_cast<uintptr_t>(array.pointer), stride > 0 ? static_cast<u32>(stride) : 0,
                                 element, vertices);
    if (end <= static_cast<u64>(held))
        return true;
    LogMessage(FormatString("%s: the %s array reads to byte %llu of buffer %u, which holds %lld. Not played.",
                            callName, KindOf(kind).name, static_cast<unsigned long long>(end), live,
                            static_cast<long long>(held))
                   .c_str());
    return false;
}

// Points every enabled client array at its recorded block, with the array
// buffer unbound meanwhile. An array without a block is disabled for the draw
// (Disabled). False, after the message and with nothing disabled, when a
// block does not hold what the draw reads of its array or that reach is not
// known.
bool PointClientArrays(SEs1CallContext& call, const SClientBlocks& blocks, SVertexReach& reach, bool elements,
                       const char* message, u64 drawn)
{
    const char* callName = elements ? "glDrawElements" : "glDrawArrays";
    SEs1Host* host = call.host;
    GLint savedArrayBuffer = 0;
    host->glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &savedArrayBuffer);
    host->glBindBuffer(GL_ARRAY_BUFFER, 0);
    CEs1ObjectMaps::LoadEs1Extensions();

    std::vector<SDisabledArray>& disabled = Disabled();
    disabled.clear();
    const size_t blockCount = blocks.Count();
    // The kinds of a list whose first id is -1 are the order the draw needs them in.
    const bool sequential = blockCount > 0 && (*blocks.kinds)[0] == -1;
    size_t next = 0;
    bool covered = true;
    bool buffersHold = true;
    bool anyArray = false;  // some array bounds the vertices the driver walks
    GLint maxUnits = 0;
    host->glGetIntegerv(GL_MAX_TEXTURE_UNITS, &maxUnits);

    for (u32 kind = 0; kind < kKinds && covered && buffersHold; ++kind) {
        // Without the matrix-palette extension the driver refuses the query of
        // these arrays: there is nothing to re-specify.
        if ((kind == kMatrixIndexKind && !host->glMatrixIndexPointerOES) ||
            (kind == kWeightKind && !host->glWeightPointerOES))
            continue;
        GLint savedUnit = GL_TEXTURE0;
        if (kind >= 6) {
            if (static_cast<i32>(kind - 6) >= maxUnits)
                continue;
            host->glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &savedUnit);
            host->glClientActiveTexture(GL_TEXTURE0 + (kind - 6));
        }
        SClientArray array;
        const EArraySource source = SourceOf(host, kind, elements, array);
        // A client array bounds them only with a block to read: one without is disabled.
        anyArray = anyArray || source == kBufferObject;
        if (source == kBufferObject) {
            buffersHold = BufferHolds(host, kind, array, reach, callName);
        } else if (source == kClientMemory) {
            size_t k = blockCount;
            if (sequential) {
                k = next;
            } else {
                for (size_t j = 0; j < blockCount; ++j) {
                    if ((*blocks.kinds)[j] == static_cast<int>(kind)) {
                        k = j;
                        break;
                    }
                }
            }
            SDataPtr* block = k < blockCount ? (*blocks.blocks)[k] : nullptr;
            if (!block) {
                // A list that runs out in glDrawElements was the recording's own doing.
                if (!(sequential && elements))
                    LogMessage(message);
                disabled.push_back({kind});
            } else {
                u64 vertices = 0;
                const u32 element = GlVertexElementSize(array.size, static_cast<u32>(array.type));
                // A draw that reads no vertex (a count of 0) needs no bytes.
                if (element == 0 || !reach.Get(host, vertices) ||
                    (vertices > 0 && (!block->GetData() || block->GetSize() < vertices * element))) {
                    covered = false;
                } else if (Respecify(host, kind, array.size, static_cast<GLenum>(array.type), block->GetData())) {
                    anyArray = true;
                    if (sequential)
                        ++next;
                }
            }
        }
        if (kind >= 6)
            host->glClientActiveTexture(static_cast<GLenum>(savedUnit));
    }

    host->glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(savedArrayBuffer));
    if (!covered || !buffersHold) {
        disabled.clear();
        if (!covered)
            LogMessage(message);
        return false;
    }
    if (!anyArray) {
        SDrawReach reach;
        reach.drawn = drawn;
        if (!GlArraylessDrawAllowed(reach, callName))
            return false;
    }
    for (const SDisabledArray& array : disabled)
        SetArrayEnabled(host, array.kind, false);
    return true;
}

// After the draw: the arrays it was kept from are enabled again.
void EnableDisabled(SEs1Host* host)
{
    for (const SDisabledArray& array : Disabled())
        SetArrayEnabled(host, array.kind, true);
    Disabled().clear();
}

bool HasWalkEntryPoints(const SEs1Host* host)
{
    return host && host->glGetIntegerv && host->glBindBuffer && host->glIsEnabled && host->glGetPointerv &&
           host->glGetBufferParameteriv &&
           host->glClientActiveTexture && host->glEnableClientState && host->glDisableClientState &&
           host->glColorPointer && host->glNormalPointer && host->glVertexPointer && host->glPointSizePointerOES &&
           host->glTexCoordPointer;
}

}  // namespace

void RescaleEs1Viewport(CPlayerEngine* playback)
{
    RescaleHostViewport(playback, CEs1ObjectMaps::ViewportChanged(), g_es1Viewport, GetEs1Host());
}

void NoteEs1Viewport(i32 x, i32 y, i32 width, i32 height) { g_es1Viewport.NoteRecorded(x, y, width, height); }

EEs1ActionResult PlayEs1DrawArrays(SEs1CallContext& call)
{
    SEs1Host* host = call.host;
    if (!HasWalkEntryPoints(host) || !host->glDrawArrays || !DrawFitsCurrentContext(1, "glDrawArrays"))
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    const GLenum mode = args.Get<TGLBeginMode>(0).GetValue();
    const GLint first = args.Get<TintType<17>>(1).GetValue();
    const GLsizei count = args.Get<TintType<18>>(2).GetValue();

    // Vertices first to first + count - 1; a negative first or count the
    // driver refuses without reading.
    SVertexReach reach;
    reach.vertices = count > 0 && first >= 0 ? static_cast<u64>(first) + static_cast<u64>(count) : 0;
    if (!PointClientArrays(call, BlocksOf(call, 3), reach, false, kDrawArraysNoData,
                           count > 0 ? static_cast<u64>(count) : 0))
        return kEs1ReturnFalse;
    RescaleEs1Viewport(call.playback);
    host->glDrawArrays(mode, first, count);
    EnableDisabled(host);
    return kEs1Continue;
}

EEs1ActionResult PlayEs1DrawElements(SEs1CallContext& call)
{
    SEs1Host* host = call.host;
    if (!HasWalkEntryPoints(host) || !host->glDrawElements || !DrawFitsCurrentContext(1, "glDrawElements"))
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    const GLenum mode = args.Get<TGLBeginMode>(0).GetValue();
    const GLsizei count = args.Get<TintType<18>>(1).GetValue();
    const GLenum type = args.Get<TGLenum>(2).GetValue();
    SDataPtr& indexBlock = args.Get<SDataPtr>(3);
    const u32 offset = args.Get<TPointer>(4).GetValue();

    GLint elementBuffer = 0;
    host->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    const void* indices = nullptr;
    SVertexReach reach;
    if (elementBuffer != 0) {
        indices = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
        const u32 indexSize = GlIndexSize(type);
        if (count > 0 && indexSize != 0) {
            if (!ElementRangeHeld(Es1BufferSizes(), static_cast<GLuint>(elementBuffer), offset,
                                  static_cast<u64>(count), indexSize, host->glGetIntegerv, host->glBindBuffer,
                                  host->glGetBufferParameteriv))
                return kEs1ReturnFalse;
        }
        // The indices the player stored into that buffer say how far the draw reads.
        if (count > 0) {
            reach.fromBuffer = true;
            reach.buffer = static_cast<GLuint>(elementBuffer);
            reach.offset = offset;
            reach.type = type;
            reach.count = static_cast<u32>(count);
        }
    } else if (count > 0) {
        // Client indices: the block must hold them all, and its largest index
        // says how far the draw reads every client array.
        const u8* bytes = indexBlock.GetData();
        u32 largest = 0;
        if (!bytes || !GlLargestIndex(type, bytes, indexBlock.GetSize(), static_cast<u32>(count), largest)) {
            LogMessage(kDrawElementsNoData);
            return kEs1ReturnFalse;
        }
        indices = bytes;
        reach.vertices = static_cast<u64>(largest) + 1;
    } else {
        indices = indexBlock.GetData();
    }

    if (!PointClientArrays(call, BlocksOf(call, 5), reach, true, kDrawElementsNoData,
                           count > 0 ? static_cast<u64>(count) : 0))
        return kEs1ReturnFalse;
    RescaleEs1Viewport(call.playback);
    host->glDrawElements(mode, count, type, indices);
    EnableDisabled(host);
    return kEs1Continue;
}
