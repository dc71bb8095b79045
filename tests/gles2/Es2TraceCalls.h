/*
 * Builds ES2 call records through a chainable wrapper around a TraceWriter that it holds by
 * reference. A record method lays out its arguments in a PayloadBuilder, and the payload then
 * passes through Add(), which hands it to the writer under its call id and counts it. The pending
 * error is put in front of those fields and used up there, so Error() has to come directly before
 * the call it is meant for. The draw layouts are free functions that take the writer, because its
 * header version decides how client blocks are written. Nothing here checks field order or sizes
 * against a reader.
 */
#pragma once
// ES2 call records as the recorder writes them (recorded with data): the
// recorded GL error, the return value when the call has one, then the fields.
// Each method appends one record to the writer; Error() sets the recorded
// error of the next one.

#include <cstring>
#include <string>
#include <vector>

#include "support/TraceWriter.h"

namespace es2trace {

// These are the numbers of the GLES2 headers, typed u32 as the U32() fields take them, so a test
// can build records without a GL header.
const u32 kArrayBuffer = 0x8892;
const u32 kFramebuffer = 0x8D40;
const u32 kRenderbuffer = 0x8D41;
const u32 kTexture2D = 0x0DE1;
const u32 kVertexShader = 0x8B31;
const u32 kFragmentShader = 0x8B30;
const u32 kRgba = 0x1908;
const u32 kUnsignedByte = 0x1401;
const u32 kStaticDraw = 0x88E4;
const u32 kColorBufferBit = 0x4000;
const u32 kElementArrayBuffer = 0x8893;
const u32 kFloat = 0x1406;
const u32 kUnsignedShort = 0x1403;
const u32 kTriangles = 0x0004;

// A client block of a draw: the attribute location it fed (written from trace
// version 14 on), the application's address and the bytes.
struct ClientBlock
{
    i32 location;
    u32 pointer;
    std::vector<u8> bytes;
};

// Copies the values as they lie in memory, so the result has the byte order of the host and T must
// be trivially copyable. Three u16 indices give 6 bytes.
template <typename T>
std::vector<u8> ToBytes(const std::vector<T>& values)
{
    std::vector<u8> bytes(values.size() * sizeof(T));
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// The client blocks that end a draw record, each after its location from
// version 14 on.
inline PayloadBuilder& AppendClientBlocks(PayloadBuilder& p, const TraceWriter& w,
                                          const std::vector<ClientBlock>& blocks)
{
    // No count is written in front of the blocks, and an empty list adds nothing to the record.
    for (const ClientBlock& b : blocks) {
        if (w.Header().version >= 14)
            p.I32(kTypeGLint, b.location);
        // Outside the version test on purpose: address and bytes are written for every version,
        // only the location depends on it.
        p.Block(b.pointer, b.bytes);
    }
    return p;
}

// The fields of a glDrawArrays record (ES2 and ES1 record it alike).
inline PayloadBuilder DrawArraysFields(const TraceWriter& w, u32 mode, i32 first, i32 count,
                                       const std::vector<ClientBlock>& blocks)
{
    PayloadBuilder p = w.Payload();
    p.U32(kTypeGLenum, mode).I32(kTypeGLint, first).I32(kTypeGLsizei, count);
    // The helper returns a reference to the local p; the by-value return type copies the builder
    // out before p goes away.
    return AppendClientBlocks(p, w, blocks);
}

// The fields of a glDrawElements record: client indices when indices is not
// empty, else the offset into the bound element-array buffer.
inline PayloadBuilder DrawElementsFields(const TraceWriter& w, u32 mode, i32 count, u32 type,
                                         const std::vector<u8>& indices, u32 offset,
                                         const std::vector<ClientBlock>& blocks)
{
    PayloadBuilder p = w.Payload();
    p.U32(kTypeGLenum, mode).I32(kTypeGLsizei, count).U32(kTypeGLenum, type);
    // Both fields are written in either case. With indices, the block and the pointer carry the
    // same address 0x4000 and offset is ignored. With no indices and offset 6, the block is empty
    // at address 0 and the pointer field holds 6.
    p.Block(indices.empty() ? 0 : 0x4000, indices).Pointer(indices.empty() ? offset : 0x4000);
    return AppendClientBlocks(p, w, blocks);
}

class Es2Calls
{
public:
    // The writer is not owned and must outlive this object.
    explicit Es2Calls(TraceWriter& writer) : m_w(writer) {}

    TraceWriter& Writer() { return m_w; }
    // Counts only records appended through this object; those given to the writer directly, such
    // as an EGL set-up, are not in it.
    size_t Count() const { return m_count; }

    // Writes nothing by itself. The value goes into the next record only, since Start() sets it
    // back to 0.
    Es2Calls& Error(u32 error)
    {
        m_error = error;
        return *this;
    }

    // Any call: the fields after the recorded error (and the return value).
    Es2Calls& Call(u16 id, const PayloadBuilder& fields) { return Add(id, Start().Append(fields)); }
    // A payload without the leading error, meant as the argument of Call(), which puts the error
    // in front. Passing it straight to Add() would leave that field out.
    PayloadBuilder Fields() const { return m_w.Payload(); }

    // ---- objects ----
    Es2Calls& Bind(u16 id, u32 target, u32 name)
    {
        return Call(id, Fields().U32(kTypeGLenum, target).U32(kTypeGLuint, name));
    }
    Es2Calls& BindBuffer(u32 target, u32 name) { return Bind(2004, target, name); }
    Es2Calls& BindFramebuffer(u32 name) { return Bind(2005, kFramebuffer, name); }
    Es2Calls& BindRenderbuffer(u32 name) { return Bind(2006, kRenderbuffer, name); }
    Es2Calls& BindTexture(u32 target, u32 name) { return Bind(2007, target, name); }
    // Generate and delete calls: "n", then the name array (none when empty).
    Es2Calls& Names(u16 id, i32 n, const std::vector<u32>& names)
    {
        // n is written apart from the array, so a record can state a count that differs from the
        // names it holds. With no names the array address is 0 instead of 0x1000.
        return Call(id, Fields().I32(kTypeGLsizei, n).ArrayU32(kTypeGLuint, names.empty() ? 0 : 0x1000, names));
    }

    // ---- programs and shaders ----
    Es2Calls& CreateProgram(u32 recorded) { return Add(2026, Start().U32(kTypeGLuint, recorded)); }
    // The recorded return value stands between the error and the arguments. It is the shader name
    // that later records of the trace have to use.
    Es2Calls& CreateShader(u32 recorded, u32 type)
    {
        return Add(2027, Start().U32(kTypeGLuint, recorded).U32(kTypeGLenum, type));
    }
    Es2Calls& ShaderSource(u32 shader, const std::string& text)
    {
        // One string: a count of 1, a string array at 0x2000 whose single entry is at 0x2100, and
        // a length array at address 0 with no items. To GL, null lengths mean that the strings are
        // null-terminated.
        return Call(2099, Fields()
                              .U32(kTypeGLuint, shader)
                              .I32(kTypeGLsizei, 1)
                              .ArrayStrings(0x2000, {{0x2100, text}})
                              .ArrayI32(kTypeGLint, 0, {}));
    }
    // For calls whose only argument is a GLuint, which need not be an object name:
    // EnableVertexAttribArray() passes an attribute index.
    Es2Calls& OneName(u16 id, u32 name) { return Call(id, Fields().U32(kTypeGLuint, name)); }
    Es2Calls& CompileShader(u32 shader) { return OneName(2021, shader); }
    Es2Calls& DeleteProgram(u32 program) { return OneName(2032, program); }
    Es2Calls& DeleteShader(u32 shader) { return OneName(2034, shader); }
    Es2Calls& LinkProgram(u32 program) { return OneName(2090, program); }
    Es2Calls& UseProgram(u32 program) { return OneName(2131, program); }
    Es2Calls& AttachShader(u32 program, u32 shader)
    {
        return Call(2002, Fields().U32(kTypeGLuint, program).U32(kTypeGLuint, shader));
    }
    Es2Calls& DetachShader(u32 program, u32 shader)
    {
        return Call(2035, Fields().U32(kTypeGLuint, program).U32(kTypeGLuint, shader));
    }
    // GL applies the binding at the next link, so this record belongs before LinkProgram(), as in
    // the two program helpers below.
    Es2Calls& BindAttribLocation(u32 program, u32 index, const std::string& name)
    {
        return Call(2003, Fields().U32(kTypeGLuint, program).U32(kTypeGLuint, index).String(0x3000, name));
    }
    // glGetUniformLocation (2077) and glGetAttribLocation (2058).
    Es2Calls& Location(u16 id, i32 recorded, u32 program, const std::string& name)
    {
        // The recorded location is signed, so -1, the answer of GL for an unknown name, can be
        // recorded too.
        return Add(id, Start().I32(kTypeGLint, recorded).U32(kTypeGLuint, program).String(0x3100, name));
    }

    // ---- values ----
    Es2Calls& Uniform4f(i32 location, float x, float y, float z, float w)
    {
        return Call(2124, Fields()
                              .I32(kTypeGLint, location)
                              .F32(kTypeGLfloat, x)
                              .F32(kTypeGLfloat, y)
                              .F32(kTypeGLfloat, z)
                              .F32(kTypeGLfloat, w));
    }
    // The pointer is written as given. In GL it is a byte offset when a buffer is bound to
    // GL_ARRAY_BUFFER at the time of the call, else a client address, so the order relative to
    // BindBuffer() matters. A stride of 0 means tightly packed.
    Es2Calls& VertexAttribPointer(u32 index, i32 size, u32 type, u32 normalized, i32 stride, u32 pointer)
    {
        return Call(2141, Fields()
                              .U32(kTypeGLuint, index)
                              .I32(kTypeGLint, size)
                              .U32(kTypeGLenum, type)
                              .U32(kTypeGLboolean, normalized)
                              .I32(kTypeGLsizei, stride)
                              .Pointer(pointer));
    }
    Es2Calls& EnableVertexAttribArray(u32 index) { return OneName(2044, index); }
    // size and bytes are separate fields and are not compared here; a caller that wants a
    // consistent record must pass bytes of that size.
    Es2Calls& BufferData(u32 target, i32 size, u64 address, const std::vector<u8>& bytes, u32 usage = kStaticDraw)
    {
        return Call(2013, Fields()
                              .U32(kTypeGLenum, target)
                              .I32(kTypeGLsizeiptr, size)
                              .Block(address, bytes)
                              .U32(kTypeGLenum, usage));
    }
    Es2Calls& BufferSubData(u32 target, i32 offset, i32 size, u64 address, const std::vector<u8>& bytes)
    {
        return Call(2014, Fields()
                              .U32(kTypeGLenum, target)
                              .I32(kTypeGLintptr, offset)
                              .I32(kTypeGLsizeiptr, size)
                              .Block(address, bytes));
    }
    // format is written twice, as the internal format and as the format, because ES2 requires the
    // two to be equal; the 0 between them is the border. The alignment closes the record. In GL a
    // row of three RGB byte pixels, 9 bytes, takes 12 at alignment 4.
    Es2Calls& TexImage2D(u32 target, i32 width, i32 height, u32 format, u32 type, u64 address,
                         const std::vector<u8>& bytes, i32 alignment = 4, i32 level = 0)
    {
        return Call(2106, Fields()
                              .U32(kTypeGLenum, target)
                              .I32(kTypeGLint, level)
                              .U32(kTypeGLenum, format)
                              .I32(kTypeGLsizei, width)
                              .I32(kTypeGLsizei, height)
                              .I32(kTypeGLint, 0)
                              .U32(kTypeGLenum, format)
                              .U32(kTypeGLenum, type)
                              .Image2D(address, bytes)
                              .I32(kTypeGLint, alignment));
    }
    // bytes are the pixels stored with the call. The closing 4 stands where TexImage2D() writes
    // its alignment, but cannot be chosen here.
    Es2Calls& ReadPixels(i32 x, i32 y, i32 width, i32 height, u32 format, u32 type, u64 address,
                         const std::vector<u8>& bytes)
    {
        return Call(2093, Fields()
                              .I32(kTypeGLint, x)
                              .I32(kTypeGLint, y)
                              .I32(kTypeGLsizei, width)
                              .I32(kTypeGLsizei, height)
                              .U32(kTypeGLenum, format)
                              .U32(kTypeGLenum, type)
                              .Image2D(address, bytes)
                              .I32(kTypeGLint, 4));
    }

    // ---- state ----
    Es2Calls& ClearColor(float r, float g, float b, float a)
    {
        // Tagged as GLclampf, the parameter type of glClearColor, not as GLfloat like the values
        // of Uniform4f().
        return Call(2017, Fields()
                              .F32(kTypeGLclampf, r)
                              .F32(kTypeGLclampf, g)
                              .F32(kTypeGLclampf, b)
                              .F32(kTypeGLclampf, a));
    }
    Es2Calls& Clear(u32 mask) { return Call(2016, Fields().U32(kTypeGLbitfield, mask)); }
    Es2Calls& Viewport(i32 x, i32 y, i32 width, i32 height)
    {
        return Call(2142, Fields()
                              .I32(kTypeGLint, x)
                              .I32(kTypeGLint, y)
                              .I32(kTypeGLsizei, width)
                              .I32(kTypeGLsizei, height));
    }

    // ---- draws ----
    Es2Calls& DrawArrays(u32 mode, i32 first, i32 count, const std::vector<ClientBlock>& blocks = {})
    {
        return Call(2041, DrawArraysFields(m_w, mode, first, count, blocks));
    }
    // Client indices when indices is not empty, else the offset into the bound
    // element-array buffer.
    Es2Calls& DrawElements(u32 mode, i32 count, u32 type, const std::vector<u8>& indices, u32 offset,
                           const std::vector<ClientBlock>& blocks = {})
    {
        return Call(2042, DrawElementsFields(m_w, mode, count, type, indices, offset, blocks));
    }

    // Program 3 of a flat-coloured 2D shape: shaders 1 and 2, positions from
    // "aPos" bound to location 0, the colour from "uColor" at recorded
    // location 0; in use, with the given colour.
    Es2Calls& FlatProgram(float r, float g, float b)
    {
        // The object names are fixed, so using this twice in one trace repeats the names 1 to 3.
        // TexturedProgram() has 11 to 13, so both can stand in the same trace. A pending error
        // lands on the first record, the CreateShader.
        return CreateShader(1, kVertexShader)
            .ShaderSource(1, "attribute vec2 aPos;\n"
                             "void main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n")
            .CompileShader(1)
            .CreateShader(2, kFragmentShader)
            .ShaderSource(2, "precision mediump float;\n"
                             "uniform vec4 uColor;\n"
                             "void main() { gl_FragColor = uColor; }\n")
            .CompileShader(2)
            .CreateProgram(3)
            .AttachShader(3, 1)
            .AttachShader(3, 2)
            .BindAttribLocation(3, 0, "aPos")
            .LinkProgram(3)
            .UseProgram(3)
            .Location(2077, 0, 3, "uColor")
            .Uniform4f(0, r, g, b, 1.0f);
    }

    // Program 13: positions from "aPos" at location 0, the texture of unit 0
    // sampled at the position mapped to 0..1.
    Es2Calls& TexturedProgram()
    {
        // Ends at the link, unlike FlatProgram(): the caller still has to add UseProgram(13). uTex
        // is not set, and a sampler uniform starts at 0 after linking, hence unit 0. A position of
        // -1 samples at 0, and 1 samples at 1.
        return CreateShader(11, kVertexShader)
            .ShaderSource(11, "attribute vec2 aPos;\n"
                              "varying vec2 vUv;\n"
                              "void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }\n")
            .CompileShader(11)
            .CreateShader(12, kFragmentShader)
            .ShaderSource(12, "precision mediump float;\n"
                              "uniform sampler2D uTex;\n"
                              "varying vec2 vUv;\n"
                              "void main() { gl_FragColor = texture2D(uTex, vUv); }\n")
            .CompileShader(12)
            .CreateProgram(13)
            .AttachShader(13, 11)
            .AttachShader(13, 12)
            .BindAttribLocation(13, 0, "aPos")
            .LinkProgram(13);
    }

private:
    PayloadBuilder Start()
    {
        PayloadBuilder p = m_w.Payload();
        p.U32(kTypeGLenum, m_error);
        // Without this reset each later record would repeat the error.
        m_error = 0;
        return p;
    }
    // The single place where a record reaches the writer, which keeps m_count in step with it.
    Es2Calls& Add(u16 id, const PayloadBuilder& payload)
    {
        m_w.Call(id, payload);
        ++m_count;
        return *this;
    }

    TraceWriter& m_w;
    // 0 is GL_NO_ERROR, so records are error-free unless Error() says otherwise.
    u32 m_error = 0;
    size_t m_count = 0;
};

}  // namespace es2trace
