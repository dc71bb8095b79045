// Extension records in a whole trace: loaded by the trace reader, applied to
// the tracked state of the API each was recorded on (whatever error it
// recorded), and logged by the player executable with their values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExtCallFamily.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"
#include "support/EglRecords.h"
#include "support/FakeGl.h"
#include "support/Process.h"
#include "support/Xvfb.h"

namespace {

// EGL set-up, then: on ES1 glCurrentPaletteMatrixOES(5) recorded with
// GL_INVALID_OPERATION, glCurrentPaletteMatrixOES(2), glTranslatexOES(1, -0.5, 0);
// on ES2 glRenderbufferStorageMultisampleHUX(4 samples, 32x16) with nothing
// bound; with an unknown API byte glCurrentPaletteMatrixOES(8); a swap.
void WriteTrace(EglRecords& egl)
{
    egl.Setup(64, 48);
    TraceWriter& w = egl.Writer();
    w.Call(4011, ExtPayload(1, 0x0502).U32(kTypeGLuint, 5));
    w.Call(4011, ExtPayload(1).U32(kTypeGLuint, 2));
    // GLfixed is 16.16 fixed point: 65536 / 65536 = 1.0 and -32768 / 65536 = -0.5, the values the
    // player test expects in the log.
    w.Call(4080, ExtPayload(1).I32(kTypeGLfixed, 65536).I32(kTypeGLfixed, -32768).I32(kTypeGLfixed, 0));
    w.Call(4089, ExtPayload(2).U32(kTypeGLenum, 0x8D41).I32(kTypeGLsizei, 4).U32(kTypeGLenum, 0x8058)
                     .I32(kTypeGLsizei, 32).I32(kTypeGLsizei, 16));
    // API byte 7 is neither ES1 nor ES2. The load test expects this record to be listed under
    // "EGL" and to leave the ES1 palette state alone.
    w.Call(4011, ExtPayload(7).U32(kTypeGLuint, 8));
    egl.SwapBuffers(1, 2, 1);
}

// Loads the trace from a file and checks both the decoded records and the state left after the
// last one.
TEST(ExtTraceLoad, CallsUpdateTheStateOfTheirApi)
{
    EglRecords egl(14);
    WriteTrace(egl);
    TempDir dir;
    const std::string path = dir.Write("ext.gx", egl.Writer().Bytes());
    CTraceReader reader;
    ::testing::internal::CaptureStdout();
    const int status = reader.Open(CDulmString(path.c_str()), true);
    // The capture ends before the first fatal assertion, which would otherwise return with stdout
    // still redirected and lose the reader's messages.
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, status) << out;
    CTraceModel* model = reader.GetTrace();
    ASSERT_NE(nullptr, model);

    const size_t first = egl.Count();
    const char* const apis[] = {"ES1", "ES1", "ES1", "ES2", "EGL"};
    for (size_t n = 0; n < 5; ++n) {
        CCallRecord* record = model->GetCall(static_cast<u32>(first + n));
        ASSERT_NE(nullptr, record);
        // The cast gives null for a record of another class, so this also proves that first points
        // at the five extension records.
        ASSERT_NE(nullptr, dynamic_cast<CExtCall*>(record->m_call)) << n;
        EXPECT_STREQ(apis[n], record->GetCallInfo()->GetApiName()) << n;
    }

    const CEs1AnalysisState& es1 = model->WorkingEs1State();
    // The maximum is the highest index plus one: 5 gives 6, so the call that recorded an error
    // still counts. Had the call with 8 been applied to ES1, this would be 9 and the current
    // matrix 8.
    EXPECT_EQ(6u, es1.paletteMatrixMax);
    EXPECT_EQ(2u, es1.currentPaletteMatrix);
    const CEs2AnalysisState& es2 = model->WorkingEs2State();
    // No renderbuffer was bound, so the storage call is tracked under name 0.
    const CEs2RenderbufferRecord* rb = es2.renderbuffers.Find(0);
    ASSERT_NE(nullptr, rb);
    EXPECT_EQ(4u, rb->samples);
    EXPECT_EQ(32u, rb->width);
    EXPECT_EQ(16u, rb->height);
    reader.Close();
}

TEST(ExtTraceLoad, PlayerLogsTheCallsWithTheirValues)
{
    EglRecords egl(14);
    WriteTrace(egl);
    GX_START_XVFB(xvfb);
    TempDir tmp;
    const std::string trace = tmp.File("trace.gx");
    ASSERT_TRUE(egl.Writer().WriteFile(trace));
    // The player runs as a separate process on the virtual display, with the fake GL libraries
    // supplied through its environment.
    const ProcessResult r = RunPlayerProcess({trace}, FakeGlEnvironment(tmp.File("log")), xvfb->Display());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_TRUE(Contains(r.out, " glCurrentPaletteMatrixOES  (5 , ) =>  :: Error: GL_INVALID_OPERATION \n")) << r.out;
    EXPECT_TRUE(Contains(r.out, " glTranslatexOES  (1.000000 , -0.500000 , 0.000000 , ) =>  :: Error: GL_NO_ERROR \n"))
        << r.out;
    // The text stops at the arrow, so the error logged for this call is left open.
    EXPECT_TRUE(Contains(r.out, " glRenderbufferStorageMultisampleHUX  (GL_RENDERBUFFER , 4 , GL_RGBA8_OES , 32 , 16 , ) => "))
        << r.out;
    // Three calls are logged, with 5, 2 and 8: the one with the unknown API byte is printed too.
    EXPECT_EQ(3u, CountOccurrences(r.out, " glCurrentPaletteMatrixOES  (")) << r.out;
}

} // namespace
