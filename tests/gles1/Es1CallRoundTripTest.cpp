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
    TraceWriter w(7);
    w.Header().typeSizes = sizes;
    std::vector<size_t> written;
    for (size_t c = 0; c < calls.size(); ++c) {
        if (calls[c].lowest <= 7 && 7 <= calls[c].highest) {
            w.Call(calls[c].id, Record(kEs1Family, calls[c], c, true, sizes));
            written.push_back(c);
        }
    }
    ASSERT_EQ(145u, written.size());
    Es1RecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());
    for (size_t n = 0; n < written.size(); ++n) {
        const CallDesc& d = calls[written[n]];
        SCOPED_TRACE(d.className);
        std::unique_ptr<CApiCall> call = reader.Read(n);
        ASSERT_NE(nullptr, call);
        EXPECT_TRUE(d.isClass(call.get()));
        EXPECT_EQ(0, reader.Unread());
    }
}

} // namespace
