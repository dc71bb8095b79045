// Frame seeking on Mesa under Xvfb of frames that sample textures earlier
// frames drew through framebuffer objects: the drawn contents come back
// before the frame plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gles2/Es2MesaRun.h"
#include "gles2/RenderTargetScene.h"
#include "gles2/SeekRunChecks.h"

namespace {

using namespace rtscene;

TEST(Es2RenderTargetSeekRun, MesaBringsBackTargetsDrawnInEarlierFrames)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    const std::string trace = dir.File("targets.trace");
    ASSERT_TRUE(RenderTargetScene().WriteFile(trace));
    const Rgba red = {255, 0, 0, 255}, yellow = {255, 255, 0, 255}, cyan = {0, 255, 255, 255};
    const std::vector<SeekProbe> probes = {
        {1, 16, 36, red},  {1, 2, 46, yellow},  {2, 2, 46, {0, 255, 0, 255}}, {2, 16, 36, red},
        {3, 2, 46, cyan},  {3, 48, 36, red},    {4, 16, 12, yellow},          {5, 2, 46, {255, 0, 255, 255}},
        {6, 2, 46, cyan},  {6, 16, 12, red},
    };
    ExpectEverySeekAsPlayed(trace, *xvfb, kRenderTargetSceneFrames, probes);
}

}  // namespace
