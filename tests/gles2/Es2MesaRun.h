/*
 * Turns a trace into captured pixels: the trace goes to a temporary file, the player process runs
 * on it with the capture environment, and its result comes back in a MesaRun together with the
 * frames loaded from the capture directory. The two small colour helpers then let a test compare
 * pixels of those frames and print them.
 */
#pragma once
// The player executable run on Mesa under Xvfb with the frame capture, and
// the colour comparisons of its frames.
#include <cstdlib>
#include <string>
#include <vector>

#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/TestPaths.h"
#include "support/TraceWriter.h"
#include "support/Xvfb.h"

// The tolerance is inclusive and applies to each channel alone: by default 100 against 102 passes
// and 100 against 103 fails.
inline bool Near(const Rgba& a, const Rgba& b, int tolerance = 2)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    }
    return true;
}

inline std::string Show(const Rgba& c)
{
    return "{" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
           std::to_string(c[3]) + "}";
}

struct MesaRun
{
    ProcessResult result;
    std::vector<CapturedFrame> frames;
};

// Plays the trace file with the options after it.
inline MesaRun PlayFileOnMesa(const std::string& trace, const std::vector<std::string>& options,
                              const XvfbServer& xvfb)
{
    TempDir frames;
    MesaRun run;
    EnvList env = CaptureEnvironment(frames.Path());
    std::vector<std::string> args = {trace};
    args.insert(args.end(), options.begin(), options.end());
    run.result = RunPlayerProcess(args, env, xvfb.Display());
    // Loaded before the return, while the TempDir object is still alive.
    run.frames = LoadCapturedFrames(frames.Path());
    return run;
}

inline MesaRun PlayOnMesa(const TraceWriter& w, const XvfbServer& xvfb, const std::vector<std::string>& options = {})
{
    TempDir dir;
    const std::string trace = dir.File("t.trace");
    // A trace that cannot be written gives a default MesaRun without frames, and no player is
    // started.
    if (!w.WriteFile(trace))
        return MesaRun();
    return PlayFileOnMesa(trace, options, xvfb);
}
