/*
 * Reads matrices, vectors and single numbers stored behind a pointer, and checks their texts and
 * the array GetData returns. The payload is a pointer word, followed by the elements when it is
 * not null.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ValueStream.h"
#include "model/Ptr.h"

// Explicit instantiation compiles the members of these shapes even where no test calls them. It
// has to stand in a namespace that encloses the template, so not in the unnamed one below.
template class SPtr<TfloatType<22>, 4, 1>;
template class SPtr<TGLfixed, 4, 1>;
template class SPtr<TfloatType<22>, 4, 4>;
template class SPtr<TGLfixed, 4, 4>;
template class SPtr<TfloatType<22>, 1, 1>;
template class SPtr<TfloatType<22>, 2, 1>;
template class SPtr<TfloatType<22>, 3, 1>;

namespace {

using namespace valuetest;

class SinglePtr : public ValueStream
{
protected:
    template <typename P>
    void ReadFloats(P& value, u32 pointer, const std::vector<float>& values)
    {
        Payload p;
        p.U32(pointer);
        for (float v : values)
            p.F32(v);
        // Marker behind the value; reading it back proves that exactly the written elements were
        // consumed.
        p.U32(0xD00D);
        CTrace& trace = Open(p);
        trace >> value;
        EXPECT_EQ(0xD00Du, ReadSized<u32>(*trace.GetIO(), 0, 1));
    }
};

TEST_F(SinglePtr, NullPointerReadsOnlyThePointer)
{
    SPtr<TfloatType<22>, 4, 4> m;
    ReadFloats(m, 0, {});
    Texts t = TextsOf(m);
    EXPECT_EQ("NULL", t.readable);
    EXPECT_EQ("NULL", t.raw);
    // A null value still gives a full, zeroed 4x4 array, and a second call returns the same
    // address.
    float* data = m.GetData();
    ASSERT_NE(nullptr, data);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, data[i]);
    EXPECT_EQ(data, m.GetData());
}

TEST_F(SinglePtr, Texts)
{
    {
        SPtr<TfloatType<22>, 4, 4> m;
        ReadFloats(m, 0x40, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        Texts t = TextsOf(m);
        EXPECT_EQ("[ 1.000000, 0.000000, 0.000000, 0.000000; 0.000000, 1.000000, 0.000000, 0.000000; "
                  "0.000000, 0.000000, 1.000000, 0.000000; 0.000000, 0.000000, 0.000000, 1.000000 ]",
                  t.readable);
        EXPECT_EQ("0x40", t.raw);
    }
    {
        // Semicolons separate rows and commas separate columns, so a 4x1 value shows only
        // semicolons; the 1x1 value below has no brackets.
        SPtr<TfloatType<22>, 4, 1> plane;
        ReadFloats(plane, 0x40, {0, 0, 1, 0});
        EXPECT_EQ("[ 0.000000; 0.000000; 1.000000; 0.000000 ]", TextsOf(plane).readable);
    }
    {
        SPtr<TfloatType<22>, 1, 1> attrib;
        ReadFloats(attrib, 0xabc, {2.5f});
        Texts t = TextsOf(attrib);
        EXPECT_EQ("2.500000", t.readable);
        EXPECT_EQ("0xabc", t.raw);
        EXPECT_EQ(2.5f, attrib.GetData()[0]);
    }
}

TEST_F(SinglePtr, FixedValuesStayFixedInGetData)
{
    Payload p;
    p.U32(0x40).I32(65536).I32(0).I32(-32768).I32(0);
    SPtr<TGLfixed, 4, 1> plane;
    Open(p) >> plane;
    EXPECT_EQ("[ 1.000000; 0.000000; -0.500000; 0.000000 ]", TextsOf(plane).readable);
    // Printing divides by 65536, so -32768 shows as -0.5, but the data stays integer.
    int* data = plane.GetData();
    EXPECT_EQ(65536, data[0]);
    EXPECT_EQ(-32768, data[2]);
}

TEST_F(SinglePtr, FloatWidthOtherThanFourIsRefused)
{
    m_table[22] = 8;
    Payload p;
    // These 32 bytes would hold two 8-byte floats, so the refusal comes from the width and not
    // from missing data.
    p.U32(0x40).Fill(32, 0);
    SPtr<TfloatType<22>, 2, 1> v;
    CTrace& trace = Open(p);
    EXPECT_THROW(trace >> v, std::logic_error);
}

} // namespace
