#pragma once

#include <cstdint>
#include <unordered_map>

#include <GLES2/gl2.h>

#include "core/Types.h"

struct SEs2Host;

// The store size of each live buffer object of one context, as the player
// made it: the size of the glBufferData it played (or the restore's), so that
// a draw can tell how far a buffer-backed attribute or an index range may
// read. A buffer with no size here is asked of the driver once (Learn) and
// noted. Anything that may change a store without Set (a name handed out
// again, an upload the player could not follow) must Forget it.
class CLiveBufferSizes
{
public:
    void Set(GLuint buffer, i64 size);
    void Forget(GLuint buffer) { m_sizes.erase(buffer); }
    void ForgetAll() { m_sizes.clear(); }
    bool Find(GLuint buffer, i64& size) const;

    // The glBufferData just played on the buffer: noted when the driver can
    // have taken it as it is (a known usage and a size it can hold), else
    // forgotten so that the next use asks the driver.
    void NoteBufferData(GLuint buffer, i64 size, GLenum usage);

    // The buffer's size: the noted one, else the driver's answer for it
    // bound to `target` meanwhile (whose binding is `bindingQuery`), noted.
    // Entry points are taken one by one so that any GL family can use it.
    typedef void(GL_APIENTRYP GetIntegervFn)(GLenum pname, GLint* data);
    typedef void(GL_APIENTRYP BindBufferFn)(GLenum target, GLuint buffer);
    typedef void(GL_APIENTRYP GetBufferParameterivFn)(GLenum target, GLenum pname, GLint* params);
    i64 Learn(GLuint buffer, GetIntegervFn getIntegerv, BindBufferFn bindBuffer,
              GetBufferParameterivFn getBufferParameteriv, GLenum target = GL_ARRAY_BUFFER,
              GLenum bindingQuery = GL_ARRAY_BUFFER_BINDING);

private:
    std::unordered_map<GLuint, i64> m_sizes;
};

// Whether glDrawElements' count indices of indexSize bytes at offset lie in
// the store of the bound element-array buffer; false after the message.
bool ElementRangeHeld(CLiveBufferSizes& sizes, GLuint buffer, u64 offset, u64 count, u32 indexSize,
                      CLiveBufferSizes::GetIntegervFn getIntegerv, CLiveBufferSizes::BindBufferFn bindBuffer,
                      CLiveBufferSizes::GetBufferParameterivFn getBufferParameteriv,
                      const char* callName = "glDrawElements");

// Where a client-side array points until a draw gives it its recorded block:
// memory the player owns, so that a recorded address (memory of the recording
// process) never reaches the driver. The draws re-point or disable every
// client-side array they read.
const void* ClientArrayStandIn();
// What a pointer call hands the driver for a recorded pointer value: with an
// array buffer bound the value itself (an offset into the buffer), else null
// for null and the stand-in for any address.
inline const void* LiveArrayPointer(u32 recorded, bool bufferBound)
{
    if (bufferBound || recorded == 0)
        return reinterpret_cast<const void*>(static_cast<uintptr_t>(recorded));
    return ClientArrayStandIn();
}
// The same with the array-buffer binding asked of the live context.
const void* LiveArrayPointer(u32 recorded, CLiveBufferSizes::GetIntegervFn getIntegerv);

// The ES2/ES3 context's buffer sizes (process-wide, reset with the object maps).
CLiveBufferSizes& Es2BufferSizes();
// The same of the ES1 context; forgotten by CEs1ObjectMaps::Reset. Anything
// else that writes a buffer store (a restore) notes it here.
CLiveBufferSizes& Es1BufferSizes();

// The end (one past the last byte) of what an attribute array reads for
// `elements` elements from `offset`, each `element` bytes, `stride` apart (0:
// tightly packed). 0 when it reads nothing.
u64 ArrayReadEnd(u64 offset, u32 stride, u32 element, u64 elements);

// What a draw reads of its vertex sources: vertices 0 to vertices - 1 of
// each array read per vertex, `instances` (1 for a draw that is not
// instanced) of each read per instance, and `drawn` vertices run per
// instance. `known` false when the indices could not be read (only the
// index range is then checked).
struct SDrawReach
{
    u64 vertices = 0;
    u64 instances = 1;
    u64 drawn = 0;
    bool known = true;
};

// Checks every enabled buffer-backed attribute the current program reads
// against its buffer's size (attributes with a divisor by instances). False,
// after a message naming `callName`, when one reads past its buffer. Sets
// `bounded` when one read per vertex bounds the vertices the draw walks.
// Works on the live context; binds nothing lastingly.
// `perInstance`, when given, is set when a buffer-backed array read per
// instance bounds the instances.
bool Es2BufferAttributesHold(SEs2Host* host, const SDrawReach& reach, const char* callName, bool& bounded,
                             bool* perInstance = nullptr);

// The largest vertex count a draw that reads no vertex array may ask for.
const u64 kArraylessVertexLimit = 1u << 24;
// For a draw that no array bounds (no buffer-backed one read per vertex, no
// client block): false, after a message, when it walks more vertices than
// the limit.
bool GlArraylessDrawAllowed(const SDrawReach& reach, const char* callName);
// For an instanced draw that no per-instance array bounds: false, after a
// message, when its vertices times instances pass the same limit.
bool GlInstancesAllowed(const SDrawReach& reach, const char* callName);

// The attribute locations the live program reads, as a bit mask (bit 31 set:
// some location beyond 30, check them all). Asked of the driver once per
// link and kept; Forget after every link or deletion of the program.
class CEs2ProgramInputs
{
public:
    static u32 Mask(SEs2Host* host, GLuint program);
    static void Forget(GLuint program);
    static void ForgetAll();
};
