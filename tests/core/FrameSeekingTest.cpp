// The advanced path of the player: chosen frames played out of order after
// their starting EGL state is restored, on Mesa under a private Xvfb with the
// frame capture, and on the fake libraries for the calls that reach the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AnalysisPlayback.h"
#include "core/AdvancedPlaybackInterface.h"
#include "support/EglRecords.h"
#include "support/FakeGl.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/TestPaths.h"
#include "support/Xvfb.h"

namespace {

const u32 kDisplay = 1, kSurface = 2, kConfigId = 3, kContext = 4, kWindow = 0x77;

// Frame 1 sets up a display, a 96x64 window surface and an ES2 context on an
// RGBA8888 config and swaps; every later frame only swaps. Nothing draws, so
// each frame seeking plays is a cleared one.
std::string WriteEglFrames(const TempDir& dir, u32 frames)
{
    EglRecords egl;
    egl.GetDisplay(kDisplay, 0)
        .Initialize(kDisplay)
        .BindAPI(0x30A0)
        .CreateWindowSurface(kSurface, kDisplay, kConfigId, kWindow, 96, 64)
        .CreateContext(kContext, kDisplay, kConfigId)
        .MakeCurrent(kDisplay, kSurface, kSurface, kContext, kConfigId);
    for (u32 f = 1; f <= frames; ++f)
        egl.SwapBuffers(kDisplay, kSurface, f);
    return egl.Write(dir, "frames.trace");
}

// Output that must never appear on these runs; a frame that is not played
// ends the run with status 1.
void ExpectCleanRun(const ProcessResult& r, int exitCode = 0)
{
    EXPECT_TRUE(r.exited && !r.timedOut) << r.Describe();
    EXPECT_EQ(exitCode, r.exitCode) << r.Describe();
    EXPECT_EQ(0u, CountOccurrences(r.out, "Render Failed. Critical error")) << r.Describe();
    EXPECT_EQ(0u, CountOccurrences(r.out, "GANDOLEX(W) ERROR")) << r.Describe();
    EXPECT_EQ(0u, CountOccurrences(r.out, "Frame(P):")) << r.Describe();
}

TEST(FrameSeeking, MesaPlaysTheChosenFrameAloneAndClearsIt)
{
    GX_START_XVFB(xvfb);
    TempDir dir, frames;
    const std::string trace = WriteEglFrames(dir, 5);
    ProcessResult r = RunPlayerProcess({trace, "--frame=3"}, CaptureEnvironment(frames.Path()), xvfb->Display());
    ExpectCleanRun(r);
    std::vector<CapturedFrame> captured = LoadCapturedFrames(frames.Path());
    ASSERT_EQ(1u, captured.size()) << r.Describe();
    EXPECT_EQ(96, captured[0].width);
    EXPECT_EQ(64, captured[0].height);
    EXPECT_TRUE(captured[0].IsUniform({0, 0, 0, 0}));
}

TEST(FrameSeeking, MesaFrameChoicesPlayTheirFrameCounts)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    const std::string trace = WriteEglFrames(dir, 5);
    struct Case
    {
        std::vector<std::string> args;
        size_t frames;
        const char* refusal;  // the frame that is not played, said as it is refused
    };
    const Case cases[] = {
        {{"--frame=6"}, 0, "Frame 6 is not played: the trace has frames 1 to 5."},  // beyond the 5 frames
        {{"--frame=0"}, 0, "Frame 0 is not played: the trace has frames 1 to 5."},
        {{"--frame=1"}, 1, nullptr},                      // the set-up frame from nothing
        {{"--frame=5"}, 1, nullptr},
        {{"--frame"}, 4, nullptr},                        // frames 1 to count - 1
        {{"--iterations=3"}, 4, nullptr},                 // no --random: the same default choice
        {{"--random", "--iterations=5"}, 4, nullptr},     // frame 1 comes after later frames
        {{"--random", "--iterations=1"}, 0, nullptr},
        {{"--sync", "--frame=2"}, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        TempDir frames;
        std::vector<std::string> args = {trace};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = RunPlayerProcess(args, CaptureEnvironment(frames.Path()), xvfb->Display());
        ExpectCleanRun(r, c.refusal ? 1 : 0);
        if (c.refusal) {
            EXPECT_TRUE(Contains(r.out, std::string("GANDOLEX(M) ") + c.refusal + "\n")) << r.Describe();
        }
        EXPECT_EQ(c.frames, LoadCapturedFrames(frames.Path()).size()) << r.Describe();
    }
}

TEST(FrameSeeking, FrameWithoutDrawsIsClearedRightBeforeItsSwap)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    const std::string trace = WriteEglFrames(dir, 3);
    ProcessResult r = RunPlayerProcess({trace, "--frame=2"}, FakeGlEnvironment(dir.File("log")), xvfb->Display());
    ExpectCleanRun(r);
    FakeGlLog log = FakeGlLog::Load(dir.File("log"));
    EXPECT_TRUE(log.InOrder({"eglGetDisplay", "eglInitialize", "eglCreateWindowSurface", "eglCreateContext",
                             "eglMakeCurrent", "glClearColor", "glClear", "eglSwapBuffers"}))
        << testing::PrintToString(log.Lines());
    ASSERT_EQ(1u, log.Count("eglSwapBuffers"));
    ASSERT_EQ(1u, log.Count("glClear"));
    EXPECT_EQ((std::vector<std::string>{"0", "0", "0", "0"}), log.Find("glClearColor")->args);
    EXPECT_EQ((std::vector<std::string>{"0x4000"}), log.Find("glClear")->args);
    // The swap comes right after the clear.
    EXPECT_EQ(log.IndexOf("glClear") + 1, log.IndexOf("eglSwapBuffers"));
}

// The trace ends inside frame 3: its calls play, nothing is swapped, and the
// run says so and fails.
TEST(FrameSeeking, FrameWithoutASwapPlaysItsCallsAndSwapsNothing)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    EglRecords egl;
    egl.GetDisplay(kDisplay, 0)
        .Initialize(kDisplay)
        .CreateWindowSurface(kSurface, kDisplay, kConfigId, kWindow, 96, 64)
        .CreateContext(kContext, kDisplay, kConfigId)
        .MakeCurrent(kDisplay, kSurface, kSurface, kContext, kConfigId)
        .SwapBuffers(kDisplay, kSurface, 1)
        .SwapBuffers(kDisplay, kSurface, 2)
        .BindAPI(0x30A0);
    const std::string trace = egl.Write(dir, "open.trace");
    ProcessResult r = RunPlayerProcess({trace, "--frame=3"}, FakeGlEnvironment(dir.File("log")), xvfb->Display());
    ExpectCleanRun(r, 1);
    EXPECT_EQ("GANDOLEX(M) Frame 3 ends without an eglSwapBuffers record: nothing is swapped.",
              SplitLines(r.out).back());
    FakeGlLog log = FakeGlLog::Load(dir.File("log"));
    EXPECT_EQ(1u, log.Count("eglBindAPI")) << testing::PrintToString(log.Lines());
    EXPECT_EQ(0u, log.Count("eglSwapBuffers") + log.Count("glClear"));
}

TEST(FrameSeeking, DrawCallsAreTheEs2AndEs1DrawsOnly)
{
    for (u16 id : {2041, 2042, 3036, 3037})
        EXPECT_TRUE(CAnalysisPlayback::IsDrawCall(id)) << id;
    for (u16 id : {2040, 2043, 3035, 3038, 5155, 5156, 4001, 1022})
        EXPECT_FALSE(CAnalysisPlayback::IsDrawCall(id)) << id;
}

TEST(FrameSeeking, FramebufferWritesAreClearsDrawsAndBlits)
{
    for (u16 id : {2016, 2041, 2042, 5016, 5042, 3009, 3037, 5144, 5166, 5199, 5202, 5211, 5212, 4002, 4003, 4081,
                   4086, 4188, 4189})
        EXPECT_TRUE(CAnalysisPlayback::WritesFramebuffer(id)) << id;
    for (u16 id : {2015, 2017, 2093, 3008, 5143, 5198, 5203, 4001, 4087, 1022})
        EXPECT_FALSE(CAnalysisPlayback::WritesFramebuffer(id)) << id;
}

TEST(FrameSeeking, FrontEndWithoutATracePlaysNothing)
{
    AdvancedPlaybackInterface front;
    EXPECT_FALSE(front.AnalyseFrame(1));
    EXPECT_FALSE(front.SetAnalysisTrace(nullptr));
    front.Abort();
    EXPECT_FALSE(front.AnalyseFrame(1));
}

}  // namespace
