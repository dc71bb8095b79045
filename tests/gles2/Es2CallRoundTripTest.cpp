// One record of every ES2 call class, written with the test trace writer from
// the generated description of the table and read back through the factory:
// the right class, every byte of the record consumed, every member holding what
// was written, and the visit giving the fields in order under their names, in
// traces recorded with and without client data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Es2CallFamily.h"
#include "Es2CallReading.h"
#include "gles2/Es2Calls.h"

namespace {

std::vector<CallDesc> AllCalls()
{
    std::vector<CallDesc> calls;
#define GX_DESCRIBED_TABLE "gles2/Es2CallTable.inc"
#include "support/DescribeCalls.inc"
    return calls;
}

class Es2CallRoundTrip : public ::testing::TestWithParam<bool>
{
};

TEST_P(Es2CallRoundTrip, EveryClassReadsBackWhatWasWritten)
{
    const bool recorded = GetParam();
    const std::vector<CallDesc> calls = AllCalls();
    ASSERT_EQ(145u, calls.size());
    ASSERT_EQ(3u, CallsByVersion(calls).size());
    CheckEveryRoundTrip(kEs2Family, calls, recorded);
}

INSTANTIATE_TEST_SUITE_P(RecordedWithAndWithoutData, Es2CallRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("WithData") : std::string("WithoutData");
                         });

// Every ES2 value type lies within the 27 entries of an early type-size table.
TEST(Es2CallSmallTypeTable, EveryClassReads)
{
    const std::vector<CallDesc> calls = AllCalls();
    const std::vector<i8> sizes = DefaultTypeSizes(7, 2);
    ASSERT_EQ(27u, sizes.size());
    EXPECT_EQ(142u, CheckEveryClassReadsAt(kEs2Family, calls, 7, sizes));
}

} // namespace
