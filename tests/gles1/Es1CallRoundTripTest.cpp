// One record of every ES1 call class, written with the test trace writer from
// the generated description of the table and read back through the factory:
// the right class, every byte of the record consumed, every member holding what
// was written, and the visit giving the fields in order under their names.

#include <gtest/gtest.h>

#include <vector>

#include "Es1CallFamily.h"

namespace {

TEST(Es1CallRoundTrip, EveryClassReadsBackWhatWasWritten)
{
    const std::vector<CallDesc> calls = AllEs1Calls();
    ASSERT_EQ(147u, calls.size());
    // Layouts of versions 1 (all), 6 (glLoadMatrixf/x) and 14 (the draws).
    ASSERT_EQ(3u, CallsByVersion(calls).size());
    CheckEveryRoundTrip(kEs1Family, calls, true);
}

// Every ES1 value type lies within the 28 entries of an early type-size table.
TEST(Es1CallRoundTrip, EveryClassReadsWithAnEarlyTypeTable)
{
    const std::vector<CallDesc> calls = AllEs1Calls();
    const std::vector<i8> sizes = DefaultTypeSizes(7, 1);
    EXPECT_EQ(145u, CheckEveryClassReadsAt(kEs1Family, calls, 7, sizes));
}

} // namespace
