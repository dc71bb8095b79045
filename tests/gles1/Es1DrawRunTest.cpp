// The player executable drawing ES1 traces made by the test writer on Mesa
// under Xvfb: a cleared frame, client-array triangles under the matrix
// stack, a lit, textured, fogged and blended quad, and draws whose record
// lacks a block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gles1/Es1TraceCalls.h"
#include "gles2/Es2MesaRun.h"
#include "support/EglRecords.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/Xvfb.h"

namespace {

using namespace es1trace;

const Rgba kRed = {255, 0, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};

// A 64x48 window cleared blue with identity matrices.
void Start(EglRecords& egl, Es1Calls& gl)
{
    StartEs1(egl, 64, 48);
    gl.Viewport(0, 0, 64, 48)
        .ClearColor(0.0f, 0.0f, 1.0f, 1.0f)
        .Clear(kColorBufferBit)
        .MatrixMode(kProjection)
        .LoadIdentity()
        .MatrixMode(kModelview)
        .LoadIdentity();
}

MesaRun PlayChecked(EglRecords& egl, const XvfbServer& xvfb)
{
    egl.SwapBuffers(1, 2, 1);
    MesaRun run = PlayOnMesa(egl.Writer(), xvfb);
    EXPECT_TRUE(run.result.Succeeded()) << run.result.Describe();
    EXPECT_FALSE(Contains(run.result.out, "Error call:")) << run.result.out;
    EXPECT_FALSE(Contains(run.result.out, "Error loading library")) << run.result.out;
    EXPECT_EQ(1u, run.frames.size()) << run.result.Describe();
    return run;
}

const std::vector<float> kTriangle = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
const std::vector<float> kRedColours = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
const std::vector<float> kQuad = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
const std::vector<u16> kQuadIndices = {0, 1, 2, 2, 1, 3};

TEST(Es1DrawRun, MesaPlaysAClearedFrame)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es1Calls gl(egl.Writer());
    Start(egl, gl);
    MesaRun run = PlayChecked(egl, *xvfb);
    ASSERT_EQ(1u, run.frames.size());
    EXPECT_TRUE(run.frames[0].IsUniform(kBlue, 2));
}

TEST(Es1DrawRun, MesaDrawsClientArrayTriangles)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es1Calls gl(egl.Writer());
    Start(egl, gl);
    gl.EnableClientState(kVertexArray)
        .EnableClientState(kColorArray)
        .ColorPointer(4, kFloat, 0x2000)
        .VertexPointer(2, kFloat, 0x1000)
        // Blocks in the order the draw needs them: colour (kind 0) before vertex (kind 2).
        .DrawArrays(kTriangles, 0, 3, {{-1, 0x2000, ToBytes(kRedColours)}, {-1, 0x1000, ToBytes(kTriangle)}});
    MesaRun run = PlayChecked(egl, *xvfb);
    ASSERT_EQ(1u, run.frames.size());
    EXPECT_TRUE(Near(kRed, run.frames[0].Pixel(32, 24))) << Show(run.frames[0].Pixel(32, 24));
    EXPECT_TRUE(Near(kBlue, run.frames[0].Pixel(1, 1))) << Show(run.frames[0].Pixel(1, 1));
}

// The block-id list decides which block feeds which array: in order (-1) or
// by the kind recorded with each block.
TEST(Es1DrawRun, MesaTakesEachArrayFromTheBlockItsIdNames)
{
    GX_START_XVFB(xvfb);
    struct Case
    {
        const char* what;
        std::vector<ClientBlock> blocks;
    };
    const Case cases[] = {
        {"ids {-1, -1}: colour first, then vertex", {{-1, 0x2000, ToBytes(kRedColours)}, {-1, 0x1000, ToBytes(kTriangle)}}},
        {"ids {2, 0}: vertex block first", {{2, 0x1000, ToBytes(kTriangle)}, {0, 0x2000, ToBytes(kRedColours)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EglRecords egl;
        Es1Calls gl(egl.Writer());
        Start(egl, gl);
        gl.EnableClientState(kVertexArray)
            .EnableClientState(kColorArray)
            .ColorPointer(4, kFloat, 0x2000)
            .VertexPointer(2, kFloat, 0x1000)
            .DrawArrays(kTriangles, 0, 3, c.blocks);
        MesaRun run = PlayChecked(egl, *xvfb);
        ASSERT_EQ(1u, run.frames.size());
        EXPECT_TRUE(Near(kRed, run.frames[0].Pixel(32, 24))) << Show(run.frames[0].Pixel(32, 24));
        EXPECT_TRUE(Near(kBlue, run.frames[0].Pixel(1, 1))) << Show(run.frames[0].Pixel(1, 1));
    }
}

// An indexed quad, moved right under glPushMatrix/glTranslatef/glRotatef; after
// glPopMatrix the same quad draws at the centre again.
TEST(Es1DrawRun, MesaDrawsAnIndexedQuadUnderTheMatrixStack)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es1Calls gl(egl.Writer());
    Start(egl, gl);
    const Rgba kGreen = {0, 255, 0, 255};
    // A small quad, half a unit right of the centre, turned a quarter round itself.
    const std::vector<float> small = {-0.2f, -0.2f, 0.2f, -0.2f, -0.2f, 0.2f, 0.2f, 0.2f};
    gl.EnableClientState(kVertexArray)
        .Color4f(1, 0, 0, 1)
        .PushMatrix()
        .Translatef(0.5f, 0, 0)
        .Rotatef(90, 0, 0, 1)
        .VertexPointer(2, kFloat, 0x1000)
        .DrawElements(kTriangles, 6, kUnsignedShort, ToBytes(kQuadIndices), 0, {{2, 0x1000, ToBytes(small)}})
        .PopMatrix()
        .Color4f(0, 1, 0, 1)
        .DrawElements(kTriangles, 6, kUnsignedShort, ToBytes(kQuadIndices), 0, {{2, 0x1000, ToBytes(small)}});
    MesaRun run = PlayChecked(egl, *xvfb);
    ASSERT_EQ(1u, run.frames.size());
    const CapturedFrame& f = run.frames[0];
    // x = 0.5 in clip space is pixel 48 of 64.
    EXPECT_TRUE(Near(kRed, f.Pixel(48, 24))) << Show(f.Pixel(48, 24));
    EXPECT_TRUE(Near(kGreen, f.Pixel(32, 24))) << Show(f.Pixel(32, 24));
    EXPECT_TRUE(Near(kBlue, f.Pixel(16, 24))) << Show(f.Pixel(16, 24));
}

// Lighting (a white light on a green material), a half-bright texture
// modulating it, linear fog towards red and additive blending over the blue
// clear, each set through its own calls.
TEST(Es1DrawRun, MesaDrawsALitTexturedFoggedBlendedQuad)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es1Calls gl(egl.Writer());
    Start(egl, gl);
    const u32 kLighting = 0x0B50, kLight0 = 0x4000, kDiffuse = 0x1201, kPosition = 0x1203;
    const u32 kLightModelAmbient = 0x0B53, kFrontAndBack = 0x0408, kAmbient = 0x1200;
    const u32 kTextureEnv = 0x2300, kTextureEnvMode = 0x2200, kModulate = 0x2100;
    const u32 kMinFilter = 0x2801, kNearest = 0x2600;
    const u32 kFog = 0x0B60, kFogMode = 0x0B65, kLinear = 0x2601, kFogStart = 0x0B63, kFogEnd = 0x0B64;
    const u32 kFogColor = 0x0B66, kBlend = 0x0BE2, kOne = 1;
    gl.Enable(kLighting)
        .Enable(kLight0)
        .Params(3080, {kLight0, kDiffuse}, {1, 1, 1, 1})
        .Params(3080, {kLight0, kPosition}, {0, 0, 1, 0})
        .Params(3076, {kLightModelAmbient}, {0, 0, 0, 1})
        .Params(3090, {kFrontAndBack, kAmbient}, {0, 0, 0, 1})
        .Params(3090, {kFrontAndBack, kDiffuse}, {0, 1, 0, 1})
        .Names(3054, 1, {7})
        .Bind(3005, kTexture2D, 7)
        .Call(3136, gl.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, kMinFilter).I32(kTypeGLint, kNearest))
        .TexImage2D(1, 1, kRgba, kUnsignedByte, 0x3000, {255, 128, 255, 255})
        .Enable(kTexture2D)
        .Call(3127, gl.Fields().U32(kTypeGLenum, kTextureEnv).U32(kTypeGLenum, kTextureEnvMode).F32(kTypeGLfloat, kModulate))
        .Enable(kFog)
        .Call(3042, gl.Fields().U32(kTypeGLenum, kFogMode).F32(kTypeGLfloat, kLinear))
        .Call(3042, gl.Fields().U32(kTypeGLenum, kFogStart).F32(kTypeGLfloat, 0))
        .Call(3042, gl.Fields().U32(kTypeGLenum, kFogEnd).F32(kTypeGLfloat, 2))
        .Params(3043, {kFogColor}, {1, 0, 0, 1})
        .Enable(kBlend)
        .Call(3006, gl.Fields().U32(kTypeGLenum, kOne).U32(kTypeGLenum, kOne))
        .Translatef(0, 0, -0.5f)
        .EnableClientState(kVertexArray)
        .EnableClientState(kTexCoordArray)
        .VertexPointer(2, kFloat, 0x1000)
        .TexCoordPointer(2, kFloat, 0x2000)
        .DrawElements(kTriangles, 6, kUnsignedShort, ToBytes(kQuadIndices), 0,
                      {{2, 0x1000, ToBytes(kQuad)}, {6, 0x2000, ToBytes(std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1})}});
    MesaRun run = PlayChecked(egl, *xvfb);
    ASSERT_EQ(1u, run.frames.size());
    const CapturedFrame& f = run.frames[0];
    // Lit green (0, 1, 0) x texel (1, 0.5, 1) = (0, 0.5, 0); fogged at depth 0.5
    // (factor 0.75) towards red: (0.25, 0.375, 0); added to the blue clear.
    const Rgba expected = {64, 96, 255, 255};
    EXPECT_TRUE(Near(expected, f.Pixel(32, 24), 3)) << Show(f.Pixel(32, 24));
    EXPECT_TRUE(Near(kBlue, f.Pixel(1, 1))) << Show(f.Pixel(1, 1));
}

// An enabled client array the record has no block for is disabled for the
// draw after the message, so the driver never reads the recorded address, and
// enabled again after it: the next draw, with both blocks, draws red.
TEST(Es1DrawRun, MesaDrawsPastAnEnabledArrayWithoutABlock)
{
    GX_START_XVFB(xvfb);
    struct Case
    {
        const char* what;
        std::vector<ClientBlock> blocks;
    };
    const Case cases[] = {
        {"no colour block", {{2, 0x1000, ToBytes(kTriangle)}}},
        {"in order, the list runs out", {{-1, 0x1000, ToBytes(kRedColours)}}},
        {"no block at all", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EglRecords egl;
        Es1Calls gl(egl.Writer());
        Start(egl, gl);
        gl.Color4f(1, 0, 0, 1)
            .EnableClientState(kVertexArray)
            .EnableClientState(kColorArray)
            .ColorPointer(4, kFloat, 0x2000)
            .VertexPointer(2, kFloat, 0x1000)
            .DrawArrays(kTriangles, 0, 3, c.blocks)
            // The colour array is enabled again after the draw.
            .DrawArrays(kTriangles, 0, 3, {{0, 0x2000, ToBytes(kRedColours)}, {2, 0x1000, ToBytes(kTriangle)}});
        MesaRun run = PlayChecked(egl, *xvfb);
        EXPECT_TRUE(Contains(run.result.out, "GANDOLEX(M) glDrawArrays: No enought Data. No Pointer replaced with "
                                             "real memory. glDrawArrays would crash.\n"))
            << run.result.out;
        ASSERT_EQ(1u, run.frames.size());
        EXPECT_TRUE(Near(kRed, run.frames[0].Pixel(32, 24))) << Show(run.frames[0].Pixel(32, 24));
    }
}

// Blocks that hold less than the draw reads keep the draw from the driver.
TEST(Es1DrawRun, MesaRefusesADrawWhoseBlocksAreShort)
{
    GX_START_XVFB(xvfb);
    struct Case
    {
        const char* what;
        void (*draw)(Es1Calls& gl);
        const char* message;
    };
    const Case cases[] = {
        {"vertices past the block",
         [](Es1Calls& gl) { gl.DrawArrays(kTriangles, 1, 3, {{2, 0x1000, ToBytes(kTriangle)}}); },
         "glDrawArrays: No enought Data"},
        {"an index past the block",
         [](Es1Calls& gl) {
             gl.DrawElements(kTriangles, 3, kUnsignedShort, ToBytes(std::vector<u16>{0, 1, 3}), 0,
                             {{2, 0x1000, ToBytes(kTriangle)}});
         },
         "glDrawElements: No enought Data"},
        {"an empty vertex block for a draw of 3",
         [](Es1Calls& gl) { gl.DrawArrays(kTriangles, 0, 3, {{2, 0x1000, {}}}); }, "glDrawArrays: No enought Data"},
        {"fewer index bytes than the count",
         [](Es1Calls& gl) {
             gl.DrawElements(kTriangles, 6, kUnsignedShort, ToBytes(std::vector<u16>{0, 1, 2}), 0,
                             {{2, 0x1000, ToBytes(kTriangle)}});
         },
         "glDrawElements: No enought Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EglRecords egl;
        Es1Calls gl(egl.Writer());
        Start(egl, gl);
        gl.Color4f(1, 0, 0, 1).EnableClientState(kVertexArray).VertexPointer(2, kFloat, 0x1000);
        c.draw(gl);
        egl.SwapBuffers(1, 2, 1);
        MesaRun run = PlayOnMesa(egl.Writer(), *xvfb);
        ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
        EXPECT_TRUE(Contains(run.result.out, c.message)) << run.result.out;
        EXPECT_TRUE(Contains(run.result.out, "Error call:")) << run.result.out;
        ASSERT_EQ(1u, run.frames.size());
        EXPECT_TRUE(run.frames[0].IsUniform(kBlue, 2));
    }
}

// Arrays and indices in buffer objects are checked against the stores the
// player made: a draw that would read past one is not played, nor one of very
// many vertices with no array to read them from.
TEST(Es1DrawRun, MesaRefusesDrawsThatReadPastTheirBuffers)
{
    GX_START_XVFB(xvfb);
    const u32 kArrayBuffer = 0x8892, kElementArrayBuffer = 0x8893;
    struct Case
    {
        const char* what;
        void (*draw)(Es1Calls& gl);
        const char* message;  // null: drawn
    };
    const Case cases[] = {
        {"within the buffers", [](Es1Calls& gl) { gl.DrawArrays(kTriangles, 0, 3); }, nullptr},
        {"indices within the element buffer",
         [](Es1Calls& gl) { gl.DrawElements(kTriangles, 3, kUnsignedShort, {}, 0); }, nullptr},
        {"vertices past the array buffer", [](Es1Calls& gl) { gl.DrawArrays(kTriangles, 1, 3); },
         "glDrawArrays: the vertex array reads to byte 32 of buffer 1, which holds 24. Not played."},
        {"indices past the element buffer",
         [](Es1Calls& gl) { gl.DrawElements(kTriangles, 6, kUnsignedShort, {}, 2); },
         "glDrawElements: the indices reach byte 14 of element-array buffer 2, which holds 6. Not played."},
        {"an index past the array buffer",
         [](Es1Calls& gl) {
             gl.Call(3008, gl.Fields()
                               .U32(kTypeGLenum, 0x8893)
                               .I32(kTypeGLintptr, 4)
                               .I32(kTypeGLsizeiptr, 2)
                               .Block(0x6200, ToBytes(std::vector<u16>{3})))
                 .DrawElements(kTriangles, 3, kUnsignedShort, {}, 0);
         },
         "glDrawElements: the vertex array reads to byte 32 of buffer 1, which holds 24. Not played."},
        {"no array at all",
         [](Es1Calls& gl) {
             gl.Enums(3035, {kVertexArray}).DrawArrays(kTriangles, 0, 0x7FFFFFFF);
         },
         "glDrawArrays: 2147483647 vertices without a vertex array to read them from. Not played."},
        {"only a client array the record has no block for",
         [](Es1Calls& gl) {
             gl.Bind(3004, kArrayBuffer, 0).VertexPointer(2, kFloat, 0x1000).DrawArrays(kTriangles, 0, 0x7FFFFFFF);
         },
         "glDrawArrays: 2147483647 vertices without a vertex array to read them from. Not played."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EglRecords egl;
        Es1Calls gl(egl.Writer());
        Start(egl, gl);
        gl.Color4f(1, 0, 0, 1)
            .Names(3053, 2, {5, 6})
            .Bind(3004, kArrayBuffer, 5)
            .Call(3007, gl.Fields()
                            .U32(kTypeGLenum, kArrayBuffer)
                            .I32(kTypeGLsizeiptr, 24)
                            .Block(0x6000, ToBytes(kTriangle))
                            .U32(kTypeGLenum, 0x88E4))
            .Bind(3004, kElementArrayBuffer, 6)
            .Call(3007, gl.Fields()
                            .U32(kTypeGLenum, kElementArrayBuffer)
                            .I32(kTypeGLsizeiptr, 6)
                            .Block(0x6100, ToBytes(std::vector<u16>{0, 1, 2}))
                            .U32(kTypeGLenum, 0x88E4))
            .EnableClientState(kVertexArray)
            .VertexPointer(2, kFloat, 0);
        c.draw(gl);
        egl.SwapBuffers(1, 2, 1);
        MesaRun run = PlayOnMesa(egl.Writer(), *xvfb);
        ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
        if (c.message) {
            EXPECT_TRUE(Contains(run.result.out, std::string("GANDOLEX(M) ") + c.message + "\n")) << run.result.out;
            EXPECT_TRUE(Contains(run.result.out, "Error call:")) << run.result.out;
        } else {
            EXPECT_FALSE(Contains(run.result.out, "Error call:")) << run.result.out;
        }
        ASSERT_EQ(1u, run.frames.size());
        EXPECT_TRUE(Near(c.message ? kBlue : kRed, run.frames[0].Pixel(32, 24))) << Show(run.frames[0].Pixel(32, 24));
    }
}

// A texture unit's array without a block is disabled with that unit
// client-active; the unit client-active before the draw is so after it: the
// next glTexCoordPointer and glEnableClientState reach unit 0, whose
// coordinates then pick the red texel of a green and red texture.
TEST(Es1DrawRun, MesaKeepsTheClientActiveUnitAcrossATextureArrayWithoutABlock)
{
    GX_START_XVFB(xvfb);
    const u32 kTexture0 = 0x84C0, kTexture1 = 0x84C1, kMinFilter = 0x2801, kNearest = 0x2600;
    const u32 kTextureEnv = 0x2300, kTextureEnvMode = 0x2200, kReplace = 0x1E01;
    EglRecords egl;
    Es1Calls gl(egl.Writer());
    Start(egl, gl);
    const std::vector<float> coords = {0.75f, 0.5f, 0.75f, 0.5f, 0.75f, 0.5f};
    gl.Enums(3015, {kTexture1})
        .EnableClientState(kTexCoordArray)
        .TexCoordPointer(2, kFloat, 0x3000)
        .Enums(3015, {kTexture0})
        .Color4f(0, 0, 1, 1)
        .EnableClientState(kVertexArray)
        .VertexPointer(2, kFloat, 0x1000)
        .DrawArrays(kTriangles, 0, 3, {{2, 0x1000, ToBytes(kTriangle)}})
        .Names(3054, 1, {7})
        .Bind(3005, kTexture2D, 7)
        .Call(3136, gl.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, kMinFilter).I32(kTypeGLint, kNearest))
        .TexImage2D(2, 1, kRgba, kUnsignedByte, 0x4000, {0, 255, 0, 255, 255, 0, 0, 255})
        .Call(3127, gl.Fields().U32(kTypeGLenum, kTextureEnv).U32(kTypeGLenum, kTextureEnvMode).F32(kTypeGLfloat, kReplace))
        .Enable(kTexture2D)
        .EnableClientState(kTexCoordArray)
        .TexCoordPointer(2, kFloat, 0x2000)
        .DrawArrays(kTriangles, 0, 3, {{2, 0x1000, ToBytes(kTriangle)}, {6, 0x2000, ToBytes(coords)}});
    MesaRun run = PlayChecked(egl, *xvfb);
    // Unit 1 has no block at either draw.
    EXPECT_EQ(2u, CountOccurrences(run.result.out, "glDrawArrays: No enought Data")) << run.result.out;
    ASSERT_EQ(1u, run.frames.size());
    EXPECT_TRUE(Near(kRed, run.frames[0].Pixel(32, 24))) << Show(run.frames[0].Pixel(32, 24));
}

}  // namespace
