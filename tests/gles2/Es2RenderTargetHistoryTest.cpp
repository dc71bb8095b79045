// What loading learns about render targets: the recorded ranges a sought
// frame plays again to bring back the contents earlier frames drew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "gles2/RenderTargetScene.h"
#include "state/RenderTargetHistory.h"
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

// Texture 42 (framebuffer 41) cleared with the scissor box (x, y, w, h) and
// drawn over, every frame.
template <i32 X, i32 Y, i32 W, i32 H>
void ScissoredClear(Scene& s, Es2Calls& gl, int f)
{
    if (f == 1)
        s.Target(42, 41);
    gl.Call(2043, gl.Fields().U32(kTypeGLenum, kScissorTest));
    gl.Call(2097, gl.Fields().I32(kTypeGLint, X).I32(kTypeGLint, Y).I32(kTypeGLsizei, W).I32(kTypeGLsizei, H));
    s.Into(41, 1.0f, 0.0f, 0.0f);
    gl.Call(2039, gl.Fields().U32(kTypeGLenum, kScissorTest));
    s.FlatTriangle();
    s.Show(42, 0, 0);
}

// 62 written from 42 (cleared and drawn every frame): copied into at
// (x, y, w, h), or blitted from its framebuffer 41 to 61 at (x, y, w, h).
template <bool Blit, i32 X, i32 Y, i32 W, i32 H>
void WrittenFromA(Scene& s, Es2Calls& gl, int f)
{
    if (f == 1) {
        s.Target(42, 41);
        s.Target(62, Blit ? 61 : 0);
    }
    // Nothing bound that the draw could read.
    gl.BindTexture(kTexture2D, 0);
    s.Into(41, 1.0f, 0.0f, 0.0f);
    s.FlatTriangle();
    if (Blit) {
        gl.Bind(2005, 0x8CA8, 41).Bind(2005, 0x8CA9, 61);  // GL_READ_FRAMEBUFFER, GL_DRAW_FRAMEBUFFER
        gl.Call(5166, gl.Fields()
                          .I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLint, kSize).I32(kTypeGLint, kSize)
                          .I32(kTypeGLint, X).I32(kTypeGLint, Y).I32(kTypeGLint, X + W).I32(kTypeGLint, Y + H)
                          .U32(kTypeGLbitfield, kColorBufferBit).U32(kTypeGLenum, kNearest));
    } else {
        gl.BindTexture(kTexture2D, 62);
        gl.Call(2025, gl.Fields()
                          .U32(kTypeGLenum, kTexture2D).I32(kTypeGLint, 0).I32(kTypeGLint, X).I32(kTypeGLint, Y)
                          .I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLsizei, W).I32(kTypeGLsizei, H));
    }
    s.Show(62, 0, 0);
}

// 42 with depth renderbuffer 43 (framebuffer 41): its colour cleared and
// drawn over every frame, under the depth test or not.
template <bool DepthTest>
void ColourClearedWithDepth(Scene& s, Es2Calls& gl, int f)
{
    const u32 renderbuffer = 0x8D41, depthTest = 0x0B71;
    if (f == 1) {
        s.Target(42, 41);
        gl.Names(2053, 1, {43}).Bind(2006, renderbuffer, 43);
        gl.Call(2095, gl.Fields()
                          .U32(kTypeGLenum, renderbuffer).U32(kTypeGLenum, 0x81A5)  // GL_DEPTH_COMPONENT16
                          .I32(kTypeGLsizei, kSize).I32(kTypeGLsizei, kSize));
        gl.Call(2047, gl.Fields()
                          .U32(kTypeGLenum, kFramebuffer).U32(kTypeGLenum, 0x8D00)  // GL_DEPTH_ATTACHMENT
                          .U32(kTypeGLenum, renderbuffer).U32(kTypeGLuint, 43));
        if (DepthTest)
            gl.Call(2043, gl.Fields().U32(kTypeGLenum, depthTest));
    }
    s.Into(41, 1.0f, 0.0f, 0.0f);
    s.FlatTriangle();
    s.Show(42, 0, 0);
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
        // A scissored clear starts the image over only where its box holds the image.
        {"scissor box around", Frames(3, ScissoredClear<-2, -2, 20, 20>), {{}, {1}, {2}}},
        {"scissor box inside", Frames(3, ScissoredClear<0, 0, 16, 8>), {{}, {1}, {1, 2}}},
        // Copies and blits into every pixel start their image over, not those into part of it.
        {"copied whole", Frames(3, WrittenFromA<false, 0, 0, 16, 16>), {{}, {1}, {2}}},
        {"copied in part", Frames(3, WrittenFromA<false, 0, 0, 16, 8>), {{}, {1}, {1, 2}}},
        {"blitted whole", Frames(3, WrittenFromA<true, 0, 0, 16, 16>), {{}, {1, 1}, {2, 2}}},
        // Draws write the depth buffer only under the depth test.
        {"depth test off", Frames(3, ColourClearedWithDepth<false>), {{}, {1}, {2}}},
        {"depth test on", Frames(3, ColourClearedWithDepth<true>), {{}, {1}, {1, 2}}},
        {"blitted in part", Frames(3, WrittenFromA<true, 2, 0, 14, 16>), {{}, {1, 1}, {1, 1, 2, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seeks, RangeFramesPerSeek(c.trace)) << c.name;
}

// A (42, framebuffer 41) drawn over every frame, never cleared, and B (52,
// cleared whole) drawn from it, before (`readFirst`) or after A's draw.
template <bool ReadFirst>
void ReadFromARedrawn(Scene& s, Es2Calls& gl, int f)
{
    if (f == 1) {
        s.Target(42, 41);
        s.Target(52, 51);
    }
    auto drawA = [&] {
        gl.BindFramebuffer(41).BindTexture(kTexture2D, 0);
        s.FlatTriangle();
    };
    if (!ReadFirst)
        drawA();
    s.Into(51, 0.0f, 1.0f, 0.0f);
    s.Textured(42, kTriangle);
    if (ReadFirst)
        drawA();
    s.Show(52, 0, 0);
}

// A range known to draw its image whole drops the image's ranges before it,
// for the image and for what read it after that range, not before.
TEST(Es2RenderTargetHistory, ASeekLeavesOutWhatARangeDrawingItsImageWholeHides)
{
    struct Case
    {
        const char* name;
        TraceWriter trace;
        u32 startFrame;              // A's range of that frame draws it whole
        std::vector<u32> seekFive;   // the frames of the ranges a seek of frame 5 plays
    };
    const std::vector<Case> cases = {
        {"read after", Frames(5, ReadFromARedrawn<false>), 3, {3, 4, 4}},
        {"read after, none", Frames(5, ReadFromARedrawn<false>), 0, {1, 2, 3, 4, 4}},
        {"read before it", Frames(5, ReadFromARedrawn<true>), 4, {1, 2, 3, 4, 4}},
        {"read after the one before", Frames(5, ReadFromARedrawn<true>), 3, {3, 4, 4}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.Write("t.trace", c.trace.Bytes());
        CTraceReader reader;
        std::string out;
        ASSERT_EQ(0, OpenTraceCapturing(reader, path, true, out)) << out;
        const CTraceModel* model = reader.GetTrace();
        const CRenderTargetHistory& history = model->GetRenderTargets();
        const u32 frameStart = model->GetFrame(5)->m_firstCall;
        std::vector<SRenderTargetChain> chains;
        history.Chains(frameStart, 1, chains);
        std::vector<SRenderTargetStart> starts;
        for (const SRenderTargetChain& chain : chains)
            for (u32 id : chain.ranges)
                if (chain.id.name == 42 && model->GetFrameOfCall(history.Range(id).first) == c.startFrame)
                    starts.push_back({chain.image, id});
        EXPECT_EQ(c.startFrame != 0, starts.size() == 1) << c.name;
        std::vector<const SRenderTargetRange*> ranges;
        std::vector<SRenderTargetRestart> restarts;
        history.Collect(frameStart, ranges, restarts, starts);
        std::vector<u32> frames;
        for (const SRenderTargetRange* r : ranges)
            frames.push_back(model->GetFrameOfCall(r->first));
        EXPECT_EQ(c.seekFive, frames) << c.name;
        reader.Close();
    }
}

}  // namespace
