// The player executable on ES2 traces made by the test writer: the rules of
// the ES2 frame as they show in the log of a whole run.
#include <gtest/gtest.h>

#include <string>

#include "support/FakeGl.h"
#include "support/Process.h"
#include "support/TestPaths.h"
#include "support/TraceWriter.h"

namespace {

const u32 kGlInvalidEnum = 0x0500;

PayloadBuilder Clear(const TraceWriter& w) { return w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLbitfield, 0x4000); }

PayloadBuilder Enable(const TraceWriter& w, u32 recordedError)
{
    return w.Payload().U32(kTypeGLenum, recordedError).U32(kTypeGLenum, 0x0BE2);
}

ProcessResult RunPlayer(const TraceWriter& w, const std::vector<std::string>& options, const std::string& libraryDir)
{
    TempDir tmp;
    std::vector<std::string> args = {w.WriteFile(tmp.File("trace.gx")) ? tmp.File("trace.gx") : ""};
    args.insert(args.end(), options.begin(), options.end());
    ProcessOptions opt;
    opt.env = FakeGlEnvironment(tmp.File("log"), {}, libraryDir);
    return RunProcess(GX_PLAYER_EXE, args, opt);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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
    TraceWriter w;
    w.Call(2043, Enable(w, kGlInvalidEnum));
    const std::string skipped =
        "GANDOLEX(M) Es2 Call: (Original Call return GL_ERROR. Skipped on Playback) glEnable\n";

    ProcessResult r = RunPlayer(w, {}, GX_FAKEGL_DIR);
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_TRUE(Contains(r.out, skipped)) << r.out;
    EXPECT_FALSE(Contains(r.out, "Error call:glEnable")) << r.out;

    // The call goes on to the context rule.
    r = RunPlayer(w, {"--noSkipCallOnError"}, GX_FAKEGL_DIR);
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_FALSE(Contains(r.out, skipped)) << r.out;
    EXPECT_TRUE(Contains(r.out, "GANDOLEX(M) Es2 Call:Error. Invalid context\n"
                                "GANDOLEX(M) Error call:glEnable 2043\n"))
        << r.out;
}

}  // namespace
