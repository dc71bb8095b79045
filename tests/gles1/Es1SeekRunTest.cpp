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
const std::vector<float> kLeftQuad = {-0.9f, -0.5f, -0.1f, -0.5f, -0.9f, 0.5f, -0.1f, 0.5f};
const std::vector<float> kRightQuad = {0.1f, -0.5f, 0.9f, -0.5f, 0.1f, 0.5f, 0.9f, 0.5f};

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

    ExpectRandomSeekAsPlayed(m_trace, *xvfb, full, kFrames, 25);
}

// ---- scenes of one kind of carried state each ----

const u32 kTexture = 0x1702, kTexture0 = 0x84C0, kModulate = 0x2100, kRepeat = 0x2901;
const u32 kWrapS = 0x2802, kWrapT = 0x2803, kClipPlane0 = 0x3000, kPoints = 0x0000;
const u32 kAmbientAndDiffuse = 0x1602, kSpotCutoff = 0x1206, kLinearAttenuation = 0x1208, kSpotDirection = 0x1204, kSpecular = 0x1202;
const u32 kPointSizeMax = 0x8127, kPointDistanceAttenuation = 0x8129;

Es1Calls& TexParameteri(Es1Calls& gl, u32 pname, u32 value)
{
    return gl.Call(3136, gl.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, pname).I32(kTypeGLint, static_cast<i32>(value)));
}

Es1Calls& Lightf(Es1Calls& gl, u32 light, u32 pname, float value)
{
    return gl.Call(3079, gl.Fields().U32(kTypeGLenum, light).U32(kTypeGLenum, pname).F32(kTypeGLfloat, value));
}

Es1Calls& ClipPlanef(Es1Calls& gl, u32 plane, const std::vector<float>& equation)
{
    return gl.Call(3016, gl.Fields().U32(kTypeGLenum, plane).ItemF32(kTypeGLfloat, 0x7000, equation));
}

// A 2x2 texture of nearest texels that repeats, bound to the active unit.
Es1Calls& Texture2x2(Es1Calls& gl, u32 name, u64 address, const std::vector<u8>& texels)
{
    gl.Names(3054, 1, {name}).Bind(3005, kTexture2D, name);
    for (u32 pname : {kMinFilter, kMagFilter})
        TexParameteri(gl, pname, kNearest);
    for (u32 pname : {kWrapS, kWrapT})
        TexParameteri(gl, pname, kRepeat);
    return gl.TexImage2D(2, 2, kRgba, kUnsignedByte, address, texels);
}

struct SeekScene
{
    const char* what;
    TraceWriter (*build)();
    int frames;
    std::vector<SeekProbe> probes;
};

const ClientBlock kQuadBlock = {2, 0x1000, ToBytes(kQuad)};
const std::vector<float> kQuadNormals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
const ClientBlock kNormalBlock = {1, 0x2000, ToBytes(kQuadNormals)};

// Frame writer of a scene: the ES1 context of the window, a swap per frame.
struct SceneFrames
{
    SceneFrames() : gl(egl.Writer()) { StartEs1(egl, kWidth, kHeight); }
    void Swap() { egl.SwapBuffers(1, 2, ++frame, kWidth, kHeight); }
    // The quad with its normals from client arrays, on a clear of that colour.
    void StartLitQuad(float r, float g, float b)
    {
        gl.Viewport(0, 0, kWidth, kHeight).ClearColor(r, g, b, 1);
        gl.EnableClientState(kVertexArray).EnableClientState(kNormalArray);
        gl.VertexPointer(2, kFloat, 0x1000).NormalPointer(kFloat, 0x2000);
    }
    void LitQuadFrame()
    {
        gl.Clear(kColorBufferBit).DrawArrays(kTriangleStrip, 0, 4, {kQuadBlock, kNormalBlock});
        Swap();
    }
    EglRecords egl;
    Es1Calls gl;
    u32 frame = 0;
};

// Lights 1 and 2 with only some parameters set: the others as OpenGL ES
// starts them (a spot cut-off of 180, a constant attenuation of 1); the
// material set from frame 2 on.
TraceWriter LightsScene()
{
    SceneFrames f;
    Es1Calls& gl = f.gl;
    f.StartLitQuad(0, 0, 0);
    gl.Enable(kLighting).Enable(kLight0 + 1);
    gl.Params(3080, {kLight0 + 1, kDiffuse}, {0, 0.75f, 0, 1}).Params(3080, {kLight0 + 1, kPosition}, {0, 0, 1, 0});
    f.LitQuadFrame();
    // The material's ambient and diffuse in one call: the quad turns darker.
    gl.Params(3090, {kFrontAndBack, kAmbientAndDiffuse}, {0.5f, 0.5f, 0.5f, 1});
    f.LitQuadFrame();
    // A red point light next to the quad, half as strong at each unit away.
    gl.Enable(kLight0 + 2).Params(3080, {kLight0 + 2, kDiffuse}, {1, 0, 0, 1});
    gl.Params(3080, {kLight0 + 2, kPosition}, {-0.5f, 0, 0.5f, 1});
    Lightf(gl, kLight0 + 2, kLinearAttenuation, 1.0f);
    f.LitQuadFrame();
    // Light 1 now a narrow spot above the quad's lower left corner.
    Lightf(gl, kLight0 + 1, kSpotCutoff, 30.0f);
    gl.Params(3080, {kLight0 + 1, kPosition}, {-0.5f, -0.5f, 1, 1}).Params(3080, {kLight0 + 1, kSpotDirection}, {0, 0, -1});
    f.LitQuadFrame();
    return f.egl.Writer();
}

// Positions and planes set under one modelview and drawn under another: GL
// keeps them where the modelview of their call put them.
TraceWriter EyeSpaceScene()
{
    SceneFrames f;
    Es1Calls& gl = f.gl;
    f.StartLitQuad(0, 0, 0.5f);
    // A plane that keeps x <= 0 of the quad moved right: x <= 0.25 in the eye.
    gl.MatrixMode(kModelview).Translatef(0.25f, 0, 0);
    ClipPlanef(gl, kClipPlane0, {-1, 0, 0, 0}).Enable(kClipPlane0);
    gl.Enable(kLighting).Enable(kLight0).Params(3080, {kLight0, kSpecular}, {0, 0, 0, 1});
    f.LitQuadFrame();
    // The quad back in the middle; the plane stays at 0.25.
    gl.LoadIdentity();
    f.LitQuadFrame();
    // A point light given right of the quad under a quarter turn: above it.
    gl.PushMatrix().Rotatef(90, 0, 0, 1).Params(3080, {kLight0, kPosition}, {0.6f, 0, 0.3f, 1}).PopMatrix();
    f.LitQuadFrame();
    // A spot given along +x under a quarter turn back: it points down. A
    // second plane given under the same turn keeps y <= 0.3.
    gl.Rotatef(-90, 0, 0, 1).Params(3080, {kLight0, kSpotDirection}, {1, 0, -1});
    Lightf(gl, kLight0, kSpotCutoff, 60.0f);
    ClipPlanef(gl, kClipPlane0 + 1, {1, 0, 0, 0.3f}).Enable(kClipPlane0 + 1).LoadIdentity();
    f.LitQuadFrame();
    f.LitQuadFrame();
    return f.egl.Writer();
}

// Points that rely on the distance attenuation and the largest size the
// driver starts with.
TraceWriter PointsScene()
{
    SceneFrames f;
    Es1Calls& gl = f.gl;
    const std::vector<float> corner = {-0.9f, -0.9f};
    const std::vector<float> middle = {0.4f, 0.3f};
    const ClientBlock cornerBlock = {2, 0x1000, ToBytes(corner)};
    const ClientBlock middleBlock = {2, 0x1000, ToBytes(middle)};
    gl.Viewport(0, 0, kWidth, kHeight).ClearColor(0, 0, 0, 1).EnableClientState(kVertexArray);
    gl.VertexPointer(2, kFloat, 0x1000).Color4f(1, 1, 0, 1);
    // Larger than the default clamp of a state that guessed it.
    gl.Floats(3108, {70});
    gl.Clear(kColorBufferBit).DrawArrays(kPoints, 0, 1, {cornerBlock});
    f.Swap();
    // A point one unit away keeps its size with the default attenuation.
    gl.Floats(3108, {12}).Translatef(0, 0, -1);
    gl.Clear(kColorBufferBit).DrawArrays(kPoints, 0, 1, {middleBlock});
    f.Swap();
    gl.Call(3104, gl.Fields().U32(kTypeGLenum, kPointSizeMax).F32(kTypeGLfloat, 8));
    gl.Clear(kColorBufferBit).DrawArrays(kPoints, 0, 1, {middleBlock});
    f.Swap();
    gl.Params(3105, {kPointDistanceAttenuation}, {0, 0, 1}).Call(3104, gl.Fields().U32(kTypeGLenum, kPointSizeMax).F32(kTypeGLfloat, 64));
    gl.Clear(kColorBufferBit).DrawArrays(kPoints, 0, 1, {middleBlock});
    f.Swap();
    return f.egl.Writer();
}

// Two textured units with a texture matrix each, their stacks pushed and
// popped across frames. Unit 1's mirror is set in frame 2; from frame 3 on
// only unit 0's matrix changes, with unit 0 active, which must not cost
// unit 1 its mirror.
TraceWriter TextureMatricesScene()
{
    SceneFrames f;
    Es1Calls& gl = f.gl;
    const ClientBlock uv0 = {6, 0x3000, ToBytes(kQuadUv)};
    const ClientBlock uv1 = {7, 0x4000, ToBytes(kQuadUv)};
    const ClientBlock left = {2, 0x1000, ToBytes(kLeftQuad)};
    const ClientBlock right = {2, 0x1000, ToBytes(kRightQuad)};
    gl.Viewport(0, 0, kWidth, kHeight).ClearColor(0, 0, 0, 1).EnableClientState(kVertexArray);
    gl.VertexPointer(2, kFloat, 0x1000);
    // Unit 0: red, green / blue, white, replacing; unit 1: white below and
    // dark grey above, modulating.
    gl.Enums(3001, {kTexture0}).Enable(kTexture2D);
    Texture2x2(gl, 7, 0x5000, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    gl.Call(3129, gl.Fields().U32(kTypeGLenum, kTextureEnv).U32(kTypeGLenum, kTextureEnvMode).I32(kTypeGLint, kReplace));
    gl.Enums(3015, {kTexture0}).EnableClientState(kTexCoordArray).TexCoordPointer(2, kFloat, 0x3000);
    gl.Enums(3001, {kTexture0 + 1}).Enable(kTexture2D);
    Texture2x2(gl, 8, 0x6000, {255, 255, 255, 255, 255, 255, 255, 255, 64, 64, 64, 255, 64, 64, 64, 255});
    gl.Call(3129, gl.Fields().U32(kTypeGLenum, kTextureEnv).U32(kTypeGLenum, kTextureEnvMode).I32(kTypeGLint, kModulate));
    gl.Enums(3015, {kTexture0 + 1}).EnableClientState(kTexCoordArray).TexCoordPointer(2, kFloat, 0x4000);
    // 1: unit 0's pattern moved half a texture across.
    gl.MatrixMode(kTexture).Enums(3001, {kTexture0}).Translatef(0.5f, 0, 0);
    gl.Clear(kColorBufferBit).DrawArrays(kTriangleStrip, 0, 4, {kQuadBlock, uv0, uv1});
    f.Swap();
    // 2: unit 1 pushed and mirrored top to bottom; unit 0 active again.
    gl.Enums(3001, {kTexture0 + 1}).PushMatrix().Floats(3119, {1, -1, 1}).Enums(3001, {kTexture0});
    gl.Clear(kColorBufferBit).DrawArrays(kTriangleStrip, 0, 4, {kQuadBlock, uv0, uv1});
    f.Swap();
    // 3: as frame 2 on the left; unit 0 pushed and moved back on the right.
    gl.Clear(kColorBufferBit).DrawArrays(kTriangleStrip, 0, 4, {left, uv0, uv1});
    gl.PushMatrix().Translatef(0.5f, 0, 0).DrawArrays(kTriangleStrip, 0, 4, {right, uv0, uv1});
    f.Swap();
    // 4: the same on the left; unit 0 popped on the right.
    gl.Clear(kColorBufferBit).DrawArrays(kTriangleStrip, 0, 4, {left, uv0, uv1});
    gl.PopMatrix().DrawArrays(kTriangleStrip, 0, 4, {right, uv0, uv1});
    f.Swap();
    // 5: unit 1 popped, no longer mirrored.
    gl.Enums(3001, {kTexture0 + 1}).PopMatrix().MatrixMode(kModelview);
    gl.Clear(kColorBufferBit).DrawArrays(kTriangleStrip, 0, 4, {kQuadBlock, uv0, uv1});
    f.Swap();
    return f.egl.Writer();
}

// Pixels of each scene's full playback that show it drew what it should.
const SeekScene kScenes[] = {
    {"lights 1 and 2 partly set, the material in one call", LightsScene, 4,
     {{1, 34, 26, {10, 163, 10, 255}}, {1, 6, 6, {0, 0, 0, 255}}, {2, 34, 26, {26, 121, 26, 255}},
      {3, 18, 26, {76, 121, 26, 255}}, {3, 46, 26, {50, 121, 26, 255}}, {4, 18, 34, {76, 108, 26, 255}},
      {4, 46, 14, {50, 26, 26, 255}}}},
    {"eye-space positions and planes", EyeSpaceScene, 5,
     {{1, 30, 26, {214, 214, 214, 255}}, {1, 46, 26, {0, 0, 128, 255}}, {2, 18, 26, {214, 214, 214, 255}},
      {2, 42, 26, {0, 0, 128, 255}}, {3, 18, 14, {108, 108, 108, 255}}, {3, 18, 34, {63, 63, 63, 255}},
      {4, 18, 14, {0, 0, 128, 255}}, {4, 18, 34, {56, 56, 56, 255}}, {5, 18, 18, {24, 24, 24, 255}}}},
    {"points on the initial attenuation and clamp", PointsScene, 4,
     {{1, 36, 30, {255, 255, 0, 255}}, {1, 40, 30, {0, 0, 0, 255}}, {2, 50, 14, {255, 255, 0, 255}},
      {3, 50, 14, {0, 0, 0, 255}}, {3, 46, 14, {255, 255, 0, 255}}, {4, 50, 14, {255, 255, 0, 255}}}},
    {"texture matrices of two units", TextureMatricesScene, 5,
     {{1, 18, 30, {0, 255, 0, 255}}, {1, 46, 14, {0, 0, 64, 255}}, {2, 18, 14, {255, 255, 255, 255}},
      {2, 18, 30, {0, 64, 0, 255}}, {3, 6, 14, {255, 255, 255, 255}}, {3, 38, 14, {0, 0, 255, 255}},
      {4, 6, 14, {0, 0, 255, 255}}, {4, 38, 14, {255, 255, 255, 255}}, {5, 18, 30, {0, 255, 0, 255}},
      {5, 46, 14, {0, 0, 64, 255}}}},
};


// Each scene played whole, then every frame alone, in sequence and at random:
// every sought frame as the full playback drew it.
TEST(Es1SeekScenes, MesaDrawsEverySoughtFrameAsTheFullPlaybackDrewIt)
{
    GX_START_XVFB(xvfb);
    for (const SeekScene& scene : kScenes) {
        SCOPED_TRACE(scene.what);
        TempDir dir;
        const std::string trace = dir.File("scene.trace");
        ASSERT_TRUE(scene.build().WriteFile(trace));
        const MesaRun full = PlayFileOnMesa(trace, {}, *xvfb);
        ASSERT_TRUE(full.result.Succeeded()) << full.result.Describe();
        ASSERT_EQ(static_cast<size_t>(scene.frames), full.frames.size()) << full.result.Describe();
        ExpectProbes(full.frames, scene.probes);
        for (int n = 1; n <= scene.frames; ++n) {
            SCOPED_TRACE("--frame=" + std::to_string(n));
            const MesaRun sought = PlayFileOnMesa(trace, {"--frame=" + std::to_string(n)}, *xvfb);
            ExpectCleanSeek(sought.result);
            ASSERT_EQ(1u, sought.frames.size()) << sought.result.Describe();
            ExpectSameFrame(full.frames[static_cast<size_t>(n - 1)], sought.frames[0], n);
        }
        // Every frame but the last in order: each restore starts from the frame before.
        const MesaRun sequence = PlayFileOnMesa(trace, {"--frame=-1"}, *xvfb);
        ExpectCleanSeek(sequence.result);
        ASSERT_EQ(static_cast<size_t>(scene.frames - 1), sequence.frames.size()) << sequence.result.Describe();
        for (int n = 1; n < scene.frames; ++n)
            ExpectSameFrame(full.frames[static_cast<size_t>(n - 1)], sequence.frames[static_cast<size_t>(n - 1)], n);
        ExpectRandomSeekAsPlayed(trace, *xvfb, full, scene.frames, 12);
    }
}

// A new tracked state is what the driver starts a context with: restoring it
// on a fresh context changes nothing the driver reports, and raises no error.
TEST(Es1SeekScenes, MesaReportsNothingChangedAfterTheRestoreOfANewState)
{
    GX_START_XVFB(xvfb);
    ProcessOptions opt;
    opt.env = {{"DISPLAY", xvfb->Display()}};
    const ProcessResult r = RunProcess(GX_ES1_STATE_PROBE, {}, opt);
    EXPECT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_NE(std::string::npos, r.out.find(" 0 changed")) << r.Describe();
    EXPECT_EQ(0u, CountOccurrences(r.out, "Setting ContextState")) << r.Describe();
}

}  // namespace
