// The player executable on EGL traces made by the test writer: on Mesa under a
// private Xvfb with the frame capture, and on the fake EGL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/SharedDisplay.h"
#include "support/EglRecords.h"
#include "support/FakeGl.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/TestPaths.h"
#include "support/Xvfb.h"

namespace {

// Setup writes six records, so with the three swaps the player should print nine frame lines, one
// per record, but capture only three images, one per swap.
TEST(EglPlayerRun, MesaPlaysAWindowTraceAndCapturesEveryFrame)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    EglRecords calls;
    calls.Setup(96, 64).SwapBuffers(1, 2, 1).SwapBuffers(1, 2, 2).SwapBuffers(1, 2, 3);
    const std::string trace = calls.Write(dir);
    ProcessResult r = RunPlayerProcess({trace}, CaptureEnvironment(dir.Path()), xvfb->Display());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_EQ(CountOccurrences(r.out, "GANDOLEX(M) Frame(P): "), calls.Count()) << r.Describe();
    EXPECT_EQ(CountOccurrences(r.out, "EGL Error Code"), 0u) << r.Describe();
    EXPECT_EQ(CountOccurrences(r.out, "Error call:"), 0u) << r.Describe();
    std::vector<CapturedFrame> captured = LoadCapturedFrames(dir.Path());
    ASSERT_EQ(captured.size(), 3u) << r.Describe();
    for (const CapturedFrame& f : captured) {
        EXPECT_EQ(f.width, 96);
        EXPECT_EQ(f.height, 64);
    }
}

// Mesa allows one window surface per window: a trace that destroys its surface
// and makes a new one on the same window plays as recorded.
TEST(EglPlayerRun, MesaRecreatesASurfaceOnTheSameWindow)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    EglRecords calls;
    // The context is released before the surface is destroyed, because EGL puts off destroying a
    // surface that is still current. The window 0x77 would then still be taken when surface 5 is
    // created on it.
    calls.Setup(40, 30)
        .SwapBuffers(1, 2, 1)
        .MakeCurrent(1, 0, 0, 0)
        .DestroySurface(1, 2)
        .CreateWindowSurface(5, 1, 3, 0x77, 40, 30)
        .MakeCurrent(1, 5, 5, 4, 3)
        .SwapBuffers(1, 5, 2);
    const std::string trace = calls.Write(dir);
    ProcessResult r = RunPlayerProcess({trace}, CaptureEnvironment(dir.Path()), xvfb->Display());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_EQ(CountOccurrences(r.out, "EGL Error Code"), 0u) << r.Describe();
    EXPECT_EQ(CountOccurrences(r.out, "Error call:"), 0u) << r.Describe();
    // One frame from surface 2 and one from surface 5, so both surfaces were really drawn and
    // swapped.
    EXPECT_EQ(LoadCapturedFrames(dir.Path()).size(), 2u) << r.Describe();
}

TEST(EglPlayerRun, MesaReportsHostErrorsAndSkipsWhatFailedWhenRecorded)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    EglRecords calls;
    // Error marks only the record that follows it, so the third swap is played again. Surface 0x99
    // has no live handle, which makes that swap fail on the host.
    calls.Setup(32, 32)
        .SwapBuffers(1, 2, 1)
        .Error(0x3001)
        .SwapBuffers(1, 2, 2)       // failed when recorded: not played
        .SwapBuffers(1, 0x99, 3)    // a surface the trace never created
        .CreatePixmapSurface(7, 1, 3, 0x55);
    const std::string trace = calls.Write(dir);
    ProcessResult r = RunPlayerProcess({trace}, CaptureEnvironment(dir.Path()), xvfb->Display());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    // 0x300d is EGL_BAD_SURFACE, from the swap on 0x99. The total below is also one, which shows
    // that the swap recorded as failed printed nothing.
    EXPECT_EQ(CountOccurrences(r.out, "GANDOLEX(M) EGL Error Code: 0x300d, Call= eglSwapBuffers\n"), 1u)
        << r.Describe();
    EXPECT_EQ(CountOccurrences(r.out, "EGL Error Code"), 1u) << r.Describe();
    EXPECT_EQ(CountOccurrences(r.out, "GANDOLEX(M) Error call:eglSwapBuffers 1022"), 1u) << r.Describe();
    EXPECT_EQ(CountOccurrences(r.out, "GANDOLEX(W) WARNING: Pixmaps not supported in playback\n"), 1u) << r.Describe();
    // Of the three recorded swaps only the first gives a frame: the second is skipped and the
    // third fails.
    EXPECT_EQ(LoadCapturedFrames(dir.Path()).size(), 1u) << r.Describe();
}

// Checks the order of calls in the child's log: a make-current with a context is followed by a
// zero swap interval, while a release is not.
TEST(EglPlayerRun, SyncSetsAZeroSwapIntervalAfterEveryMakeCurrent)
{
    GX_USE_SHARED_XVFB();  // the child inherits DISPLAY
    TempDir dir;
    EglRecords calls;
    // Make-current happens three times: in Setup, as a release, and with the context again. Two of
    // them bind a context, so two zero intervals are expected.
    calls.Setup(64, 48)
        .SwapInterval(1, 1)
        .SwapBuffers(1, 2, 1)
        .MakeCurrent(1, 0, 0, 0)
        .MakeCurrent(1, 2, 2, 4, 3)
        .SwapBuffers(1, 2, 2);
    const std::string trace = calls.Write(dir);
    ProcessResult r = RunPlayerProcess({trace, "--sync"}, FakeGlEnvironment(dir.File("log")));
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_EQ(CountOccurrences(r.out, "EGL Error Code"), 0u) << r.Describe();
    EXPECT_EQ(CountOccurrences(r.out, "Error call:"), 0u) << r.Describe();

    FakeGlLog log = FakeGlLog::Load(dir.File("log"));
    std::vector<std::string> egl;  // the calls other than the error reads
    // The player reads the error between make-current and the swap interval. Without those reads
    // the interval is simply the next entry.
    for (const FakeGlCall& c : log.Calls())
        if (c.name != "eglGetError")
            egl.push_back(c.line);
    std::vector<std::string> made;
    for (size_t i = 0; i < egl.size(); ++i) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (egl[i].rfind("eglMakeCurrent(", 0) != 0)
            continue;
        made.push_back(egl[i]);
        bool released = egl[i] == "eglMakeCurrent(0x10001, NULL, NULL, NULL)";
        // Keeps the look at entry i + 1 inside the list, and stops the test if a make-current is
        // the last call.
        ASSERT_LT(i + 1, egl.size());
        if (released)
            EXPECT_NE(egl[i + 1].rfind("eglSwapInterval", 0), 0u) << egl[i + 1];
        else
            EXPECT_EQ(egl[i + 1], "eglSwapInterval(0x10001, 0)");
    }
    EXPECT_EQ(made.size(), 3u);
    EXPECT_EQ(log.Count("eglSwapInterval"), 2u);  // the recorded interval of 1 is dropped
    EXPECT_EQ(log.Count("eglSwapBuffers"), 2u);
}

}  // namespace
