#pragma once
// ES1 call records as the recorder writes them (recorded with data): the
// recorded GL error, then the fields. Each method appends one record; Error()
// sets the recorded error of the next one. Start() gives the EGL set-up of an
// OpenGL ES 1.x context.

#include <vector>

#include "gles2/Es2TraceCalls.h"
#include "support/EglRecords.h"
#include "support/TraceWriter.h"

namespace es1trace {

using es2trace::ToBytes;

const u32 kTriangles = 0x0004;
const u32 kTriangleStrip = 0x0005;
const u32 kFloat = 0x1406;
const u32 kUnsignedByte = 0x1401;
const u32 kUnsignedShort = 0x1403;
const u32 kColorBufferBit = 0x4000;
const u32 kVertexArray = 0x8074;
const u32 kNormalArray = 0x8075;
const u32 kColorArray = 0x8076;
const u32 kTexCoordArray = 0x8078;
const u32 kModelview = 0x1700;
const u32 kProjection = 0x1701;
const u32 kTexture2D = 0x0DE1;
const u32 kRgba = 0x1908;

// A client block of a draw; for ES1 its "location" is the array kind it fed
// (-1 for blocks used in order).
using es2trace::ClientBlock;

class Es1Calls
{
public:
    explicit Es1Calls(TraceWriter& writer) : m_w(writer) {}

    Es1Calls& Error(u32 error)
    {
        m_error = error;
        return *this;
    }

    // Any call: the fields after the recorded error.
    Es1Calls& Call(u16 id, const PayloadBuilder& fields)
    {
        PayloadBuilder p = m_w.Payload();
        p.U32(kTypeGLenum, m_error).Append(fields);
        m_error = 0;
        m_w.Call(id, p);
        return *this;
    }
    PayloadBuilder Fields() const { return m_w.Payload(); }

    // Calls whose fields are all GLenum, GLint or GLfloat values, in order.
    Es1Calls& Enums(u16 id, const std::vector<u32>& values)
    {
        PayloadBuilder p = Fields();
        for (u32 v : values)
            p.U32(kTypeGLenum, v);
        return Call(id, p);
    }
    Es1Calls& Floats(u16 id, const std::vector<float>& values, int type = kTypeGLfloat)
    {
        PayloadBuilder p = Fields();
        for (float v : values)
            p.F32(type, v);
        return Call(id, p);
    }
    // glLightfv and the like: light, face or target (when given), pname, values.
    Es1Calls& Params(u16 id, const std::vector<u32>& enums, const std::vector<float>& values)
    {
        PayloadBuilder p = Fields();
        for (u32 v : enums)
            p.U32(kTypeGLenum, v);
        return Call(id, p.ArrayF32(kTypeGLfloat, values.empty() ? 0 : 0x5000, values));
    }

    Es1Calls& ClearColor(float r, float g, float b, float a) { return Floats(3010, {r, g, b, a}, kTypeGLclampf); }
    Es1Calls& Clear(u32 mask) { return Call(3009, Fields().U32(kTypeGLbitfield, mask)); }
    Es1Calls& Enable(u32 cap) { return Enums(3038, {cap}); }
    Es1Calls& EnableClientState(u32 cap) { return Enums(3039, {cap}); }
    Es1Calls& MatrixMode(u32 mode) { return Enums(3093, {mode}); }
    Es1Calls& LoadIdentity() { return Call(3085, Fields()); }
    Es1Calls& PushMatrix() { return Call(3113, Fields()); }
    Es1Calls& PopMatrix() { return Call(3112, Fields()); }
    Es1Calls& Translatef(float x, float y, float z) { return Floats(3141, {x, y, z}); }
    Es1Calls& Rotatef(float angle, float x, float y, float z) { return Floats(3115, {angle, x, y, z}); }
    Es1Calls& Color4f(float r, float g, float b, float a) { return Floats(3018, {r, g, b, a}); }
    Es1Calls& Viewport(i32 x, i32 y, i32 width, i32 height)
    {
        return Call(3144, Fields()
                              .I32(kTypeGLint, x)
                              .I32(kTypeGLint, y)
                              .I32(kTypeGLsizei, width)
                              .I32(kTypeGLsizei, height));
    }
    // glColorPointer (3022), glTexCoordPointer (3126), glVertexPointer (3143).
    Es1Calls& Pointer(u16 id, i32 size, u32 type, i32 stride, u32 pointer)
    {
        return Call(id, Fields().I32(kTypeGLint, size).U32(kTypeGLenum, type).I32(kTypeGLsizei, stride).Pointer(pointer));
    }
    Es1Calls& VertexPointer(i32 size, u32 type, u32 pointer) { return Pointer(3143, size, type, 0, pointer); }
    Es1Calls& ColorPointer(i32 size, u32 type, u32 pointer) { return Pointer(3022, size, type, 0, pointer); }
    Es1Calls& TexCoordPointer(i32 size, u32 type, u32 pointer) { return Pointer(3126, size, type, 0, pointer); }
    Es1Calls& NormalPointer(u32 type, u32 pointer)
    {
        return Call(3100, Fields().U32(kTypeGLenum, type).I32(kTypeGLsizei, 0).Pointer(pointer));
    }
    // Generate and delete calls: "n", then the name array (none when empty).
    Es1Calls& Names(u16 id, i32 n, const std::vector<u32>& names)
    {
        return Call(id, Fields().I32(kTypeGLsizei, n).ArrayU32(kTypeGLuint, names.empty() ? 0 : 0x1000, names));
    }
    Es1Calls& Bind(u16 id, u32 target, u32 name)
    {
        return Call(id, Fields().U32(kTypeGLenum, target).U32(kTypeGLuint, name));
    }
    Es1Calls& TexImage2D(i32 width, i32 height, u32 format, u32 type, u64 address, const std::vector<u8>& bytes)
    {
        return Call(3133, Fields()
                              .U32(kTypeGLenum, kTexture2D)
                              .I32(kTypeGLint, 0)
                              .I32(kTypeGLint, static_cast<i32>(format))
                              .I32(kTypeGLsizei, width)
                              .I32(kTypeGLsizei, height)
                              .I32(kTypeGLint, 0)
                              .U32(kTypeGLenum, format)
                              .U32(kTypeGLenum, type)
                              .Image2D(address, bytes)
                              .I32(kTypeGLint, 4));
    }
    Es1Calls& DrawArrays(u32 mode, i32 first, i32 count, const std::vector<ClientBlock>& blocks = {})
    {
        return Call(3036, es2trace::DrawArraysFields(m_w, mode, first, count, blocks));
    }
    Es1Calls& DrawElements(u32 mode, i32 count, u32 type, const std::vector<u8>& indices, u32 offset,
                           const std::vector<ClientBlock>& blocks = {})
    {
        return Call(3037, es2trace::DrawElementsFields(m_w, mode, count, type, indices, offset, blocks));
    }

private:
    TraceWriter& m_w;
    u32 m_error = 0;
};

// Display 1, config 3, window surface 2 on window 0x77 of that size, an
// OpenGL ES 1.x context 4, made current.
inline void StartEs1(EglRecords& egl, i32 width, i32 height)
{
    egl.GetDisplay(1)
        .Initialize(1)
        .ChooseConfig(1, 3)
        .CreateWindowSurface(2, 1, 3, 0x77, width, height)
        .CreateContext(4, 1, 3, 0, {0x3098, 1, 0x3038})
        .MakeCurrent(1, 2, 2, 4, 3);
}

}  // namespace es1trace
