// The player executable on ES2 traces made by the test writer: the rules of
// the ES2 frame as they show in the log of a whole run, on the fake driver, on
// a fake ES2 library that lacks glViewport, and on Mesa.
#include <gtest/gtest.h>

#include <string>

#include "support/EglRecords.h"
#include "support/FakeGl.h"
#include "support/Process.h"
#include "support/TestPaths.h"
#include "support/TraceWriter.h"
#include "support/Xvfb.h"

namespace {

const u32 kGlInvalidEnum = 0x0500;

// The payload of an ES2 call starts with the error recorded for it, 0 for none, and the arguments
// follow. The argument here is GL_COLOR_BUFFER_BIT.
PayloadBuilder Clear(const TraceWriter& w) { return w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLbitfield, 0x4000); }

// 0x0BE2 is GL_BLEND, a valid argument: the recorded error alone decides whether the call is
// skipped.
PayloadBuilder Enable(const TraceWriter& w, u32 recordedError)
{
    return w.Payload().U32(kTypeGLenum, recordedError).U32(kTypeGLenum, 0x0BE2);
}

// libraryDir empty: the machine's driver.
ProcessResult RunPlayer(const TraceWriter& w, const std::vector<std::string>& options, const std::string& libraryDir,
                        const XvfbServer* display = nullptr)
{
    TempDir tmp;
    // If the trace cannot be written, the player gets an empty path in its place.
    std::vector<std::string> args = {w.WriteFile(tmp.File("trace.gx")) ? tmp.File("trace.gx") : ""};
    args.insert(args.end(), options.begin(), options.end());
    // The fake library needs its own environment and a log file; the machine's driver runs with no
    // additions.
    const EnvList env = libraryDir.empty() ? EnvList() : FakeGlEnvironment(tmp.File("log"), {}, libraryDir);
    return RunPlayerProcess(args, env, display ? display->Display() : "");
}

// The trace holds a lone glClear and no EGL setup, so no X server is needed. The failed call is
// reported, but the process must still end with success.
TEST(Es2PlayerRun, CallsBeforeEglInitializeFailForWantOfAContext)
{
    TraceWriter w;
    w.Call(2016, Clear(w));
    ProcessResult r = RunPlayer(w, {}, GX_FAKEGL_DIR);
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_TRUE(Contains(r.out, "GANDOLEX(M) Es2 Call:Error. Invalid context\n"
                                "GANDOLEX(M) Error call:glClear 2016\n"))
        << r.out;
    // Nothing asked for the ES2 library.
    EXPECT_FALSE(Contains(r.out, "Default FBO")) << r.out;
}

TEST(Es2PlayerRun, RecordedErrorSkipsTheCallUnlessTheOptionSaysOtherwise)
{
    GX_START_XVFB(xvfb);
    EglRecords calls;
    calls.Setup(64, 48);
    TraceWriter& w = calls.Writer();
    // The recorded error is GL_INVALID_ENUM. This is the only ES2 call after the setup, so what
    // the log says about ES2 comes from it.
    w.Call(2043, Enable(w, kGlInvalidEnum));
    const std::string skipped =
        "GANDOLEX(M) Es2 Call: (Original Call return GL_ERROR. Skipped on Playback) glEnable\n";

    ProcessResult r = RunPlayer(w, {}, GX_FAKEGL_DIR, xvfb.get());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_TRUE(Contains(r.out, skipped)) << r.out;
    EXPECT_FALSE(Contains(r.out, "Error call:glEnable")) << r.out;
    // The skip comes before the query for the default framebuffer, so a run in which the only ES2
    // call is skipped does not print this line.
    EXPECT_FALSE(Contains(r.out, "Default FBO")) << r.out;

    // The call passes on through the frame and plays.
    r = RunPlayer(w, {"--noSkipCallOnError"}, GX_FAKEGL_DIR, xvfb.get());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_FALSE(Contains(r.out, skipped)) << r.out;
    EXPECT_FALSE(Contains(r.out, "Invalid context")) << r.out;
    // The query runs ahead of the first call that is really played, so its line shows that
    // glEnable got past both the skip and the context check.
    EXPECT_TRUE(Contains(r.out, "GANDOLEX(M) Default FBO: 0\n")) << r.out;
}

TEST(Es2PlayerRun, LibraryWithoutGlViewportIsReportedAndPlaybackGoesOn)
{
    GX_START_XVFB(xvfb);
    EglRecords calls;
    calls.Setup(64, 48);
    TraceWriter& w = calls.Writer();
    // The two clears stand on either side of glViewport, so the run shows that calls before and
    // after the failing one still play.
    w.Call(2016, Clear(w));
    w.Call(2142, w.Payload().U32(kTypeGLenum, 0).I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLsizei, 64).I32(
                     kTypeGLsizei, 48));
    w.Call(2016, Clear(w));
    ProcessResult r = RunPlayer(w, {}, GX_FAKEGL_NOVIEWPORT_DIR, xvfb.get());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_TRUE(Contains(r.out, "GANDOLEX(M) Error loading library glViewport\n"
                                "GANDOLEX(M) Gandolex ES2 - ERROR: failed to load entry points from host library\n"
                                "Please check library paths in gandolex.cfg\n\n"
                                "GANDOLEX(M) Could not load Host library OGLES2. Please check library paths in "
                                "gandolex.cfg\n"))
        << r.out;
    // Three calls need the table, but the missing entry point is reported once, when the table is
    // made, and not for each call.
    EXPECT_EQ(1u, CountOccurrences(r.out, "Error loading library")) << r.out;
    // The table is made once, and the calls go on with the entry points it has.
    EXPECT_EQ(1u, CountOccurrences(r.out, "Could not load Host library OGLES2")) << r.out;
    // The query uses entry points that the library does have, so the incomplete table does not
    // stop it.
    EXPECT_EQ(1u, CountOccurrences(r.out, "GANDOLEX(M) Default FBO: 0\n")) << r.out;
    // Only the call without its entry point fails.
    EXPECT_EQ(1u, CountOccurrences(r.out, "Error call:")) << r.out;
    EXPECT_EQ(1u, CountOccurrences(r.out, "GANDOLEX(M) Error call:glViewport 2142\n")) << r.out;
}

TEST(Es2PlayerRun, MesaQueriesTheDefaultFramebufferOncePerRun)
{
    GX_START_XVFB(xvfb);
    EglRecords calls;
    calls.Setup(64, 48);
    TraceWriter& w = calls.Writer();
    w.Call(2016, Clear(w));
    calls.SwapBuffers(1, 2, 1);
    w.Call(2016, Clear(w));
    calls.SwapBuffers(1, 2, 2);
    // The empty directory selects the machine's driver in place of the fake one.
    ProcessResult r = RunPlayer(w, {}, "", xvfb.get());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    // This count covers any framebuffer number and the next one only number 0. Together they show
    // that there is a single query over both frames and that it answers 0.
    EXPECT_EQ(1u, CountOccurrences(r.out, "Default FBO")) << r.out;
    EXPECT_EQ(1u, CountOccurrences(r.out, "GANDOLEX(M) Default FBO: 0\n")) << r.out;
    EXPECT_EQ(0u, CountOccurrences(r.out, "Invalid context")) << r.out;
    EXPECT_EQ(0u, CountOccurrences(r.out, "EGL Error Code")) << r.out;
}

}  // namespace
