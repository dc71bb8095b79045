/*
 * Round trip of the trace header: a built trace is loaded, the reader writes its header to a new
 * file, the recorded body is put behind it, and a second reader must load the result with the same
 * version, type sizes and calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "core/IOManager.h"
#include "core/RenderStateData.h"

namespace readertest {
namespace {

class HeaderWriterTest : public ReaderFixture
{
};

// A header written by the reader in front of a recorded body loads again, with
// the render-state lists when the writer was asked for them.
TEST_F(HeaderWriterTest, WrittenHeaderIsAcceptedByTheReader)
{
    TraceWriter w(14);
    w.Header().secondFlag = 1;
    w.Header().overrides = {3};
    w.Header().blobs = {MakeBlob(2, "abc")};
    w.Call(1001, Egl(w, 10)).Call(1022, Egl(w, 11)).Call(1001, Egl(w, 12));
    ASSERT_EQ(0, Load(w));
    const std::vector<u8> recorded = w.Bytes();
    // Everything behind the header is copied byte for byte, so a failure to load points to the
    // rewritten header.
    const std::vector<u8> body(recorded.begin() + w.HeaderSize(), recorded.end());

    for (u8 writeRenderState : {0, 1}) {
        SCOPED_TRACE(int(writeRenderState));
        m_reader.m_writeRenderState = writeRenderState;
        const std::string path = m_dir.File("rewritten.gx");
        IOManager out;
        ASSERT_TRUE(out.Open(CDulmString(path.c_str()), false));
        ASSERT_TRUE(m_reader.WriteHeader(out));
        ASSERT_TRUE(out.Write(body.data(), static_cast<u32>(body.size())));
        // Must come before the second reader opens the same path, so that it sees a finished file.
        out.Close();

        CTraceReader again;
        testing::internal::CaptureStdout();
        const int status = again.Open(CDulmString(path.c_str()), true);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(CTraceReader::kLoaded, status) << printed;
        EXPECT_EQ(14u, again.GetVersion());
        EXPECT_EQ(DefaultTypeSizes(), again.GetTypeSizeTable());

        CTraceModel* model = again.GetTrace();
        ASSERT_NE(nullptr, model);
        u32 calls = 0;
        // Calls are numbered from 1 and GetCall gives null past the last one, so the loop ends
        // when call 4 is missing.
        while (model->GetCall(calls + 1))
            ++calls;
        EXPECT_EQ(3u, calls);
        const CRenderStateData& data = *model->GetRenderStateData();
        // With the flag at 0 the lists must be absent, although the loaded trace had both entries.
        EXPECT_EQ(writeRenderState ? 1u : 0u, data.Overrides().count(3));
        EXPECT_EQ(writeRenderState ? 1u : 0u, data.Blobs().count(2));
        again.Close();
    }
}

}  // namespace
}  // namespace readertest
