// The player executable replaying extension calls on Mesa under Xvfb: the
// recorded contents of a mapped buffer reach the live one, and an ES1 scene
// drawn into a texture through an OES framebuffer with a depth renderbuffer
// shows on the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExtTraceCalls.h"
#include "gles1/Es1TraceCalls.h"
#include "gles2/Es2MesaRun.h"
#include "gles2/Es2TraceCalls.h"
#include "gles2/SeekRunChecks.h"
#include "support/EglRecords.h"
#include "support/TestPaths.h"

namespace {

using exttrace::ExtCalls;

const Rgba kRed = {255, 0, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};

// A run with no failed call, no warning and the frames expected.
testing::AssertionResult PlayedCleanly(const MesaRun& run, size_t frames)
{
    if (!run.result.Succeeded())
        return testing::AssertionFailure() << run.result.Describe();
    if (Contains(run.result.out, "Error call:") || Contains(run.result.out, "WARNING"))
        return testing::AssertionFailure() << run.result.out;
    if (run.frames.size() != frames)
        return testing::AssertionFailure() << run.frames.size() << " frames\n" << run.result.Describe();
    return testing::AssertionSuccess();
}

TEST(ExtMesaRun, Es2UnmapUploadsTheRecordedBytes)
{
    using namespace es2trace;
    GX_START_XVFB(xvfb);
    const std::vector<float> triangle = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
    EglRecords egl;
    Es2Calls gl(egl.Writer());
    ExtCalls ext(egl.Writer(), 2);
    egl.Setup(64, 48);
    gl.FlatProgram(1.0f, 0.0f, 0.0f)
        .Viewport(0, 0, 64, 48)
        .ClearColor(0.0f, 0.0f, 1.0f, 1.0f)
        .Clear(kColorBufferBit)
        .EnableVertexAttribArray(0)
        .Names(2050, 1, {5})
        .BindBuffer(kArrayBuffer, 5)
        .BufferData(kArrayBuffer, 24, 0x6000, std::vector<u8>(24, 0))
        .VertexAttribPointer(0, 2, kFloat, 0, 0, 0);
    // The buffer held zeros (nothing to draw) until the mapped write.
    ext.MapBuffer(kArrayBuffer).UnmapBuffer(kArrayBuffer, ToBytes(triangle));
    gl.DrawArrays(kTriangles, 0, 3);
    egl.SwapBuffers(1, 2, 1);

    MesaRun run = PlayOnMesa(egl.Writer(), *xvfb);
    ASSERT_TRUE(PlayedCleanly(run, 1));
    EXPECT_TRUE(Near(kRed, run.frames[0].Pixel(32, 24))) << Show(run.frames[0].Pixel(32, 24));
    EXPECT_TRUE(Near(kBlue, run.frames[0].Pixel(1, 1))) << Show(run.frames[0].Pixel(1, 1));
}

// Frame f (from 0) of an ES1 scene: frame 0 makes texture 7 (32x32), the
// framebuffer 10 drawing into it and its depth renderbuffer 11. Each frame
// clears the texture to `background`, draws a green triangle near the eye and
// then a background-coloured quad behind it (which the depth test keeps off
// the triangle), then draws the texture on a quad in the middle of the blue
// window (or a viewport of `showWidth` x `showHeight` at its corner).
// Without `drawInto` the frame only draws the texture on the window.
void Es1TextureFrame(EglRecords& egl, int f, const float background[3], bool drawInto = true, i32 showWidth = 64,
                     i32 showHeight = 48)
{
    using namespace es1trace;
    const u32 kColorAttachment = 0x8CE0, kDepthAttachment = 0x8D00, kDepthComponent16 = 0x81A5;
    const u32 kDepthTest = 0x0B71, kDepthBufferBit = 0x0100, kMinFilter = 0x2801, kNearest = 0x2600;
    Es1Calls gl(egl.Writer());
    ExtCalls ext(egl.Writer(), 1);
    if (f == 0) {
        StartEs1(egl, 64, 48);
        gl.MatrixMode(kProjection).LoadIdentity().MatrixMode(kModelview).LoadIdentity();
        gl.Names(3054, 1, {7})
            .Bind(3005, kTexture2D, 7)
            .Call(3136, gl.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, kMinFilter).I32(kTypeGLint, kNearest))
            .TexImage2D(32, 32, kRgba, kUnsignedByte, 0x3000, std::vector<u8>(32 * 32 * 4, 0));
        ext.GenFramebuffers({10})
            .BindFramebuffer(10)
            .FramebufferTexture2D(kColorAttachment, kTexture2D, 7)
            .GenRenderbuffers({11})
            .BindRenderbuffer(11)
            .RenderbufferStorage(kDepthComponent16, 32, 32)
            .FramebufferRenderbuffer(kDepthAttachment, 11);
    } else if (drawInto) {
        ext.BindFramebuffer(10);
    }
    const std::vector<float> nearTriangle = {-0.8f, -0.8f, -0.5f, 0.8f, -0.8f, -0.5f, 0.0f, 0.8f, -0.5f};
    const std::vector<float> farQuad = {-1, -1, 0.5f, 1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f};
    if (drawInto) {
        gl.Viewport(0, 0, 32, 32)
            .Enums(3034, {kTexture2D})
            .ClearColor(background[0], background[1], background[2], 1.0f)
            .Clear(kColorBufferBit | kDepthBufferBit)
            .Enable(kDepthTest)
            .EnableClientState(kVertexArray)
            .Enums(3035, {kTexCoordArray})
            .VertexPointer(3, kFloat, 0x1000)
            .Color4f(0.0f, 1.0f, 0.0f, 1.0f)
            .DrawArrays(kTriangles, 0, 3, {{2, 0x1000, ToBytes(nearTriangle)}})
            .Color4f(background[0], background[1], background[2], 1.0f)
            .DrawArrays(kTriangleStrip, 0, 4, {{2, 0x1000, ToBytes(farQuad)}});
        ext.BindFramebuffer(0);
    }
    const std::vector<float> quad = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    const std::vector<float> texCoords = {0, 0, 1, 0, 0, 1, 1, 1};
    gl.Viewport(0, 0, showWidth, showHeight)
        .Enums(3034, {kDepthTest})
        .ClearColor(0.0f, 0.0f, 1.0f, 1.0f)
        .Clear(kColorBufferBit)
        .Color4f(1.0f, 1.0f, 1.0f, 1.0f)
        .Enable(kTexture2D)
        .EnableClientState(kTexCoordArray)
        .VertexPointer(2, kFloat, 0x1000)
        .TexCoordPointer(2, kFloat, 0x2000)
        .DrawArrays(kTriangleStrip, 0, 4, {{2, 0x1000, ToBytes(quad)}, {6, 0x2000, ToBytes(texCoords)}});
    egl.SwapBuffers(1, 2, static_cast<u32>(f + 1), 64, 48);
}

TEST(ExtMesaRun, Es1DrawsIntoATextureThroughAnOesFramebuffer)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    const float red[3] = {1.0f, 0.0f, 0.0f};
    Es1TextureFrame(egl, 0, red);

    MesaRun run = PlayOnMesa(egl.Writer(), *xvfb);
    ASSERT_TRUE(PlayedCleanly(run, 1));
    const CapturedFrame& f = run.frames[0];
    const Rgba green = {0, 255, 0, 255};
    // The triangle in the middle of the texture, its red background around
    // it, the window's blue outside the quad.
    EXPECT_TRUE(Near(green, f.Pixel(32, 24))) << Show(f.Pixel(32, 24));
    EXPECT_TRUE(Near(kRed, f.Pixel(18, 14))) << Show(f.Pixel(18, 14));
    EXPECT_TRUE(Near(kBlue, f.Pixel(1, 1))) << Show(f.Pixel(1, 1));
}

// A frame played alone after the restore of the ES1 state it started from
// (the framebuffer, its texture and renderbuffer all made in frame 1) draws
// what the full playback drew for it.
TEST(ExtMesaRun, Es1FramesSoughtAloneDrawIntoTheFramebufferOfFrameOne)
{
    GX_START_XVFB(xvfb);
    const float backgrounds[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}};
    EglRecords egl;
    for (int f = 0; f < 3; ++f)
        Es1TextureFrame(egl, f, backgrounds[f]);
    TempDir dir;
    const std::string trace = dir.File("seek.trace");
    ASSERT_TRUE(egl.Writer().WriteFile(trace));

    MesaRun full = PlayFileOnMesa(trace, {}, *xvfb);
    ASSERT_TRUE(PlayedCleanly(full, 3));
    const Rgba green = {0, 255, 0, 255};
    const Rgba yellow = {255, 255, 0, 255};
    const Rgba magenta = {255, 0, 255, 255};
    EXPECT_TRUE(Near(green, full.frames[1].Pixel(32, 24))) << Show(full.frames[1].Pixel(32, 24));
    EXPECT_TRUE(Near(yellow, full.frames[1].Pixel(18, 14))) << Show(full.frames[1].Pixel(18, 14));
    EXPECT_TRUE(Near(magenta, full.frames[2].Pixel(18, 14))) << Show(full.frames[2].Pixel(18, 14));

    for (int n = 2; n <= 3; ++n) {
        SCOPED_TRACE("--frame=" + std::to_string(n));
        MesaRun sought = PlayFileOnMesa(trace, {"--frame=" + std::to_string(n)}, *xvfb);
        ASSERT_TRUE(PlayedCleanly(sought, 1));
        const CapturedFrame& played = full.frames[static_cast<size_t>(n - 1)];
        ASSERT_EQ(played.width, sought.frames[0].width);
        ASSERT_EQ(played.height, sought.frames[0].height);
        for (int y = 0; y < played.height; ++y)
            for (int x = 0; x < played.width; ++x)
                ASSERT_TRUE(Near(played.Pixel(x, y), sought.frames[0].Pixel(x, y)))
                    << "(" << x << ", " << y << "): played " << Show(played.Pixel(x, y)) << ", sought "
                    << Show(sought.frames[0].Pixel(x, y));
    }
}

// Frames that only show the texture an earlier frame drew: a sought frame
// finds what that frame drew in it, also in a sequence and in random order.
TEST(ExtMesaRun, Es1FramesSoughtAloneShowTheTextureEarlierFramesDrew)
{
    GX_START_XVFB(xvfb);
    const float red[3] = {1, 0, 0}, yellow[3] = {1, 1, 0};
    EglRecords egl;
    Es1TextureFrame(egl, 0, red);
    Es1TextureFrame(egl, 1, red, false);
    Es1TextureFrame(egl, 2, yellow);
    Es1TextureFrame(egl, 3, yellow, false);
    Es1TextureFrame(egl, 4, yellow, false);
    TempDir dir;
    const std::string trace = dir.File("seek.trace");
    ASSERT_TRUE(egl.Writer().WriteFile(trace));
    const std::vector<SeekProbe> probes = {{2, 18, 14, kRed}, {2, 32, 24, {0, 255, 0, 255}}, {5, 18, 14, {255, 255, 0, 255}}};
    ExpectEverySeekAsPlayed(trace, *xvfb, 5, probes);
}

// Texture 7 drawn in frame 1, its mipmaps made by glGenerateMipmapOES, then
// sampled only minified: the 4x4 quad of an 8x8 viewport reads level 3,
// which holds colour only as made from the drawn level 0.
TEST(ExtMesaRun, Es1FramesSoughtAloneShowMipmapsMadeFromTheDrawnTexture)
{
    GX_START_XVFB(xvfb);
    const float red[3] = {1, 0, 0};
    EglRecords egl;
    Es1TextureFrame(egl, 0, red);
    using es1trace::kTexture2D;
    ExtCalls ext(egl.Writer(), 1);
    ext.Call(4029, ext.Fields().U32(kTypeGLenum, kTexture2D));
    // GL_TEXTURE_MIN_FILTER GL_NEAREST_MIPMAP_NEAREST
    es1trace::Es1Calls gl(egl.Writer());
    gl.Call(3136, gl.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, 0x2801).I32(kTypeGLint, 0x2700));
    for (int f = 1; f < 4; ++f)
        Es1TextureFrame(egl, f, red, false, 8, 8);
    TempDir dir;
    const std::string trace = dir.File("mipmaps.trace");
    ASSERT_TRUE(egl.Writer().WriteFile(trace));
    const std::vector<SeekProbe> probes = {{2, 4, 43, {112, 144, 0, 255}}, {4, 4, 43, {112, 144, 0, 255}}, {4, 20, 20, kBlue}};
    ExpectEverySeekAsPlayed(trace, *xvfb, 4, probes);
}

}  // namespace
