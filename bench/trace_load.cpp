// Load speed and memory of the trace reader and model: a synthetic trace of
// EGL call records (eglGetError, eglGetCurrentContext, an eglSwapBuffers every
// 1000 calls) written by the test writer, loaded in memory and streamed.
//
//   trace_load [calls]        (default 1200000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "ReaderTestCalls.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "support/Process.h"
#include "support/TraceWriter.h"

namespace {

// A field of /proc/self/status in KiB (VmRSS, VmHWM).
long StatusKiB(const char* field)
{
    FILE* f = fopen("/proc/self/status", "r");
    // Both failure paths give -1: the file cannot be opened here, or the loop ends without finding
    // the field.
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = strlen(field);
    // The name must be followed at once by a colon, so a field that only begins a longer name does
    // not match. strtol skips the blanks and stops before the unit.
    while (fgets(line, sizeof(line), f))
        if (strncmp(line, field, n) == 0 && line[n] == ':')
            value = strtol(line + n + 1, nullptr, 10);
    fclose(f);
    return value;
}

// Restarts the peak-RSS count from the current RSS.
void ResetPeak()
{
    FILE* f = fopen("/proc/self/clear_refs", "w");
    if (f) {
        // Writing 5 asks the kernel to set VmHWM back to the current RSS. If the file cannot be
        // opened, the later peak still covers everything since the process began.
        fputs("5", f);
        fclose(f);
    }
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string WriteSynthetic(const TempDir& dir, u32 calls)
{
    TraceWriter w(14);
    const std::vector<u8> getError = readertest::EglGetError(w).Data();
    const std::vector<u8> getContext = readertest::EglGetCurrentContext(w, 7).Data();
    for (u32 i = 1; i <= calls; ++i) {
        // With 1200000 calls this gives 1200 swaps numbered from 1; call 1000 is swap 1. Other odd
        // calls become 1015 and even ones 1011, from payloads encoded once.
        if (i % 1000 == 0)
            w.Call(1022, readertest::EglSwapBuffers(w, i / 1000));
        else
            w.Call(i % 2 ? 1015 : 1011, i % 2 ? getError : getContext);
    }
    return dir.Write("synthetic.gx", w.Bytes());
}

// One measurement in a process of its own, so that no memory of the writer
// or of the other mode is counted or reused.
int Measure(const char* mode, const char* path, u32 calls)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return 1;
    fseek(f, 0, SEEK_END);
    const double fileMB = static_cast<double>(ftell(f)) / (1024.0 * 1024.0);
    fclose(f);
    const bool inMemory = strcmp(mode, "memory") == 0;

    // Quiet the reader's console lines while timing.
    fflush(stdout);
    // The duplicate must be taken before freopen, which closes the old stdout descriptor. Results
    // go to the duplicate while the reader's own lines are dropped.
    FILE* console = fdopen(dup(fileno(stdout)), "w");
    if (!console || !freopen("/dev/null", "w", stdout))
        return 1;

    // The instance is fetched before the baseline, so what its first use sets up is not charged to
    // the load.
    CTraceReader& reader = CTraceReader::Instance();
    const long rssBefore = StatusKiB("VmRSS");
    ResetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    const int status = reader.Open(CDulmString(path), inMemory);
    u32 count = 0;
    CTraceModel* model = reader.GetTrace();
    if (model && inMemory) {
        count = model->GetCallCount();
    } else if (model) {
        // A streamed trace has to be walked for its calls to be read, so the walk belongs to the
        // timed part.
        model->SelectFrame(1, true);
        while (model->NextCall())
            ++count;
    }
    const double seconds = Seconds(t0);
    // Memory and frame count are read before Close, while the model still exists.
    const long rssAfter = StatusKiB("VmRSS");
    const long peak = StatusKiB("VmHWM");
    const u32 frames = model ? model->GetFrameCount() : 0;
    reader.Close();

    fprintf(console, "%-9s status %d, %u calls, %u frames in %.3f s: %.2f M calls/s, %.1f MiB/s\n",
            inMemory ? "in memory" : "streaming", status, count, frames, seconds, count / seconds / 1e6,
            fileMB / seconds);
    // RSS is in KiB: growth of 117188 KiB over 1200000 calls prints as 100 bytes per call.
    if (inMemory)
        fprintf(console, "          model %.1f MiB after the load (%.2fx the file, %.0f bytes per call), "
                         "peak %.1f MiB above the start\n",
                (rssAfter - rssBefore) / 1024.0, (rssAfter - rssBefore) / 1024.0 / fileMB,
                (rssAfter - rssBefore) * 1024.0 / count, (peak - rssBefore) / 1024.0);
    else
        fprintf(console, "          peak %.1f MiB above the start\n", (peak - rssBefore) / 1024.0);
    fclose(console);
    return status == 0 && count == calls ? 0 : 1;
}

int RunMeasure(const char* self, const char* mode, const std::string& path, u32 calls)
{
    // Flushed so that the parent's lines come out before the child's when stdout is a file or
    // pipe.
    fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const std::string count = std::to_string(calls);
        execl(self, self, "--measure", mode, path.c_str(), count.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit leaves without running the exit handlers inherited
        // from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and counts as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // RunMeasure starts the program again with exactly these arguments: mode, path and the
    // expected call count.
    if (argc == 5 && strcmp(argv[1], "--measure") == 0)
        return Measure(argv[2], argv[3], static_cast<u32>(strtoul(argv[4], nullptr, 10)));

    const u32 calls = argc > 1 ? static_cast<u32>(strtoul(argv[1], nullptr, 10)) : 1200000u;
    TempDir dir;
    const std::string path = WriteSynthetic(dir, calls);
    FILE* f = fopen(path.c_str(), "rb");
    fseek(f, 0, SEEK_END);
    printf("trace: %u call records, %.1f MiB\n", calls, static_cast<double>(ftell(f)) / (1024.0 * 1024.0));
    fclose(f);

    const int memory = RunMeasure("/proc/self/exe", "memory", path, calls);
    const int stream = RunMeasure("/proc/self/exe", "stream", path, calls);
    return memory == 0 && stream == 0 ? 0 : 1;
}
