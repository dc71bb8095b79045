// Frame seeking of ES2 traces on Mesa under Xvfb: a frame played alone after
// the restore of the state it started from draws what the full playback drew
// for it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Es2HookFixture.h"
#include "gles2/Es2MesaRun.h"
#include "gles2/SeekRunChecks.h"
#include "gles2/Es2TraceCalls.h"
#include "support/EglRecords.h"
#include "support/TestPaths.h"

namespace {

using namespace es2trace;

const i32 kWidth = 64;
const i32 kHeight = 48;
const u32 kScissorTest = 0x0C11;
const u32 kBlend = 0x0BE2;
const u32 kTexture0 = 0x84C0;

// Whether the trace model tracks links, programs in use and shader sources:
// without them no sought frame can draw with a program.
bool TracksPrograms()
{
    std::unique_ptr<Es2Applied> a = ApplyEs2Calls([](Es2Calls& c) {
        c.CreateProgram(3).LinkProgram(3).UseProgram(3).CreateShader(1, kVertexShader).ShaderSource(1, "x");
    });
    return a->state.programs.Find(3)->linked && a->state.currentProgram.program == 3 &&
           a->state.shaders.Find(1)->source.length() != 0;
}

#define GX_NEEDS_PROGRAM_TRACKING()                                              \
    do {                                                                         \
        if (!TracksPrograms())                                                   \
            GTEST_SKIP() << "the link, use and shader-source hooks are not built"; \
    } while (0)

// Plays the trace whole, then each frame alone, and compares the pictures.
void ExpectEverySoughtFrameAsPlayed(const TraceWriter& w, const XvfbServer& xvfb, int frames,
                                    const std::vector<SeekProbe>& probes)
{
    TempDir dir;
    const std::string trace = dir.File("seek.trace");
    ASSERT_TRUE(w.WriteFile(trace));
    MesaRun full = PlayFileOnMesa(trace, {}, xvfb);
    ASSERT_TRUE(full.result.Succeeded()) << full.result.Describe();
    ASSERT_EQ(static_cast<size_t>(frames), full.frames.size()) << full.result.Describe();
    ExpectProbes(full.frames, probes);
    for (int n = 1; n <= frames; ++n) {
        SCOPED_TRACE("--frame=" + std::to_string(n));
        MesaRun sought = PlayFileOnMesa(trace, {"--frame=" + std::to_string(n)}, xvfb);
        ExpectCleanSeek(sought.result);
        ASSERT_EQ(1u, sought.frames.size()) << sought.result.Describe();
        ExpectSameFrame(full.frames[static_cast<size_t>(n - 1)], sought.frames[0], n);
    }
}

Es2Calls& Cap(Es2Calls& c, u16 id, u32 cap) { return c.Call(id, c.Fields().U32(kTypeGLenum, cap)); }

Es2Calls& Scissor(Es2Calls& c, i32 x, i32 y, i32 w, i32 h)
{
    return c.Call(2097, c.Fields().I32(kTypeGLint, x).I32(kTypeGLint, y).I32(kTypeGLsizei, w).I32(kTypeGLsizei, h));
}

Es2Calls& TexParameteri(Es2Calls& c, u32 pname, u32 value)
{
    return c.Call(2109, c.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, pname).U32(kTypeGLenum, value));
}

Es2Calls& Uniform1i(Es2Calls& c, i32 location, i32 value)
{
    return c.Call(2114, c.Fields().I32(kTypeGLint, location).I32(kTypeGLint, value));
}

const std::vector<float> kTriangle = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
const std::vector<float> kQuad = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

// State that carries across frames: a program and its uniform, a VBO, a
// scissor box, a texture with pixels and its parameters, client arrays, a
// framebuffer object, blending and the viewport.
TraceWriter CarriedStateScene()
{
    EglRecords egl;
    egl.Setup(kWidth, kHeight);
    Es2Calls gl(egl.Writer());
    u32 frame = 0;
    auto swap = [&] { egl.SwapBuffers(1, 2, ++frame, kWidth, kHeight); };

    // 1: the red triangle from a buffer on blue.
    gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight).ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl.Names(2050, 1, {21}).BindBuffer(kArrayBuffer, 21).BufferData(kArrayBuffer, 24, 0x100, ToBytes(kTriangle));
    gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    gl.Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    swap();

    // 2: blue, then green on white in the left half only.
    gl.Clear(kColorBufferBit).Uniform4f(0, 0.0f, 1.0f, 0.0f, 1.0f);
    Cap(gl, 2043, kScissorTest);
    Scissor(gl, 0, 0, kWidth / 2, kHeight);
    gl.ClearColor(1.0f, 1.0f, 1.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    swap();

    // 3: the same with the colour, the box and the clear colour frame 2 left
    // (each frame clears the whole window first: a frame's picture never
    // depends on the pixels of the one before).
    Cap(gl, 2039, kScissorTest);
    gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit);
    Cap(gl, 2043, kScissorTest);
    gl.ClearColor(1.0f, 1.0f, 1.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    swap();

    // 4: a 2x2 texture over the whole window, from client arrays.
    Cap(gl, 2039, kScissorTest);
    const std::vector<u8> texels = {255, 0, 0, 128, 0, 255, 0, 128, 0, 0, 255, 128, 255, 255, 0, 128};
    gl.Call(2001, gl.Fields().U32(kTypeGLenum, kTexture0));
    gl.Names(2054, 1, {31}).BindTexture(kTexture2D, 31);
    gl.TexImage2D(kTexture2D, 2, 2, kRgba, kUnsignedByte, 0x200, texels, 4);
    TexParameteri(gl, 0x2801, 0x2600);  // GL_TEXTURE_MIN_FILTER GL_NEAREST
    TexParameteri(gl, 0x2800, 0x2600);  // GL_TEXTURE_MAG_FILTER GL_NEAREST
    gl.TexturedProgram().UseProgram(13).Location(2077, 1, 13, "uTex");
    Uniform1i(gl, 1, 0);
    gl.BindBuffer(kArrayBuffer, 0).VertexAttribPointer(0, 2, kFloat, 0, 0, 0x3000);
    gl.Clear(kColorBufferBit).DrawArrays(0x0005, 0, 4, {{0, 0x3000, ToBytes(kQuad)}});
    swap();

    // 5: the same quad, half transparent over grey.
    Cap(gl, 2043, kBlend);
    gl.Call(2011, gl.Fields().U32(kTypeGLenum, 0x0302).U32(kTypeGLenum, 0x0303));
    gl.ClearColor(0.5f, 0.5f, 0.5f, 1.0f).Clear(kColorBufferBit);
    gl.DrawArrays(0x0005, 0, 4, {{0, 0x3000, ToBytes(kQuad)}});
    swap();

    // 6: into a framebuffer object first, then the flat program's buffer
    // triangle, blended, in a smaller viewport.
    gl.Names(2052, 1, {41}).BindFramebuffer(41);
    gl.Names(2054, 1, {42}).BindTexture(kTexture2D, 42);
    gl.TexImage2D(kTexture2D, 16, 16, kRgba, kUnsignedByte, 0, {}, 4);
    gl.Call(2048, gl.Fields()
                      .U32(kTypeGLenum, kFramebuffer)
                      .U32(kTypeGLenum, 0x8CE0)
                      .U32(kTypeGLenum, kTexture2D)
                      .U32(kTypeGLuint, 42)
                      .I32(kTypeGLint, 0));
    gl.Viewport(0, 0, 16, 16).ClearColor(1.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit);
    gl.BindFramebuffer(0).BindTexture(kTexture2D, 31).Viewport(8, 8, kWidth - 16, kHeight - 16);
    gl.UseProgram(3).BindBuffer(kArrayBuffer, 21).VertexAttribPointer(0, 2, kFloat, 0, 0, 0);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    swap();

    // 7: the framebuffer object kept from frame 6, the texture of frame 4
    // sampled over the window again.
    gl.Viewport(0, 0, kWidth, kHeight).Call(2039, gl.Fields().U32(kTypeGLenum, kBlend));
    gl.UseProgram(13).BindTexture(kTexture2D, 31).BindBuffer(kArrayBuffer, 0);
    gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0x3000);
    gl.Clear(kColorBufferBit).DrawArrays(0x0005, 0, 4, {{0, 0x3000, ToBytes(kQuad)}});
    swap();
    return egl.Writer();
}

TEST(Es2SeekRun, MesaDrawsEverySoughtFrameAsTheFullPlaybackDrewIt)
{
    GX_NEEDS_PROGRAM_TRACKING();
    GX_START_XVFB(xvfb);
    const std::vector<SeekProbe> probes = {
        {1, 32, 24, {255, 0, 0, 255}},    {2, 24, 24, {0, 255, 0, 255}},   {2, 2, 2, {255, 255, 255, 255}},
        {2, 60, 24, {0, 0, 255, 255}},    {3, 24, 24, {0, 255, 0, 255}},   {3, 60, 24, {0, 0, 255, 255}},
        {4, 2, 2, {0, 0, 255, 128}},      {4, 61, 45, {0, 255, 0, 128}},   {5, 2, 2, {64, 64, 191, 191}},
        {6, 32, 24, {0, 255, 0, 255}},    {6, 2, 2, {0, 0, 0, 255}},       {7, 61, 2, {255, 255, 0, 128}},
    };
    ExpectEverySoughtFrameAsPlayed(CarriedStateScene(), *xvfb, 7, probes);
}

// Frames that only clear keep their clear: the colour a frame sets, or the
// one an earlier frame left.
TEST(Es2SeekRun, MesaShowsTheClearOfASoughtFrameThatOnlyClears)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    egl.Setup(kWidth, kHeight);
    Es2Calls gl(egl.Writer());
    gl.ClearColor(0.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit);
    egl.SwapBuffers(1, 2, 1, kWidth, kHeight);
    gl.Clear(kColorBufferBit);
    egl.SwapBuffers(1, 2, 2, kWidth, kHeight);
    gl.ClearColor(1.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit);
    egl.SwapBuffers(1, 2, 3, kWidth, kHeight);
    const Rgba expected[] = {{0, 255, 0, 255}, {0, 255, 0, 255}, {255, 0, 255, 255}};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        MesaRun run = PlayOnMesa(egl.Writer(), *xvfb, {"--frame=" + std::to_string(n)});
        ExpectCleanSeek(run.result);
        ASSERT_EQ(1u, run.frames.size()) << run.result.Describe();
        EXPECT_TRUE(run.frames[0].IsUniform(expected[n - 1], 1)) << Show(run.frames[0].Pixel(0, 0));
    }
}

TEST(Es2SeekRun, MesaPlaysRandomFramesOfTheSampleCleanly)
{
    GX_NEEDS_PROGRAM_TRACKING();
    GX_START_XVFB(xvfb);
    // Restoring the EGL state between random frames can terminate the display,
    // which unloads the driver.
    MesaRun run =
        PlayFileOnMesa(SourcePath("examples/sample.trace"), {"--random", "--iterations=50"}, *xvfb);
    ExpectCleanSeek(run.result);
    EXPECT_EQ(49u, run.frames.size()) << run.result.Describe();
}

}  // namespace
