/*
 * Tells, before a draw reaches the driver, whether the buffer stores it reads from are long
 * enough. CLiveBufferSizes keeps a size per buffer name, filled by the played glBufferData calls
 * or by one driver query in Learn. ElementRangeHeld and Es2BufferAttributesHold work out the end
 * of each read and compare it with that size, the latter skipping attributes that the mask from
 * CEs2ProgramInputs shows the program does not read. The two limit checks at the end cover draws
 * whose vertex or instance count no array bounds. Sizes and masks are process-wide and keyed by
 * name, so they must be forgotten when a name's object changes.
 */
#include "gl/GlBufferSizes.h"

#include <GLES3/gl3.h>

#include "core/DulmString.h"
#include "core/Log.h"
#include "gl/Es2Host.h"
#include "gl/GlDrawSizes.h"

namespace {

// A store this large may have failed for want of memory: ask the driver.
const i64 kLargestTrustedStore = i64(1) << 30;
// More attributes than any driver has; bounds the walk if one answers nonsense.
const u32 kAttribLimit = 1024;
// The widest attribute: four components of four bytes. Used for a type the
// player cannot size, so that the check never reads short.
const u32 kWidestElement = 16;
// Bit 31 is a flag, not a location: locations 0 to 30 have a bit each, and anything higher sets
// this one, which makes the attribute walk check every input.
const u32 kAllInputs = 0x80000000u;

bool KnownUsage(GLenum usage)
{
    switch (usage) {
    case GL_STREAM_DRAW:
    case GL_STATIC_DRAW:
    case GL_DYNAMIC_DRAW:
    case GL_STREAM_READ:
    case GL_STREAM_COPY:
    case GL_STATIC_READ:
    case GL_STATIC_COPY:
    case GL_DYNAMIC_READ:
    case GL_DYNAMIC_COPY: return true;
    }
    return false;
}

// Attribute locations an input of the type takes.
u32 LocationsOf(GLenum type)
{
    // A matrix input takes one location per column, so a GL_FLOAT_MAT2x3 (two columns of three
    // rows) takes 2 and a GL_FLOAT_MAT4x2 takes 4. Every other type takes one.
    switch (type) {
    case GL_FLOAT_MAT2:
    case GL_FLOAT_MAT2x3:
    case GL_FLOAT_MAT2x4: return 2;
    case GL_FLOAT_MAT3:
    case GL_FLOAT_MAT3x2:
    case GL_FLOAT_MAT3x4: return 3;
    case GL_FLOAT_MAT4:
    case GL_FLOAT_MAT4x2:
    case GL_FLOAT_MAT4x3: return 4;
    }
    return 1;
}

std::unordered_map<GLuint, u32>& InputMasks()
{
    static std::unordered_map<GLuint, u32> masks;
    return masks;
}

bool Refuse(const CDulmString& text)
{
    // The result is false in every case, so that a check can log and fail in one return statement.
    LogMessage(text.c_str());
    return false;
}

}  // namespace

void CLiveBufferSizes::Set(GLuint buffer, i64 size)
{
    // Name 0 means that no buffer is bound, so it never gets a size.
    if (buffer != 0)
        m_sizes[buffer] = size;
}

bool CLiveBufferSizes::Find(GLuint buffer, i64& size) const
{
    auto found = m_sizes.find(buffer);
    if (found == m_sizes.end())
        return false;
    size = found->second;
    return true;
}

void CLiveBufferSizes::NoteBufferData(GLuint buffer, i64 size, GLenum usage)
{
    // A negative size leaves the old store; a usage the driver may refuse, or
    // a size it may fail to allocate, leave it unknown.
    if (size < 0)
        return;
    // Forgetting is the cautious branch: the next Learn asks the driver what the store really
    // became, while a wrong noted size would be believed until the next Set or Forget.
    if (KnownUsage(usage) && size <= kLargestTrustedStore)
        Set(buffer, size);
    else
        Forget(buffer);
}

i64 CLiveBufferSizes::Learn(GLuint buffer, GetIntegervFn getIntegerv, BindBufferFn bindBuffer,
                            GetBufferParameterivFn getBufferParameteriv, GLenum target, GLenum bindingQuery)
{
    i64 size = 0;
    // A noted size of 0 counts as known and is returned without a query.
    if (Find(buffer, size))
        return size;
    // This 0 is not noted, so a later call that has the entry points can still get the real size.
    // Until then any read of at least one byte counts as past the end.
    if (!getIntegerv || !bindBuffer || !getBufferParameteriv)
        return 0;
    GLint saved = 0;
    getIntegerv(bindingQuery, &saved);
    // The query works on a binding point, not on a name, so the buffer is bound for its duration
    // only when it is not there already. The same test below puts the trace's own binding back, on
    // which later calls depend.
    if (static_cast<GLuint>(saved) != buffer)
        bindBuffer(target, buffer);
    GLint answer = 0;
    getBufferParameteriv(target, GL_BUFFER_SIZE, &answer);
    if (static_cast<GLuint>(saved) != buffer)
        bindBuffer(target, static_cast<GLuint>(saved));
    // A refused query leaves the answer at 0. That 0 is noted too, so the driver is not asked
    // again until the buffer is Set or forgotten.
    size = answer > 0 ? answer : 0;
    Set(buffer, size);
    return size;
}

bool ElementRangeHeld(CLiveBufferSizes& sizes, GLuint buffer, u64 offset, u64 count, u32 indexSize,
                      CLiveBufferSizes::GetIntegervFn getIntegerv, CLiveBufferSizes::BindBufferFn bindBuffer,
                      CLiveBufferSizes::GetBufferParameterivFn getBufferParameteriv, const char* callName)
{
    const i64 held = sizes.Learn(buffer, getIntegerv, bindBuffer, getBufferParameteriv, GL_ELEMENT_ARRAY_BUFFER,
                                 GL_ELEMENT_ARRAY_BUFFER_BINDING);
    // Six 2-byte indices from offset 12 end at 12 + 6 * 2 = 24, so a store of exactly 24 bytes
    // holds them. The sum is made in 64 bits, where a 32-bit count times the index size cannot
    // wrap.
    const u64 end = offset + count * indexSize;
    if (end <= static_cast<u64>(held))
        return true;
    return Refuse(FormatString("%s: the indices reach byte %llu of element-array buffer %u, which holds %lld. Not "
                               "played.",
                               callName, static_cast<unsigned long long>(end), buffer, static_cast<long long>(held)));
}

const void* ClientArrayStandIn()
{
    // Zeros, wide enough for one element of any array.
    alignas(16) static const u8 standIn[64] = {};
    return standIn;
}

const void* LiveArrayPointer(u32 recorded, CLiveBufferSizes::GetIntegervFn getIntegerv)
{
    GLint buffer = 0;
    if (recorded != 0 && getIntegerv)
        getIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    return LiveArrayPointer(recorded, buffer != 0);
}

CLiveBufferSizes& Es2BufferSizes()
{
    // Kept apart from the ES1 sizes because the same buffer name can stand for different stores in
    // the two contexts.
    static CLiveBufferSizes sizes;
    return sizes;
}

CLiveBufferSizes& Es1BufferSizes()
{
    static CLiveBufferSizes sizes;
    return sizes;
}

u64 ArrayReadEnd(u64 offset, u32 stride, u32 element, u64 elements)
{
    if (elements == 0 || element == 0)
        return 0;
    // The last element needs only its own bytes, not a whole stride. With offset 8, stride 20,
    // element 12 and 3 elements the end is 8 + 2 * 20 + 12 = 60, not 68.
    const u64 step = stride ? stride : element;
    // elements < 2^33 and step < 2^32 in every caller: no overflow.
    return offset + (elements - 1) * step + element;
}

bool Es2BufferAttributesHold(SEs2Host* host, const SDrawReach& reach, const char* callName, bool& bounded,
                             bool* perInstance)
{
    // Both results are set before the first return, so the caller never reads stale values.
    bounded = false;
    if (perInstance)
        *perInstance = false;
    // Without these queries nothing can be checked. The draw is let through here, but with bounded
    // still false, so no array counts as limiting its vertices.
    if (!host->glGetIntegerv || !host->glGetVertexAttribiv || !host->glGetVertexAttribPointerv)
        return true;
    GLint program = 0;
    host->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Without a program no input is known to be unread.
    const u32 mask = program ? CEs2ProgramInputs::Mask(host, static_cast<GLuint>(program)) : ~0u;
    GLint maxAttribs = 0;
    host->glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttribs);
    // A negative answer turns into a huge unsigned number and so ends up at kAttribLimit, while a
    // query that gives nothing leaves 0 and the loop does not run.
    const u32 count = static_cast<u32>(maxAttribs) < kAttribLimit ? static_cast<u32>(maxAttribs) : kAttribLimit;

    for (u32 i = 0; i < count; ++i) {
        // With a mask of 0x5 only attributes 0 and 2 go on. The test for 31 comes before the
        // shift, which keeps the shift within the width of the mask.
        if (!(mask & kAllInputs) && (i >= 31 || !(mask & (1u << i))))
            continue;
        GLint enabled = 0;
        host->glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        // A disabled array supplies one constant value and reads no store.
        if (!enabled)
            continue;
        GLint buffer = 0;
        host->glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        if (buffer == 0)
            continue;  // client memory: the draws' walk checks its blocks
        if (!reach.known) {
            bounded = true;
            continue;
        }
        GLint size = 0, type = 0, stride = 0;
        void* pointer = nullptr;
        host->glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        host->glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        host->glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        host->glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        u32 element = GlVertexElementSize(size, static_cast<u32>(type));
        if (element == 0)
            element = kWidestElement;
        // For an attribute with a buffer the pointer is a byte offset into that buffer, not an
        // address.
        const u64 offset = reinterpret_cast<uintptr_t>(pointer);
        const u32 step = stride > 0 ? static_cast<u32>(stride) : 0;
        const GLuint live = static_cast<GLuint>(buffer);
        // Learn runs with its default target, GL_ARRAY_BUFFER, so the element-array binding that
        // an indexed draw needs is not touched.
        const i64 held = Es2BufferSizes().Learn(live, host->glGetIntegerv, host->glBindBuffer,
                                                host->glGetBufferParameteriv);
        // First taken as an array read per vertex; worked out again below if the attribute turns
        // out to have a divisor.
        u64 end = ArrayReadEnd(offset, step, element, reach.vertices);
        bool stepsByVertex = true;
        // The divisor is asked only when it can matter: an array read per
        // instance reads fewer elements than one read per vertex.
        if (reach.instances != 1 || end > static_cast<u64>(held)) {
            GLint divisor = 0;
            host->glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
            if (divisor > 0) {
                stepsByVertex = false;
                if (perInstance)
                    *perInstance = true;
                // Rounds up, because a divisor of 2 over 5 instances reads 3 elements: (5 - 1) / 2
                // + 1. Zero instances are handled apart, as 0 - 1 would wrap.
                const u64 instances = reach.instances ? (reach.instances - 1) / static_cast<u32>(divisor) + 1 : 0;
                end = ArrayReadEnd(offset, step, element, instances);
            } else if (host->glGetError && reach.instances == 1 && divisor == 0) {
                // A context without divisors refuses the query: not the draw's error.
                host->glGetError();
            }
        }
        if (end > static_cast<u64>(held))
            return Refuse(FormatString("%s: vertex attribute %u reads to byte %llu of buffer %u, which holds %lld. "
                                       "Not played.",
                                       callName, i, static_cast<unsigned long long>(end), live,
                                       static_cast<long long>(held)));
        // An array read per instance says nothing about how many vertices each instance runs, so
        // it does not count here.
        bounded = bounded || stepsByVertex;
    }
    return true;
}

bool GlArraylessDrawAllowed(const SDrawReach& reach, const char* callName)
{
    // Instances multiply the work: 4 vertices in 5,000,000 instances make 20,000,000, above the
    // limit of 16,777,216, though 4 alone is far below it.
    const u64 drawn = reach.drawn * reach.instances;
    if (drawn <= kArraylessVertexLimit)
        return true;
    return Refuse(FormatString("%s: %llu vertices without a vertex array to read them from. Not played.", callName,
                               static_cast<unsigned long long>(drawn)));
}

bool GlInstancesAllowed(const SDrawReach& reach, const char* callName)
{
    // A draw of one instance passes whatever its vertex count, since this check is only about the
    // multiplication by instances.
    if (reach.instances <= 1 || reach.drawn * reach.instances <= kArraylessVertexLimit)
        return true;
    return Refuse(FormatString("%s: %llu instances of %llu vertices without a per-instance array to bound them. Not "
                               "played.",
                               callName, static_cast<unsigned long long>(reach.instances),
                               static_cast<unsigned long long>(reach.drawn)));
}

u32 CEs2ProgramInputs::Mask(SEs2Host* host, GLuint program)
{
    auto found = InputMasks().find(program);
    if (found != InputMasks().end())
        return found->second;
    // The all-ones answer makes the caller check every attribute. It is not kept, so a later call
    // can still get the real mask.
    if (!host->glGetProgramiv || !host->glGetActiveAttrib || !host->glGetAttribLocation)
        return ~0u;
    u32 mask = 0;
    GLint active = 0;
    host->glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &active);
    for (GLint a = 0; a < active && a < static_cast<GLint>(kAttribLimit); ++a) {
        char name[256] = {0};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        host->glGetActiveAttrib(program, static_cast<GLuint>(a), sizeof name, &length, &size, &type, name);
        name[sizeof name - 1] = 0;
        // The driver writes at most 255 characters and a terminator into the 256 bytes, so a
        // length of 255 may be a name that was cut.
        if (length >= static_cast<GLsizei>(sizeof name) - 1) {
            // A name cut short finds no location: check every input.
            mask |= kAllInputs;
            continue;
        }
        const GLint location = host->glGetAttribLocation(program, name);
        if (location < 0)
            continue;  // a built-in input (gl_VertexID ...) reads no array
        // A GL_FLOAT_MAT4 at location 2 takes locations 2 to 5 and sets the bits 0x3C. At location
        // 29 it sets bits 29 and 30, and its last two locations set kAllInputs.
        const u64 slots = static_cast<u64>(LocationsOf(type)) * static_cast<u64>(size > 1 ? size : 1);
        for (u64 s = 0; s < slots; ++s) {
            const u64 at = static_cast<u64>(location) + s;
            mask |= at < 31 ? (1u << at) : kAllInputs;
        }
    }
    // Kept under the program's name, which outlives a link: without Forget after a new link, the
    // old inputs would go on deciding which attributes are checked.
    InputMasks()[program] = mask;
    return mask;
}

void CEs2ProgramInputs::Forget(GLuint program) { InputMasks().erase(program); }

void CEs2ProgramInputs::ForgetAll() { InputMasks().clear(); }
