// The damaged-trace shapes (support/HostileShapes.h) played on Mesa under Xvfb
// in every mode: in memory, streamed, one frame after a restore, and random
// frames. Each must play to its end without a signal, quickly.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "gles2/Es2MesaRun.h"
#include "support/HostileShapes.h"

namespace {

using namespace hostile;

// Plays the trace in every mode; each run must end by itself with 0 or 1.
void PlaysToItsEndInEveryMode(const TraceWriter& trace)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    const std::string path = dir.File("t.trace");
    ASSERT_TRUE(trace.WriteFile(path));
    const std::vector<std::vector<std::string>> modes = {
        {}, {"--noMemory"}, {"--frame=2"}, {"--random", "--iterations=6"}};
    for (const std::vector<std::string>& mode : modes) {
        SCOPED_TRACE(mode.empty() ? "in memory" : mode[0]);
        const auto start = std::chrono::steady_clock::now();
        // Leaks are checked in every mode: a seek keeps the display a frame
        // makes again, so the driver is never unloaded before exit.
        MesaRun run = PlayFileOnMesa(path, mode, *xvfb);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(run.result.exited) << run.result.Describe();
        EXPECT_TRUE(run.result.exitCode == 0 || run.result.exitCode == 1) << run.result.Describe();
        EXPECT_LT(seconds, 20.0);
    }
}

TEST(HostileShapesRun, Es2DrawInAnEs1Context) { PlaysToItsEndInEveryMode(Es2DrawInEs1Context()); }
TEST(HostileShapesRun, Es1DrawInAnEs2Context) { PlaysToItsEndInEveryMode(Es1DrawInEs2Context()); }
TEST(HostileShapesRun, ImagesAboveTheDriversLimits) { PlaysToItsEndInEveryMode(OversizedImages()); }
TEST(HostileShapesRun, RefusedImageBeforeTheSoughtFrame) { PlaysToItsEndInEveryMode(RefusedImageThenFrame()); }
TEST(HostileShapesRun, InstanceCountsOf2To31Minus1) { PlaysToItsEndInEveryMode(HugeInstanceCounts()); }

}  // namespace
