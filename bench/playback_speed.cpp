// Playback speed and memory on the real driver: writes an ES2 trace of the
// benchmark scene (BenchScene.h: 200 frames of 5000 glUniform4f and a draw by
// default, about a million calls), plays it with the player on Mesa under a
// private Xvfb with the log going to a file, in memory and streamed, and runs
// the native program that issues the same GL calls in the same run. Prints
// calls/s, the time ratio and both peak memories; the load alone (calls/s and
// bytes per call); and the streamed peak on a trace of at least 1 GiB whose
// frames carry client data.
//
//   playback_speed [--frames N] [--uniforms N] [--size WxH] [--big-frames N] [--big-buffer BYTES] [--runs N]
//   playback_speed [--frames N] [--uniforms N] [--size WxH] --write PATH     (the trace alone)
//
// The figures are those of one machine at one moment: on a loaded machine,
// compare the ratios of one run.
#include <sys/stat.h>
#include <unistd.h>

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

// The best time of `runs` runs; the peak of the first.
Run Best(int runs, const std::string& exe, const std::vector<std::string>& args, const EnvList& env,
         const std::string& out = "/dev/null")
{
    Run best = Measure(exe, args, env, out);
    for (int i = 1; i < runs; ++i) {
        Run r = Measure(exe, args, env, out);
        if (r.seconds < best.seconds)
            best.seconds = r.seconds;
    }
    return best;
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
            "--buffer", std::to_string(s.bufferBytes), "--size", std::to_string(s.width) + "x" + std::to_string(s.height)};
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
    int runs = 1;
    std::string writeOnly;
    std::vector<char*> sceneArgs = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--big-frames") && i + 1 < argc)
            big.frames = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--big-buffer") && i + 1 < argc)
            big.bufferBytes = static_cast<u32>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(argv[i], "--write") && i + 1 < argc)
            writeOnly = argv[++i];
        else if (!strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = atoi(argv[++i]) > 0 ? atoi(argv[i]) : 1;
        else
            sceneArgs.push_back(argv[i]);
    }
    if (!scene.Parse(static_cast<int>(sceneArgs.size()), sceneArgs.data(), 1)) {
        fprintf(stderr, "usage: playback_speed [--frames N] [--uniforms N] [--size WxH] [--big-frames N] "
                        "[--big-buffer BYTES] [--runs N] [--write PATH]\n");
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
    const std::string trace = dir.File("speed.trace");
    const std::string log = dir.File("player.log");
    if (!WriteTrace(trace, scene)) {
        fprintf(stderr, "cannot write %s\n", trace.c_str());
        return 1;
    }
    const u64 calls = scene.Calls();
    const double traceMiB = FileMiB(trace);
    printf("trace: %llu calls (%d frames x %d glUniform4f), %.1f MiB, %.1f bytes per call; best of %d run(s)\n",
           static_cast<unsigned long long>(calls), scene.frames, scene.uniforms, traceMiB,
           traceMiB * 1048576.0 / static_cast<double>(calls), runs);

    const EnvList env = {{"DISPLAY", x.server->Display()}};
    const Run native = Best(runs, GX_BENCH_NATIVE_EXE, SceneArgs(scene), env);
    printf("%-22s %7.2f s %10.0f calls/s                peak %7.1f MiB  exit %d\n", "native", native.seconds,
           calls / native.seconds, native.peakMiB, native.status);
    struct Mode
    {
        const char* label;
        const char* option;
    };
    for (Mode mode : {Mode{"player in memory", nullptr}, Mode{"player streamed", "--noMemory"}}) {
        std::vector<std::string> args = {trace};
        if (mode.option)
            args.push_back(mode.option);
        const Run r = Best(runs, GX_PLAYER_EXE, args, env, log);
        PrintRun(mode.label, r, calls, native);
        const LogCount c = CountLog(log);
        printf("%-22s log %.1f MiB, %zu lines, %zu failure lines\n", "", FileMiB(log), c.lines, c.failures);
        remove(log.c_str());
    }

    // The load alone: "--frame=0" loads in memory and plays no frame. The
    // model's memory is its peak above that of loading a one-frame trace.
    bench::Scene tiny;
    tiny.frames = 1;
    tiny.uniforms = 0;
    const std::string tinyTrace = dir.File("tiny.trace");
    WriteTrace(tinyTrace, tiny);
    const Run baseline = Measure(GX_PLAYER_EXE, {tinyTrace, "--frame=0"}, env);
    const Run load = Best(runs, GX_PLAYER_EXE, {trace, "--frame=0"}, env);
    const double modelMiB = load.peakMiB - baseline.peakMiB;
    printf("%-22s %7.2f s %10.0f calls/s  model %.1f MiB = %.2fx the file, %.0f bytes per call (peak %.1f MiB, "
           "one-frame trace %.1f MiB)\n",
           "load only", load.seconds, calls / load.seconds, modelMiB, modelMiB / traceMiB,
           modelMiB * 1048576.0 / static_cast<double>(calls), load.peakMiB, baseline.peakMiB);
    // Seeking the last frame: the load, the restore and one frame. The trace
    // draws into no framebuffer object, so no earlier draw plays again.
    const Run seek = Best(runs, GX_PLAYER_EXE, {trace, "--frame=" + std::to_string(scene.frames)}, env);
    printf("%-22s %7.2f s, %.3f s above the load alone  exit %d\n", "seek last frame", seek.seconds,
           seek.seconds - load.seconds, seek.status);

    if (big.frames > 0) {
        const std::string bigTrace = dir.File("big.trace");
        if (!WriteTrace(bigTrace, big)) {
            fprintf(stderr, "cannot write %s\n", bigTrace.c_str());
            return 1;
        }
        const u64 bigCalls = big.Calls();
        printf("big trace: %llu calls (%d frames, %u bytes of client data each), %.1f MiB\n",
               static_cast<unsigned long long>(bigCalls), big.frames, big.bufferBytes, FileMiB(bigTrace));
        const Run bigNative = Measure(GX_BENCH_NATIVE_EXE, SceneArgs(big), env);
        printf("%-22s %7.2f s                            peak %7.1f MiB  exit %d\n", "native", bigNative.seconds,
               bigNative.peakMiB, bigNative.status);
        const Run streamed = Measure(GX_PLAYER_EXE, {bigTrace, "--noMemory"}, env, log);
        PrintRun("player streamed", streamed, bigCalls, bigNative);
        const LogCount c = CountLog(log);
        printf("%-22s log %zu lines, %zu failure lines\n", "", c.lines, c.failures);
        remove(log.c_str());
        remove(bigTrace.c_str());
    }
    return 0;
}
