#pragma once
// What the frame-seeking runs on Mesa check: a clean run, and a sought frame
// that equals the frame of the full playback pixel for pixel.
#include <gtest/gtest.h>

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
