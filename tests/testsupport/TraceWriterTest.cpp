/*
 * Pins the exact bytes that TraceWriter and PayloadBuilder emit. A payload is built against a
 * table of type widths, wrapped in a record with a length and an id, and placed between a
 * version-dependent header and, from version 12 on, a footer; Bytes() returns the whole file.
 * Expected bytes are spelled out with the small helpers here rather than with the builder, so an
 * encoding mistake cannot cancel itself out. The offsets the writer reports are used to find
 * records in that output.
 */
#include "support/TraceWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<u8> Le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }

std::vector<u8> Cat(std::initializer_list<std::vector<u8>> parts)
{
    std::vector<u8> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Negative widths turn into their two's complement byte, so -4 is compared as 0xFC.
std::vector<u8> Table(const std::vector<i8>& t) { return std::vector<u8>(t.begin(), t.end()); }

const std::vector<u8> kMagic = {'G', 'a', 'n', 'd', 'o', 'l', 'e', 'x'};
const std::vector<u8> kBom = {0x00, 0x01, 0xFE, 0xFF};

}  // namespace

TEST(TraceWriterHeader, Version14LayoutIs56BytesUpToTheOverrideCount)
{
    TraceWriter w(14);
    w.Header().secondFlag = 0x5A;
    std::vector<u8> b = w.Bytes();
    // The 56 bytes are magic 8, byte order mark 4, version 4, two flags, revision 4, the count
    // byte and 33 table entries. With two empty counts and the footer, the file has 74 bytes.
    ASSERT_EQ(b.size(), 56u + 4 + 4 + 10);  // override count, blob count, footer
    EXPECT_EQ(std::vector<u8>(b.begin(), b.begin() + 8), kMagic);
    EXPECT_EQ(std::vector<u8>(b.begin() + 8, b.begin() + 12), kBom);
    EXPECT_EQ(std::vector<u8>(b.begin() + 12, b.begin() + 16), Le32(14));
    EXPECT_EQ(b[16], 1);     // recorded with data
    EXPECT_EQ(b[17], 0x5A);  // second flag
    EXPECT_EQ(std::vector<u8>(b.begin() + 18, b.begin() + 22), Le32(2));
    EXPECT_EQ(b[22], 33);
    EXPECT_EQ(std::vector<u8>(b.begin() + 23, b.begin() + 56), Table(DefaultTypeSizes()));
    EXPECT_EQ(std::vector<u8>(b.begin() + 56, b.begin() + 64), Cat({Le32(0), Le32(0)}));
    // The footer is a record id and version-like pair of bytes followed by a 64-bit offset, which
    // stays zero because no render state was written.
    EXPECT_EQ(std::vector<u8>(b.begin() + 64, b.end()), (std::vector<u8>{19, 16, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(w.HeaderSize(), 64u);
    // The writer's table: pointer 4, EGLint -4, GLboolean 1, EGLImageKHR 0, GLuint64 -8.
    EXPECT_EQ(DefaultTypeSizes()[0], 4);
    EXPECT_EQ(DefaultTypeSizes()[1], -4);
    EXPECT_EQ(DefaultTypeSizes()[13], 1);
    EXPECT_EQ(DefaultTypeSizes()[28], 0);
    EXPECT_EQ(DefaultTypeSizes()[31], -8);
}

TEST(TraceWriterHeader, OlderVersionsLeaveOutTheFieldsTheyPredate)
{
    const std::vector<i8>& all = DefaultTypeSizes();
    // Version 7 stores no count byte, so the table length depends on the revision: 28 entries at
    // revision 1, 27 at revision 2. Both are prefixes of the full table.
    std::vector<i8> t28(all.begin(), all.begin() + 28), t27(all.begin(), all.begin() + 27);
    // The rows step through the versions at which the layout grows: 8 adds the count byte, 11 the
    // second flag, 12 the footer, 13 the overrides and blobs. In the last row, 2, 5, 9 is the
    // override count with its values, and 1, 3, 2, AB CD is one blob with its key, length and
    // data.
    struct Case {
        u32 version;
        u32 revision;
        std::vector<u8> expected;  // header bytes, then whatever precedes the body
        size_t footer;
    } cases[] = {
        {7, 1, Cat({kMagic, kBom, Le32(7), {1}, Le32(1), Table(t28)}), 0},
        {7, 2, Cat({kMagic, kBom, Le32(7), {1}, Le32(2), Table(t27)}), 0},
        {8, 2, Cat({kMagic, kBom, Le32(8), {1}, Le32(2), {33}, Table(all)}), 0},
        {11, 2, Cat({kMagic, kBom, Le32(11), {1}, {0}, Le32(2), {33}, Table(all)}), 0},
        {12, 2, Cat({kMagic, kBom, Le32(12), {1}, {0}, Le32(2), {33}, Table(all)}), 10},
        {13, 2, Cat({kMagic, kBom, Le32(13), {1}, {0}, Le32(2), {33}, Table(all), Le32(2), Le32(5), Le32(9), Le32(1),
                     Le32(3), Le32(2), {0xAB, 0xCD}}),
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " revision " << c.revision);
        TraceWriter w(c.version);
        w.Header().typeTableRevision = c.revision;
        if (c.version >= 13) {
            w.Header().overrides = {5, 9};
            w.Header().blobs.push_back({3, {0xAB, 0xCD}, {}});
        }
        std::vector<u8> b = w.Bytes();
        EXPECT_EQ(w.HeaderSize(), c.expected.size());
        ASSERT_EQ(b.size(), c.expected.size() + c.footer);
        EXPECT_EQ(std::vector<u8>(b.begin(), b.begin() + c.expected.size()), c.expected);
    }
}

TEST(TraceWriterRecords, RecordsFooterAndRenderStateBlock)
{
    TraceWriter w(14);
    // A record is a 32-bit payload length, a 16-bit id and the payload; the length leaves out the
    // six leading bytes. The thread record thus takes 14 bytes, the marker 6 and the call 10,
    // which puts the render state block at body + 30.
    w.Thread(0x1122334455667788ull).Marker(3).Call(1022, w.Payload().U32(kTypeEGLDisplay, 7));
    w.RenderStateCall(2001, w.Payload().U32(kTypeGLenum, 0x0BE2));
    std::vector<u8> b = w.Bytes();
    size_t body = w.HeaderSize();
    EXPECT_EQ(w.RecordOffset(1), body + 14);
    EXPECT_EQ(std::vector<u8>(b.begin() + body, b.begin() + body + 14),
              (std::vector<u8>{8, 0, 0, 0, 1, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(std::vector<u8>(b.begin() + body + 14, b.begin() + body + 20), (std::vector<u8>{0, 0, 0, 0, 3, 0}));
    EXPECT_EQ(std::vector<u8>(b.begin() + body + 20, b.begin() + body + 30),
              (std::vector<u8>{4, 0, 0, 0, 0xFE, 0x03, 7, 0, 0, 0}));
    size_t block = w.RenderStateOffset();
    EXPECT_EQ(block, body + 30);
    EXPECT_EQ(std::vector<u8>(b.begin() + block, b.begin() + block + 10),
              (std::vector<u8>{4, 0, 0, 0, 0xD1, 0x07, 0xE2, 0x0B, 0, 0}));
    ASSERT_EQ(b.size(), block + 10 + 10);
    EXPECT_EQ(b[block + 10], 19);
    EXPECT_EQ(b[block + 11], 16);
    u64 offset;
    // Copied with memcpy because the offset can sit at an unaligned address in the buffer.
    memcpy(&offset, &b[block + 12], 8);
    EXPECT_EQ(offset, block);
}

TEST(TraceWriterRecords, CorruptionKnobs)
{
    TraceWriter w(11);  // no footer: the record is the last thing in the file
    w.Header().magic = "Gandolez";
    w.Header().byteOrderMark = 0x12345678;
    w.Header().typeCount = -1;
    // The stated length and the array count are both 0xFFFFFFF0, yet only the 8 bytes of pointer
    // and count follow the 6-byte record head. The writer must keep the false length and not
    // allocate or pad to match it.
    w.RecordWithLength(2001, 0xFFFFFFF0u, w.Payload().ArrayHeader(0x10, 0xFFFFFFF0u).Data());
    std::vector<u8> b = w.Bytes();
    EXPECT_EQ(b[7], 'z');
    EXPECT_EQ(std::vector<u8>(b.begin() + 8, b.begin() + 12), Le32(0x12345678));
    EXPECT_EQ(b[22], 0xFF);  // the count byte
    size_t rec = w.RecordOffset(0);
    EXPECT_EQ(std::vector<u8>(b.begin() + rec, b.begin() + rec + 4), Le32(0xFFFFFFF0u));
    EXPECT_EQ(b.size(), rec + 6 + 8);

    // The patch at rec + 4 lies beyond the cut, and the file still ends at rec + 3, so a patch
    // made before the truncation does not lengthen the result.
    w.Patch(rec + 4, {0xEE}).PatchU32(0, 0xAABBCCDD).Truncate(rec + 3);
    b = w.Bytes();
    ASSERT_EQ(b.size(), rec + 3);
    EXPECT_EQ(std::vector<u8>(b.begin(), b.begin() + 4), Le32(0xAABBCCDD));
    // A limit above the file size adds no padding: the size comes from the one byte patched at rec
    // + 20.
    EXPECT_EQ(w.Truncate(10000).Patch(rec + 20, {1}).Bytes().size(), rec + 21);  // patches extend
}

TEST(PayloadBuilder, TypedAppendsFollowTheRecordedWidth)
{
    // The sign of a width does not change the byte count, and width 0 is written as four bytes.
    // Narrow widths keep the low bytes. At width 8 the call decides the upper half: I32 with
    // 0xFFFFFFFE, which is -2, fills it with FF.
    struct Case {
        int width;
        bool isSigned;
        u32 value;
        std::vector<u8> bytes;
    } cases[] = {
        {0, false, 0x11223344, {0x44, 0x33, 0x22, 0x11}},
        {1, false, 0x11223344, {0x44}},
        {-2, true, 0xFFFFFFFFu, {0xFF, 0xFF}},
        {4, false, 0x11223344, {0x44, 0x33, 0x22, 0x11}},
        {-8, false, 1, {1, 0, 0, 0, 0, 0, 0, 0}},
        {-8, true, 0xFFFFFFFEu, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        std::vector<i8> table = DefaultTypeSizes();
        table[kTypeGLint] = static_cast<i8>(c.width);
        PayloadBuilder p(table);
        if (c.isSigned)
            p.I32(kTypeGLint, static_cast<i32>(c.value));
        else
            p.U32(kTypeGLint, c.value);
        EXPECT_EQ(p.Data(), c.bytes);
    }
    // 64-bit values keep both halves at width 8 and the low half at 4 or 0.
    std::vector<i8> table = DefaultTypeSizes();
    EXPECT_EQ(PayloadBuilder(table).U64(kTypeGLuint64, 0x0000000200000001ull).Data(),
              (std::vector<u8>{1, 0, 0, 0, 2, 0, 0, 0}));
    table[kTypePointer] = 0;
    EXPECT_EQ(PayloadBuilder(table).Pointer(0x1A2B).Data(), (std::vector<u8>{0x2B, 0x1A, 0, 0}));
    // That table has 27 entries, so index 27 is the first one past its end.
    EXPECT_THROW(PayloadBuilder(DefaultTypeSizes(7, 2)).U32(27, 1), std::out_of_range);
}

TEST(PayloadBuilder, ValueLayouts)
{
    using V = std::vector<u8>;
    std::vector<i8> table = DefaultTypeSizes();
    table[kTypePointer] = 8;  // a recorder with 64-bit pointers
    auto P = [&]() { return PayloadBuilder(table); };
    const V ptr = {0x00, 0x10, 0, 0, 0, 0, 0, 0};  // 0x1000
    const V null8(8, 0);
    struct Case {
        const char* what;
        // Held by value, so the built bytes outlive the temporary builder that P() returns.
        PayloadBuilder built;
        // Pointers take 8 bytes here while counts stay at 4. A null pointer drops different parts:
        // a block keeps length and bytes, a string or array keeps only its count, and a single
        // item, which has no count, leaves just the pointer. The 4x4 case divides 16 floats by 16
        // per item, giving count 1 before 64 data bytes. Native window and pixmap handles stay at
        // 4 bytes despite the wider pointers.
        V expected;
    } cases[] = {
        {"block", P().Block(0x1000, {9, 8}), Cat({ptr, Le32(2), {9, 8}})},
        {"block, null pointer keeps bytes", P().Block(0, {7}), Cat({null8, Le32(1), {7}})},
        {"string", P().String(0x1000, "ab"), Cat({ptr, Le32(2), {'a', 'b'}})},
        {"string, null pointer: no characters", P().String(0, "ab"), Cat({null8, Le32(2)})},
        {"GLint array", P().ArrayI32(kTypeGLint, 0x1000, {1, -1}), Cat({ptr, Le32(2), Le32(1), Le32(0xFFFFFFFF)})},
        {"4x4 float array counts items", P().ArrayF32(kTypeGLfloat, 0x1000, std::vector<float>(16, 0.0f), 16),
         Cat({ptr, Le32(1), V(64, 0)})},
        {"array, null pointer: count only", P().ArrayU32(kTypeGLuint, 0, {1, 2, 3}), Cat({null8, Le32(3)})},
        {"GLboolean array at width 1", P().ArrayU32(kTypeGLboolean, 0x1000, {1, 0}), Cat({ptr, Le32(2), {1, 0}})},
        {"string array", P().ArrayStrings(0x1000, {{0x1000, "x"}, {0, ""}}),
         Cat({ptr, Le32(2), ptr, Le32(1), {'x'}, null8, Le32(0)})},
        {"single item", P().ItemF32(kTypeGLfloat, 0x1000, {1.0f}), Cat({ptr, Le32(0x3F800000)})},
        {"single item, null", P().ItemF32(kTypeGLfloat, 0, {1.0f}), null8},
        {"attribute list", P().AttribList(0x1000, {0x3024, 8, 0x3038}),
         Cat({ptr, Le32(3), Le32(0x3024), Le32(8), Le32(0x3038)})},
        {"native window", P().NativeWindow(0x77, 320, 240), Cat({Le32(0x77), Le32(320), Le32(240)})},
        {"native window, layout 6", P().NativeWindow6(0x77, {1, 2, 3, 4}),
         Cat({Le32(0x77), Le32(1), Le32(2), Le32(3), Le32(4)})},
        {"native pixmap", P().NativePixmap(5, "pm"), Cat({Le32(5), Le32(2), {'p', 'm'}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built.Data(), c.expected) << c.what;
    // Three values cannot be split into whole items of two, so no count would be right.
    EXPECT_THROW(P().ArrayF32(kTypeGLfloat, 1, {1, 2, 3}, 2), std::invalid_argument);
}
