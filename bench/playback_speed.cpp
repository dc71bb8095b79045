// Playback speed and memory on the real driver: writes an ES2 trace of the
// benchmark scene (BenchScene.h: 200 frames of 5000 glUniform4f and a draw by
// default, about a million calls), plays it with the player on Mesa under a
// private Xvfb with the log going to a file, in memory and streamed, and runs
// the native program that issues the same GL calls in the same runs. When
// apitrace is installed, the native program is also recorded with it and the
// recording replayed with "eglretrace -b" in the same runs. Prints calls/s,
// the time ratios (each player against eglretrace) and the peak memories;
// the load alone (calls/s and bytes per call); streamed against in memory on
// a draw-heavy scene; and both peaks on a trace of at least 1 GiB whose
// frames carry client data.
//
//   playback_speed [--frames N] [--uniforms N] [--draws N] [--size WxH] [--big-frames N] [--big-buffer BYTES]
//                  [--heavy-frames N] [--runs N]
//   playback_speed [--frames N] [--uniforms N] [--buffer BYTES] [--draws N] [--size WxH] --write PATH
//                                                                           (the trace alone)
//
// Every figure is the median of interleaved runs: on a loaded machine, compare
// the ratios of one run.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchProcess.h"
#include "BenchScene.h"
#include "gles2/Es2TraceCalls.h"
#include "support/EglRecords.h"
#include "support/Process.h"
#include "support/Xvfb.h"

namespace {

using namespace es2trace;
using bench::Measure;
using bench::Run;

// The body records a writer holds (its bytes without the header).
std::vector<u8> Body(const TraceWriter& w)
{
    std::vector<u8> bytes = w.Bytes();
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(w.HeaderSize()));
    return bytes;
}

TraceWriter Scratch()
{
    TraceWriter w(14);
    w.Footer().mode = TraceFooter::kNever;
    return w;
}

// Written piece by piece: the benchmark's own memory stays small, since a
// child's peak counts what it was started from.
bool WriteTrace(const std::string& path, const bench::Scene& scene)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    {
        EglRecords egl;
        egl.Writer().Footer().mode = TraceFooter::kNever;
        egl.Setup(scene.width, scene.height);
        Es2Calls gl(egl.Writer());
        gl.FlatProgram(bench::kFlatColour[0], bench::kFlatColour[1], bench::kFlatColour[2])
            .Names(2050, 1, {5})
            .BindBuffer(kArrayBuffer, 5);
        const float* t = bench::kTriangle;
        gl.BufferData(kArrayBuffer, sizeof bench::kTriangle, 0x5000, ToBytes(std::vector<float>(t, t + 6)))
            .EnableVertexAttribArray(0)
            .VertexAttribPointer(0, 2, kFloat, 0, 0, 0)
            .Viewport(0, 0, scene.width, scene.height)
            .ClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        const std::vector<u8> head = egl.Writer().Bytes();
        fwrite(head.data(), 1, head.size(), f);
    }
    TraceWriter uniforms = Scratch();
    Es2Calls gl(uniforms);
    gl.Clear(kColorBufferBit);
    for (int k = 0; k < scene.uniforms; ++k) {
        float v[4];
        bench::UniformValue(k, v);
        gl.Uniform4f(0, v[0], v[1], v[2], v[3]);
    }
    const std::vector<u8> clearAndUniforms = Body(uniforms);
    TraceWriter draw = Scratch();
    Es2Calls(draw).DrawArrays(kTriangles, 0, 3);
    const std::vector<u8> drawRecord = Body(draw);
    std::vector<u8> bytes(scene.bufferBytes);
    for (int frame = 0; frame < scene.frames; ++frame) {
        fwrite(clearAndUniforms.data(), 1, clearAndUniforms.size(), f);
        if (scene.bufferBytes) {
            bench::FillBuffer(bytes.data(), scene.bufferBytes, frame);
            TraceWriter upload = Scratch();
            Es2Calls(upload).BufferData(kArrayBuffer, static_cast<i32>(scene.bufferBytes), 0x6000, bytes);
            const std::vector<u8> record = Body(upload);
            fwrite(record.data(), 1, record.size(), f);
        }
        for (int d = 0; d < scene.draws; ++d)
            fwrite(drawRecord.data(), 1, drawRecord.size(), f);
        EglRecords swap;
        swap.Writer().Footer().mode = TraceFooter::kNever;
        swap.SwapBuffers(1, 2, static_cast<u32>(frame + 1), static_cast<u32>(scene.width),
                         static_cast<u32>(scene.height));
        const std::vector<u8> swapRecord = Body(swap.Writer());
        fwrite(swapRecord.data(), 1, swapRecord.size(), f);
    }
    // Footer: the two check bytes and a render-state offset of 0 (no block).
    const u8 footer[10] = {19, 16, 0, 0, 0, 0, 0, 0, 0, 0};
    fwrite(footer, 1, sizeof footer, f);
    return fclose(f) == 0;
}

// One program the runs time.
struct Job
{
    std::string exe;
    std::vector<std::string> args;
    std::string out = "/dev/null";
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each job `runs` times, the jobs taking turns so that a change in the
// machine's load falls on all of them; the median time and peak of each, and
// the exit status of its last run.
std::vector<Run> Interleaved(int runs, const std::vector<Job>& jobs, const EnvList& env)
{
    std::vector<std::vector<double>> seconds(jobs.size()), peaks(jobs.size());
    std::vector<Run> result(jobs.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t j = 0; j < jobs.size(); ++j) {
            const Run r = Measure(jobs[j].exe, jobs[j].args, env, jobs[j].out);
            seconds[j].push_back(r.seconds);
            peaks[j].push_back(r.peakMiB);
            result[j].status = r.status;
        }
    }
    for (size_t j = 0; j < jobs.size(); ++j) {
        result[j].seconds = Median(seconds[j]);
        result[j].peakMiB = Median(peaks[j]);
    }
    return result;
}

double FileMiB(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1048576.0 : 0;
}

// Lines of the log and those that report a failure, read in small pieces.
struct LogCount
{
    size_t lines = 0;
    size_t failures = 0;
};

LogCount CountLog(const std::string& path)
{
    LogCount c;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return c;
    char line[4096];
    while (fgets(line, sizeof line, f)) {
        if (strchr(line, '\n'))
            ++c.lines;
        if (strstr(line, "GANDOLEX(W)") || strstr(line, "Error call:") || strstr(line, "Error Code"))
            ++c.failures;
    }
    fclose(f);
    return c;
}

std::vector<std::string> SceneArgs(const bench::Scene& s)
{
    return {"--frames", std::to_string(s.frames), "--uniforms", std::to_string(s.uniforms),
            "--buffer", std::to_string(s.bufferBytes), "--draws", std::to_string(s.draws),
            "--size", std::to_string(s.width) + "x" + std::to_string(s.height)};
}

// The scene's trace written at `name` in dir; empty, with the reason printed,
// when it cannot be.
std::string SceneTrace(const TempDir& dir, const char* name, const bench::Scene& scene)
{
    const std::string path = dir.File(name);
    if (WriteTrace(path, scene))
        return path;
    fprintf(stderr, "cannot write %s\n", path.c_str());
    return "";
}

void PrintNative(const Run& native, u64 calls)
{
    printf("%-22s %7.2f s %10.0f calls/s                peak %7.1f MiB  exit %d\n", "native", native.seconds,
           calls / native.seconds, native.peakMiB, native.status);
}

void PrintLog(const std::string& log)
{
    const LogCount c = CountLog(log);
    printf("%-22s log %.1f MiB, %zu lines, %zu failure lines\n", "", FileMiB(log), c.lines, c.failures);
}

void PrintRun(const char* label, const Run& r, u64 calls, const Run& native)
{
    printf("%-22s %7.2f s %10.0f calls/s  %6.1fx native  peak %7.1f MiB (own %7.1f MiB)  exit %d\n", label,
           r.seconds, calls / r.seconds, r.seconds / native.seconds, r.peakMiB, r.peakMiB - native.peakMiB, r.status);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Scene scene;
    bench::Scene big;
    big.frames = 256;
    big.uniforms = 100;
    big.bufferBytes = 4u << 20;
    // Shaped like a recorded demo: few calls per frame, many draws, a buffer
    // upload, a larger window; the driver's work dominates.
    bench::Scene heavy;
    heavy.frames = 300;
    heavy.uniforms = 40;
    heavy.draws = 100;
    heavy.bufferBytes = 64u << 10;
    heavy.width = 640;
    heavy.height = 480;
    int runs = 5;
    std::string writeOnly;
    std::vector<char*> sceneArgs = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--big-frames") && i + 1 < argc)
            big.frames = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--big-buffer") && i + 1 < argc)
            big.bufferBytes = static_cast<u32>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(argv[i], "--heavy-frames") && i + 1 < argc)
            heavy.frames = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--write") && i + 1 < argc)
            writeOnly = argv[++i];
        else if (!strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = atoi(argv[++i]) > 0 ? atoi(argv[i]) : 1;
        else
            sceneArgs.push_back(argv[i]);
    }
    if (!scene.Parse(static_cast<int>(sceneArgs.size()), sceneArgs.data(), 1)) {
        fprintf(stderr, "usage: playback_speed [--frames N] [--uniforms N] [--draws N] [--size WxH] [--big-frames N] "
                        "[--big-buffer BYTES] [--heavy-frames N] [--runs N] [--write PATH]\n");
        return 2;
    }
    // "--write PATH": the trace alone, e.g. for a profiler.
    if (!writeOnly.empty())
        return WriteTrace(writeOnly, scene) ? 0 : 1;
    XvfbStart x = XvfbServer::Start();
    if (x.status != XvfbStart::kStarted) {
        fprintf(stderr, "no Xvfb: %s\n", x.error.c_str());
        return 1;
    }
    TempDir dir;
    const std::string log = dir.File("player.log");
    const std::string streamedLog = dir.File("streamed.log");
    const std::string trace = SceneTrace(dir, "speed.trace", scene);
    if (trace.empty())
        return 1;
    const u64 calls = scene.Calls();
    const double traceMiB = FileMiB(trace);
    printf("trace: %llu calls (%d frames x %d glUniform4f), %.1f MiB, %.1f bytes per call; median of %d "
           "interleaved run(s)\n",
           static_cast<unsigned long long>(calls), scene.frames, scene.uniforms, traceMiB,
           traceMiB * 1048576.0 / static_cast<double>(calls), runs);
    const EnvList env = {{"DISPLAY", x.server->Display()}};

    // The peer: the native program recorded with apitrace, replayed by eglretrace.
    const std::string apitrace = FindExecutable("apitrace");
    const std::string eglretrace = FindExecutable("eglretrace");
    std::string peerTrace;
    if (apitrace.empty() || eglretrace.empty()) {
        printf("apitrace is not installed: no eglretrace figures (apt-get install apitrace)\n");
    } else {
        peerTrace = dir.File("native.apitrace");
        std::vector<std::string> args = {"trace", "--api", "egl", "-o", peerTrace, GX_BENCH_NATIVE_EXE};
        for (const std::string& a : SceneArgs(scene))
            args.push_back(a);
        const Run recorded = Measure(apitrace, args, env);
        if (recorded.status != 0 || FileMiB(peerTrace) <= 0) {
            printf("apitrace could not record the native program (exit %d): no eglretrace figures\n",
                   recorded.status);
            peerTrace.clear();
        }
    }

    std::vector<Job> jobs = {{GX_BENCH_NATIVE_EXE, SceneArgs(scene)},
                             {GX_PLAYER_EXE, {trace}, log},
                             {GX_PLAYER_EXE, {trace, "--noMemory"}, streamedLog}};
    if (!peerTrace.empty())
        jobs.push_back({eglretrace, {"-b", peerTrace}});
    const std::vector<Run> r = Interleaved(runs, jobs, env);
    const Run& native = r[0];
    PrintNative(native, calls);
    PrintRun("player in memory", r[1], calls, native);
    PrintLog(log);
    PrintRun("player streamed", r[2], calls, native);
    PrintLog(streamedLog);
    printf("%-22s streamed / in memory %.2f\n", "", r[2].seconds / r[1].seconds);
    if (!peerTrace.empty()) {
        PrintRun("eglretrace -b", r[3], calls, native);
        printf("%-22s player in memory / eglretrace: time %.2f, peak %.2f (apitrace file %.1f MiB)\n", "",
               r[1].seconds / r[3].seconds, r[1].peakMiB / r[3].peakMiB, FileMiB(peerTrace));
        printf("%-22s player streamed / eglretrace: time %.2f, peak %.2f\n", "", r[2].seconds / r[3].seconds,
               r[2].peakMiB / r[3].peakMiB);
        remove(peerTrace.c_str());
    }
    remove(log.c_str());
    remove(streamedLog.c_str());

    // The load alone: "--frame=0" loads in memory and plays no frame. The
    // model's memory is its peak above that of loading a one-frame trace.
    bench::Scene tiny;
    tiny.frames = 1;
    tiny.uniforms = 0;
    const std::string tinyTrace = dir.File("tiny.trace");
    WriteTrace(tinyTrace, tiny);
    // Seeking the last frame: the load, the restore and one frame. The trace
    // draws into no framebuffer object, so no earlier draw plays again.
    const std::vector<Run> loads = Interleaved(runs,
                                               {{GX_PLAYER_EXE, {tinyTrace, "--frame=0"}},
                                                {GX_PLAYER_EXE, {trace, "--frame=0"}},
                                                {GX_PLAYER_EXE, {trace, "--frame=" + std::to_string(scene.frames)}}},
                                               env);
    const Run& baseline = loads[0];
    const Run& load = loads[1];
    const double modelMiB = load.peakMiB - baseline.peakMiB;
    printf("%-22s %7.2f s %10.0f calls/s  model %.1f MiB = %.2fx the file, %.0f bytes per call (peak %.1f MiB, "
           "one-frame trace %.1f MiB)\n",
           "load only", load.seconds, calls / load.seconds, modelMiB, modelMiB / traceMiB,
           modelMiB * 1048576.0 / static_cast<double>(calls), load.peakMiB, baseline.peakMiB);
    printf("%-22s %7.2f s, %.3f s above the load alone  exit %d\n", "seek last frame", loads[2].seconds,
           loads[2].seconds - load.seconds, loads[2].status);
    remove(trace.c_str());

    if (heavy.frames > 0) {
        const std::string heavyTrace = SceneTrace(dir, "heavy.trace", heavy);
        if (heavyTrace.empty())
            return 1;
        const u64 heavyCalls = heavy.Calls();
        printf("draw-heavy trace: %llu calls (%d frames x %d draws, %u bytes of client data each, %dx%d), "
               "%.1f MiB\n",
               static_cast<unsigned long long>(heavyCalls), heavy.frames, heavy.draws, heavy.bufferBytes,
               heavy.width, heavy.height, FileMiB(heavyTrace));
        const std::vector<Run> h = Interleaved(runs,
                                               {{GX_BENCH_NATIVE_EXE, SceneArgs(heavy)},
                                                {GX_PLAYER_EXE, {heavyTrace}, log},
                                                {GX_PLAYER_EXE, {heavyTrace, "--noMemory"}, streamedLog}},
                                               env);
        PrintNative(h[0], heavyCalls);
        PrintRun("player in memory", h[1], heavyCalls, h[0]);
        PrintRun("player streamed", h[2], heavyCalls, h[0]);
        printf("%-22s streamed / in memory %.2f\n", "", h[2].seconds / h[1].seconds);
        remove(log.c_str());
        remove(streamedLog.c_str());
        remove(heavyTrace.c_str());
    }

    if (big.frames > 0) {
        const std::string bigTrace = SceneTrace(dir, "big.trace", big);
        if (bigTrace.empty())
            return 1;
        const u64 bigCalls = big.Calls();
        const double bigMiB = FileMiB(bigTrace);
        printf("big trace: %llu calls (%d frames, %u bytes of client data each), %.1f MiB; one run each\n",
               static_cast<unsigned long long>(bigCalls), big.frames, big.bufferBytes, bigMiB);
        const Run bigNative = Measure(GX_BENCH_NATIVE_EXE, SceneArgs(big), env);
        printf("%-22s %7.2f s                            peak %7.1f MiB  exit %d\n", "native", bigNative.seconds,
               bigNative.peakMiB, bigNative.status);
        const Run streamed = Measure(GX_PLAYER_EXE, {bigTrace, "--noMemory"}, env, log);
        PrintRun("player streamed", streamed, bigCalls, bigNative);
        PrintLog(log);
        remove(log.c_str());
        const Run held = Measure(GX_PLAYER_EXE, {bigTrace}, env, log);
        PrintRun("player in memory", held, bigCalls, bigNative);
        printf("%-22s own memory %.2fx the file\n", "", (held.peakMiB - bigNative.peakMiB) / bigMiB);
        remove(log.c_str());
        remove(bigTrace.c_str());
    }
    return 0;
}
