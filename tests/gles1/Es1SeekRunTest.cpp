// Frame seeking of ES1 traces on Mesa under Xvfb: a frame played after the
// restore of the ES1 state it started from draws what the full playback drew
// for it, whether it is the only frame sought or one of a sequence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gles1/Es1TraceCalls.h"
#include "gles2/Es2MesaRun.h"
#include "gles2/SeekRunChecks.h"
#include "support/EglRecords.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/Xvfb.h"

namespace {

using namespace es1trace;

const i32 kWidth = 64;
const i32 kHeight = 48;
const u32 kLighting = 0x0B50, kLight0 = 0x4000, kDiffuse = 0x1201, kPosition = 0x1203;
const u32 kLightModelAmbient = 0x0B53, kFrontAndBack = 0x0408, kAmbient = 0x1200;
const u32 kTextureEnv = 0x2300, kTextureEnvMode = 0x2200, kReplace = 0x1E01;
const u32 kMinFilter = 0x2801, kMagFilter = 0x2800, kNearest = 0x2600;
const u32 kFog = 0x0B60, kFogMode = 0x0B65, kLinear = 0x2601, kFogStart = 0x0B63, kFogEnd = 0x0B64;
const u32 kFogColor = 0x0B66, kBlend = 0x0BE2, kOne = 1;
const u32 kArrayBuffer = 0x8892, kElementArrayBuffer = 0x8893, kStaticDraw = 0x88E4;

const std::vector<float> kTriangle = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
const std::vector<float> kRedColours = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
const std::vector<float> kQuad = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
const std::vector<float> kQuadUv = {0, 0, 1, 0, 0, 1, 1, 1};

// Eight frames whose state carries from frame to frame; each clears the whole
// window first, so that no picture depends on the one before.
TraceWriter CarriedStateScene()
{
    EglRecords egl;
    StartEs1(egl, kWidth, kHeight);
    Es1Calls gl(egl.Writer());
    u32 frame = 0;
    auto swap = [&] { egl.SwapBuffers(1, 2, ++frame, kWidth, kHeight); };
    const ClientBlock triangle = {2, 0x1000, ToBytes(kTriangle)};
    const ClientBlock colours = {0, 0x2000, ToBytes(kRedColours)};
    const ClientBlock quad = {2, 0x1000, ToBytes(kQuad)};
    const ClientBlock uv = {6, 0x3000, ToBytes(kQuadUv)};

    // 1: an orthographic projection that halves everything; the red triangle
    // from client arrays, moved right, on blue.
    gl.Viewport(0, 0, kWidth, kHeight).ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit);
    gl.MatrixMode(kProjection).LoadIdentity().Floats(3101, {-2, 2, -2, 2, -1, 1});
    gl.MatrixMode(kModelview).LoadIdentity().Translatef(0.5f, 0, 0);
    gl.EnableClientState(kVertexArray).EnableClientState(kColorArray);
    gl.VertexPointer(2, kFloat, 0x1000).ColorPointer(4, kFloat, 0x2000);
    gl.DrawArrays(kTriangles, 0, 3, {colours, triangle});
    swap();

    // 2: the same arrays, then a green one pushed left of it; the push is
    // left on the stack.
    gl.Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3, {colours, triangle});
    gl.Enums(3035, {kColorArray}).Color4f(0, 1, 0, 1).PushMatrix().Translatef(-1.0f, 0, 0);
    gl.DrawArrays(kTriangles, 0, 3, {triangle});
    swap();

    // 3: the pushed matrix still applies; a lit quad under it, the stack
    // popped after.
    gl.Clear(kColorBufferBit).Enable(kLighting).Enable(kLight0);
    gl.Params(3080, {kLight0, kDiffuse}, {1, 1, 1, 1}).Params(3080, {kLight0, kPosition}, {0, 0, 1, 0});
    gl.Params(3076, {kLightModelAmbient}, {0, 0, 0, 1}).Params(3090, {kFrontAndBack, kAmbient}, {0, 0, 0, 1});
    gl.Params(3090, {kFrontAndBack, kDiffuse}, {1, 1, 1, 1});
    // Light 0 yellow; light 1 a dim blue point light with the attenuation and
    // cut-off it started with.
    gl.Params(3080, {kLight0, kDiffuse}, {1, 1, 0, 1}).Enable(kLight0 + 1);
    gl.Params(3080, {kLight0 + 1, kDiffuse}, {0, 0, 0.5f, 1}).Params(3080, {kLight0 + 1, kPosition}, {0, 0, 1, 1});
    gl.DrawArrays(kTriangleStrip, 0, 4, {quad});
    gl.PopMatrix();
    swap();

    // 4: lighting kept; a 2x2 texture replacing the colour, on the quad at the right.
    gl.Clear(kColorBufferBit).Enums(3034, {kLighting});
    gl.Names(3054, 1, {7}).Bind(3005, kTexture2D, 7);
    gl.Call(3136, gl.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, kMinFilter).I32(kTypeGLint, kNearest));
    gl.Call(3136, gl.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, kMagFilter).I32(kTypeGLint, kNearest));
    gl.TexImage2D(2, 2, kRgba, kUnsignedByte, 0x4000,
                  {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    gl.Call(3129, gl.Fields().U32(kTypeGLenum, kTextureEnv).U32(kTypeGLenum, kTextureEnvMode).I32(kTypeGLint, kReplace));
    gl.Enable(kTexture2D).EnableClientState(kTexCoordArray).TexCoordPointer(2, kFloat, 0x3000);
    gl.DrawArrays(kTriangleStrip, 0, 4, {quad, uv});
    swap();

    // 5: the texture and its environment kept, under linear fog towards red,
    // added to a grey clear.
    gl.ClearColor(0.25f, 0.25f, 0.25f, 1.0f).Clear(kColorBufferBit);
    gl.Enable(kFog).Call(3042, gl.Fields().U32(kTypeGLenum, kFogMode).F32(kTypeGLfloat, kLinear));
    gl.Call(3042, gl.Fields().U32(kTypeGLenum, kFogStart).F32(kTypeGLfloat, 0));
    gl.Call(3042, gl.Fields().U32(kTypeGLenum, kFogEnd).F32(kTypeGLfloat, 2));
    gl.Params(3043, {kFogColor}, {1, 0, 0, 1});
    gl.Enable(kBlend).Enums(3006, {kOne, kOne});
    gl.Translatef(0, 0, -0.5f).DrawArrays(kTriangleStrip, 0, 4, {quad, uv});
    swap();

    // 6: fog, blending, texturing off; the triangle from a vertex buffer in
    // the colour the current colour kept since frame 2.
    gl.Enums(3034, {kFog}).Enums(3034, {kBlend}).Enums(3034, {kTexture2D}).Enums(3035, {kTexCoordArray});
    gl.Clear(kColorBufferBit);
    gl.Names(3053, 1, {21}).Bind(3004, kArrayBuffer, 21);
    gl.Call(3007, gl.Fields()
                      .U32(kTypeGLenum, kArrayBuffer)
                      .I32(kTypeGLsizeiptr, 24)
                      .Block(0x5000, ToBytes(kTriangle))
                      .U32(kTypeGLenum, kStaticDraw));
    gl.VertexPointer(2, kFloat, 0).Bind(3004, kArrayBuffer, 0);
    gl.DrawArrays(kTriangles, 0, 3);
    swap();

    // 7: the buffer-backed array and everything else as frame 6 left them.
    gl.Clear(kColorBufferBit).Color4f(1, 1, 0, 1).DrawArrays(kTriangles, 0, 3);
    gl.Names(3053, 1, {22}).Bind(3004, kElementArrayBuffer, 22);
    gl.Call(3007, gl.Fields()
                      .U32(kTypeGLenum, kElementArrayBuffer)
                      .I32(kTypeGLsizeiptr, 12)
                      .Block(0x6000, ToBytes(std::vector<u16>{0, 1, 2, 2, 1, 3}))
                      .U32(kTypeGLenum, kStaticDraw));
    swap();

    // 8: the quad from client vertices, indexed from the element buffer of
    // frame 7 (the draw reads the indices the restore stored to know how many
    // vertices it takes).
    gl.Clear(kColorBufferBit).VertexPointer(2, kFloat, 0x1000);
    gl.DrawElements(kTriangles, 6, kUnsignedShort, {}, 0, {quad});
    swap();
    return egl.Writer();
}

const int kFrames = 8;

// Pixels of the full playback that show each frame drew what it should.
const std::vector<SeekProbe> kProbes = {
    {1, 40, 24, {255, 0, 0, 255}},   {1, 24, 24, {0, 0, 255, 255}},     {2, 40, 24, {255, 0, 0, 255}},
    {2, 24, 24, {0, 255, 0, 255}},   {3, 24, 24, {255, 255, 104, 255}},   {3, 40, 24, {0, 0, 255, 255}},
    {4, 36, 27, {255, 0, 0, 255}},   {4, 43, 20, {255, 255, 255, 255}}, {4, 24, 24, {0, 0, 255, 255}},
    {6, 40, 24, {0, 255, 0, 255}},   {6, 24, 24, {64, 64, 64, 255}},    {7, 40, 24, {255, 255, 0, 255}},
    {8, 40, 24, {255, 255, 0, 255}},  {8, 24, 24, {64, 64, 64, 255}},
};

class Es1SeekRun : public testing::Test
{
protected:
    void SetUp() override
    {
        m_trace = m_dir.File("seek.trace");
        ASSERT_TRUE(CarriedStateScene().WriteFile(m_trace));
    }

    // The full playback, checked against the probes.
    MesaRun PlayWhole(const XvfbServer& xvfb)
    {
        MesaRun full = PlayFileOnMesa(m_trace, {}, xvfb);
        EXPECT_TRUE(full.result.Succeeded()) << full.result.Describe();
        EXPECT_EQ(static_cast<size_t>(kFrames), full.frames.size()) << full.result.Describe();
        ExpectProbes(full.frames, kProbes);
        return full;
    }

    TempDir m_dir;
    std::string m_trace;
};

TEST_F(Es1SeekRun, MesaDrawsEveryFrameSoughtAloneAsTheFullPlaybackDrewIt)
{
    GX_START_XVFB(xvfb);
    const MesaRun full = PlayWhole(*xvfb);
    ASSERT_EQ(static_cast<size_t>(kFrames), full.frames.size());
    for (int n = 1; n <= kFrames; ++n) {
        SCOPED_TRACE("--frame=" + std::to_string(n));
        MesaRun sought = PlayFileOnMesa(m_trace, {"--frame=" + std::to_string(n)}, *xvfb);
        ExpectCleanSeek(sought.result);
        ASSERT_EQ(1u, sought.frames.size()) << sought.result.Describe();
        ExpectSameFrame(full.frames[static_cast<size_t>(n - 1)], sought.frames[0], n);
    }
}

// Frames sought one after another in one run: each restore starts from what
// the frame before it left (unchanged textures and buffers are not uploaded
// again, the matrix stacks are unwound from their depth).
TEST_F(Es1SeekRun, MesaDrawsFramesSoughtInSequenceAsTheFullPlaybackDrewThem)
{
    GX_START_XVFB(xvfb);
    const MesaRun full = PlayWhole(*xvfb);
    ASSERT_EQ(static_cast<size_t>(kFrames), full.frames.size());
    // Every frame but the last, in order; then the frames of an unseeded random run.
    MesaRun sequence = PlayFileOnMesa(m_trace, {"--frame=-1"}, *xvfb);
    ExpectCleanSeek(sequence.result);
    ASSERT_EQ(static_cast<size_t>(kFrames - 1), sequence.frames.size()) << sequence.result.Describe();
    for (int n = 1; n < kFrames; ++n)
        ExpectSameFrame(full.frames[static_cast<size_t>(n - 1)], sequence.frames[static_cast<size_t>(n - 1)], n);

    const int iterations = 25;
    // Seeking frame 1 after others restores an EGL state without a display,
    // which unloads the driver.
    MesaRun random =
        PlayFileOnMesa(m_trace, {"--random", "--iterations=" + std::to_string(iterations)}, *xvfb, true);
    ExpectCleanSeek(random.result);
    ASSERT_EQ(static_cast<size_t>(iterations - 1), random.frames.size()) << random.result.Describe();
    // The player never seeds rand(): its frames are those of seed 1.
    srand(1);
    for (int i = 0; i < iterations - 1; ++i) {
        const int n = rand() % kFrames + 1;
        SCOPED_TRACE("random pick " + std::to_string(i));
        ExpectSameFrame(full.frames[static_cast<size_t>(n - 1)], random.frames[static_cast<size_t>(i)], n);
    }
}

}  // namespace
