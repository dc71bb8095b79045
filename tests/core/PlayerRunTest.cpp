// The player executable run on trace files made by the test writer: its
// command line, the two paths, the frame loop's log and its failures, as they
// show on stdout and stderr.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/EglRecords.h"
#include "support/FakeGl.h"
#include "support/Process.h"

namespace {

const char kBanner[] = "GANDOLEX(M) Running GandolexPlayback....";
const char kPlayCallError[] = "GANDOLEX(W) ERROR: PlayCall Error: Unrecognized/Error call";

bool IsFrameLine(const std::string& line) { return line.rfind("GANDOLEX(M) Frame(P): ", 0) == 0; }

std::vector<std::string> FrameLines(const std::string& out)
{
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(out))
        if (IsFrameLine(line))
            lines.push_back(line);
    return lines;
}

struct LoggedCall
{
    int frame;
    int number;
    std::string name;
};

std::vector<LoggedCall> LoggedCalls(const std::string& out)
{
    std::vector<LoggedCall> calls;
    for (const std::string& line : FrameLines(out)) {
        LoggedCall c{0, 0, ""};
        char name[128] = {0};
        if (sscanf(line.c_str(), "GANDOLEX(M) Frame(P): %d Call:%d %127s", &c.frame, &c.number, name) == 3) {
            c.name = name;
            calls.push_back(c);
        }
    }
    return calls;
}

// Frame numbers in log order, one per logged call.
std::vector<int> FramesLogged(const std::string& out)
{
    std::vector<int> frames;
    for (const LoggedCall& c : LoggedCalls(out))
        frames.push_back(c.frame);
    return frames;
}

// The lines before the first call line: banners, load and skip-range messages.
// What follows depends on the players as well.
std::vector<std::string> Preamble(const std::string& out)
{
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(out)) {
        if (IsFrameLine(line))
            break;
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> LoadLines(const std::string& path, bool streamed = false)
{
    return {streamed ? "GANDOLEX(M) Opening Trace file (noMemory): " + path : "GANDOLEX(M) Opening Trace file: " + path,
            "GANDOLEX(M) Trace file open : " + path, "GANDOLEX(M) Processing File...."};
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PlayerRun : public ::testing::Test
{
protected:
    // A run that ends with the exit status given: 1 for a failure.
    ProcessResult Run(const std::vector<std::string>& args, int exitCode = 0)
    {
        ProcessResult r = RunPlayerProcess(args, FakeGlEnvironment(m_dir.File("driver.log")));
        EXPECT_TRUE(r.exited && !r.timedOut) << r.Describe();
        EXPECT_EQ(exitCode, r.exitCode) << r.Describe();
        return r;
    }

    TempDir m_dir;
};

TEST_F(PlayerRun, NoArgumentPrintsTheUsageText)
{
    ProcessResult r = Run({});
    std::vector<std::string> want = {
        kBanner,
        std::string("Usage: ") + GX_PLAYER_EXE + " <tracefile> [--args]",
        "",
        "\t--noMemory:\t\t\t\tAvoid to load the whole trace in memory. Only a fixed amount of memory is used (~20MB).",
        "\t--sync:\t\t\t\t\tEnable Sync.",
        "\t--noSkipCallOnError:\tThe playback will not skip call which failed on recording.",
        "\t--skipFramesRangeStart:\tSkip Frame Range Start",
        "\t--skipFramesRangeEnd:\tSkip Frame Range End",
        "\t",
        "Advance options (--noMemory option is incompatible",
        "\t--frame:\t\t\t  Render specified frames.",
        "\t--random:\t\t\t  Play --iterations in a random order.",
        "\t--iterations:\t\t  Number of renders to play back. (Default=10000.",
    };
    EXPECT_EQ(want, SplitLines(r.out));
    EXPECT_EQ('\n', r.out.back());
    EXPECT_EQ("", r.err);
}

TEST_F(PlayerRun, NoMemoryWithAnAdvancedOptionRefusesBeforeOpening)
{
    EglRecords b;
    std::string path = b.Frames(3).Write(m_dir);
    for (std::vector<std::string> args : {std::vector<std::string>{path, "--noMemory", "--frame=3"},
                                          {path, "--random", "--noMemory"},
                                          {path, "--iterations=4", "--noMemory"}}) {
        ProcessResult r = Run(args);
        EXPECT_EQ((std::vector<std::string>{
                      kBanner, "****** Advance options are not compatible with --noMemory option. Abort ******"}),
                  SplitLines(r.out))
            << args[1] << " " << args[2];
        EXPECT_EQ("", r.err);
    }
}

// Every line of a one-frame trace: the load messages, one log line per call in
// the exact form, and the failure lines of calls no player takes. Calls named by
// the render-state lists are marked: an overridden one is logged, not played.
TEST_F(PlayerRun, LogsEveryCallInTheExactForm)
{
    EglRecords b;
    b.Writer().Header().overrides = {2};
    b.Writer().Header().blobs = {{3, {'s', 'r', 'c'}, {}}};
    b.SwapRect(1, 2, 3, -4, 640, 480).UnlockSurface(1, 2).UnlockSurface(7, 0).CreateImage(1, 0x40001, 0x30A0, 9);
    std::string path = b.Write(m_dir);

    ProcessResult r = Run({path});
    std::vector<std::string> want = Concat({kBanner}, LoadLines(path));
    want = Concat(want, {
        "GANDOLEX(M) Processing File... Done",
        "GANDOLEX(M) Frame(P): 1 Call:1 eglSetSwapRectangleANDROID  (EGLDisplay(1) , EGLSurface(2) , 3 , -4 , 640 , "
        "480 , ) => EGL_TRUE :: Error: EGL_SUCCESS ",
        "GANDOLEX(M) Error call:eglSetSwapRectangleANDROID 1100",
        kPlayCallError,
        // overridden: logged only
        "GANDOLEX(M) Frame(P): 1 Call:2 eglUnlockSurfaceKHR  (EGLDisplay(1) , EGLSurface(2) , ) => EGL_FALSE :: "
        "Error: EGL_SUCCESS ",
        // marked by a blob, not overridden: played
        "GANDOLEX(M) Frame(P): 1 Call:3 eglUnlockSurfaceKHR  (EGLDisplay(7) , EGL_NO_SURFACE , ) => EGL_FALSE :: "
        "Error: EGL_SUCCESS ",
        "GANDOLEX(M) Error call:eglUnlockSurfaceKHR 1103",
        kPlayCallError,
        // values print by their value types: enums by name, lists as lists
        "GANDOLEX(M) Frame(P): 1 Call:4 eglCreateImageKHR  (EGLDisplay(1) , EGLContext(262145) , EGL_OPENGL_ES_API , 9 "
        ", { 12498, 1, 12344 } , ) => 119 :: Error: EGL_SUCCESS ",
        "GANDOLEX(M) Error call:eglCreateImageKHR 1104",
        kPlayCallError,
    });
    EXPECT_EQ(want, SplitLines(r.out));
    EXPECT_EQ('\n', r.out.back());
    EXPECT_EQ("", r.err);
}

// The counter runs on across frames and the call that ends a frame is logged
// with that frame's number; a streamed trace plays as one frame, frame 1.
TEST_F(PlayerRun, FramesAndCallNumbersInMemoryAndStreamed)
{
    EglRecords b;
    std::string path = b.Frames(3).SwapRect(1, 2, 0, 0, 4, 4).Write(m_dir);
    std::vector<std::string> inMemory;
    for (bool streamed : {false, true}) {
        ProcessResult r = Run(streamed ? std::vector<std::string>{path, "--noMemory"} : std::vector<std::string>{path});
        std::vector<LoggedCall> calls = LoggedCalls(r.out);
        ASSERT_EQ(7u, calls.size()) << r.out;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(static_cast<int>(i) + 1, calls[i].number);
            EXPECT_EQ(streamed ? 1 : static_cast<int>(i) / 2 + 1, calls[i].frame) << "call " << i + 1;
            EXPECT_EQ(i % 2 ? "eglSwapBuffers" : "eglSetSwapRectangleANDROID", calls[i].name);
        }
        std::vector<std::string> want = {kBanner};
        if (streamed)
            want.push_back("****** Low Memory option enabled ******");
        want = Concat(want, LoadLines(path, streamed));
        if (!streamed)
            want.push_back("GANDOLEX(M) Processing File... Done");
        EXPECT_EQ(want, Preamble(r.out));
        EXPECT_EQ("", r.err);
        std::vector<std::string> lines = FrameLines(r.out);
        // The same lines but for the frame number.
        for (std::string& line : lines)
            line = line.substr(line.find(" Call:"));
        if (streamed)
            EXPECT_EQ(inMemory, lines);
        else
            inMemory = lines;
    }
}

struct SkipCase
{
    std::vector<std::string> options;
    std::vector<std::string> messages;  // after the load lines, before frame 1
    std::vector<int> frames;            // frames logged, in order
};

TEST_F(PlayerRun, SkipFrameRanges)
{
    EglRecords b;
    std::string path = b.Frames(5).Write(m_dir);
    const std::vector<std::string> invalid50 = {
        "GANDOLEX(M) m_skipFrameRange....", "GANDOLEX(M) Disabling SkipFrameRange. Range is not valid.  5-0", ""};
    const std::vector<SkipCase> cases = {
        {{"--skipFramesRangeStart=2", "--skipFramesRangeEnd=3"},
         {"****** SkipFrames enable: [2 - 3]"},
         {1, 1, 4, 4, 5, 5}},
        {{"--skipFramesRangeStart=5"}, Concat({"****** SkipFrames enable: [5 - 0]"}, invalid50),
         {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
        {{"--skipFramesRangeEnd=9"},
         {"****** SkipFrames enable: [0 - 9]", "GANDOLEX(M) m_skipFrameRange....",
          "GANDOLEX(M) Disabling SkipFrameRange. Range is not valid.  0-9", ""},
         {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
        {{"--skipFramesRangeStart=4", "--skipFramesRangeEnd=2"},
         {"****** SkipFrames enable: [4 - 2]", "GANDOLEX(M) m_skipFrameRange....",
          "GANDOLEX(M) Disabling SkipFrameRange. Range is not valid.  4-2", ""},
         {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
        {{"--skipFramesRangeStart=0", "--skipFramesRangeEnd=0"},
         {"****** SkipFrames enable: [0 - 0]"},
         {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
        {{"--skipFramesRangeEnd=5"}, {"****** SkipFrames enable: [0 - 5]"}, {}},
        // A later value replaces an earlier one; a bound without '=' sets nothing.
        {{"--skipFramesRangeEnd=1", "--skipFramesRangeStart", "--skipFramesRangeEnd=4", "--skipFramesRangeStart=x"},
         {"****** SkipFrames enable: [0 - 4]"},
         {5, 5}},
        {{"--skipFramesRangeStart", "--skipFramesRangeEnd"}, {}, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
    };
    for (const SkipCase& c : cases) {
        std::string label;
        for (const std::string& o : c.options)
            label += o + " ";
        std::vector<std::string> args = Concat({path}, c.options);
        ProcessResult r = Run(args);
        std::vector<std::string> want = Concat(Concat({kBanner}, LoadLines(path)), {"GANDOLEX(M) Processing File... Done"});
        EXPECT_EQ(Concat(want, c.messages), Preamble(r.out)) << label;
        EXPECT_EQ(c.frames, FramesLogged(r.out)) << label;
        // Skipped frames print nothing; the counter only counts logged calls.
        std::vector<LoggedCall> calls = LoggedCalls(r.out);
        for (size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(static_cast<int>(i) + 1, calls[i].number) << label;
        EXPECT_EQ("", r.err) << label;
    }
}

// Option banners, in their order; names match anywhere inside an argument and
// unknown arguments are ignored.
TEST_F(PlayerRun, OptionBanners)
{
    EglRecords b;
    std::string path = b.Frames(1).Write(m_dir);
    struct Case
    {
        std::vector<std::string> options;
        std::vector<std::string> before;  // before the load lines
        std::vector<std::string> after;   // after them
    };
    const std::vector<Case> cases = {
        {{"--sync"}, {"****** Sync enabled ******"}, {"****** Sync enable ******"}},
        {{"x--syncy"}, {"****** Sync enabled ******"}, {"****** Sync enable ******"}},
        {{"--noSkipCallOnError", "--verbose"}, {}, {"****** NoskipCallOnError enable ******"}},
        {{"--skipFramesRangeEnd=7", "--sync", "--noSkipCallOnError"},
         {"****** Sync enabled ******"},
         {"****** NoskipCallOnError enable ******", "****** Sync enable ******", "****** SkipFrames enable: [0 - 7]",
          "GANDOLEX(M) m_skipFrameRange....", "GANDOLEX(M) Disabling SkipFrameRange. Range is not valid.  0-7", ""}},
    };
    for (const Case& c : cases) {
        ProcessResult r = Run(Concat({path}, c.options));
        std::vector<std::string> want = Concat(Concat({kBanner}, c.before), LoadLines(path));
        want = Concat(Concat(want, {"GANDOLEX(M) Processing File... Done"}), c.after);
        EXPECT_EQ(want, Preamble(r.out)) << c.options[0];
        EXPECT_EQ(2u, FrameLines(r.out).size()) << c.options[0];
    }
}

// A trace path that starts with "--" is still the trace path.
TEST_F(PlayerRun, FirstArgumentIsAlwaysTheTracePath)
{
    ProcessResult r = Run({"--noMemory"}, 1);
    EXPECT_EQ((std::vector<std::string>{kBanner, "GANDOLEX(M) Opening Trace file: --noMemory",
                                        "GANDOLEX(W) ERROR: Cannot open trace file: --noMemory"}),
              SplitLines(r.out));
}

// Files that are no trace, or no longer one, say so on standard output and
// fail the run; the calls before a damaged record still play.
TEST_F(PlayerRun, LoadFailuresAreReported)
{
    EglRecords bad;
    bad.Writer().Header().magic = "Gandolux";
    std::string badPath = bad.Frames(1).Write(m_dir, "bad.trace");
    const std::string shortPath = m_dir.Write("short.trace", std::vector<u8>{'G', 'a', 'n'});
    const std::string textPath = m_dir.Write("text.trace", std::vector<u8>(1000, 'x'));
    std::string emptyPath = m_dir.Write("empty.trace", std::vector<u8>());
    EglRecords truncated;
    std::string truncatedPath = truncated.Write(m_dir, "truncated.trace");
    ASSERT_EQ(0, truncate(truncatedPath.c_str(), 20));  // inside the header, after the magic
    for (const std::string& path : {badPath, shortPath, textPath, emptyPath, truncatedPath}) {
        ProcessResult r = Run({path}, 1);
        std::vector<std::string> want = {kBanner, "GANDOLEX(M) Opening Trace file: " + path};
        if (path != emptyPath)  // an empty file has no first window to load
            want.push_back("GANDOLEX(M) Trace file open : " + path);
        want = Concat(want, {"GANDOLEX(W) ERROR: Unrecognized file type.", "", "GANDOLEX(M) *** Error loading file ***"});
        EXPECT_EQ(want, SplitLines(r.out)) << path;
        EXPECT_EQ("", r.err) << path;
    }

    std::string missing = m_dir.File("missing.trace");
    ProcessResult r = Run({missing, "--frame=1"}, 1);
    EXPECT_EQ((std::vector<std::string>{kBanner, "GANDOLEX(M) Opening Trace file: " + missing,
                                        "GANDOLEX(W) ERROR: Cannot open trace file: " + missing}),
              SplitLines(r.out));
    Run({missing}, 1);
}

// A record that cannot be read: in memory and streamed alike, the calls
// before it play, one warning names it, and the run fails.
TEST_F(PlayerRun, UnreadableRecordInMemoryAndStreamed)
{
    EglRecords b;
    b.Frames(1).UnlockSurface(1, 2).UnlockSurface(1, 2);
    // eglInitialize whose first array claims more items than the record holds.
    b.Writer().Call(1017, b.Writer().Payload().I32(kTypeEGLint, 0x3000).U32(kTypeEGLBoolean, 1).U32(kTypeEGLDisplay, 1)
                              .ArrayHeader(0x100, 1000));
    b.UnlockSurface(1, 2);
    std::string path = b.Write(m_dir);
    const std::string warning = "GANDOLEX(W) WARNING: Record 5 at file offset 188 cannot be read (its bytes do not "
                                "hold what its call reads). Loading stops there and keeps the calls read before it (4).";

    for (bool streamed : {false, true}) {
        ProcessResult r = streamed ? Run({path, "--noMemory"}, 1) : Run({path}, 1);
        // Streamed, the whole file is frame 1.
        const std::vector<int> frames = streamed ? std::vector<int>(4, 1) : std::vector<int>({1, 1, 2, 2});
        EXPECT_EQ(frames, FramesLogged(r.out)) << r.out;
        EXPECT_EQ(1u, CountOccurrences(r.out, warning + "\n")) << r.out;
        EXPECT_EQ(0u, CountOccurrences(r.out, "Aborting Playback")) << r.out;
        EXPECT_EQ("", r.err);
    }
}

// Frame numbers above 65535 play their own frames, not frame 1 again.
TEST_F(PlayerRun, MoreFramesThanSixteenBitsHold)
{
    EglRecords b;
    const u32 frames = 65537;
    for (u32 f = 1; f <= frames; ++f)
        b.SwapBuffers(1, 2, f, 64, 48);
    std::string path = b.Write(m_dir);
    ProcessResult r = Run({path, "--skipFramesRangeStart=2", "--skipFramesRangeEnd=65535"});
    std::vector<LoggedCall> calls = LoggedCalls(r.out);
    ASSERT_EQ(3u, calls.size()) << r.out.substr(0, 2000);
    EXPECT_EQ(1, calls[0].frame);
    EXPECT_EQ(65536, calls[1].frame);
    EXPECT_EQ(65537, calls[2].frame);
    EXPECT_EQ(3, calls[2].number);
}

// The advanced path loads in memory and analyses the chosen frames; here each
// frame's first call is one no player takes: it is reported, and the frame
// goes on to its swap (a frame that drew nothing is cleared first, which
// loads the ES2 library). A trace without frames gives the random mode
// nothing to choose from.
TEST_F(PlayerRun, AdvancedPathReportsEachFramesFailedCallAndGoesOn)
{
    EglRecords b;
    std::string path = b.Frames(3).Write(m_dir);
    EglRecords empty;
    std::string emptyPath = empty.Write(m_dir, "empty.trace");
    struct Case
    {
        std::string trace;
        std::vector<std::string> options;
        size_t framesAnalysed;
        std::vector<std::string> analysed;  // the frames, in order
        bool refused;                       // frame 0
    };
    for (const Case& c : std::vector<Case>{{path, {"--frame"}, 2, {"1", "2"}, false},
                                           {path, {"--frames=2"}, 1, {"2"}, false},
                                           {path, {"--frame=0"}, 0, {}, true},
                                           {path, {"--random", "--iterations=1"}, 0, {}, false},
                                           {path, {"--iterations=3", "--sync"}, 2, {"1", "2"}, false},
                                           {emptyPath, {"--random"}, 0, {}, false}}) {
        ProcessResult r = Run(Concat({c.trace}, c.options), c.refused ? 1 : 0);
        std::vector<std::string> want = {kBanner};
        if (c.options.size() > 1 && c.options[1] == "--sync")
            want.push_back("****** Sync enabled ******");
        want = Concat(Concat(want, LoadLines(c.trace)), {"GANDOLEX(M) Processing File... Done"});
        if (c.framesAnalysed)
            want.push_back("GANDOLEX(M) Host Library Loaded: libEGL.so.1");
        for (size_t f = 0; f < c.framesAnalysed; ++f) {
            want.push_back("GANDOLEX(M) Error call:eglSetSwapRectangleANDROID 1100");
            want.push_back("GANDOLEX(M) Frame " + c.analysed[f] + ": call " +
                           std::to_string(std::stoi(c.analysed[f]) * 2 - 1) +
                           " (eglSetSwapRectangleANDROID) failed; the frame goes on.");
            if (f == 0)
                want.push_back("GANDOLEX(M) Host Library Loaded: libGLESv2.so.2");
        }
        if (c.refused)
            want.push_back("GANDOLEX(M) Frame 0 is not played: the trace has frames 1 to 3.");
        EXPECT_EQ(want, SplitLines(r.out)) << c.options[0];
        EXPECT_EQ("", r.err);
    }
}

} // namespace

// A log written to a file is buffered in large pieces. Whichever way the
// player ends (the last frame played, a record that cannot be read, a driver
// that faults), the file holds every line, the call that faulted last.
TEST_F(PlayerRun, ALogWrittenToAFileIsCompleteHoweverThePlayerEnds)
{
    // Well over a megabyte of lines, more than one buffer.
    const u32 frames = 6000;
    EglRecords played;
    played.Frames(frames);
    EglRecords unreadable;
    unreadable.Frames(frames);
    unreadable.Writer().Call(1017, unreadable.Writer().Payload().I32(kTypeEGLint, 0x3000).U32(kTypeEGLBoolean, 1)
                                       .U32(kTypeEGLDisplay, 1).ArrayHeader(0x100, 1000));
    EglRecords faulting;
    faulting.Frames(frames).WaitGL().Frames(1);
    const std::string script = m_dir.File("script");
    ASSERT_TRUE(FakeGlScript().Set("crash", std::string("eglWaitGL")).WriteFile(script));

    struct Case
    {
        std::string name;
        const EglRecords& trace;
        std::string script;
        int exitCode;  // -1: ended by SIGSEGV
    };
    for (const Case& c : std::vector<Case>{{"played", played, "", 0},
                                           {"unreadable", unreadable, "", 1},
                                           {"faulting", faulting, script, -1}}) {
        SCOPED_TRACE(c.name);
        const std::string trace = c.trace.Write(m_dir, c.name + ".trace");
        const std::string file = m_dir.File(c.name + ".log");
        ProcessOptions opt;
        opt.env = FakeGlEnvironment(m_dir.File(c.name + ".driver.log"), c.script);
        opt.env.push_back({"GX_OUT", file});
        const ProcessResult r =
            RunProcess("/bin/sh", {"-c", "exec \"$0\" \"$@\" > \"$GX_OUT\"", GX_PLAYER_EXE, trace}, opt);
        const std::string out = ReadFileText(file);
        ASSERT_GT(out.size(), 1u << 20);
        if (c.exitCode >= 0) {
            EXPECT_TRUE(r.exited && r.exitCode == c.exitCode) << r.Describe();
            // The same bytes as through a pipe, which is written as it goes.
            EXPECT_EQ(Run({trace}, c.exitCode).out, out);
            continue;
        }
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer reports the fault and ends the process with status 1.
        EXPECT_TRUE(r.exited && r.exitCode == 1) << r.Describe();
#else
        EXPECT_EQ(SIGSEGV, r.signal) << r.Describe();
#endif
        const std::vector<LoggedCall> calls = LoggedCalls(out);
        ASSERT_EQ(2 * frames + 1, calls.size());
        EXPECT_EQ("eglWaitGL", calls.back().name);
        EXPECT_EQ('\n', out.back());
    }
}
