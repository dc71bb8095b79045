/*
 * Runs the clearing helper as a child process on an X server started for the test, then loads the
 * frames left in a temporary directory and checks their count, size and colour.
 */
#include "support/FrameCapture.h"
#include "support/TestPaths.h"
#include "support/Xvfb.h"

// A real EGL program under the capturing libEGL.so.1 on Mesa: every swap
// leaves one frame of the clear colour.
TEST(FrameCapture, CapturesEachSwapOfARealWindow)
{
    GX_START_XVFB(xvfb);
    TempDir frames;
    ProcessOptions opt;
    opt.env = CaptureEnvironment(frames.Path());
    opt.env.push_back({"DISPLAY", xvfb->Display()});
    ProcessResult r =
        RunProcess(GX_EGL_CLEAR_HELPER, {"--frames", "2", "--size", "64x48", "--color", "0.2,0.4,0.6,1"}, opt);
    ASSERT_TRUE(r.Succeeded()) << r.Describe();

    std::vector<CapturedFrame> f = LoadCapturedFrames(frames.Path());
    ASSERT_EQ(f.size(), 2u) << r.Describe();
    for (const CapturedFrame& frame : f) {
        SCOPED_TRACE(frame.path);
        EXPECT_EQ(frame.width, 64);
        EXPECT_EQ(frame.height, 48);
        // The components times 255: 0.2, 0.4 and 0.6 become 51, 102 and 153.
        EXPECT_TRUE(frame.IsUniform(Rgba{51, 102, 153, 255}, 1));
    }
    EXPECT_EQ(f[1].Pixel(63, 47), (Rgba{51, 102, 153, 255}));
    EXPECT_NE(f[0].path.find("frame_0001.pam"), std::string::npos);

    // P6 marks a PPM file while PAM starts with P7, so loading must fail and give a reason.
    CapturedFrame bad;
    std::string error;
    WriteFileText(frames.File("junk.pam"), "P6\n1 1\n255\nabc");
    EXPECT_FALSE(LoadCapturedFrame(frames.File("junk.pam"), bad, &error));
    EXPECT_FALSE(error.empty());
}
