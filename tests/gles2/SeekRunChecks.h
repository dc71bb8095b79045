#pragma once
// What the frame-seeking runs on Mesa check: a clean run, and a sought frame
// that equals the frame of the full playback pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gles2/Es2MesaRun.h"

inline void ExpectCleanSeek(const ProcessResult& r)
{
    EXPECT_TRUE(r.Succeeded()) << r.Describe();
    for (const char* text : {"Setting ContextState", "Error call", "OGLES2 Error Code", "GANDOLEX(W) ERROR",
                             "Render Failed", "No enought Data", "is not swapped"})
        EXPECT_EQ(0u, CountOccurrences(r.out, text)) << text << "\n" << r.Describe();
}

inline void ExpectSameFrame(const CapturedFrame& full, const CapturedFrame& sought, int frame)
{
    ASSERT_EQ(full.width, sought.width) << frame;
    ASSERT_EQ(full.height, sought.height) << frame;
    for (int y = 0; y < full.height; ++y) {
        for (int x = 0; x < full.width; ++x) {
            if (!Near(full.Pixel(x, y), sought.Pixel(x, y), 1)) {
                ADD_FAILURE() << "frame " << frame << " differs at (" << x << ", " << y << "): played "
                              << Show(full.Pixel(x, y)) << ", sought " << Show(sought.Pixel(x, y));
                return;
            }
        }
    }
}

// A pixel of a frame of the full playback, to show that the scene draws what
// it should (two blank pictures would compare equal as well).
struct SeekProbe
{
    int frame, x, y;
    Rgba colour;
};

// The probes against the frames of the full playback.
inline void ExpectProbes(const std::vector<CapturedFrame>& frames, const std::vector<SeekProbe>& probes)
{
    for (const SeekProbe& p : probes) {
        if (static_cast<size_t>(p.frame) > frames.size())
            continue;
        const Rgba got = frames[static_cast<size_t>(p.frame - 1)].Pixel(p.x, p.y);
        EXPECT_TRUE(Near(got, p.colour, 3)) << "frame " << p.frame << " at (" << p.x << ", " << p.y
                                            << "): " << Show(got);
    }
}

// The frames --random --iterations=k plays, in order: the player draws them
// with the C library's rand() unseeded, which srand(1) starts again.
inline std::vector<int> RandomSeekFrames(int frames, int iterations)
{
    std::srand(1);
    std::vector<int> order;
    for (int i = 1; i < iterations; ++i)
        order.push_back(std::rand() % frames + 1);
    return order;
}

// Plays --random --iterations=k and compares each frame it draws with the
// same frame of the full playback. Random picks make EGL objects again
// between frames, so what the driver leaks is in modules no suppression
// matches: the run checks no leaks.
inline void ExpectRandomSeekAsPlayed(const std::string& trace, const XvfbServer& xvfb, const MesaRun& full, int frames,
                                     int iterations)
{
    const MesaRun random = PlayFileOnMesa(trace, {"--random", "--iterations=" + std::to_string(iterations)}, xvfb);
    ExpectCleanSeek(random.result);
    ASSERT_EQ(static_cast<size_t>(iterations - 1), random.frames.size()) << random.result.Describe();
    const std::vector<int> order = RandomSeekFrames(frames, iterations);
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE("random pick " + std::to_string(i));
        ExpectSameFrame(full.frames[static_cast<size_t>(order[i] - 1)], random.frames[i], order[i]);
    }
}

// Plays the trace file whole, then seeks it every way the player can: each
// --frame=N, --frame (frames 1 to count - 1 in turn) and --random (frames in
// any order, each restored from the one played before), and compares every
// sought frame with the same frame of the full playback.
inline void ExpectEverySeekAsPlayed(const std::string& trace, const XvfbServer& xvfb, int frames,
                                    const std::vector<SeekProbe>& probes)
{
    MesaRun full = PlayFileOnMesa(trace, {}, xvfb);
    ASSERT_TRUE(full.result.Succeeded()) << full.result.Describe();
    ASSERT_EQ(static_cast<size_t>(frames), full.frames.size()) << full.result.Describe();
    ExpectProbes(full.frames, probes);
    auto expectRun = [&](const std::vector<std::string>& options, const std::vector<int>& order) {
        SCOPED_TRACE(testing::PrintToString(options));
        MesaRun sought = PlayFileOnMesa(trace, options, xvfb);
        ExpectCleanSeek(sought.result);
        ASSERT_EQ(order.size(), sought.frames.size()) << sought.result.Describe();
        for (size_t i = 0; i < order.size(); ++i)
            ExpectSameFrame(full.frames[static_cast<size_t>(order[i] - 1)], sought.frames[i], order[i]);
    };
    std::vector<int> each;
    for (int n = 1; n <= frames; ++n) {
        expectRun({"--frame=" + std::to_string(n)}, {n});
        if (n < frames)
            each.push_back(n);
    }
    expectRun({"--frame"}, each);
    const int iterations = 2 * frames + 1;
    expectRun({"--random", "--iterations=" + std::to_string(iterations)}, RandomSeekFrames(frames, iterations));
}
