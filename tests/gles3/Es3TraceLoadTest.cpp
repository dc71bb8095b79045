// ES3 records in traces loaded by the trace reader and logged by the player:
// one record of every ES3 call in ID order, in memory and streamed; a damaged
// image record that fails the load; and the call numbers of the header's
// overrides around ES3 calls and a record that builds no call.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Es3CallFamily.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "core/UnbuiltCall.h"
#include "support/FakeGl.h"
#include "support/Process.h"

namespace {

struct LoggedCall
{
    int number;
    std::string name;
    std::string line;
};

std::vector<LoggedCall> LoggedCalls(const std::string& out)
{
    std::vector<LoggedCall> calls;
    for (const std::string& line : SplitLines(out)) {
        int frame = 0, number = 0;
        char name[128] = {0};
        if (sscanf(line.c_str(), "GANDOLEX(M) Frame(P): %d Call:%d %127s", &frame, &number, name) == 3)
            calls.push_back({number, name, line});
    }
    return calls;
}

// The values of a call line: what stands between " (" and ")", split at " , ".
size_t ValueCount(const std::string& line)
{
    const size_t open = line.find(" (");
    const size_t close = line.rfind(") =>");
    if (open == std::string::npos || close == std::string::npos)
        return 0;
    return CountOccurrences(line.substr(open, close - open + 1), " , ");
}

class Es3TraceLoad : public ::testing::Test
{
protected:
    ProcessResult Run(const std::vector<std::string>& args)
    {
        ProcessResult r = RunPlayerProcess(args, FakeGlEnvironment(m_dir.File("driver.log")));
        EXPECT_TRUE(r.Succeeded()) << r.Describe();
        return r;
    }

    const std::vector<CallDesc> m_es3 = AllEs3Calls();
    TempDir m_dir;
};

TEST_F(Es3TraceLoad, EveryCallIsLoggedInIdOrderInMemoryAndStreamed)
{
    TraceWriter w(14);
    w.Header().typeSizes = DefaultTypeSizes();
    const std::vector<i8> sizes = w.Header().EffectiveTypeSizes();
    for (size_t c = 0; c < m_es3.size(); ++c)
        w.Call(m_es3[c].id, Record(kEs3Family, m_es3[c], c, true, sizes));
    const std::string path = m_dir.Write("es3.gx", w.Bytes());

    std::vector<std::string> inMemory;
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "in memory");
        ProcessResult r = Run(streamed ? std::vector<std::string>{path, "--noMemory"} : std::vector<std::string>{path});
        const std::vector<LoggedCall> calls = LoggedCalls(r.out);
        ASSERT_EQ(104u, calls.size()) << r.out;
        std::vector<std::string> lines;
        for (size_t c = 0; c < calls.size(); ++c) {
            EXPECT_EQ(static_cast<int>(c) + 1, calls[c].number);
            EXPECT_EQ(GetEs3CallName(static_cast<u32>(5143 + c)), calls[c].name);
            lines.push_back(calls[c].line);
        }
        const LoggedCall& blit = calls[5166 - 5143];
        EXPECT_EQ(10u, ValueCount(blit.line)) << blit.line;
        EXPECT_EQ(0u, ValueCount(calls[5237 - 5143].line)) << calls[5237 - 5143].line;
        if (!streamed)
            inMemory = lines;
        else
            EXPECT_EQ(inMemory, lines);
    }
}

// A glTexSubImage3D whose pixels say more than its record holds ends the load
// there, keeping the call before it.
TEST_F(Es3TraceLoad, AnImageLargerThanItsRecordFailsTheLoad)
{
    TraceWriter w(14);
    w.Header().typeSizes = DefaultTypeSizes();
    PayloadBuilder p = w.Payload();
    p.U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x806F).I32(kTypeGLint, 0);
    for (i32 offset : {0, 0, 0})
        p.I32(kTypeGLint, offset);
    for (i32 extent : {2, 2, 1})
        p.I32(kTypeGLsizei, extent);
    p.U32(kTypeGLenum, 0x1908).U32(kTypeGLenum, 0x1401).BlockWithSize(0x5000, 0x10000, std::vector<u8>(16, 3));
    w.Call(5143, w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x0405));
    w.Call(5146, p);
    const std::string path = m_dir.Write("es3.gx", w.Bytes());

    CTraceReader reader;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = reader.Open(CDulmString(path.c_str()), true);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    reader.Close();
    EXPECT_EQ(CTraceReader::kTruncated, status) << out << err;
    EXPECT_TRUE(Contains(out, "Record 2 at file offset")) << out;
}

// The header's overrides name calls by their number among the records; a record
// that builds no call (5001) keeps its number, so the overrides after it land
// on the calls they name. Such a record is neither logged nor played, in memory
// or streamed, and the calls after it follow.
TEST_F(Es3TraceLoad, OverridesLandOnTheCallsTheyName)
{
    TraceWriter w(14);
    w.Header().typeSizes = DefaultTypeSizes();
    w.Header().overrides = {2, 4};
    w.Call(5143, w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x0405));  // 1 glReadBuffer
    w.Call(5154, w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x8C2F));  // 2 glEndQuery, overridden
    w.Call(5001, w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x84C0));  // 3 builds no call
    w.Call(5171, w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLuint, 3));       // 4 glBindVertexArray, overridden
    w.Call(5174, w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLuint, 3));       // 5 glIsVertexArray
    const std::string path = m_dir.Write("es3.gx", w.Bytes());

    {
        CTraceReader reader;
        ::testing::internal::CaptureStdout();
        const int status = reader.Open(CDulmString(path.c_str()), true);
        ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(CTraceReader::kLoaded, status);
        CTraceModel* model = reader.GetTrace();
        ASSERT_EQ(5u, model->GetCallCount());
        const char* names[] = {"glReadBuffer", "glEndQuery", "glActiveTexture", "glBindVertexArray", "glIsVertexArray"};
        for (u32 n = 1; n <= 5; ++n) {
            CApiCall* call = model->GetCall(n)->m_call;
            EXPECT_STREQ(names[n - 1], call->GetName()) << n;
            EXPECT_EQ(n == 3, IsUnbuiltCall(call)) << n;
            EXPECT_EQ(n == 2 || n == 4 ? 1 : 0, call->m_marked) << n;
        }
        reader.Close();
    }

    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "in memory");
        ProcessResult r = Run(streamed ? std::vector<std::string>{path, "--noMemory"} : std::vector<std::string>{path});
        std::vector<std::string> names;
        for (const LoggedCall& c : LoggedCalls(r.out))
            names.push_back(c.name);
        EXPECT_EQ((std::vector<std::string>{"glReadBuffer", "glEndQuery", "glBindVertexArray", "glIsVertexArray"}), names)
            << r.out;
        EXPECT_FALSE(Contains(r.out, "glActiveTexture")) << r.out;
        EXPECT_TRUE(Contains(r.out, "Error call:glReadBuffer 5143")) << r.out;
        EXPECT_TRUE(Contains(r.out, "Error call:glIsVertexArray 5174")) << r.out;
        if (!streamed) {
            // Overridden: logged, not played.
            EXPECT_FALSE(Contains(r.out, "Error call:glEndQuery")) << r.out;
            EXPECT_FALSE(Contains(r.out, "Error call:glBindVertexArray")) << r.out;
        }
    }
}

} // namespace
