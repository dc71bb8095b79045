// What loading learns about render targets: the recorded ranges a sought
// frame plays again to bring back the contents earlier frames drew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RenderTargetHistory.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "gles2/RenderTargetScene.h"
#include "support/Process.h"
#include "support/TraceLoad.h"

namespace {

using namespace rtscene;

// The frame of each range a seek of every frame plays, in play order.
std::vector<std::vector<u32>> RangeFramesPerSeek(const TraceWriter& w)
{
    TempDir dir;
    const std::string path = dir.Write("t.trace", w.Bytes());
    CTraceReader reader;
    std::string out;
    EXPECT_EQ(0, OpenTraceCapturing(reader, path, true, out)) << out;
    std::vector<std::vector<u32>> seeks;
    CTraceModel* model = reader.GetTrace();
    std::vector<const SRenderTargetRange*> ranges;
    std::vector<SRenderTargetRestart> restarts;
    for (u32 f = 1; model && f <= model->GetFrameCount(); ++f) {
        model->GetRenderTargets().Collect(model->GetFrame(f)->m_firstCall, ranges, restarts);
        std::vector<u32> frames;
        for (const SRenderTargetRange* r : ranges) {
            EXPECT_LE(r->first, r->last);
            frames.push_back(model->GetFrameOfCall(r->first));
        }
        seeks.push_back(frames);
    }
    reader.Close();
    return seeks;
}

TraceWriter Frames(int count, void (*frame)(Scene&, Es2Calls&, int))
{
    EglRecords egl;
    egl.Setup(kWidth, kHeight);
    Es2Calls gl(egl.Writer());
    Scene s(gl);
    s.Programs();
    for (int f = 1; f <= count; ++f) {
        frame(s, gl, f);
        egl.SwapBuffers(1, 2, static_cast<u32>(f), kWidth, kHeight);
    }
    return egl.Writer();
}

TEST(Es2RenderTargetHistory, ASeekPlaysTheRangesItsTargetsAndTheirSourcesNeed)
{
    struct Case
    {
        const char* name;
        TraceWriter trace;
        std::vector<std::vector<u32>> seeks;
    };
    const Case cases[] = {
        // A drawn, B from A, A partly, C copied from A, A whole again: what B
        // and C were made from stays needed after A's whole redraw.
        {"chain", RenderTargetScene(), {{}, {1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}}},
        // Cleared whole and drawn every frame: only the frame before.
        {"redrawn",
         Frames(4,
                [](Scene& s, Es2Calls&, int f) {
                    if (f == 1)
                        s.Target(42, 41);
                    s.Into(41, 1.0f, 0.0f, 0.0f);
                    s.FlatTriangle();
                    s.Show(42, 0, 0);
                }),
         {{}, {1}, {2}, {3}}},
        // Deleted: nothing to bring back; no framebuffer object: nothing at all.
        {"deleted",
         Frames(3,
                [](Scene& s, Es2Calls& gl, int f) {
                    if (f == 1) {
                        s.Target(42, 41);
                        s.Into(41, 1.0f, 0.0f, 0.0f);
                    } else if (f == 2) {
                        gl.Names(2031, 1, {42});
                    }
                    s.Show(0, 0, 0);
                }),
         {{}, {1}, {}}},
        {"window only", Frames(3, [](Scene& s, Es2Calls&, int) { s.Show(0, 0, 0); }), {{}, {}, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seeks, RangeFramesPerSeek(c.trace)) << c.name;
}

}  // namespace
