// The player executable replaying extension calls on Mesa under Xvfb: the
// recorded contents of a mapped buffer reach the live one.
#include <gtest/gtest.h>

#include <vector>

#include "ExtTraceCalls.h"
#include "gles2/Es2MesaRun.h"
#include "gles2/Es2TraceCalls.h"
#include "support/EglRecords.h"

namespace {

using namespace es2trace;
using exttrace::ExtCalls;

const Rgba kRed = {255, 0, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};

TEST(ExtMesaRun, Es2UnmapUploadsTheRecordedBytes)
{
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
    ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
    EXPECT_FALSE(Contains(run.result.out, "Error call:")) << run.result.out;
    EXPECT_FALSE(Contains(run.result.out, "WARNING")) << run.result.out;
    ASSERT_EQ(1u, run.frames.size()) << run.result.Describe();
    EXPECT_TRUE(Near(kRed, run.frames[0].Pixel(32, 24))) << Show(run.frames[0].Pixel(32, 24));
    EXPECT_TRUE(Near(kBlue, run.frames[0].Pixel(1, 1))) << Show(run.frames[0].Pixel(1, 1));
}

}  // namespace
