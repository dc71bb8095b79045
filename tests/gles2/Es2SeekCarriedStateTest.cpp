// Frame seeking on Mesa under Xvfb of ES2 and ES3 scenes whose state carries
// from frame to frame: every way of seeking draws each frame as the full
// playback drew it. One scene per kind of carried state; each draws something
// only when that state comes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gles2/Es2MesaRun.h"
#include "gles2/Es2TraceCalls.h"
#include "gles2/SeekRunChecks.h"
#include "support/EglRecords.h"
#include "support/TestPaths.h"

namespace {

using namespace es2trace;

const i32 kWidth = 64;
const i32 kHeight = 48;

const std::vector<float> kTriangle = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
const std::vector<float> kQuad = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};

// A trace of frames, written through the ES2 records and swapped by swap().
struct SceneWriter
{
    explicit SceneWriter(u32 version = 14) : egl(version), gl((egl.Setup(kWidth, kHeight), egl.Writer())) {}

    void Swap() { egl.SwapBuffers(1, 2, ++frames, kWidth, kHeight); }
    PayloadBuilder Fields() { return gl.Fields(); }
    SceneWriter& Es3(u16 id, const PayloadBuilder& fields)
    {
        gl.Call(id, fields);
        return *this;
    }
    // An extension call recorded on ES2.
    SceneWriter& Ext(u16 id, const PayloadBuilder& fields)
    {
        PayloadBuilder p = egl.Writer().Payload();
        p.U32(kTypeGLenum, 0).U32(kTypeGLubyte, 2).Append(fields);
        egl.Writer().Call(id, p);
        return *this;
    }

    EglRecords egl;
    Es2Calls gl;
    u32 frames = 0;
};

// Program 13: positions from "aPos" at location 0, the colour from the
// generic attribute "aColor" at location 1.
Es2Calls& AttributeColourProgram(Es2Calls& c)
{
    return c.CreateShader(11, kVertexShader)
        .ShaderSource(11, "attribute vec2 aPos;\n"
                          "attribute vec4 aColor;\n"
                          "varying vec4 vColor;\n"
                          "void main() { vColor = aColor; gl_Position = vec4(aPos, 0.0, 1.0); }\n")
        .CompileShader(11)
        .CreateShader(12, kFragmentShader)
        .ShaderSource(12, "precision mediump float;\n"
                          "varying vec4 vColor;\n"
                          "void main() { gl_FragColor = vColor; }\n")
        .CompileShader(12)
        .CreateProgram(13)
        .AttachShader(13, 11)
        .AttachShader(13, 12)
        .BindAttribLocation(13, 0, "aPos")
        .BindAttribLocation(13, 1, "aColor")
        .LinkProgram(13);
}

Es2Calls& VertexAttrib4f(Es2Calls& c, u32 index, float x, float y, float z, float w)
{
    return c.Call(2139, c.Fields()
                            .U32(kTypeGLuint, index)
                            .F32(kTypeGLfloat, x)
                            .F32(kTypeGLfloat, y)
                            .F32(kTypeGLfloat, z)
                            .F32(kTypeGLfloat, w));
}

// The red triangle's buffer 21, bound to GL_ARRAY_BUFFER.
void TriangleBuffer(Es2Calls& gl)
{
    gl.Names(2050, 1, {21}).BindBuffer(kArrayBuffer, 21).BufferData(kArrayBuffer, 24, 0x100, ToBytes(kTriangle));
}

// The buffer is bound under vertex array 0, then vertex array 5 is bound
// and takes its pointer from that binding: GL_ARRAY_BUFFER is the context's.
// `oes`: the vertex arrays of the extension instead of the ES3 calls.
TraceWriter ArrayBufferUnderAnotherVertexArray(bool oes)
{
    SceneWriter s;
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight);
    TriangleBuffer(s.gl);
    if (oes) {
        s.Ext(4009, s.Fields().I32(kTypeGLsizei, 1).ArrayU32(kTypeGLenum, 0x1000, {5}));
        s.Ext(4007, s.Fields().U32(kTypeGLuint, 5));
    } else {
        s.Es3(5173, s.Fields().I32(kTypeGLsizei, 1).ArrayU32(kTypeGLuint, 0x1000, {5}));
        s.Es3(5171, s.Fields().U32(kTypeGLuint, 5));
    }
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    s.gl.Uniform4f(0, 0.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    s.gl.BindBuffer(kArrayBuffer, 0).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    return s.egl.Writer();
}

// A generic value set while another program was in use is the one the
// drawing program reads.
TraceWriter GenericValueUnderAnotherProgram()
{
    SceneWriter s;
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight);
    AttributeColourProgram(s.gl).UseProgram(13);
    VertexAttrib4f(s.gl, 1, 1.0f, 0.0f, 0.0f, 1.0f);
    s.gl.UseProgram(3);
    VertexAttrib4f(s.gl, 1, 0.0f, 1.0f, 0.0f, 1.0f);
    s.gl.UseProgram(13);
    TriangleBuffer(s.gl);
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    s.gl.Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    return s.egl.Writer();
}

// A window viewport set in frame 1 only.
TraceWriter WindowViewport()
{
    SceneWriter s;
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth / 2, kHeight / 2);
    TriangleBuffer(s.gl);
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    s.gl.Uniform4f(0, 0.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    return s.egl.Writer();
}

// A client array set in frame 1 and drawn in every frame: `draw` writes
// the frame's draw call.
TraceWriter ClientArrayDrawnBy(u32 version, const std::function<void(SceneWriter&)>& draw)
{
    SceneWriter s(version);
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight);
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0x3000).EnableVertexAttribArray(0);
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit);
    draw(s);
    s.Swap();
    s.gl.Uniform4f(0, 0.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit);
    draw(s);
    s.Swap();
    return s.egl.Writer();
}

const std::vector<u8> kIndices = {0, 0, 1, 0, 2, 0};  // GL_UNSIGNED_SHORT 0, 1, 2

struct Scene
{
    const char* what;
    std::function<TraceWriter()> write;
    int frames;
    std::vector<SeekProbe> probes;
};

// Frame 1 draws red on blue, frame 2 green, the triangle's middle and a corner.
std::vector<SeekProbe> RedThenGreen(int x = 32, int y = 24)
{
    return {{1, x, y, kRed}, {1, 1, kHeight - 2, kBlue}, {2, x, y, kGreen}, {2, 1, kHeight - 2, kBlue}};
}

TEST(Es2SeekCarriedState, EverySoughtFrameDrawsAsTheFullPlayback)
{
    GX_START_XVFB(xvfb);
    const std::vector<ClientBlock> blocks = {{0, 0x3000, ToBytes(kTriangle)}};
    const std::vector<Scene> scenes = {
        {"array buffer bound under another vertex array", [] { return ArrayBufferUnderAnotherVertexArray(false); },
         3, RedThenGreen()},
        {"the same with the extension's vertex arrays", [] { return ArrayBufferUnderAnotherVertexArray(true); }, 3,
         RedThenGreen()},
        {"generic value set under another program", GenericValueUnderAnotherProgram, 2,
         {{1, 32, 24, kGreen}, {2, 32, 24, kGreen}}},
        {"window viewport", WindowViewport, 2, RedThenGreen(16, kHeight - 1 - 12)},
        {"client array drawn by a trace without block locations",
         [&] {
             return ClientArrayDrawnBy(13, [&](SceneWriter& s) { s.gl.DrawArrays(kTriangles, 0, 3, blocks); });
         },
         2, RedThenGreen()},
        {"client array drawn by glDrawRangeElements",
         [] {
             return ClientArrayDrawnBy(14, [](SceneWriter& s) {
                 s.Es3(5144, s.Fields()
                                 .U32(kTypeGLenum, kTriangles)
                                 .U32(kTypeGLuint, 0)
                                 .U32(kTypeGLuint, 2)
                                 .I32(kTypeGLsizei, 3)
                                 .U32(kTypeGLenum, kUnsignedShort)
                                 .Block(0x4000, kIndices)
                                 .Pointer(0x4000)
                                 .Block(0x3000, ToBytes(kTriangle)));
             });
         },
         2, RedThenGreen()},
        {"client array drawn by glDrawElementsInstanced",
         [] {
             return ClientArrayDrawnBy(14, [](SceneWriter& s) {
                 s.Es3(5212, s.Fields()
                                 .U32(kTypeGLenum, kTriangles)
                                 .I32(kTypeGLsizei, 3)
                                 .U32(kTypeGLenum, kUnsignedShort)
                                 .I32(kTypeGLsizei, 1)
                                 .Block(0x4000, kIndices)
                                 .Pointer(0x4000)
                                 .Block(0x3000, ToBytes(kTriangle)));
             });
         },
         2, RedThenGreen()},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        TempDir dir;
        const std::string trace = dir.File("scene.trace");
        ASSERT_TRUE(scene.write().WriteFile(trace));
        ExpectEverySeekAsPlayed(trace, *xvfb, scene.frames, scene.probes);
    }
}

}  // namespace
