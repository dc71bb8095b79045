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
            if (!Near(full.Pixel(x, y), sought.Pixel(x, y))) {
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

// The trace file played whole, then every frame sought alone, the frames of
// "--frame" in one run, and those of an unseeded "--random" run: each must be
// the frame of the full playback. Answers the full playback's frames.
// `leakCheck` false: the seeking runs check no leaks (see PlayFileOnMesa).
inline std::vector<CapturedFrame> ExpectEverySeekAsPlayed(const std::string& trace, int frames, const XvfbServer& xvfb,
                                                          int iterations = 12, bool leakCheck = true)
{
    MesaRun full = PlayFileOnMesa(trace, {}, xvfb);
    EXPECT_TRUE(full.result.Succeeded()) << full.result.Describe();
    if (full.frames.size() != static_cast<size_t>(frames)) {
        ADD_FAILURE() << full.frames.size() << " frames\n" << full.result.Describe();
        return full.frames;
    }
    for (int n = 1; n <= frames; ++n) {
        SCOPED_TRACE("--frame=" + std::to_string(n));
        MesaRun sought = PlayFileOnMesa(trace, {"--frame=" + std::to_string(n)}, xvfb, !leakCheck);
        ExpectCleanSeek(sought.result);
        if (sought.frames.size() == 1)
            ExpectSameFrame(full.frames[static_cast<size_t>(n - 1)], sought.frames[0], n);
        else
            ADD_FAILURE() << sought.result.Describe();
    }
    MesaRun sequence = PlayFileOnMesa(trace, {"--frame"}, xvfb, !leakCheck);
    ExpectCleanSeek(sequence.result);
    EXPECT_EQ(static_cast<size_t>(frames - 1), sequence.frames.size()) << sequence.result.Describe();
    for (size_t i = 0; i < sequence.frames.size() && i + 1 < static_cast<size_t>(frames); ++i)
        ExpectSameFrame(full.frames[i], sequence.frames[i], static_cast<int>(i + 1));
    // Seeking frame 1 after others restores an EGL state without a display,
    // which unloads the driver.
    MesaRun random = PlayFileOnMesa(trace, {"--random", "--iterations=" + std::to_string(iterations)}, xvfb, true);
    ExpectCleanSeek(random.result);
    EXPECT_EQ(static_cast<size_t>(iterations - 1), random.frames.size()) << random.result.Describe();
    // The player never seeds rand(): its frames are those of seed 1.
    srand(1);
    for (size_t i = 0; i < random.frames.size(); ++i) {
        const int n = rand() % frames + 1;
        SCOPED_TRACE("random pick " + std::to_string(i));
        ExpectSameFrame(full.frames[static_cast<size_t>(n - 1)], random.frames[i], n);
    }
    return full.frames;
}
