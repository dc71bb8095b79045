// One record of every ES3 call class, written with the test trace writer from
// the generated description of the table and read back through the factory:
// the right class, every byte of the record consumed, every member holding what
// was written, and the visit giving the fields in order under their names, in
// traces recorded with and without client data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Es3CallFamily.h"
#include "gles3/Es3Calls.h"

namespace {

class Es3CallRoundTrip : public ::testing::TestWithParam<bool>
{
};

TEST_P(Es3CallRoundTrip, EveryClassReadsBackWhatWasWritten)
{
    const std::vector<CallDesc> calls = AllEs3Calls();
    ASSERT_EQ(104u, calls.size());
    // One layout per call, read from version 1 on.
    ASSERT_EQ(1u, CallsByVersion(calls).size());
    for (size_t c = 0; c < calls.size(); ++c) {
        EXPECT_EQ(5143u + c, calls[c].id);
        EXPECT_EQ(1u, calls[c].lowest);
        EXPECT_EQ(0xFFFFFFFFu, calls[c].highest);
    }
    CheckEveryRoundTrip(kEs3Family, calls, GetParam());
}

INSTANTIATE_TEST_SUITE_P(RecordedWithAndWithoutData, Es3CallRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("WithData") : std::string("WithoutData");
                         });

} // namespace
