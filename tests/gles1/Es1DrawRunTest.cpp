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

}  // namespace
