#pragma once
// Frames written by the capturing libEGL.so.1 of GX_CAPTURE_DIR. A child run
// with CaptureEnvironment(dir) (first on LD_LIBRARY_PATH) writes, before each
// eglSwapBuffers, the current draw surface as dir/frame_0001.pam, 0002, ...
// (PAM, RGBA tuples, top row first; numbers already taken are skipped).
//
//   TempDir frames;
//   RunPlayerProcess({trace}, CaptureEnvironment(frames.Path()), xvfb->Display());
//   std::vector<CapturedFrame> f = LoadCapturedFrames(frames.Path());
//   EXPECT_EQ(f[0].Pixel(0, 0), (Rgba{255, 0, 0, 255}));
#include "core/Types.h"

#include <array>
#include <string>
#include <vector>

#include "support/Process.h"

using Rgba = std::array<u8, 4>;

struct CapturedFrame {
    std::string path;
    int width = 0;
    int height = 0;
    std::vector<u8> rgba;  // width * height * 4, top row first

    // (0, 0) is the top-left pixel.
    Rgba Pixel(int x, int y) const;
    // True when every pixel is within `tolerance` of `color` in each channel.
    bool IsUniform(const Rgba& color, int tolerance = 0) const;
};

// Paths of the frame files in `dir`, in frame order.
std::vector<std::string> ListCapturedFrames(const std::string& dir);
bool LoadCapturedFrame(const std::string& path, CapturedFrame& frame, std::string* error = nullptr);
// Every frame of `dir`, in order; a frame that cannot be read is left out.
std::vector<CapturedFrame> LoadCapturedFrames(const std::string& dir);

// LD_LIBRARY_PATH = GX_CAPTURE_DIR and GX_CAPTURE_OUT = outDir.
EnvList CaptureEnvironment(const std::string& outDir);
