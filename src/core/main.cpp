#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/AdvancedPlaybackInterface.h"
#include "core/CallLog.h"
#include "core/CommandLine.h"
#include "core/DulmString.h"
#include "core/Log.h"
#include "core/Playback.h"
#include "core/PlaybackInterface.h"
#include "core/TraceModel.h"

namespace {

// A log written to a file goes out in large writes: the default block-sized
// buffer costs a write system call every few dozen calls. The buffer lives
// as long as the process: stdout is flushed after every destructor.
char g_stdoutBuffer[1u << 20];

// What held the signals before: a sanitizer's report still follows.
const int kEndingSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_previous[NSIG];

// A process ended by a signal (a driver fault, an interrupt) does not flush
// stdio: the buffered lines, the call that failed among them, are written
// here with plain system calls before the signal takes its course.
void WriteLogAndEnd(int sig, siginfo_t* info, void* context)
{
    const int saved = errno;
    // The lines handed to the log thread, the failing call's among them.
    CCallLogThread::DrainForSignal();
#ifdef __GLIBC__
    const char* p = stdout->_IO_write_base;
    while (p && p < stdout->_IO_write_ptr) {
        const ssize_t n = write(STDOUT_FILENO, p, static_cast<size_t>(stdout->_IO_write_ptr - p));
        if (n <= 0)
            break;
        p += n;
    }
    // Written once: a later flush must not repeat them.
    stdout->_IO_write_ptr = stdout->_IO_write_base;
#endif
    errno = saved;
    const struct sigaction& before = g_previous[sig];
    sigaction(sig, &before, nullptr);
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
        before.sa_sigaction(sig, info, context);
        return;
    }
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
        return;
    }
    // Delivered once this handler returns, with the default action.
    raise(sig);
}

void UseLargeFileBuffer()
{
    struct stat st = {};
    if (fstat(fileno(stdout), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    setvbuf(stdout, g_stdoutBuffer, _IOFBF, sizeof g_stdoutBuffer);
    struct sigaction action = {};
    action.sa_sigaction = WriteLogAndEnd;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int sig : kEndingSignals) {
        struct sigaction before = {};
        // An ignored signal stays ignored (nohup).
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            g_previous[sig] = before;
            sigaction(sig, &action, nullptr);
        }
    }
}

// The heap keeps its top and serves blocks of client data itself: a trace
// that uploads megabytes per frame would otherwise have glibc give the memory
// back and take it again, or map and unmap it, on every frame. Bounded, so a
// streamed trace keeps little more than the window it holds.
void KeepHeapTop()
{
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

void PrintUsage(const char* program)
{
    printf("Usage: %s <tracefile> [--args]\n\n", program);
    puts("\t--noMemory:\t\t\t\tAvoid to load the whole trace in memory. Only a fixed amount of memory is used (~20MB).");
    puts("\t--sync:\t\t\t\t\tEnable Sync.");
    puts("\t--noSkipCallOnError:\tThe playback will not skip call which failed on recording.");
    puts("\t--skipFramesRangeStart:\tSkip Frame Range Start");
    puts("\t--skipFramesRangeEnd:\tSkip Frame Range End");
    puts("\t");
    puts("Advance options (--noMemory option is incompatible");
    puts("\t--frame:\t\t\t  Render specified frames.");
    puts("\t--random:\t\t\t  Play --iterations in a random order.");
    puts("\t--iterations:\t\t  Number of renders to play back. (Default=10000.");
}

// --frame without a value (or with -1): every frame but the last, one after
// the other.
const int kEveryFrame = -1;
// Random frames played without --iterations (the usage text says so too).
const int kDefaultIterations = 10000;

struct SOptions
{
    bool inMemory = true;
    bool sync = false;
    bool skipCallOnError = true;
    bool skipRangeGiven = false;
    int skipStart = 0;
    int skipEnd = 0;
    int frame = kEveryFrame;
    int iterations = kDefaultIterations;
    bool random = false;
    bool advanced = false;
};

// Each argument applies at most one option: the first name, in this order,
// that occurs anywhere inside it.
void ApplyOption(SOptions& opt, const char* arg)
{
    const char* value = nullptr;
    if (StrStr(arg, "--noMemory")) {
        opt.inMemory = false;
    } else if (StrStr(arg, "--sync")) {
        opt.sync = true;
    } else if (StrStr(arg, "--noSkipCallOnError")) {
        opt.skipCallOnError = false;
    } else if (StrStr(arg, "--skipFramesRangeStart")) {
        if ((value = GetOptionValue(arg))) {
            opt.skipStart = atoi(value);
            opt.skipRangeGiven = true;
        }
    } else if (StrStr(arg, "--skipFramesRangeEnd")) {
        if ((value = GetOptionValue(arg))) {
            opt.skipEnd = atoi(value);
            opt.skipRangeGiven = true;
        }
    } else if (StrStr(arg, "--frame")) {
        opt.advanced = true;
        if ((value = GetOptionValue(arg)))
            opt.frame = atoi(value);
    } else if (StrStr(arg, "--random")) {
        opt.advanced = true;
        opt.random = true;
    } else if (StrStr(arg, "--iterations")) {
        opt.advanced = true;
        if ((value = GetOptionValue(arg)))
            opt.iterations = atoi(value);
    }
}

// The exit status: 1 for a trace that did not load or was not read to its
// end, a playback that aborted and a sought frame that failed; else 0.
const int kFailed = 1;

int RunSimple(const char* path, const SOptions& opt)
{
    PlaybackInterface playback;
    // Played through once: no frame is sought, so no state is tracked.
    if (!playback.Load(path, opt.inMemory, false))
        return kFailed;
    if (!opt.skipCallOnError)
        puts("****** NoskipCallOnError enable ******");
    if (opt.sync)
        puts("****** Sync enable ******");
    if (opt.skipRangeGiven) {
        printf("****** SkipFrames enable: [%d - %d]\n", opt.skipStart, opt.skipEnd);
        playback.SetOption(kOptionSkipRangeStart, opt.skipStart);
        playback.SetOption(kOptionSkipRangeEnd, opt.skipEnd);
    }
    playback.SetOption(kOptionSkipCallOnError, opt.skipCallOnError ? 1 : 0);
    playback.SetOption(kOptionSync, opt.sync ? 1 : 0);
    CPlayback::UseLogThread(true);
    return playback.Play() ? 0 : kFailed;
}

int RunAdvanced(const char* path, const SOptions& opt)
{
    AdvancedPlaybackInterface playback;
    if (!playback.LoadTrace(path, true))
        return kFailed;
    playback.SetOption(kOptionSync, opt.sync ? 1 : 0);
    CTraceModel* model = playback.GetTrace();
    u32 frameCount = model ? model->GetFrameCount() : 0;
    bool played = true;
    if (opt.random) {
        // rand() is never seeded: every run plays the same sequence. A trace
        // without frames has nothing to choose from.
        if (frameCount == 0)
            return playback.ReadWhole() ? 0 : kFailed;
        for (int i = 1; i < opt.iterations; ++i)
            played = playback.AnalyseFrame(static_cast<u32>(rand()) % frameCount + 1) && played;
    } else if (opt.frame == kEveryFrame) {
        for (u32 frame = 1; frame + 1 <= frameCount; ++frame)
            played = playback.AnalyseFrame(frame) && played;
    } else {
        // A frame outside the trace is refused, with the reason, by the player.
        played = playback.AnalyseFrame(opt.frame < 0 ? 0 : static_cast<u32>(opt.frame));
    }
    return played && playback.ReadWhole() ? 0 : kFailed;
}

} // namespace

int main(int argc, char** argv)
{
    UseLargeFileBuffer();
    KeepHeapTop();
    LogMessage("Running GandolexPlayback....");
    if (argc < 2) {
        PrintUsage(argc > 0 && argv[0] ? argv[0] : "GandolexPlayback");
        return 0;
    }
    const char* path = argv[1];

    SOptions opt;
    for (int i = 2; i < argc; ++i)
        ApplyOption(opt, argv[i]);

    if (!opt.inMemory) {
        if (opt.advanced) {
            puts("****** Advance options are not compatible with --noMemory option. Abort ******");
            return 0;
        }
        puts("****** Low Memory option enabled ******");
    }
    if (opt.sync)
        puts("****** Sync enabled ******");

    // Whatever goes wrong, the process reports it and ends with status 1.
    try {
        return opt.advanced ? RunAdvanced(path, opt) : RunSimple(path, opt);
    } catch (const char* text) {
        LogError(text);
    } catch (const std::exception& e) {
        LogError(FormatString("Exception: %s", e.what()).c_str());
    } catch (...) {
        LogError("Unknown exception");
    }
    return kFailed;
}
