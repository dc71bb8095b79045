// glShaderSource: the joined "source" and the call's index among the loaded calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Es2CallReading.h"
#include "gles2/Es2Calls.h"
#include "model/CallInfo.h"

namespace {

// Turns table rows into shader source records, reads them back as calls and checks the one text
// joined from their strings. A Source row holds what goes into the record (count, array address,
// strings, lengths) and the text expected out of it. Record makes the payload, a TraceWriter
// stores it as call 2099, and an Es2RecordReader rebuilds the call. The payload and the writer's
// header are given the same type sizes, so that both sides agree on the field widths.
struct Source
{
    const char* what;
    i32 count;
    u64 arrayPointer;
    std::vector<PayloadBuilder::StringItem> strings;
    std::vector<i32> lengths;
    std::string joined;
};

// The count is written as given, so a row can make it disagree with its strings. An empty lengths
// list is written with a null address.
PayloadBuilder Record(const std::vector<i8>& sizes, const Source& s)
{
    PayloadBuilder p(sizes);
    p.U32(kTypeGLenum, 0).U32(kTypeGLuint, 5).I32(kTypeGLsizei, s.count);
    p.ArrayStrings(s.arrayPointer, s.strings).ArrayI32(kTypeGLint, s.lengths.empty() ? 0 : 0x3000, s.lengths);
    return p;
}

TEST(Es2ShaderSource, JoinsTheStringsTheCountAndTheArrayAgreeOn)
{
    const std::vector<i8> sizes = DefaultTypeSizes();
    const std::string embedded("ma\0in", 5);
    // The smaller of count and items decides: count 1 of two strings gives "first", count 7 of two
    // gives both, -1 gives nothing. In the NUL row the five bytes of "ma\0in" add just "ma",
    // although the length says 5.
    const Source cases[] = {
        {"count 0", 0, 0x1000, {{0x10, "void"}}, {4}, ""},
        {"empty array", 3, 0, {}, {}, ""},
        {"lengths are not used", 2, 0x1000, {{0x10, "a"}, {0x20, "b"}}, {5, 9}, "ab"},
        {"text up to its NUL", 2, 0x1000, {{0x10, embedded}, {0x20, "()"}}, {5, 2}, "ma()"},
        {"item without text", 3, 0x1000, {{0x10, "x"}, {0, "lost"}, {0x30, "y"}}, {}, "xy"},
        {"count below the items", 1, 0x1000, {{0x10, "first"}, {0x20, "second"}}, {}, "first"},
        {"count above the items", 7, 0x1000, {{0x10, "only"}, {0x20, "these"}}, {}, "onlythese"},
        {"negative count", -1, 0x1000, {{0x10, "never"}}, {}, ""},
    };
    for (const Source& c : cases) {
        SCOPED_TRACE(c.what);
        TraceWriter w(14);
        w.Header().typeSizes = sizes;
        w.Call(2099, Record(sizes, c));
        Es2RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        auto* source = dynamic_cast<CEs2_glShaderSource_v1*>(call.get());
        ASSERT_NE(nullptr, source);
        EXPECT_EQ(0, reader.Unread());
        ASSERT_NE(nullptr, source->m_source.GetData());
        EXPECT_EQ(c.joined, std::string(source->m_source.GetData()));
        // The length counts the terminating NUL: "ab" gives 3, and an empty text gives 1 with data
        // that is not null.
        EXPECT_EQ(c.joined.size() + 1, source->m_source.m_length);
        EXPECT_EQ(0u, source->m_source.m_pointer.GetValue());

        // The players find the joined text at position 4.
        CGenCallInfo info;
        source->Visit(&info, true);
        // Five fields but four parameters: the joined text is visited as an extra after the call's
        // own arguments.
        ASSERT_EQ(5u, info.GetFields()->size());
        EXPECT_STREQ("source", info.GetFieldNames()[4].c_str());
        EXPECT_EQ(&source->m_source, (*info.GetFields())[4]);
        EXPECT_EQ(4u, info.GetParamCount());
    }
}

TEST(Es2ShaderSource, WithoutDataNothingIsJoined)
{
    const std::vector<i8> sizes = DefaultTypeSizes();
    PayloadBuilder p(sizes);
    // Without data the two arrays are bare addresses, which must still be read for nothing to be
    // left over.
    p.U32(kTypeGLenum, 0).U32(kTypeGLuint, 5).I32(kTypeGLsizei, 1).Pointer(0x1000).Pointer(0x2000);
    TraceWriter w(14);
    w.Header().typeSizes = sizes;
    w.Header().recordedWithData = 0;
    w.Call(2099, p);
    Es2RecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());
    std::unique_ptr<CApiCall> call = reader.Read(0);
    auto* source = dynamic_cast<CEs2_glShaderSource_v1*>(call.get());
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(0, reader.Unread());
    EXPECT_EQ(nullptr, source->m_source.GetData());
    EXPECT_EQ(0x1000u, source->m_stringPtr.GetValue());
    EXPECT_EQ(0x2000u, source->m_lengthPtr.GetValue());
}

// The counter holds the number of calls loaded before the one being built.
TEST(Es2ShaderSource, KeepsItsIndexAmongTheLoadedCalls)
{
    const std::vector<i8> sizes = DefaultTypeSizes();
    const Source one = {"", 1, 0x1000, {{0x10, "s"}}, {}, "s"};
    TraceWriter w(14);
    w.Header().typeSizes = sizes;
    w.Call(2099, Record(sizes, one)).Call(2099, Record(sizes, one)).Call(2099, Record(sizes, one));
    Es2RecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());
    for (size_t n = 0; n < 3; ++n) {
        std::unique_ptr<CApiCall> call = reader.Read(n);
        ASSERT_NE(nullptr, call);
        EXPECT_EQ(n, static_cast<CEs2_glShaderSource_v1*>(call.get())->m_callIndex);
    }
}

} // namespace
