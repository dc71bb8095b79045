// ES2 records in a trace loaded by the trace reader: one record of every class
// of a version-14 trace after a minimal EGL set-up, and a damaged record that
// makes the load fail cleanly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "egl/EglCallTable.inc"
#include "Es2CallFamily.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "egl/EglCallFactory.h"
#include "egl/EglCalls.h"
#include "gles2/Es2Calls.h"
#include "support/CallTableTest.h"
#include "support/Process.h"
#include "support/TraceLoad.h"

namespace {

// Expands the same include once per table, with GX_DESCRIBED_TABLE choosing which. The included
// code fills the local vector, so its name must stay as it is.
std::vector<CallDesc> Describe(bool es2)
{
    std::vector<CallDesc> calls;
    if (es2) {
#define GX_DESCRIBED_TABLE "gles2/Es2CallTable.inc"
#include "support/DescribeCalls.inc"
    } else {
#define GX_DESCRIBED_TABLE "egl/EglCallTable.inc"
#include "support/DescribeCalls.inc"
    }
    return calls;
}

// An EGL record opens with its own error field, where 0x3000 is EGL_SUCCESS; the fourth entry
// returns the member that holds this error after loading.
const CallFamily kEgl = {
    "EGL",
    [](PayloadBuilder& p, u32) { p.I32(kTypeEGLint, 0x3000); },
    [](CApiCall*, u32) {},
    [](CApiCall* call) -> SApiTypeBase* { return &static_cast<CEglCall*>(call)->m_eglError; },
    CreateEglCall,
    GetEglCallName,
};

// An id can have several classes for different version ranges; the first whose range includes
// version, both ends counted, is returned. The result refers into calls, which must stay alive,
// and index receives its position there.
const CallDesc& Find(const std::vector<CallDesc>& calls, u16 id, u32 version, size_t* index = nullptr)
{
    for (size_t c = 0; c < calls.size(); ++c) {
        if (calls[c].id == id && calls[c].lowest <= version && version <= calls[c].highest) {
            if (index)
                *index = c;
            return calls[c];
        }
    }
    throw std::logic_error("no class for " + std::to_string(id));
}

class Es2TraceLoad : public ::testing::Test
{
protected:
    void TearDown() override { m_reader.Close(); }

    // eglGetDisplay, eglInitialize, eglChooseConfig, eglCreateWindowSurface,
    // eglCreateContext, eglMakeCurrent.
    void SetUpEgl(TraceWriter& w)
    {
        const std::vector<i8> sizes = w.Header().EffectiveTypeSizes();
        // The order matches the list above. These records become calls 1 to 6, and the numbers in
        // both tests depend on that.
        for (u16 id : {1014, 1017, 1001, 1006, 1003, 1018}) {
            size_t c = 0;
            const CallDesc& d = Find(m_egl, id, 14, &c);
            w.Call(id, Record(kEgl, d, c, true, sizes));
        }
    }

    // Returns the result of the reader, 0 for a complete load. The file name is fixed, so a second
    // load in one test overwrites the first file.
    int Load(const TraceWriter& w)
    {
        return OpenTraceCapturing(m_reader, m_dir.Write("es2.gx", w.Bytes()), true, m_out, &m_err);
    }

    const std::vector<CallDesc> m_egl = Describe(false);
    const std::vector<CallDesc> m_es2 = Describe(true);
    TempDir m_dir;
    CTraceReader m_reader;
    std::string m_out;
    std::string m_err;
};

TEST_F(Es2TraceLoad, EveryClassOfAVersion14TraceLoads)
{
    TraceWriter w(14);
    // Set before the sizes are read and any payload is built, so that writing and checking use the
    // same sizes.
    w.Header().typeSizes = DefaultTypeSizes();
    const std::vector<i8> sizes = w.Header().EffectiveTypeSizes();
    SetUpEgl(w);
    std::vector<size_t> written;
    // 142 ids in a row; one without a class for version 14 makes Find() throw and the test fail.
    for (u16 id = 2001; id <= 2142; ++id) {
        size_t c = 0;
        const CallDesc& d = Find(m_es2, id, 14, &c);
        w.Call(id, Record(kEs2Family, d, c, true, sizes));
        written.push_back(c);
    }
    w.Call(1022, Record(kEgl, Find(m_egl, 1022, 14), 0, true, sizes));
    ASSERT_EQ(0, Load(w)) << m_out << m_err;

    CTraceModel* model = m_reader.GetTrace();
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(6u + 142u + 1u, model->GetCallCount());
    EXPECT_STREQ("eglMakeCurrent", model->GetCall(6)->m_call->GetName());
    EXPECT_STREQ("eglSwapBuffers", model->GetCall(149)->m_call->GetName());
    for (size_t n = 0; n < written.size(); ++n) {
        const size_t c = written[n];
        const CallDesc& d = m_es2[c];
        SCOPED_TRACE(d.className);
        // Calls are numbered from 1 and the EGL set-up takes six: id 2001 (n = 0) is call 7 and id
        // 2142 (n = 141) is call 148, just before the swap.
        CCallRecord* record = model->GetCall(static_cast<u32>(7 + n));
        ASSERT_NE(nullptr, record);
        CApiCall* call = record->m_call;
        EXPECT_EQ(d.id, call->m_id);
        // The id alone would not tell apart two classes that serve different versions of the same
        // call.
        EXPECT_TRUE(d.isClass(call));
        CheckMembers(kEs2Family, d, c, call, true, sizes);
        // The record's own field list, built with data as the frame loop asks for it.
        CGenCallInfo* info = record->GetCallInfo();
        ASSERT_NE(nullptr, info);
        EXPECT_STREQ(d.name, info->GetCallName());
        EXPECT_STREQ("ES2", info->GetApiName());
        if (!d.handVisit)
            CheckVisit(kEs2Family, d, call, true, true);
    }
}

// A glBufferData whose block is larger than its payload ends the load there:
// the calls before it are kept.
TEST_F(Es2TraceLoad, ABlockLargerThanItsRecordFailsTheLoad)
{
    TraceWriter w(14);
    w.Header().typeSizes = DefaultTypeSizes();
    SetUpEgl(w);
    PayloadBuilder p = w.Payload();
    // The block claims 256 bytes but only 16 follow, so reading it would run past the end of the
    // record.
    p.U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x8892).I32(kTypeGLsizeiptr, 256)
        .BlockWithSize(0x1000, 256, std::vector<u8>(16, 7)).U32(kTypeGLenum, 0x88E4);
    w.Call(2013, p);
    // An intact record after the damaged one: the count of 6 below shows that loading stops there
    // instead of skipping ahead.
    w.Call(1022, Record(kEgl, Find(m_egl, 1022, 14), 0, true, w.Header().EffectiveTypeSizes()));
    EXPECT_EQ(CTraceReader::kTruncated, Load(w));
    EXPECT_TRUE(m_reader.StoppedEarly());
    ASSERT_NE(nullptr, m_reader.GetTrace());
    EXPECT_EQ(6u, m_reader.GetTrace()->GetCallCount());
    // Record 7 is the first after the six EGL calls. The offset itself is not compared.
    EXPECT_NE(std::string::npos, m_out.find("GANDOLEX(W) WARNING: Record 7 at file offset ")) << m_out;
}

} // namespace
