// One record of every EGL call class, written with the test trace writer and read
// back through the factory: the right class, every byte of the record consumed,
// every member holding what was written, and the visit giving the fields in
// order under their names, in traces recorded with and without client data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "egl/EglCallTable.inc"
#include "EglCallReading.h"
#include "egl/EglCalls.h"
#include "support/CallTableTest.h"

namespace {

std::vector<CallDesc> AllCalls()
{
    std::vector<CallDesc> calls;
#define GX_DESCRIBED_TABLE "egl/EglCallTable.inc"
#include "support/DescribeCalls.inc"
    return calls;
}

// EGL records begin with the recorded EGL error; the GL error stays 0.
const CallFamily kEgl = {
    "EGL",
    [](PayloadBuilder& p, u32 error) { p.I32(1, static_cast<i32>(error)); },
    [](CApiCall* call, u32 error) {
        EXPECT_EQ(1, call->m_apiKind);
        EXPECT_EQ(0u, call->m_glError->GetValue());
        EXPECT_EQ(static_cast<i32>(error), static_cast<CEglCall*>(call)->m_eglError.GetValue());
    },
    [](CApiCall* call) -> SApiTypeBase* { return &static_cast<CEglCall*>(call)->m_eglError; },
    CreateEglCall,
    GetEglCallName,
};

class EglCallRoundTrip : public ::testing::TestWithParam<bool>
{
};

TEST_P(EglCallRoundTrip, EveryClassReadsBackWhatWasWritten)
{
    const bool recorded = GetParam();
    const std::vector<CallDesc> calls = AllCalls();
    ASSERT_EQ(48u, calls.size());
    CheckEveryRoundTrip(kEgl, calls, recorded);
}

// The 27 entries of an early type-size table cover every EGL value type but the
// image handles (entry 28).
TEST(EglCallSmallTypeTable, EveryClassButTheImageCallsReads)
{
    const std::vector<CallDesc> calls = AllCalls();
    const std::vector<i8> sizes = DefaultTypeSizes(7, 2);
    ASSERT_EQ(27u, sizes.size());
    for (size_t c = 0; c < calls.size(); ++c) {
        const CallDesc& d = calls[c];
        if (d.id == 1104 || d.id == 1105)
            continue;
        SCOPED_TRACE(d.className);
        TraceWriter w(d.lowest);
        w.Header().typeSizes = sizes;
        w.Call(d.id, Record(kEgl, d, c, true, sizes));
        EglRecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        ASSERT_NE(nullptr, call);
        EXPECT_TRUE(d.isClass(call.get()));
        EXPECT_EQ(0, reader.Unread());
    }
}

INSTANTIATE_TEST_SUITE_P(RecordedWithAndWithoutData, EglCallRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("WithData") : std::string("WithoutData");
                         });

} // namespace
