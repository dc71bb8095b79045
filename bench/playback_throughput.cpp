// Calls per second and peak memory of the player on a synthetic trace of EGL
// calls, played against the recording fake driver with the log going to
// /dev/null, loaded in memory and streamed (--noMemory).
//
//   playback_throughput [calls] [calls per frame]     (default 1000000, 100)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchProcess.h"
#include "support/FakeGl.h"
#include "support/Process.h"
#include "support/TraceWriter.h"

namespace {

std::vector<u8> Record(u16 type, const PayloadBuilder& payload)
{
    std::vector<u8> out;
    PayloadBuilder head;
    head.RawU32(static_cast<u32>(payload.Size())).RawU16(type);
    out = head.Data();
    out.insert(out.end(), payload.Data().begin(), payload.Data().end());
    return out;
}

PayloadBuilder Start(u32 ret)
{
    PayloadBuilder p;
    p.I32(kTypeEGLint, 0x3000).U32(kTypeEGLBoolean, ret);
    return p;
}

// The records of one frame: a mix of EGL calls with and without arguments,
// ending with eglSwapBuffers.
std::vector<std::vector<u8>> FrameRecords()
{
    std::vector<std::vector<u8>> r;
    r.push_back(Record(1011, Start(0x40001)));                                          // eglGetCurrentContext
    r.push_back(Record(1021, Start(1).U32(kTypeEGLDisplay, 1).U32(kTypeEGLSurface, 2)  // eglQuerySurface
                                 .I32(kTypeEGLint, 0x3057).ArrayI32(kTypeEGLint, 0x100, {640})));
    r.push_back(Record(1029, Start(1).U32(kTypeEGLDisplay, 1).I32(kTypeEGLint, 1)));   // eglSwapInterval
    r.push_back(Record(1030, Start(1).U32(kTypeEGLenum, 0x30A0)));                     // eglBindAPI
    r.push_back(Record(1015, Start(0x3000)));                                          // eglGetError
    r.push_back(Record(1100, Start(1).U32(kTypeEGLDisplay, 1).U32(kTypeEGLSurface, 2)  // eglSetSwapRectangleANDROID
                                 .I32(kTypeEGLint, 0).I32(kTypeEGLint, 0).I32(kTypeEGLint, 640).I32(kTypeEGLint, 480)));
    return r;
}

bool WriteTrace(const std::string& path, u64 calls, u32 perFrame)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::vector<u8> header = TraceHeader().Serialise();
    fwrite(header.data(), 1, header.size(), f);
    std::vector<std::vector<u8>> mix = FrameRecords();
    PayloadBuilder swap = Start(1);
    swap.U32(kTypeEGLDisplay, 1).U32(kTypeEGLSurface, 2).U32(kTypeGLuint, 0).U32(kTypeGLuint, 640)
        .U32(kTypeGLuint, 480).Block(0, {});
    std::vector<u8> swapRecord = Record(1022, swap);
    for (u64 i = 0; i < calls; ++i) {
        const std::vector<u8>& rec = (i + 1) % perFrame == 0 ? swapRecord : mix[i % mix.size()];
        fwrite(rec.data(), 1, rec.size(), f);
    }
    // Footer: the two check bytes and a render-state offset of 0 (no block).
    const u8 footer[10] = {19, 16, 0, 0, 0, 0, 0, 0, 0, 0};
    fwrite(footer, 1, sizeof footer, f);
    return fclose(f) == 0;
}

} // namespace

// Counted in small pieces: a parsed log would grow this process, and the next
// child's peak (which includes what it was forked from) with it.
size_t CountLines(const std::string& path)
{
    size_t lines = 0;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            for (size_t i = 0; i < n; ++i)
                lines += buf[i] == '\n';
        fclose(f);
    }
    return lines;
}

int main(int argc, char** argv)
{
    u64 calls = argc > 1 ? strtoull(argv[1], nullptr, 10) : 1000000;
    u32 perFrame = argc > 2 ? static_cast<u32>(atoi(argv[2])) : 100;
    if (perFrame < 1)
        perFrame = 1;
    TempDir dir;
    std::string trace = dir.File("bench.trace");
    if (!WriteTrace(trace, calls, perFrame)) {
        fprintf(stderr, "cannot write %s\n", trace.c_str());
        return 1;
    }
    std::string log = dir.File("driver.log");
    EnvList env = FakeGlEnvironment(log);
    env.push_back({"GX_FAKEGL_LOG_BUFFERED", "1"});  // the log's own writes are not the player's cost
    long size = 0;
    if (FILE* f = fopen(trace.c_str(), "rb")) {
        fseek(f, 0, SEEK_END);
        size = ftell(f);
        fclose(f);
    }
    printf("trace: %llu calls, %u per frame, %.1f MiB\n", static_cast<unsigned long long>(calls), perFrame,
           size / 1048576.0);
    struct Mode
    {
        const char* label;
        const char* option;
    };
    // "load only" loads in memory and plays no frame (frame 0 is refused).
    for (Mode mode : {Mode{"in memory", nullptr}, Mode{"streamed", "--noMemory"}, Mode{"load only", "--frame=0"}}) {
        std::vector<std::string> args = {trace};
        if (mode.option)
            args.push_back(mode.option);
        bench::Run r = bench::Measure(GX_PLAYER_EXE, args, env);
        size_t driverCalls = CountLines(log);
        printf("%-10s %8.2f s  %10.0f calls/s  peak %7.1f MiB  driver calls %zu  exit %d\n", mode.label, r.seconds,
               calls / r.seconds, r.peakMiB, driverCalls, r.status);
        remove(log.c_str());
    }
    return 0;
}
