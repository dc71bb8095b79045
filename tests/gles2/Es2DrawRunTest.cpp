// The player executable drawing ES2 traces made by the test writer: on Mesa
// under Xvfb, triangles from client arrays, client indices and buffers, a draw
// without its blocks, and the bundled sample; on the fake driver, the viewport
// rescale as a whole run hands it to the driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gles2/Es2MesaRun.h"
#include "gles2/Es2TraceCalls.h"
#include "gles2/SampleScene.h"
#include "support/EglRecords.h"
#include "support/FakeGl.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/TestPaths.h"
#include "support/TraceWriter.h"
#include "support/Xvfb.h"

namespace {

using namespace es2trace;

const Rgba kRed = {255, 0, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};

// A 64x48 window cleared blue, the flat red program in use, attribute 0 enabled.
void Start(EglRecords& egl, Es2Calls& gl)
{
    egl.Setup(64, 48);
    gl.FlatProgram(1.0f, 0.0f, 0.0f)
        .Viewport(0, 0, 64, 48)
        .ClearColor(0.0f, 0.0f, 1.0f, 1.0f)
        .Clear(kColorBufferBit)
        .EnableVertexAttribArray(0);
}

// A triangle over the centre of the window and a quad of the same extent.
const std::vector<float> kTriangle = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
const std::vector<float> kQuad = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
const std::vector<u16> kQuadIndices = {0, 1, 2, 2, 1, 3};

TEST(Es2DrawRun, MesaDrawsTheTriangleFromClientArraysAndFromBuffers)
{
    GX_START_XVFB(xvfb);
    struct Case
    {
        const char* what;
        void (*draw)(Es2Calls& gl);
    };
    const Case cases[] = {
        {"client array, glDrawArrays",
         [](Es2Calls& gl) {
             gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000)
                 .DrawArrays(kTriangles, 0, 3, {{0, 0x1000, ToBytes(kTriangle)}});
         }},
        {"client array and client indices, glDrawElements",
         [](Es2Calls& gl) {
             gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000)
                 .DrawElements(kTriangles, 6, kUnsignedShort, ToBytes(kQuadIndices), 0,
                               {{0, 0x1000, ToBytes(kQuad)}});
         }},
        {"array buffer, glDrawArrays",
         [](Es2Calls& gl) {
             gl.Names(2050, 1, {5})
                 .BindBuffer(kArrayBuffer, 5)
                 .BufferData(kArrayBuffer, 24, 0x6000, ToBytes(kTriangle))
                 .VertexAttribPointer(0, 2, kFloat, 0, 0, 0)
                 .DrawArrays(kTriangles, 0, 3);
         }},
        {"array and element buffers, glDrawElements",
         [](Es2Calls& gl) {
             gl.Names(2050, 2, {5, 6})
                 .BindBuffer(kArrayBuffer, 5)
                 .BufferData(kArrayBuffer, 32, 0x6000, ToBytes(kQuad))
                 .BindBuffer(kElementArrayBuffer, 6)
                 .BufferData(kElementArrayBuffer, 12, 0x6100, ToBytes(kQuadIndices))
                 .VertexAttribPointer(0, 2, kFloat, 0, 0, 0)
                 .DrawElements(kTriangles, 6, kUnsignedShort, {}, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EglRecords egl;
        Es2Calls gl(egl.Writer());
        Start(egl, gl);
        c.draw(gl);
        egl.SwapBuffers(1, 2, 1);
        MesaRun run = PlayOnMesa(egl.Writer(), *xvfb);
        ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
        EXPECT_FALSE(Contains(run.result.out, "Error call:")) << run.result.out;
        EXPECT_FALSE(Contains(run.result.out, "OGLES2 Error Code")) << run.result.out;
        ASSERT_EQ(1u, run.frames.size()) << run.result.Describe();
        const CapturedFrame& f = run.frames[0];
        ASSERT_EQ(64, f.width);
        EXPECT_TRUE(Near(kRed, f.Pixel(32, 24))) << Show(f.Pixel(32, 24));
        EXPECT_TRUE(Near(kBlue, f.Pixel(1, 1))) << Show(f.Pixel(1, 1));
    }
}

// Client-side attributes the recorded draw did not read (no block for them)
// are kept from the driver for the draw; the others draw as recorded.
TEST(Es2DrawRun, MesaDrawsPastEnabledClientArraysTheRecordHasNoBlockFor)
{
    GX_START_XVFB(xvfb);
    struct Case
    {
        const char* what;
        std::vector<ClientBlock> blocks;
        bool drawn;
    };
    const Case cases[] = {
        {"blocks for 0 and 1, attribute 2 unread", {{0, 0x1000, ToBytes(kTriangle)}, {1, 0x2000, ToBytes(kTriangle)}},
         true},
        {"no block at all", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EglRecords egl;
        Es2Calls gl(egl.Writer());
        Start(egl, gl);
        gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000)
            .VertexAttribPointer(1, 2, kFloat, 0, 0, 0x2000)
            .VertexAttribPointer(2, 4, kFloat, 0, 0, 0x3000)
            .EnableVertexAttribArray(1)
            .EnableVertexAttribArray(2)
            .DrawArrays(kTriangles, 0, 3, c.blocks);
        egl.SwapBuffers(1, 2, 1);
        MesaRun run = PlayOnMesa(egl.Writer(), *xvfb);
        ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
        EXPECT_FALSE(Contains(run.result.out, "Error call:")) << run.result.out;
        EXPECT_FALSE(Contains(run.result.out, "No enought Data")) << run.result.out;
        EXPECT_FALSE(Contains(run.result.out, "OGLES2 Error Code")) << run.result.out;
        ASSERT_EQ(1u, run.frames.size()) << run.result.Describe();
        // Without its block, position 0 is the attribute's current value: nothing shows.
        EXPECT_TRUE(Near(c.drawn ? kRed : kBlue, run.frames[0].Pixel(32, 24))) << Show(run.frames[0].Pixel(32, 24));
    }
}

// Indices uploaded into an element-array buffer (whole, then in part), the
// vertices in client blocks: the draw reads the vertices its largest index
// reaches, and is refused when that lies beyond the blocks.
TEST(Es2DrawRun, MesaDrawsClientVerticesByIndicesInAnElementBuffer)
{
    GX_START_XVFB(xvfb);
    struct Case
    {
        const char* what;
        std::vector<u16> update;  // written over indices 3 to 5
        bool drawn;
    };
    const Case cases[] = {
        {"indices within the block", {2, 1, 3}, true},
        {"an index beyond the block", {2, 1, 4000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EglRecords egl;
        Es2Calls gl(egl.Writer());
        Start(egl, gl);
        gl.Names(2050, 1, {6})
            .BindBuffer(kElementArrayBuffer, 6)
            .BufferData(kElementArrayBuffer, 12, 0x6100, ToBytes(std::vector<u16>{0, 1, 2, 0, 0, 0}))
            .BufferSubData(kElementArrayBuffer, 6, 6, 0x6200, ToBytes(c.update))
            .VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000)
            .DrawElements(kTriangles, 6, kUnsignedShort, {}, 0, {{0, 0x1000, ToBytes(kQuad)}});
        egl.SwapBuffers(1, 2, 1);
        MesaRun run = PlayOnMesa(egl.Writer(), *xvfb);
        ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
        EXPECT_FALSE(Contains(run.result.out, "OGLES2 Error Code")) << run.result.out;
        EXPECT_EQ(c.drawn ? 0u : 1u,
                  CountOccurrences(run.result.out, "GANDOLEX(M) glDrawElements: No enought Data. No Pointer replaced "
                                                   "with real memory. glDrawElements would crash.\n"
                                                   "GANDOLEX(M) Error call:glDrawElements 2042\n"))
            << run.result.out;
        ASSERT_EQ(1u, run.frames.size()) << run.result.Describe();
        const CapturedFrame& f = run.frames[0];
        EXPECT_TRUE(Near(c.drawn ? kRed : kBlue, f.Pixel(32, 24))) << Show(f.Pixel(32, 24));
        EXPECT_TRUE(Near(kBlue, f.Pixel(1, 1))) << Show(f.Pixel(1, 1));
    }
}

// Draws that would read past their buffers, or walk billions of vertices with
// nothing to read them from, are refused with a message before the driver
// sees them; the draw after each still plays.
TEST(Es2DrawRun, MesaIsSparedDrawsBeyondTheirBuffers)
{
    GX_START_XVFB(xvfb);
    const i32 kHuge = 0x7FFFFFFF;
    struct Case
    {
        const char* what;
        void (*draw)(Es2Calls& gl);
        const char* message;
    };
    const Case cases[] = {
        {"glDrawArrays, huge count over a 24-byte buffer",
         [](Es2Calls& gl) { gl.DrawArrays(kTriangles, 0, kHuge); },
         "glDrawArrays: vertex attribute 0 reads to byte 17179869176 of buffer 1, which holds 24. Not played."},
        {"glDrawArrays, first past the buffer",
         [](Es2Calls& gl) { gl.DrawArrays(kTriangles, 3, 3); },
         "glDrawArrays: vertex attribute 0 reads to byte 48 of buffer 1, which holds 24. Not played."},
        {"glDrawElements, huge count over a 12-byte element buffer",
         [](Es2Calls& gl) { gl.DrawElements(kTriangles, kHuge, kUnsignedShort, {}, 0); },
         "glDrawElements: the indices reach byte 4294967294 of element-array buffer 2, which holds 12. Not played."},
        {"glDrawElements, an index past the vertex buffer",
         [](Es2Calls& gl) {
             gl.BufferSubData(kElementArrayBuffer, 0, 2, 0x6300, ToBytes(std::vector<u16>{40000}))
                 .DrawElements(kTriangles, 3, kUnsignedShort, {}, 0);
         },
         "glDrawElements: vertex attribute 0 reads to byte 320008 of buffer 1, which holds 24. Not played."},
        {"glDrawArrays, huge count without any vertex array",
         [](Es2Calls& gl) { gl.Call(2040, gl.Fields().U32(kTypeGLuint, 0)).DrawArrays(kTriangles, 0, kHuge); },
         "glDrawArrays: 2147483647 vertices without a vertex array to read them from. Not played."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EglRecords egl;
        Es2Calls gl(egl.Writer());
        Start(egl, gl);
        gl.Names(2050, 2, {5, 6})
            .BindBuffer(kArrayBuffer, 5)
            .BufferData(kArrayBuffer, 24, 0x6000, ToBytes(kTriangle))
            .BindBuffer(kElementArrayBuffer, 6)
            .BufferData(kElementArrayBuffer, 12, 0x6100, ToBytes(kQuadIndices))
            .VertexAttribPointer(0, 2, kFloat, 0, 0, 0);
        c.draw(gl);
        gl.EnableVertexAttribArray(0).DrawArrays(kTriangles, 0, 3);
        egl.SwapBuffers(1, 2, 1);
        MesaRun run = PlayOnMesa(egl.Writer(), *xvfb);
        ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
        EXPECT_TRUE(Contains(run.result.out, std::string("GANDOLEX(M) ") + c.message + "\n")) << run.result.out;
        EXPECT_FALSE(Contains(run.result.out, "OGLES2 Error Code")) << run.result.out;
        ASSERT_EQ(1u, run.frames.size()) << run.result.Describe();
        EXPECT_TRUE(Near(kRed, run.frames[0].Pixel(32, 24))) << Show(run.frames[0].Pixel(32, 24));
    }
}

// A vertex shader given fragment-shader text fails to compile; its program is
// kept from the driver's linker (which does not survive it), the link is
// reported as failed with the shader's log, and the trace plays on.
TEST(Es2DrawRun, MesaIsSparedTheLinkOfAShaderThatFailedToCompile)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    egl.Setup(64, 48);
    Es2Calls gl(egl.Writer());
    // Text that no test compiles as a fragment shader: the driver's shader
    // cache, which knows sources that compiled before whatever their stage,
    // would let it pass the compile and fail only in the link.
    const std::string fragmentText = "precision mediump float;\n"
                                     "uniform vec4 uTint;\n"
                                     "void main() { gl_FragColor = uTint * 0.5; }\n";
    gl.CreateShader(11, kVertexShader)
        .ShaderSource(11, fragmentText)
        .CompileShader(11)
        .CreateShader(12, kFragmentShader)
        .ShaderSource(12, "precision mediump float;\n"
                          "uniform vec4 uColor;\n"
                          "void main() { gl_FragColor = uColor; }\n")
        .CompileShader(12)
        .CreateProgram(13)
        .AttachShader(13, 11)
        .AttachShader(13, 12)
        .LinkProgram(13)
        .UseProgram(13)
        .ClearColor(0.0f, 0.0f, 1.0f, 1.0f)
        .Clear(kColorBufferBit)
        .DrawArrays(kTriangles, 0, 3);
    egl.SwapBuffers(1, 2, 1);
    MesaRun run = PlayOnMesa(egl.Writer(), *xvfb);
    ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
    const std::string& out = run.result.out;
    const size_t report = out.find("GANDOLEX(M) Playback Link Status: 0 <Link Program: ");
    ASSERT_NE(std::string::npos, report) << out;
    // The shader's own compile log follows.
    EXPECT_NE(std::string::npos, out.find(" Log: 0:", report)) << out;
    ASSERT_EQ(1u, run.frames.size()) << run.result.Describe();
    EXPECT_TRUE(Near(kBlue, run.frames[0].Pixel(32, 24))) << Show(run.frames[0].Pixel(32, 24));
}

TEST(Es2DrawRun, TheRescaleHandsTheDriverTheRecordedViewportScaledOnce)
{
    GX_START_XVFB(xvfb);
    // Recorded on a 640x360 window; the live surface is 1280x720.
    EglRecords egl;
    egl.Setup(640, 360);
    Es2Calls gl(egl.Writer());
    gl.Viewport(10, 20, 640, 360);
    for (int i = 0; i < 3; ++i)
        gl.BindFramebuffer(0).DrawArrays(kTriangles, 0, 3);
    egl.SwapBuffers(1, 2, 1);

    TempDir dir;
    const std::string trace = dir.File("t.trace");
    ASSERT_TRUE(egl.Writer().WriteFile(trace));
    FakeGlScript().Set("eglQuerySurface.EGL_WIDTH", 1280).Set("eglQuerySurface.EGL_HEIGHT", 720)
        .WriteFile(dir.File("script"));
    ProcessResult r =
        RunPlayerProcess({trace}, FakeGlEnvironment(dir.File("log"), dir.File("script")), xvfb->Display());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    std::vector<std::string> viewports;
    for (const FakeGlCall& call : FakeGlLog::Load(dir.File("log")).All("glViewport"))
        viewports.push_back(call.line);
    const std::vector<std::string> expected = {"glViewport(10, 20, 640, 360)", "glViewport(20, 40, 1280, 720)",
                                               "glViewport(20, 40, 1280, 720)", "glViewport(20, 40, 1280, 720)"};
    EXPECT_EQ(expected, viewports) << r.out;
}

TEST(Es2DrawRun, TheCheckedInSampleIsWhatTheToolMakes)
{
    std::ifstream file(std::string(GX_SOURCE_DIR) + "/examples/sample.trace", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::vector<u8> checkedIn((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(checkedIn == sample::Scene().Bytes()) << "run build/default/tests/make-sample-trace";
}

TEST(Es2DrawRun, MesaPlaysTheSampleTriangleMovingAndChangingColour)
{
    GX_START_XVFB(xvfb);
    MesaRun run = PlayOnMesa(sample::Scene(), *xvfb);
    ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
    EXPECT_FALSE(Contains(run.result.out, "Error call:")) << run.result.out;
    ASSERT_EQ(static_cast<size_t>(sample::kFrames), run.frames.size()) << run.result.Describe();
    const Rgba clear = {26, 26, 51, 255};
    const CapturedFrame& first = run.frames.front();
    const CapturedFrame& last = run.frames.back();
    ASSERT_EQ(sample::kWidth, first.width);
    // The triangle's centre line at clip x = offset, y = 0.
    const int left = sample::kWidth / 4, right = 3 * sample::kWidth / 4, middle = sample::kHeight / 2;
    EXPECT_TRUE(Near(kRed, first.Pixel(left, middle))) << Show(first.Pixel(left, middle));
    EXPECT_TRUE(Near(clear, first.Pixel(right, middle))) << Show(first.Pixel(right, middle));
    EXPECT_TRUE(Near(kBlue, last.Pixel(right, middle))) << Show(last.Pixel(right, middle));
    EXPECT_TRUE(Near(clear, last.Pixel(left, middle))) << Show(last.Pixel(left, middle));
    EXPECT_TRUE(Near(clear, first.Pixel(0, 0))) << Show(first.Pixel(0, 0));
}

}  // namespace
