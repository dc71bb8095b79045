// A window resized while recording, played on Mesa under Xvfb: the surface is
// made at one size and the swaps record others, which the viewports follow.
// Every frame must come out at the size its swap records, whole, in memory,
// streamed and sought.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "gles2/Es2MesaRun.h"
#include "gles2/Es2TraceCalls.h"
#include "gles2/SeekRunChecks.h"
#include "support/EglRecords.h"

namespace {

using namespace es2trace;

const u32 kTriangleStrip = 0x0005;
const i32 kCreatedWidth = 64;
const i32 kCreatedHeight = 40;

struct SFrame
{
    i32 width, height;
    Rgba clear;  // tells which frame a picture is
};

// Larger than the surface was made, larger again, then back.
const std::vector<SFrame> kFrames = {
    {64, 48, {0, 0, 255, 255}},   {64, 48, {0, 255, 0, 255}},   {80, 56, {255, 255, 0, 255}},
    {80, 56, {0, 255, 255, 255}}, {64, 48, {255, 0, 255, 255}},
};
const Rgba kRed = {255, 0, 0, 255};

// Each frame: the viewport over its recorded size, its clear colour and a red
// quad over the top-right quarter. `padding` bytes of a record that builds no
// call start the frame `paddedFrame` (1-based).
TraceWriter ResizedWindowScene(size_t frames = kFrames.size(), size_t paddedFrame = 0, size_t padding = 0)
{
    EglRecords egl;
    egl.Setup(kCreatedWidth, kCreatedHeight);
    Es2Calls gl(egl.Writer());
    const std::vector<float> quarter = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    gl.FlatProgram(1.0f, 0.0f, 0.0f).EnableVertexAttribArray(0).VertexAttribPointer(0, 2, kFloat, 0, 0, 0x3000);
    for (size_t i = 0; i < frames; ++i) {
        const SFrame& f = kFrames[i];
        if (i + 1 == paddedFrame)
            egl.Writer().Call(999, egl.Writer().Payload().Bytes(std::vector<u8>(padding, 0)));
        gl.Viewport(0, 0, f.width, f.height)
            .ClearColor(f.clear[0] / 255.0f, f.clear[1] / 255.0f, f.clear[2] / 255.0f, 1.0f)
            .Clear(kColorBufferBit)
            .DrawArrays(kTriangleStrip, 0, 4, {{0, 0x3000, ToBytes(quarter)}});
        egl.SwapBuffers(1, 2, static_cast<u32>(i + 1), static_cast<u32>(f.width), static_cast<u32>(f.height));
    }
    return egl.Writer();
}

// The frame a picture shows (by its clear colour), or null.
const SFrame* FrameOf(const CapturedFrame& picture)
{
    for (const SFrame& f : kFrames)
        if (picture.width > 1 && picture.height > 1 && Near(picture.Pixel(1, picture.height - 2), f.clear))
            return &f;
    return nullptr;
}

// Every picture is one of the frames at its recorded size, drawn whole: the
// quad reaches the top row and ends at the middle. `skip`: the picture left
// unchecked.
void ExpectRecordedSizes(const MesaRun& run, size_t skip = 0)
{
    ASSERT_FALSE(run.frames.empty()) << run.result.Describe();
    for (size_t n = 0; n < run.frames.size(); ++n) {
        const CapturedFrame& picture = run.frames[n];
        SCOPED_TRACE("picture " + std::to_string(n + 1));
        const SFrame* f = FrameOf(picture);
        ASSERT_NE(nullptr, f) << Show(picture.Pixel(1, picture.height - 2));
        if (n + 1 == skip)
            continue;
        EXPECT_EQ(f->width, picture.width);
        EXPECT_EQ(f->height, picture.height);
        const int w = picture.width, h = picture.height;
        EXPECT_TRUE(Near(kRed, picture.Pixel(w - 1, 0))) << Show(picture.Pixel(w - 1, 0));
        EXPECT_TRUE(Near(kRed, picture.Pixel(w / 2 + 1, h / 2 - 2))) << Show(picture.Pixel(w / 2 + 1, h / 2 - 2));
        EXPECT_TRUE(Near(f->clear, picture.Pixel(w / 2 - 2, 0))) << Show(picture.Pixel(w / 2 - 2, 0));
        EXPECT_TRUE(Near(f->clear, picture.Pixel(w / 2 + 1, h / 2 + 2))) << Show(picture.Pixel(w / 2 + 1, h / 2 + 2));
    }
}

// The pictures are the frames given, in order.
void ExpectFrames(const MesaRun& run, const std::vector<int>& frames)
{
    ASSERT_EQ(frames.size(), run.frames.size()) << run.result.Describe();
    for (size_t n = 0; n < frames.size(); ++n)
        EXPECT_EQ(&kFrames[static_cast<size_t>(frames[n] - 1)], FrameOf(run.frames[n])) << "picture " << n + 1;
}

TEST(Es2WindowSizeRun, MesaDrawsEveryFrameAtItsRecordedSize)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    const std::string trace = dir.File("resized.trace");
    ASSERT_TRUE(ResizedWindowScene().WriteFile(trace));
    const std::vector<int> all = {1, 2, 3, 4, 5};

    struct SCase
    {
        std::vector<std::string> options;
        std::vector<int> frames;  // empty: any frames (random)
    };
    std::vector<SCase> cases = {
        {{}, all},
        {{"--noMemory"}, all},
        {{"--frame"}, {1, 2, 3, 4}},
        {{"--random", "--iterations=9"}, {}},
    };
    for (int n : all)
        cases.push_back({{"--frame=" + std::to_string(n)}, {n}});
    for (const SCase& c : cases) {
        std::string name;
        for (const std::string& o : c.options)
            name += o + " ";
        SCOPED_TRACE(name);
        const MesaRun run = PlayFileOnMesa(trace, c.options, *xvfb);
        ExpectCleanSeek(run.result);
        if (!c.frames.empty())
            ExpectFrames(run, c.frames);
        ExpectRecordedSizes(run);
    }
}

// Streamed, a size change whose swap lies beyond the read window is made at
// the swap before it: the one frame in between is drawn at the old size.
TEST(Es2WindowSizeRun, StreamedChangeBeyondTheReadWindowComesOneFrameLate)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    const std::string trace = dir.File("padded.trace");
    ASSERT_TRUE(ResizedWindowScene(4, 3, MemoryManager::kWindowSize + 1024).WriteFile(trace));
    const MesaRun memory = PlayFileOnMesa(trace, {}, *xvfb);
    ExpectCleanSeek(memory.result);
    ExpectFrames(memory, {1, 2, 3, 4});
    ExpectRecordedSizes(memory);

    const MesaRun streamed = PlayFileOnMesa(trace, {"--noMemory"}, *xvfb);
    ExpectCleanSeek(streamed.result);
    ExpectFrames(streamed, {1, 2, 3, 4});
    ExpectRecordedSizes(streamed, 3);
    ASSERT_EQ(4u, streamed.frames.size());
    EXPECT_EQ(kFrames[1].width, streamed.frames[2].width);
    EXPECT_EQ(kFrames[1].height, streamed.frames[2].height);
}

}  // namespace
