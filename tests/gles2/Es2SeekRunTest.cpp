// Frame seeking of ES2 traces on Mesa under Xvfb: a frame played alone after
// the restore of the state it started from draws what the full playback drew
// for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gles2/Es2MesaRun.h"
#include "gles2/Es2TraceCalls.h"
#include "support/EglRecords.h"

namespace {

using namespace es2trace;

const i32 kWidth = 64;
const i32 kHeight = 48;

void ExpectCleanSeek(const ProcessResult& r)
{
    EXPECT_TRUE(r.Succeeded()) << r.Describe();
    for (const char* text : {"Setting ContextState", "Error call", "OGLES2 Error Code", "GANDOLEX(W) ERROR",
                             "Render Failed", "No enought Data"})
        EXPECT_EQ(0u, CountOccurrences(r.out, text)) << text << "\n" << r.Describe();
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

}  // namespace
