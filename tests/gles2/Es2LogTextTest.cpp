// The log the player prints is compared byte for byte with a checked-in copy:
// the bundled sample and a trace of value extremes (floats: signed zeros,
// subnormals, the 6-digit ties, huge values, infinities and NaNs; integer
// extremes; arrays; recorded errors), played on the fake driver. A deliberate
// change of the log text is recorded by running the test once with
// GX_WRITE_LOG_GOLDEN=1, which rewrites the copies.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gles1/Es1TraceCalls.h"
#include "gles2/Es2TraceCalls.h"
#include "support/EglRecords.h"
#include "support/FakeGl.h"
#include "support/Process.h"
#include "support/TestPaths.h"
#include "support/Xvfb.h"

namespace {

using namespace es2trace;

TraceWriter ValuesTrace()
{
    EglRecords egl;
    egl.Setup(64, 48).SwapInterval(1, 0).QuerySurface(1, 2, 0x3057, {64}).BindAPI(0x30A0).GetError(0x3000);
    Es2Calls gl(egl.Writer());
    gl.FlatProgram(0.25f, 0.5f, 0.75f);
    const float inf = INFINITY;
    const float nan = std::nanf("");
    const std::vector<float> floats = {
        0.0f, -0.0f, 1.0f, -1.0f,                                  // signs
        1e-45f, -1e-45f, 1.1754942e-38f, FLT_MIN,                  // subnormals, the smallest normal
        FLT_MAX, -FLT_MAX, 1e20f, 16777217.0f,                     // huge
        0.0078125f, 0.0234375f, 0.0009765625f, 2.5e-6f,            // exact 7th-digit ties
        0.0000005f, 0.0000015f, 1.0000005f, 9.9999995e-7f,         // near ties
        123456.789f, -1234.5678f, 0.1f, 1.0f / 3.0f,               // ordinary
        inf, -inf, nan, -nan};
    for (size_t i = 0; i + 3 < floats.size(); i += 4)
        gl.Uniform4f(0, floats[i], floats[i + 1], floats[i + 2], floats[i + 3]);
    gl.ClearColor(-0.0f, 1e-40f, 0.999999f, 0.9999995f);
    gl.Call(2126, gl.Fields().I32(kTypeGLint, 0).I32(kTypeGLint, INT_MIN).I32(kTypeGLint, INT_MAX).I32(kTypeGLint, 0)
                      .I32(kTypeGLint, -1));
    gl.Call(2125, gl.Fields().I32(kTypeGLint, 0).I32(kTypeGLsizei, 2)
                      .ArrayF32(kTypeGLfloat, 0x7000, {0.5f, -2.25f, 1e-30f, 3e30f, 1, 2, 3, 4}, 4));
    gl.Viewport(INT_MIN, INT_MAX, 0, -1);
    gl.Error(0x0500).Clear(kColorBufferBit);
    gl.EnableVertexAttribArray(0).VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000);
    const std::vector<float> triangle = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
    gl.DrawArrays(kTriangles, 0, 3, {{0, 0x1000, ToBytes(triangle)}});
    egl.SwapBuffers(1, 2, 1, 64, 48).SwapRect(1, 2, -1, 2, 3, 4).SwapBuffers(1, 2, 2, 64, 48);
    return egl.Writer();
}

void ExpectLogAsRecorded(const std::string& trace, const std::string& golden, const XvfbServer& xvfb)
{
    TempDir dir;
    ProcessResult r = RunPlayerProcess({trace}, FakeGlEnvironment(dir.File("log")), xvfb.Display());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    // The trace's path is the one thing that changes from run to run.
    std::string out;
    for (size_t at = 0, hit; at < r.out.size(); at = hit + trace.size()) {
        hit = r.out.find(trace, at);
        out += r.out.substr(at, hit == std::string::npos ? std::string::npos : hit - at);
        if (hit == std::string::npos)
            break;
        out += "TRACE";
    }
    const std::string path = SourcePath("tests/gles2/golden/" + golden);
    if (getenv("GX_WRITE_LOG_GOLDEN")) {
        ASSERT_TRUE(WriteFileText(path, out)) << path;
        return;
    }
    const std::string expected = ReadFileText(path);
    ASSERT_FALSE(expected.empty()) << path;
    if (out == expected)
        return;
    // The first line that differs tells more than two whole logs.
    const std::vector<std::string> got = SplitLines(out);
    const std::vector<std::string> want = SplitLines(expected);
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    ADD_FAILURE() << golden << ": line " << i + 1 << " differs\n  got:  "
                  << (i < got.size() ? got[i] : "(end)") << "\n  want: " << (i < want.size() ? want[i] : "(end)");
}

TEST(Es2LogText, PlayedLogsAreByteForByteTheRecordedOnes)
{
    GX_START_XVFB(xvfb);
    {
        SCOPED_TRACE("sample");
        ExpectLogAsRecorded(SourcePath("examples/sample.trace"), "sample.log", *xvfb);
    }
    TempDir dir;
    const std::string values = dir.File("values.gx");
    ASSERT_TRUE(ValuesTrace().WriteFile(values));
    SCOPED_TRACE("values");
    ExpectLogAsRecorded(values, "values.log", *xvfb);
}

// The client blocks of a draw print an empty field each: the line does not
// repeat the text of the field before them (a count, an index offset).
TEST(Es2LogText, DrawLinesPrintTheirClientBlocksEmpty)
{
    GX_START_XVFB(xvfb);
    const std::vector<float> triangle = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
    const std::vector<u8> indices = ToBytes(std::vector<u16>{0, 1, 2});
    EglRecords es2;
    es2.Setup(64, 48);
    Es2Calls(es2.Writer())
        .FlatProgram(1, 0, 0)
        .EnableVertexAttribArray(0)
        .VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000)
        .DrawArrays(kTriangles, 0, 3, {{0, 0x1000, ToBytes(triangle)}})
        .DrawElements(kTriangles, 3, 0x1403, indices, 0, {{0, 0x1000, ToBytes(triangle)}});
    es2.SwapBuffers(1, 2, 1, 64, 48);
    EglRecords es1;
    es1trace::StartEs1(es1, 64, 48);
    es1trace::Es1Calls(es1.Writer())
        .EnableClientState(es1trace::kVertexArray)
        .VertexPointer(2, kFloat, 0x1000)
        .DrawArrays(kTriangles, 0, 3, {{-1, 0x1000, ToBytes(triangle)}})
        .DrawElements(kTriangles, 3, 0x1403, indices, 0, {{-1, 0x1000, ToBytes(triangle)}});
    es1.SwapBuffers(1, 2, 1, 64, 48);
    for (EglRecords* egl : {&es2, &es1}) {
        SCOPED_TRACE(egl == &es2 ? "ES2" : "ES1");
        TempDir dir;
        const std::string trace = egl->Write(dir);
        const ProcessResult r = RunPlayerProcess({trace}, FakeGlEnvironment(dir.File("log")), xvfb->Display());
        ASSERT_TRUE(r.Succeeded()) << r.Describe();
        EXPECT_TRUE(Contains(r.out, " glDrawArrays  (GL_TRIANGLES , 0 , 3 ,  ,  , ) =>  :: Error: GL_NO_ERROR \n"))
            << r.out;
        EXPECT_TRUE(Contains(r.out, " glDrawElements  (GL_TRIANGLES , 3 , GL_UNSIGNED_SHORT , ~Data(6 bytes)~ , "
                                    "0x4000 ,  ,  , ) =>  :: Error: GL_NO_ERROR \n"))
            << r.out;
    }
}

}  // namespace
