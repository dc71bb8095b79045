#pragma once
// OpenGL ES 2.0 call records as the recorder writes them (trace version 14,
// recorded with data): the recorded GL error, the return value, then the
// record fields. Each method appends one record to the writer it was given,
// so that EGL and GL records interleave in one trace.

#include <cstring>
#include <string>
#include <vector>

#include "support/TraceWriter.h"

namespace es2trace {

// A client block of a draw: the attribute location it fed and its bytes.
struct ClientBlock
{
    i32 location;
    u32 pointer;
    std::vector<u8> bytes;
};

template <typename T>
std::vector<u8> ToBytes(const std::vector<T>& values)
{
    std::vector<u8> bytes(values.size() * sizeof(T));
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

class Es2Calls
{
public:
    explicit Es2Calls(TraceWriter& writer) : m_writer(writer) {}

    Es2Calls& CreateShader(u32 ret, u32 type) { return Add(2027, Start().U32(kTypeGLuint, ret).U32(kTypeGLenum, type)); }
    Es2Calls& ShaderSource(u32 shader, const std::string& source)
    {
        return Add(2099, Start()
                             .U32(kTypeGLuint, shader)
                             .I32(kTypeGLsizei, 1)
                             .ArrayStrings(0x5000, {{0x5100, source}})
                             .ArrayI32(kTypeGLint, 0, {}));
    }
    Es2Calls& CompileShader(u32 shader) { return Add(2021, Start().U32(kTypeGLuint, shader)); }
    Es2Calls& CreateProgram(u32 ret) { return Add(2026, Start().U32(kTypeGLuint, ret)); }
    Es2Calls& AttachShader(u32 program, u32 shader)
    {
        return Add(2002, Start().U32(kTypeGLuint, program).U32(kTypeGLuint, shader));
    }
    Es2Calls& BindAttribLocation(u32 program, u32 index, const std::string& name)
    {
        return Add(2003, Start().U32(kTypeGLuint, program).U32(kTypeGLuint, index).String(0x5200, name));
    }
    Es2Calls& LinkProgram(u32 program) { return Add(2090, Start().U32(kTypeGLuint, program)); }
    Es2Calls& UseProgram(u32 program) { return Add(2131, Start().U32(kTypeGLuint, program)); }
    Es2Calls& GetAttribLocation(i32 ret, u32 program, const std::string& name)
    {
        return Add(2058, Start().I32(kTypeGLint, ret).U32(kTypeGLuint, program).String(0x5300, name));
    }
    Es2Calls& GetUniformLocation(i32 ret, u32 program, const std::string& name)
    {
        return Add(2077, Start().I32(kTypeGLint, ret).U32(kTypeGLuint, program).String(0x5400, name));
    }
    Es2Calls& Uniform4f(i32 location, float x, float y, float z, float w)
    {
        return Add(2124, Start()
                             .I32(kTypeGLint, location)
                             .F32(kTypeGLfloat, x)
                             .F32(kTypeGLfloat, y)
                             .F32(kTypeGLfloat, z)
                             .F32(kTypeGLfloat, w));
    }
    Es2Calls& Viewport(i32 x, i32 y, i32 width, i32 height)
    {
        return Add(2142, Start()
                             .I32(kTypeGLint, x)
                             .I32(kTypeGLint, y)
                             .I32(kTypeGLsizei, width)
                             .I32(kTypeGLsizei, height));
    }
    Es2Calls& ClearColor(float r, float g, float b, float a)
    {
        return Add(2017, Start()
                             .F32(kTypeGLclampf, r)
                             .F32(kTypeGLclampf, g)
                             .F32(kTypeGLclampf, b)
                             .F32(kTypeGLclampf, a));
    }
    Es2Calls& Clear(u32 mask) { return Add(2016, Start().U32(kTypeGLbitfield, mask)); }
    Es2Calls& BindFramebuffer(u32 target, u32 framebuffer)
    {
        return Add(2005, Start().U32(kTypeGLenum, target).U32(kTypeGLuint, framebuffer));
    }
    Es2Calls& GenBuffers(const std::vector<u32>& names)
    {
        return Add(2050, Start()
                             .I32(kTypeGLsizei, static_cast<i32>(names.size()))
                             .ArrayU32(kTypeGLuint, 0x5500, names));
    }
    Es2Calls& BindBuffer(u32 target, u32 buffer)
    {
        return Add(2004, Start().U32(kTypeGLenum, target).U32(kTypeGLuint, buffer));
    }
    Es2Calls& BufferData(u32 target, const std::vector<u8>& data, u32 usage)
    {
        return Add(2013, Start()
                             .U32(kTypeGLenum, target)
                             .I32(kTypeGLsizeiptr, static_cast<i32>(data.size()))
                             .Block(0x5600, data)
                             .U32(kTypeGLenum, usage));
    }
    Es2Calls& EnableVertexAttribArray(u32 index) { return Add(2044, Start().U32(kTypeGLuint, index)); }
    // The application's pointer: a client address, or an offset into the bound buffer.
    Es2Calls& VertexAttribPointer(u32 index, i32 size, u32 type, bool normalized, i32 stride, u32 pointer)
    {
        return Add(2141, Start()
                             .U32(kTypeGLuint, index)
                             .I32(kTypeGLint, size)
                             .U32(kTypeGLenum, type)
                             .U32(kTypeGLboolean, normalized ? 1 : 0)
                             .I32(kTypeGLsizei, stride)
                             .Pointer(pointer));
    }
    Es2Calls& DrawArrays(u32 mode, i32 first, i32 count, const std::vector<ClientBlock>& blocks = {})
    {
        PayloadBuilder p = Start();
        p.U32(kTypeGLenum, mode).I32(kTypeGLint, first).I32(kTypeGLsizei, count);
        return Add(2041, AppendBlocks(p, blocks));
    }
    // Client indices when indices is not empty, else the offset into the bound element-array buffer.
    Es2Calls& DrawElements(u32 mode, i32 count, u32 type, const std::vector<u8>& indices, u32 offset,
                           const std::vector<ClientBlock>& blocks = {})
    {
        PayloadBuilder p = Start();
        p.U32(kTypeGLenum, mode).I32(kTypeGLsizei, count).U32(kTypeGLenum, type);
        p.Block(indices.empty() ? 0 : 0x5700, indices).Pointer(indices.empty() ? offset : 0x5700);
        return Add(2042, AppendBlocks(p, blocks));
    }

    // The shaders of a flat-coloured 2D shape: positions from "aPos" (vec2), the
    // colour from the uniform "uColor".
    static const char* FlatVertexShader()
    {
        return "attribute vec2 aPos;\n"
               "void main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";
    }
    static const char* FlatFragmentShader()
    {
        return "precision mediump float;\n"
               "uniform vec4 uColor;\n"
               "void main() { gl_FragColor = uColor; }\n";
    }
    // Program 3 of shaders 1 and 2 with "aPos" bound to location 0, in use, its
    // "uColor" at recorded location 0, set to the given colour.
    Es2Calls& FlatProgram(float r, float g, float b)
    {
        return CreateShader(1, 0x8B31)
            .ShaderSource(1, FlatVertexShader())
            .CompileShader(1)
            .CreateShader(2, 0x8B30)
            .ShaderSource(2, FlatFragmentShader())
            .CompileShader(2)
            .CreateProgram(3)
            .AttachShader(3, 1)
            .AttachShader(3, 2)
            .BindAttribLocation(3, 0, "aPos")
            .LinkProgram(3)
            .UseProgram(3)
            .GetUniformLocation(0, 3, "uColor")
            .Uniform4f(0, r, g, b, 1.0f);
    }

private:
    PayloadBuilder Start() const
    {
        PayloadBuilder p = m_writer.Payload();
        p.U32(kTypeGLenum, 0);
        return p;
    }
    PayloadBuilder& AppendBlocks(PayloadBuilder& p, const std::vector<ClientBlock>& blocks) const
    {
        for (const ClientBlock& b : blocks) {
            if (m_writer.Header().version >= 14)
                p.I32(kTypeGLint, b.location);
            p.Block(b.pointer, b.bytes);
        }
        return p;
    }
    Es2Calls& Add(u16 id, const PayloadBuilder& payload)
    {
        m_writer.Call(id, payload);
        return *this;
    }

    TraceWriter& m_writer;
};

}  // namespace es2trace
