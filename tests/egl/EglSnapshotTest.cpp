/*
 * Writes a two-frame EGL trace, loads it in memory and asks the model for the EGL state at
 * successive frame starts. The calls up to the first swap should show at the start of frame 2, and
 * those after it only at the start of frame 3.
 */
#include <gtest/gtest.h>

#include "core/DulmString.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "state/EglAnalysisState.h"
#include "support/EglRecords.h"
#include "support/Process.h"

namespace {

const i32 kNone = 0x3038;

// Loading in memory applies the EGL calls to the tracked state, so each frame
// starts with the EGL objects of the frames before it.
TEST(EglSnapshots, FramesCarryTheEglObjectsOfTheirStart)
{
    TempDir dir;
    EglRecords egl;
    egl.GetDisplay(0xD1, 0)
        .Initialize(0xD1)
        .BindAPI(0x30A0)
        .CreateWindowSurface(0x51, 0xD1, 3, 0x77, 96, 64, {}, {0x3024, 8, kNone})
        .CreateContext(0xC1, 0xD1, 3, 0, {0x3098, 2, kNone}, {0x3024, 8, kNone})
        .MakeCurrent(0xD1, 0x51, 0x51, 0xC1, 3, {0x3024, 8, kNone})
        .SwapBuffers(0xD1, 0x51, 1)
        .Error(0x3003)  // EGL_BAD_ALLOC when recorded: applied all the same
        .Returns(0)
        .DestroyContext(0xD1, 0xC1)
        .SwapBuffers(0xD1, 0x51, 2);
    const std::string path = dir.File("egl.trace");
    ASSERT_TRUE(egl.Writer().WriteFile(path));

    CTraceReader& reader = CTraceReader::Instance();
    testing::internal::CaptureStdout();
    // The second argument asks for loading in memory, which is what applies the calls to the
    // tracked state.
    const int status = reader.Open(CDulmString(path.c_str()), true);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, status);
    CTraceModel* model = reader.GetTrace();
    ASSERT_NE(model, nullptr);
    // Each of the two swaps ends a frame.
    ASSERT_EQ(2u, model->GetFrameCount());

    CEglAnalysisState first, second, third;
    ASSERT_TRUE(model->GetFrameEglState(1, first));
    // Nothing comes before frame 1, so its state is empty even though the frame itself creates
    // objects.
    EXPECT_EQ(0, first.displays.GetCount() + first.surfaces.GetCount() + first.contexts.GetCount());
    ASSERT_TRUE(model->GetFrameEglState(2, second));
    ASSERT_NE(second.displays.Find(0xD1), nullptr);
    EXPECT_EQ(1u, second.displays.Find(0xD1)->initialized);
    ASSERT_NE(second.surfaces.Find(0x51), nullptr);
    EXPECT_EQ(96u, second.surfaces.Find(0x51)->width);
    ASSERT_NE(second.contexts.Find(0xC1), nullptr);
    EXPECT_EQ(2u, second.clientVersion);
    EXPECT_EQ(0x30A0u, second.boundApi);
    EXPECT_EQ((std::vector<u32>{0xD1, 0x51, 0x51, 0xC1}),
              (std::vector<u32>{second.currentDisplay, second.drawSurface, second.readSurface,
                                second.currentContext}));
    // Frame 3 lies one past the last frame, and its state is the one left by the whole trace.
    ASSERT_TRUE(model->GetFrameEglState(3, third));
    EXPECT_EQ(nullptr, third.contexts.Find(0xC1));
    // Destroying the context removes its record but not its handle from the current binding.
    EXPECT_EQ(0xC1u, third.currentContext);
    // The reader is a single shared instance, so the trace is closed here for whichever test uses
    // it next.
    reader.Close();
}

}  // namespace
