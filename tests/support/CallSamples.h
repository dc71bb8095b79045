/*
 * Produces the same test data twice from one seed, first when a payload is built and again when
 * the member read from it is compared, so no expected values have to be stored. This holds only if
 * both sides use the same seed, type-size table and type index, because the index decides how many
 * bits of a value are kept. Composite items derive a child sample for each element, and both sides
 * must number the elements alike. A sample marked as default makes the checks expect zero or empty
 * members instead.
 */
#pragma once
// Sample values for table-driven record tests: a Sample derives every value of
// one record item from a seed, Encode writes the item as the recorder does and
// CheckMember tests that a call's member holds what was written. Include a
// family's generated <P>CallTable.inc first (it defines GxKind).

#ifndef GX_CALL_TABLE_DEFS
#error "include a generated <P>CallTable.inc before support/CallSamples.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/ArrayPtr.h"
#include "model/DataBlocks.h"
#include "model/EglDescriptors.h"
#include "model/Ptr.h"
#include "support/TraceWriter.h"

class Sample
{
public:
    Sample(u32 seed, const std::vector<i8>* sizes, bool isDefault = false)
        : m_seed(seed), m_sizes(sizes), m_default(isDefault)
    {
    }

    // The state of a member that the record does not fill.
    Sample Default() const { return Sample(m_seed, m_sizes, true); }
    bool IsDefault() const { return m_default; }
    // The sample of element k of an array, or of a descriptor part.
    Sample Element(u32 k) const { return Sample(m_seed * 31u + k + 1u, m_sizes, m_default); }

    // Non-zero values that fit the recorded width of the type index.
    u32 UInt(int index) const { return (Mix() & Mask(index)) | 1u; }
    // Has the bits of UInt, so it can be negative only at a width of four bytes or more.
    i32 Int(int index) const { return static_cast<i32>(UInt(index)); }
    // Bits 0 and 8 are both set, so a pointer is at least 0x101 and needs a recorded width of two
    // bytes or more at index 0.
    u32 Pointer() const { return UInt(0) | 0x100u; }
    // Small whole numbers plus a quarter are exact in a float, which lets the checks compare with
    // ==. Seed 1234 gives 234.25.
    float Float() const { return static_cast<float>(m_seed % 1000u) + 0.25f; }
    // Between 1 and 3, so a sampled array is never empty.
    u32 Count() const { return 1u + m_seed % 3u; }
    std::vector<u8> Bytes() const
    {
        // The length runs from 3 to 7 bytes. Seed 5 gives the three bytes 5, 6, 7; larger seeds
        // wrap at 256.
        std::vector<u8> bytes(3u + m_seed % 5u);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<u8>(m_seed + i);
        return bytes;
    }
    std::string Text() const { return "t" + std::to_string(m_seed); }
    // Not masked by any type size: the window descriptors carry these as full 32-bit words.
    i32 Word(u32 k) const { return static_cast<i32>(Element(k).Mix()); }

private:
    // The multiplier is odd, so different seeds stay different modulo 2^32. Seed 1 gives
    // 0x9E3779B1, which UInt cuts to 0x79B1 at a width of two bytes.
    u32 Mix() const { return m_seed * 2654435761u; }
    u32 Mask(int index) const
    {
        // The index is not range-checked and must lie within the table. The sign of an entry is
        // ignored, and an entry of 0 counts as four bytes.
        int w = (*m_sizes)[static_cast<size_t>(index)];
        unsigned bytes = w == 0 ? 4u : static_cast<unsigned>(std::abs(w));
        // Four bytes and more are handled apart because shifting a 32-bit value by 32 is
        // undefined. Two bytes give (1 << 16) - 1 = 0xFFFF.
        return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1u;
    }

    // Element turns this into seed * 31 + k + 1, so the first children of seed 2 have the seeds
    // 63, 64 and 65.
    u32 m_seed;
    // Borrowed: the table must outlive this sample and every sample derived from it.
    const std::vector<i8>* m_sizes;
    // The value getters ignore this flag; a check has to ask IsDefault before it uses them.
    bool m_default;
};

// Writes one record item of the given recorded form.
inline void Encode(PayloadBuilder& p, GxKind kind, GxKind elem, int index, int per, const Sample& s)
{
    switch (kind) {
    case GxKind::U32: p.U32(index, s.UInt(index)); break;
    case GxKind::I32: p.I32(index, s.Int(index)); break;
    case GxKind::F32: p.F32(index, s.Float()); break;
    case GxKind::String: p.String(s.Pointer(), s.Text()); break;
    case GxKind::Block: p.Block(s.Pointer(), s.Bytes()); break;
    case GxKind::Image: p.Image2D(s.Pointer(), s.Bytes()); break;
    // The window handle has the fixed type index 11, and the pixmap below 10, whatever index the
    // caller passes; the checks use the same numbers.
    case GxKind::Window: p.NativeWindow(s.UInt(11), s.Word(0), s.Word(1)); break;
    case GxKind::Window6: {
        const u32 words[4] = {static_cast<u32>(s.Word(0)), static_cast<u32>(s.Word(1)),
                              static_cast<u32>(s.Word(2)), static_cast<u32>(s.Word(3))};
        p.NativeWindow6(s.UInt(11), words);
        break;
    }
    case GxKind::Pixmap: p.NativePixmap(s.UInt(10), s.Text()); break;
    case GxKind::Empty: break;
    case GxKind::Array: {
        // Count() is the number of groups and per the values in each: seed 1 with per 3 writes 2 *
        // 3 = 6 values. The check multiplies by the member's a * b, so per must equal that
        // product.
        const u32 n = s.Count() * static_cast<u32>(per);
        std::vector<u32> u;
        std::vector<i32> i;
        std::vector<float> f;
        std::vector<PayloadBuilder::StringItem> strings;
        // All four lists are filled whatever elem is, so index must be valid in the size table
        // even for strings and floats.
        for (u32 k = 0; k < n; ++k) {
            Sample e = s.Element(k);
            u.push_back(e.UInt(index));
            i.push_back(e.Int(index));
            f.push_back(e.Float());
            strings.push_back({e.Pointer(), e.Text()});
        }
        switch (elem) {
        case GxKind::U32: p.ArrayU32(index, s.Pointer(), u, static_cast<u32>(per)); break;
        case GxKind::I32: p.ArrayI32(index, s.Pointer(), i, static_cast<u32>(per)); break;
        case GxKind::F32: p.ArrayF32(index, s.Pointer(), f, static_cast<u32>(per)); break;
        case GxKind::String: p.ArrayStrings(s.Pointer(), strings); break;
        // An unsupported kind fails the test but does not stop it, and nothing is written for the
        // item.
        default: ADD_FAILURE() << "no sample for this array element"; break;
        }
        break;
    }
    case GxKind::Item: {
        std::vector<float> f;
        std::vector<i32> i;
        // An item has no sampled count: it holds exactly per values, numbered from 0 as in the
        // SPtr check.
        for (int k = 0; k < per; ++k) {
            f.push_back(s.Element(static_cast<u32>(k)).Float());
            i.push_back(s.Element(static_cast<u32>(k)).Int(index));
        }
        switch (elem) {
        case GxKind::F32: p.ItemF32(index, s.Pointer(), f); break;
        case GxKind::I32: p.ItemI32(index, s.Pointer(), i); break;
        default: ADD_FAILURE() << "no sample for this item element"; break;
        }
        break;
    }
    default: ADD_FAILURE() << "no sample for this value type"; break;
    }
}

// ---- checks of the member a record item was read into ----------------------------

template <int N>
void CheckMember(const TuintType<N>& v, const Sample& s)
{
    // N must be the index the value was encoded with, or the two sides may mask it to different
    // widths.
    EXPECT_EQ(s.IsDefault() ? 0u : s.UInt(N), v.GetValue());
}

template <int N>
void CheckMember(const TintType<N>& v, const Sample& s)
{
    EXPECT_EQ(s.IsDefault() ? 0 : s.Int(N), v.GetValue());
}

template <int N>
void CheckMember(const TfloatType<N>& v, const Sample& s)
{
    EXPECT_EQ(s.IsDefault() ? 0.0f : s.Float(), v.GetValue());
}

template <typename T, int a, int b>
void CheckMember(const SArrayPtr<T, a, b>& v, const Sample& s)
{
    if (s.IsDefault()) {
        EXPECT_EQ(0u, v.m_pointer.GetValue());
        EXPECT_EQ(0u, v.m_count);
        EXPECT_EQ(nullptr, v.m_items);
        return;
    }
    EXPECT_EQ(s.Pointer(), v.m_pointer.GetValue());
    // ASSERT returns from this overload alone; it keeps the loop below from running over a missing
    // or wrongly sized array, while the caller goes on.
    ASSERT_EQ(s.Count(), v.m_count);
    ASSERT_NE(nullptr, v.m_items);
    // Overloads declared further down are found too: the call depends on T, and lookup at
    // instantiation also searches the namespace of Sample.
    for (u32 k = 0; k < v.m_count * static_cast<u32>(a * b); ++k)
        CheckMember(v.m_items[k], s.Element(k));
}

template <typename T, int a, int b>
void CheckMember(const SPtr<T, a, b>& v, const Sample& s)
{
    EXPECT_EQ(s.IsDefault() ? 0u : s.Pointer(), v.m_pointer.GetValue());
    // There is no early return for a default sample, because the items exist either way; Element
    // passes the flag on, so each one is then expected to be empty.
    for (int k = 0; k < a * b; ++k)
        CheckMember(v.m_items[k], s.Element(static_cast<u32>(k)));
}

inline void CheckMember(const SDataPtr& v, const Sample& s)
{
    // For an unfilled block only size and data are compared, not the recorded pointer.
    if (s.IsDefault()) {
        EXPECT_EQ(0u, v.m_size);
        EXPECT_EQ(nullptr, v.m_data);
        return;
    }
    std::vector<u8> bytes = s.Bytes();
    EXPECT_EQ(s.Pointer(), v.m_pointer.GetValue());
    ASSERT_EQ(bytes.size(), v.m_size);
    ASSERT_NE(nullptr, v.m_data);
    EXPECT_EQ(bytes, std::vector<u8>(v.m_data, v.m_data + v.m_size));
}

// SImage2D and SImage3D hold their bytes alike.
template <typename Image>
void CheckImageMember(const Image& v, const Sample& s)
{
    if (s.IsDefault()) {
        EXPECT_EQ(0u, v.m_size);
        return;
    }
    std::vector<u8> bytes = s.Bytes();
    EXPECT_EQ(s.Pointer(), v.m_pointer.GetValue());
    ASSERT_EQ(bytes.size(), v.m_size);
    ASSERT_NE(nullptr, v.m_data);
    EXPECT_EQ(bytes, std::vector<u8>(v.m_data, v.m_data + v.m_size));
}

// The shared helper has its own name because a CheckMember template taking any type would also
// accept members that lack a check of their own.
inline void CheckMember(const SImage2D& v, const Sample& s) { CheckImageMember(v, s); }
inline void CheckMember(const SImage3D& v, const Sample& s) { CheckImageMember(v, s); }

inline void CheckMember(const SString& v, const Sample& s)
{
    if (s.IsDefault()) {
        EXPECT_EQ(0u, v.m_pointer.GetValue());
        EXPECT_EQ(nullptr, v.m_text);
        return;
    }
    EXPECT_EQ(s.Pointer(), v.m_pointer.GetValue());
    ASSERT_NE(nullptr, v.m_text);
    EXPECT_EQ(s.Text(), std::string(v.m_text));
}

inline void CheckMember(const SEglNativeWindowDesc& v, const Sample& s)
{
    EXPECT_EQ(s.IsDefault() ? 0u : s.UInt(11), v.m_window.GetValue());
    EXPECT_EQ(s.IsDefault() ? 0 : s.Word(0), v.m_width);
    EXPECT_EQ(s.IsDefault() ? 0 : s.Word(1), v.m_height);
}

inline void CheckMember(const SEglNativeWindowDesc6& v, const Sample& s)
{
    EXPECT_EQ(s.IsDefault() ? 0u : s.UInt(11), v.m_window.GetValue());
    for (u32 k = 0; k < 4; ++k)
        EXPECT_EQ(s.IsDefault() ? 0u : static_cast<u32>(s.Word(k)), v.m_words[k]) << "word " << k;
}

inline void CheckMember(const SEglNativePixmapDesc& v, const Sample& s)
{
    EXPECT_EQ(s.IsDefault() ? 0u : s.UInt(10), v.m_pixmap.GetValue());
    EXPECT_EQ(s.IsDefault() ? std::string() : s.Text(), std::string(v.m_name.c_str()));
}

// Descriptors that occupy no bytes hold nothing to compare.
inline void CheckMember(const SEglSurfaceDesc&, const Sample&) {}
// The empty overloads are still needed, so that code calling CheckMember on every member compiles
// for these types.
inline void CheckMember(const SEglSurfaceShortDesc&, const Sample&) {}
inline void CheckMember(const SEglDisplayDesc&, const Sample&) {}
