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

// Plays the trace file with the options after it. `driverLeaksUnmatched`: the
// run unloads the driver before exit, so what the driver leaks sits in an
// unknown module that no suppression can match, and slow unwinding is too slow
// under the sanitizers: leak checking is off for that child (memory errors are
// still caught).
inline MesaRun PlayFileOnMesa(const std::string& trace, const std::vector<std::string>& options,
                              const XvfbServer& xvfb, bool driverLeaksUnmatched = false)
{
    TempDir frames;
    MesaRun run;
    EnvList env = CaptureEnvironment(frames.Path());
    // The runner's slow unwinding on every allocation makes llvmpipe's first
    // draw (its shader compile) take minutes under the sanitizers. These
    // traces never unload the driver before exit, so the suppressions match
    // with fast unwinding.
    const char* inherited = std::getenv("LSAN_OPTIONS");
    std::string lsan = inherited && *inherited ? std::string(inherited) + ":" : std::string();
    if (driverLeaksUnmatched)
        lsan += "detect_leaks=0:";
    env.push_back({"LSAN_OPTIONS", lsan + "suppressions=" GX_LSAN_SUPPRESSIONS ":print_suppressions=0"});
    std::vector<std::string> args = {trace};
    args.insert(args.end(), options.begin(), options.end());
    run.result = RunPlayerProcess(args, env, xvfb.Display());
    run.frames = LoadCapturedFrames(frames.Path());
    return run;
}

inline MesaRun PlayOnMesa(const TraceWriter& w, const XvfbServer& xvfb, const std::vector<std::string>& options = {})
{
    TempDir dir;
    const std::string trace = dir.File("t.trace");
    if (!w.WriteFile(trace))
        return MesaRun();
    return PlayFileOnMesa(trace, options, xvfb);
}
