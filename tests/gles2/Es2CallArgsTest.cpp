// The typed argument views of the ES2 calls: recorded names that convert to
// no driver name, name arrays bounded by their count and by the record, and
// fields a trace without client data does not hold.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "Es2CallReading.h"
#include "Es2TraceCalls.h"
#include "gles2/Es2CallArgs.h"
#include "gles2/Es2TableActions.h"

namespace {

// A recorded name reaches the driver only through its kind's live-name function.
static_assert(!std::is_convertible<TRecordedName<ENameKind::kTexture>, GLuint>::value, "no implicit name");
static_assert(!std::is_convertible<TRecordedName<ENameKind::kTexture>, u32>::value, "no implicit name");
// The ban holds in both directions: a plain number does not turn into a recorded name by itself
// either, so a driver name cannot slip in where a recorded one is expected.
static_assert(!std::is_convertible<u32, TRecordedName<ENameKind::kTexture>>::value, "no implicit recorded name");
static_assert(std::is_same<decltype(std::declval<SEs2Args_glBindTexture>().texture()),
                           TRecordedName<ENameKind::kTexture>>::value,
              "a name field gives its kind");
static_assert(std::is_same<decltype(Es2LiveTexture(std::declval<TRecordedName<ENameKind::kTexture>>())), GLuint>::value,
              "the live-name function maps it");

// Writes one glDeleteTextures record per case, reads it back and collects names() through its size
// and index. The result is the smaller of the count and the recorded array length, with a negative
// count taken as zero.
TEST(Es2CallArgs, NameArraysHoldAsManyNamesAsTheCountAndTheRecordAllow)
{
    struct Case
    {
        i32 n;
        std::vector<u32> names;
        std::vector<u32> expected;
    };
    // For example, a count of 3 over {7, 8} gives 7 and 8 and stops there, while a count of -1
    // over the same array gives nothing.
    const Case cases[] = {
        {2, {7, 8}, {7, 8}},
        {3, {7, 8}, {7, 8}},  // more asked for than recorded
        {1, {7, 8}, {7}},
        {0, {7, 8}, {}},
        {-1, {7, 8}, {}},
        {2, {}, {}},  // a null array
    };
    for (const Case& c : cases) {
        // Each case gets its own trace, so Read(0) fetches the record just written.
        TraceWriter w(14);
        es2trace::Es2Calls calls(w);
        calls.Names(2031, c.n, c.names);
        Es2RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        ASSERT_NE(nullptr, call);
        const SEs2Args_glDeleteTextures args = SEs2Args_glDeleteTextures::From(*call);
        const TRecordedNames<ENameKind::kTexture> names = args.names();
        std::vector<u32> got;
        for (u32 i = 0; i < names.size(); ++i)
            got.push_back(names[i].Recorded());
        EXPECT_EQ(c.expected, got) << c.n << " of " << c.names.size();
    }
}

// The record holds the count and the address 0x1000 but no names behind it. Both scalars stay
// readable, while names() throws instead of returning an empty array that could pass for a count
// of zero.
TEST(Es2CallArgs, FieldsOnlyClientDataHoldsCannotBeReadWithoutIt)
{
    TraceWriter w(14);
    // The flag tells the reader which layout to expect; the hand-built payload below has to match
    // it.
    w.Header().recordedWithData = 0;
    es2trace::Es2Calls calls(w);
    calls.Call(2031, calls.Fields().I32(kTypeGLsizei, 1).Pointer(0x1000));
    Es2RecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());
    std::unique_ptr<CApiCall> call = reader.Read(0);
    ASSERT_NE(nullptr, call);
    const SEs2Args_glDeleteTextures args = SEs2Args_glDeleteTextures::From(*call);
    EXPECT_FALSE(args.recorded());
    EXPECT_EQ(1, args.n());
    EXPECT_EQ(0x1000u, args.texturesPtr().GetValue());
    EXPECT_THROW(args.names(), std::logic_error);
}

// From() checks the class of the call it is given. The glBindTexture record opens as its own view,
// but asking for glBindBuffer throws, although both calls take a target and a name.
TEST(Es2CallArgs, AViewOfAnotherCallsClassIsRefused)
{
    TraceWriter w(14);
    es2trace::Es2Calls calls(w);
    calls.BindTexture(0x0DE1, 5);
    Es2RecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());
    std::unique_ptr<CApiCall> call = reader.Read(0);
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(5u, SEs2Args_glBindTexture::From(*call).texture().Recorded());
    EXPECT_THROW(SEs2Args_glBindBuffer::From(*call), std::logic_error);
}

}  // namespace
