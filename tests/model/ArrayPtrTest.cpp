/*
 * Feeds hand-built records to SArrayPtr and checks what comes out. A test fills a Payload with a
 * pointer, a count and the elements, opens it as a trace and reads the array from it with >>; the
 * array then gives its values through GetData and its readable, raw and listing texts through
 * TextsOf. The fixture holds the table of recorded type widths, so a test that changes an entry
 * does so before it opens the record. The explicit instances and type checks at the top work at
 * compile time alone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "ValueStream.h"
#include "model/ArrayPtr.h"

// Every instance the call classes use must build with its reader and printers.
template class SArrayPtr<TintType<1>, 1, 1>;
template class SArrayPtr<TuintType<4>, 1, 1>;
template class SArrayPtr<TEGLintEnum, 1, 1>;
template class SArrayPtr<TuintType<21>, 1, 1>;
template class SArrayPtr<TfloatType<22>, 1, 1>;
template class SArrayPtr<TGLfixed, 1, 1>;
template class SArrayPtr<TGLboolean, 1, 1>;
template class SArrayPtr<TintType<17>, 1, 1>;
template class SArrayPtr<TfloatType<22>, 4, 1>;
template class SArrayPtr<TGLfixed, 4, 1>;
template class SArrayPtr<TPointer, 1, 1>;
template class SArrayPtr<TintType<18>, 1, 1>;
template class SArrayPtr<TGLenum, 1, 1>;
template class SArrayPtr<SString, 1, 1>;
template class SArrayPtr<TfloatType<22>, 2, 1>;
template class SArrayPtr<TintType<17>, 2, 1>;
template class SArrayPtr<TfloatType<22>, 3, 1>;
template class SArrayPtr<TintType<17>, 3, 1>;
template class SArrayPtr<TintType<17>, 4, 1>;
template class SArrayPtr<TfloatType<22>, 2, 2>;
template class SArrayPtr<TfloatType<22>, 3, 3>;
template class SArrayPtr<TfloatType<22>, 4, 4>;
template class SArrayPtr<TuintType<30>, 1, 1>;

// std::declval gives a reference without building an array, so no trace is needed here. GetData
// must give a pointer to the plain C type; for TGLfixed that is int*, the unscaled fixed-point
// number and not a float.
static_assert(std::is_same<decltype(std::declval<SArrayPtr<TintType<1>, 1, 1>&>().GetData()), int*>::value, "EGLint");
static_assert(std::is_same<decltype(std::declval<SArrayPtr<TuintType<21>, 1, 1>&>().GetData()), unsigned*>::value,
              "GLuint");
static_assert(std::is_same<decltype(std::declval<SArrayPtr<TGLfixed, 1, 1>&>().GetData()), int*>::value, "GLfixed");
static_assert(std::is_same<decltype(std::declval<SArrayPtr<TfloatType<22>, 4, 4>&>().GetData()), float*>::value,
              "GLfloat");

namespace {

using namespace valuetest;

typedef SArrayPtr<TintType<17>, 1, 1> IntArray;
typedef SArrayPtr<TfloatType<22>, 4, 4> Mat4Array;

class Arrays : public ValueStream
{
protected:
    // Takes the values flat and works out the item count: four values for a 4x1 array give a count
    // of 1. The number of values must be a multiple of kValuesPerItem, or the rest stays unread. A
    // pointer of 0 would make the reader skip the elements.
    template <typename A>
    void ReadInts(A& array, const std::vector<i32>& values, u32 pointer = 0x100)
    {
        Payload p;
        p.Head(pointer, static_cast<u32>(values.size() / A::kValuesPerItem));
        for (i32 v : values)
            p.I32(v);
        Open(p) >> array;
    }

    // Here the caller gives the count, in items and not in floats: two 4x4 items need 32 values.
    template <typename A>
    void ReadFloats(A& array, u32 count, const std::vector<float>& values)
    {
        Payload p;
        p.Head(0x100, count);
        for (float v : values)
            p.F32(v);
        Open(p) >> array;
    }
};

// Both ends are included, so Range(1, 11) gives 11 values.
std::vector<i32> Range(i32 first, i32 last)
{
    std::vector<i32> v;
    for (i32 i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

TEST_F(Arrays, IntTexts)
{
    struct Case { std::vector<i32> values; const char* readable; };
    // Only the readable text is shortened. The elements 1 to 11 with their separators take 9 + 4 +
    // 20 = 33 characters and are shown whole. 101 to 108 would take 38, so the list stops after
    // 107, at 33 characters, and ends in "...".
    const Case cases[] = {
        {{1, 2, 3}, "{ 1, 2, 3 }"},
        {Range(1, 11), "{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }"},
        {Range(101, 108), "{ 101, 102, 103, 104, 105, 106, 107, ... }"},
        {{-1}, "{ -1 }"},
    };
    for (const Case& c : cases) {
        IntArray a;
        ReadInts(a, c.values);
        Texts t = TextsOf(a);
        EXPECT_EQ(c.readable, t.readable);
        // The raw and listing texts are built from the values, so they must hold each element even
        // where the readable text was cut.
        std::string raw = "{ ", listing;
        for (size_t i = 0; i < c.values.size(); ++i) {
            raw += (i ? ", " : "") + std::to_string(c.values[i]);
            listing += (i ? "\n" : "") + std::to_string(c.values[i]);
        }
        EXPECT_EQ(raw + " }", t.raw) << c.readable;
        EXPECT_EQ(listing, t.listing) << c.readable;
    }
}

TEST_F(Arrays, GridAndColumnTexts)
{
    struct Case { const char* name; std::string readable, raw, listing; };
    // The identity matrix reads the same by rows and by columns, so it pins the layout but not the
    // order of the values; the 2x2 case below does that.
    const std::string id4 = "[ \n1.000000, 0.000000, 0.000000, 0.000000;\n0.000000, 1.000000, 0.000000, 0.000000;\n"
                            "0.000000, 0.000000, 1.000000, 0.000000;\n0.000000, 0.000000, 0.000000, 1.000000\n]";
    {
        Mat4Array m;
        ReadFloats(m, 1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        Texts t = TextsOf(m);
        // The cut falls inside a number: the first 33 characters of the item end with the leading
        // 0 of the fourth value.
        EXPECT_EQ("{ [ 1.000000, 0.000000, 0.000000, 0... }", t.readable);
        EXPECT_EQ("{ " + id4 + " }", t.raw);
        EXPECT_EQ(id4, t.listing);
    }
    {
        // The readable text keeps the recorded order, 1, 2 then 3, 4. The raw text treats the
        // values as columns and prints rows, 1, 3 then 2, 4.
        SArrayPtr<TfloatType<22>, 2, 2> m;
        ReadFloats(m, 1, {1, 2, 3, 4});
        Texts t = TextsOf(m);
        EXPECT_EQ("{ [ 1.000000, 2.000000; 3.000000, 4... }", t.readable);
        EXPECT_EQ("{ [ \n1.000000, 3.000000;\n2.000000, 4.000000\n] }", t.raw);
    }
    {
        SArrayPtr<TfloatType<22>, 3, 1> v;
        ReadFloats(v, 1, {1, 2, 3});
        EXPECT_EQ("{ [ 1.000000; 2.000000; 3.000000 ] }", TextsOf(v).readable);
        // The same array is read into again, so a read must replace the items of the one before.
        ReadFloats(v, 2, {1, 2, 3, 4, 5, 6});
        Texts t = TextsOf(v);
        // The first item takes 32 characters, which leaves no room for the second, so ", ..."
        // stands for it. Raw and listing texts still carry both.
        EXPECT_EQ("{ [ 1.000000; 2.000000; 3.000000 ], ... }", t.readable);
        EXPECT_EQ("{ [ \n1.000000, 2.000000, 3.000000\n], [ \n4.000000, 5.000000, 6.000000\n] }", t.raw);
        EXPECT_EQ("[ \n1.000000, 2.000000, 3.000000\n]\n[ \n4.000000, 5.000000, 6.000000\n]", t.listing);
        // An item text of 33 characters fits; one of 34 is cut to 33 and "... }".
        ReadFloats(v, 1, {-1, 2, 3});
        EXPECT_EQ("{ [ -1.000000; 2.000000; 3.000000 ] }", TextsOf(v).readable);
        ReadFloats(v, 1, {-1, -2, 3});
        EXPECT_EQ("{ [ -1.000000; -2.000000; 3.000000 ... }", TextsOf(v).readable);
    }
    {
        SArrayPtr<TintType<17>, 4, 1> v;
        ReadInts(v, {1, 2, 3, 4});
        Texts t = TextsOf(v);
        EXPECT_EQ("{ [ 1; 2; 3; 4 ] }", t.readable);
        EXPECT_EQ("{ [ \n1, 2, 3, 4\n] }", t.raw);
    }
}

// Named elements print names as readable text and numbers as raw text.
TEST_F(Arrays, ElementTextsOfNamedAndStringTypes)
{
    SArrayPtr<TGLenum, 1, 1> enums;
    ReadInts(enums, {0x84C0, 0x1});
    Texts t = TextsOf(enums);
    // A value printed without a name falls back to decimal in the readable text, while the raw
    // text is hexadecimal for both.
    EXPECT_EQ("{ GL_TEXTURE0, 1 }", t.readable);
    EXPECT_EQ("{ 0x84C0, 0x1 }", t.raw);

    SArrayPtr<TGLfixed, 1, 1> fixed;
    // One is 65536 in 16.16 fixed point, so -32768 prints as -0.5. GetData still returns the
    // unscaled integer.
    ReadInts(fixed, {65536, -32768});
    EXPECT_EQ("{ 1.000000, -0.500000 }", TextsOf(fixed).readable);
    EXPECT_EQ(65536, fixed.GetData()[0]);

    Payload p;
    // Each string element brings its own pointer and length after the head of the array.
    p.Head(0x100, 2).Head(0x200, 2).Text("ab").Head(0x300, 4).Text("cd\r\n");
    SArrayPtr<SString, 1, 1> sources;
    Open(p) >> sources;
    t = TextsOf(sources);
    // Readable text turns the CR into a blank and the line feed into a backslash and an n; raw
    // text keeps a real line feed. The listing drops quotes and CR. These edits touch only the
    // printed copy, as the stored text below keeps its CR LF.
    EXPECT_EQ("{ \"ab\", \"cd \\n\" }", t.readable);
    EXPECT_EQ("{ \"ab\", \"cd \n\" }", t.raw);
    EXPECT_EQ("ab\ncd\n", t.listing);
    ASSERT_NE(nullptr, sources.m_items);
    EXPECT_STREQ("cd\r\n", sources.m_items[1].GetData());
}

TEST_F(Arrays, EmptyAndNullForms)
{
    // A count of 0 clears the pointer and consumes only pointer and count.
    Payload p;
    // The word after the array shows where the reader stopped: if it took an element, 0xBEEF would
    // not be the next value.
    p.Head(0x100, 0).U32(0xBEEF);
    IntArray zero;
    CTrace& trace = Open(p);
    trace >> zero;
    EXPECT_EQ(0xBEEFu, ReadSized<u32>(*trace.GetIO(), 0, 1));
    EXPECT_EQ(0u, zero.m_pointer.GetValue());
    EXPECT_EQ(nullptr, zero.GetData());
    Texts t = TextsOf(zero);
    EXPECT_EQ("NULL", t.readable);
    EXPECT_EQ("NULL", t.raw);
    EXPECT_EQ("NULL", t.listing);

    // A null pointer keeps the count but reads no element.
    p = Payload();
    p.Head(0, 3).U32(0xF00D);
    IntArray nullPtr;
    CTrace& t2 = Open(p);
    t2 >> nullPtr;
    EXPECT_EQ(0xF00Du, ReadSized<u32>(*t2.GetIO(), 0, 1));
    EXPECT_EQ(3u, nullPtr.m_count);
    EXPECT_EQ(nullptr, nullPtr.m_items);
    EXPECT_EQ(nullptr, nullPtr.GetData());
    EXPECT_EQ("NULL", TextsOf(nullPtr).readable);
}

TEST_F(Arrays, GetDataIsBuiltOnceInRecordedOrder)
{
    std::vector<float> values;
    // A half is exact in a float, so the values can be compared with EXPECT_EQ.
    for (int i = 0; i < 32; ++i)
        values.push_back(static_cast<float>(i) + 0.5f);
    Mat4Array m;
    ReadFloats(m, 2, values);
    // The flat data follows the record across both items and is not transposed as the raw text is.
    // A second call must return the same pointer, so one taken earlier stays usable.
    float* data = m.GetData();
    ASSERT_NE(nullptr, data);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(values[i], data[i]);
    EXPECT_EQ(data, m.GetData());
}

// Counts are held against the bytes the elements take in what is left of the record.
TEST_F(Arrays, CountCheckedAgainstBytesLeft)
{
    {
        IntArray a;
        ReadInts(a, {1, 2, 3});
        EXPECT_EQ(3, a.GetData()[2]);
    }
    {
        Payload p;
        // Four elements need 16 bytes and 12 are left. After the refusal m_count still says 4
        // while m_items is null, so the count alone does not tell that there are items.
        p.Head(0x100, 4).I32(1).I32(2).I32(3);   // one element short
        IntArray a;
        CTrace& trace = Open(p);
        EXPECT_SIZE_REFUSED(trace >> a);
        EXPECT_EQ(nullptr, a.m_items);
        EXPECT_EQ(4u, a.m_count);
    }
    {
        // Elements recorded at one byte each: the count may equal the bytes left.
        m_table[17] = 1;
        // At four bytes each, five elements would need 20 bytes; at the width in the table they
        // need 5. The last one comes back as 250 and not -6, so a narrow element is widened
        // without its sign.
        Payload p;
        p.Head(0x100, 5).U8(1).U8(2).U8(3).U8(4).U8(250);
        IntArray a;
        Open(p) >> a;
        EXPECT_EQ(250, a.GetData()[4]);
        // Later blocks read IntArray with the same table.
        m_table[17] = 0;
    }
    {
        // A 4x4 float item takes 64 bytes.
        Payload p;
        p.Head(0x100, 1).Fill(63, 0);
        Mat4Array m;
        CTrace& trace = Open(p);
        EXPECT_SIZE_REFUSED(trace >> m);
        EXPECT_EQ(nullptr, m.m_items);
    }
    {
        // With a null pointer the count is held against the payload length only.
        Payload p;
        // The head alone makes a payload of 8 bytes, so 8 is the largest count taken and 9 the
        // first refused.
        p.Head(0, 8);
        IntArray ok, refused;
        Open(p) >> ok;
        EXPECT_EQ(8u, ok.m_count);
        p = Payload();
        p.Head(0, 9);
        CTrace& trace = Open(p);
        EXPECT_SIZE_REFUSED(trace >> refused);
    }
    const u32 pointers[] = {0, 0x100};
    for (u32 pointer : pointers) {
        Payload p;
        p.Head(pointer, 0xFFFFFFF0u).Fill(16, 0);
        Mat4Array m;
        CTrace& trace = Open(p);
        EXPECT_SIZE_REFUSED(trace >> m);
        EXPECT_EQ(nullptr, m.m_items);
    }
    {
        // A count whose element bytes pass 32 bits must not wrap into a small size,
        // even when the record claims to be huge.
        Payload p;
        // 0x04000001 items of 64 bytes make 0x100000040, which cut to 32 bits is 64, just the
        // bytes present. Only a product kept in full is seen to pass the claimed length.
        p.Head(0x100, 0x04000001u).Fill(64, 0);
        Mat4Array m;
        CTrace& trace = Open(p, 0xFFFFFFF0u);
        EXPECT_SIZE_REFUSED(trace >> m);
        EXPECT_EQ(nullptr, m.m_items);
    }
}

TEST_F(Arrays, ElementReaderFailureLeavesNoLeak)
{
    m_table[22] = 8;
    Payload p;
    // Two elements at 8 bytes fill the 16 bytes, so the count is accepted and the failure comes
    // from the element reader, which finds 8 where a float has 4.
    p.Head(0x100, 2).Fill(16, 0);
    SArrayPtr<TfloatType<22>, 1, 1> a;
    CTrace& trace = Open(p);
    try {
        trace >> a;
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("GetEsTypeSize(INDEX) != sizeof(float)", e.what());
    }
    // The items were stored in the member before their values were read, so the array still holds
    // them after the exception.
    EXPECT_NE(nullptr, a.m_items);
}

} // namespace
