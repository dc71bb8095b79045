/*
 * Checks how typed values and length-prefixed strings are decoded from files on disk, and how
 * values are encoded when written. Each read test builds its input as bytes, writes it to a
 * temporary file, opens that through an IOManager and compares both the decoded value and the
 * stream position. The read window belongs to the MemoryManager singleton, which all tests share,
 * so it is closed between cases and again in TearDown. The string tests add a CTrace on top, which
 * needs its block size set before strings are extracted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "core/IOManager.h"
#include "core/MemoryManager.h"
#include "core/Trace.h"

namespace {

typedef std::vector<unsigned char> Bytes;

class TypedReads : public ::testing::Test
{
protected:
    void TearDown() override { MemoryManager::Instance().Close(); }

    // ASSERT_TRUE requires a function returning void, and when it fails it leaves only this
    // helper, not the calling test.
    void Open(IOManager& io, const Bytes& bytes)
    {
        std::string path = m_dir.Write("t.bin", bytes);
        ASSERT_TRUE(io.Open(CDulmString(path.c_str()), true));
    }

    TempDir m_dir;
};

// Lowest byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
Bytes Le32(u32 v)
{
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(TypedReads, WidthsAndConsumedBytes)
{
    enum Reader { kU32, kI32, kU8, kI8, kU16, kU64 };
    // Width 0 means the type's natural size; otherwise the magnitude is the number of bytes
    // consumed, and the sign makes no difference to that. Bytes beyond the type are skipped: u16
    // with width -4 keeps 34 12 and still moves by 4. Missing high bytes are zero, even for signed
    // types, so i32 with width -2 over FF FF gives 65535, not -1.
    struct Case { const char* name; Reader reader; int width; Bytes bytes; u64 expected; u32 consumed; };
    const Case cases[] = {
        {"u32 width 0", kU32, 0, {0x78, 0x56, 0x34, 0x12}, 0x12345678u, 4},
        {"u32 width -8", kU32, -8, {1, 2, 3, 4, 5, 6, 7, 8}, 0x04030201u, 8},
        {"u32 width 1", kU32, 1, {0xFF}, 255, 1},
        {"i32 width -2", kI32, -2, {0xFF, 0xFF}, 65535, 2},
        {"i32 width -4", kI32, -4, {0xFF, 0xFF, 0xFF, 0xFF}, static_cast<u64>(-1), 4},
        {"u32 width 127", kU32, 127, Bytes(127, 0x11), 0x11111111u, 127},
        {"u64 width 4", kU64, 4, {1, 2, 3, 4}, 0x04030201u, 4},
        {"u64 width 0", kU64, 0, {1, 2, 3, 4, 5, 6, 7, 0x80}, 0x8007060504030201ull, 8},
        {"u16 width 0", kU16, 0, {0x34, 0x12}, 0x1234, 2},
        {"u16 width -4", kU16, -4, {0x34, 0x12, 0xAA, 0xBB}, 0x1234, 4},
        {"u8 width 0", kU8, 0, {0xFE}, 0xFE, 1},
        {"u8 width 4", kU8, 4, {0x7F, 1, 1, 1}, 0x7F, 4},
        {"i8 width 0", kI8, 0, {0xFF}, static_cast<u64>(-1), 1},
    };
    for (const Case& c : cases) {
        IOManager io;
        Bytes file = c.bytes;
        file.push_back(0x5A);  // the next value must start right behind
        Open(io, file);
        u64 got = 0;
        switch (c.reader) {
        case kU32: got = ReadSized<u32>(io, c.width, 1); break;
        // Going through i64 sign-extends a negative result, so -1 matches the table's
        // static_cast<u64>(-1).
        case kI32: got = static_cast<u64>(static_cast<i64>(ReadSized<i32>(io, c.width, 1))); break;
        case kU8: got = ReadU8(io, c.width, 1); break;
        case kI8: got = static_cast<u64>(static_cast<i64>(ReadI8(io, c.width, 1))); break;
        case kU16: got = ReadU16(io, c.width, 1); break;
        case kU64: got = ReadU64(io, c.width, 1); break;
        }
        EXPECT_EQ(c.expected, got) << c.name;
        EXPECT_EQ(c.consumed, io.Tell()) << c.name;
        EXPECT_EQ(0x5A, ReadU8(io, 0, 1)) << c.name;
        MemoryManager::Instance().Close();
    }
}

TEST_F(TypedReads, ReadAtTheEndThrowsAndSkipsCrossRefills)
{
    IOManager io;
    Bytes file = Pattern(5000);
    Open(io, file);
    // Leaves exactly one byte of the 5000, so the u8 read succeeds and the u32 read after it finds
    // nothing.
    SkipBytes(io, 4999);
    EXPECT_EQ(4999u, io.Tell());
    EXPECT_EQ(file[4999], ReadU8(io, 0, 1));
    EXPECT_THROW(ReadSized<u32>(io, 0, 1), IOManagerException);
    MemoryManager::Instance().Close();

    // With a window smaller than the skip, the skip walks through refills.
    MemoryManager::Instance().Allocate(1500);
    Open(io, file);
    SkipBytes(io, 4000);
    EXPECT_EQ(file[4000], ReadU8(io, 0, 1));
}

TEST(TraceContext, GetTypeSize)
{
    const i8 table[] = {4, -4, 1};
    CTrace trace(nullptr, 14, 1, table, 3);
    EXPECT_EQ(4, trace.GetTypeSize(0));
    EXPECT_EQ(1, trace.GetTypeSize(2));  // one below the length: the last entry
    try {
        // What is thrown is a plain C string, not a std::exception, so only a const char* handler
        // catches it.
        trace.GetTypeSize(3);
        ADD_FAILURE() << "index at the table's length must throw";
    } catch (const char* text) {
        EXPECT_STREQ("Undefined Es Type in record library", text);
    }
    EXPECT_THROW(trace.GetTypeSize(0xFFFF), const char*);

    EXPECT_EQ(0u, trace.CurrentCallNumber());
    // The call returns a reference, so assigning to it changes m_callIndex itself.
    trace.CurrentCallNumber() = 7;
    EXPECT_EQ(7u, trace.m_callIndex);
    EXPECT_EQ(1, trace.IsRecordedWithData());
}

// Strings live in a record's payload: {u32 length, u16 type} header, then the bytes.
class StringRead : public TypedReads
{
protected:
    // Opens a file holding one record and positions the stream at its payload.
    void OpenRecord(IOManager& io, CTrace& trace, const Bytes& payload, const Bytes& after = {})
    {
        // The header takes 4 + 2 = 6 bytes, which is why the payload is expected to start at
        // offset 6. The bytes in `after` lie in the file but outside the record's length.
        Bytes file = Cat({Le32(static_cast<u32>(payload.size())), {0xE9, 0x03}, payload, after});
        Open(io, file);
        u32 length = ReadSized<u32>(io, 0, 1);
        ReadU16(io, 0, 1);
        trace.SetBlockSize(length);
    }

    // Returns the exception's text, or an empty string when the read succeeds; exceptions not
    // derived from std::logic_error pass through.
    static std::string ReadError(CTrace& trace, CDulmString& s)
    {
        try {
            trace >> s;
        } catch (const std::logic_error& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(StringRead, StringsCarryTheirOwnLength)
{
    IOManager io;
    CTrace trace(&io, 14, 1, nullptr, 0);
    Bytes payload = Cat({Le32(5), {'h', 'e', 'l', 'l', 'o'}, Le32(3), {'a', 0, 'c'}, Le32(0)});
    OpenRecord(io, trace, payload);
    EXPECT_EQ(6u, trace.GetPayloadStart());
    EXPECT_EQ(payload.size(), trace.GetPayloadLeft());

    // The third string starts non-empty to show that a zero length clears the old content.
    CDulmString first, second, third("stale");
    trace >> first >> second >> third;
    EXPECT_EQ(5u, first.length());
    EXPECT_STREQ("hello", first.c_str());
    EXPECT_EQ(3u, second.length());
    // Four bytes are compared, covering the embedded zero and the terminator; a string comparison
    // would stop after 'a'.
    EXPECT_EQ(0, memcmp("a\0c", second.c_str(), 4));
    EXPECT_EQ(0u, third.length());
    EXPECT_EQ(0u, trace.GetPayloadLeft());
}

TEST_F(StringRead, LengthBeyondTheRecordIsRefused)
{
    const std::string message = "Size readed from memmory is greater than blocksize";
    struct Case { const char* name; Bytes payload; Bytes after; };
    // In the first case the payload is 13 bytes, so a length of 8 fits it as a whole, but only 3
    // bytes remain after the second prefix. In the last, the file does hold a second byte, 'd', so
    // the record's end has to cause the refusal, not the file's.
    const Case cases[] = {
        // Fits the whole payload, but not what is left of it after the first string.
        {"past the rest", Cat({Le32(2), {'a', 'b'}, Le32(8), {'x', 'y', 'z'}}), Bytes(16, 'q')},
        {"huge", Cat({Le32(2), {'a', 'b'}, Le32(0xFFFFFFFFu)}), Bytes(16, 'q')},
        {"one too many", Cat({Le32(2), {'a', 'b'}, Le32(2), {'c'}}), {'d'}},
    };
    for (const Case& c : cases) {
        IOManager io;
        CTrace trace(&io, 14, 1, nullptr, 0);
        OpenRecord(io, trace, c.payload, c.after);
        CDulmString first, second;
        trace >> first;
        EXPECT_STREQ("ab", first.c_str()) << c.name;
        EXPECT_EQ(message, ReadError(trace, second)) << c.name;
        MemoryManager::Instance().Close();
    }

    // Exactly the rest of the payload is accepted.
    IOManager io;
    CTrace trace(&io, 14, 1, nullptr, 0);
    // The payload is 7 bytes: after the 4-byte prefix, 3 remain, equal to the string's length.
    OpenRecord(io, trace, Cat({Le32(3), {'a', 'b', 'c'}}), {'d'});
    CDulmString exact;
    EXPECT_EQ("", ReadError(trace, exact));
    EXPECT_STREQ("abc", exact.c_str());
}

TEST_F(TypedReads, WritesAreLittleEndian)
{
    std::string path = m_dir.File("w.bin");
    IOManager out;
    ASSERT_TRUE(out.Open(CDulmString(path.c_str()), false));
    EXPECT_TRUE(WriteU32(out, 0xFFFE0100u));
    EXPECT_TRUE(WriteU8(out, 0xAB));
    EXPECT_TRUE(WriteI8(out, -2));
    out.Close();
    // 0xFFFE0100 is stored as 00 01 FE FF, and -2 as its two's complement byte FE.
    EXPECT_EQ((Bytes{0x00, 0x01, 0xFE, 0xFF, 0xAB, 0xFE}), ReadFileBytes(path));
    EXPECT_FALSE(WriteU32(out, 1));
}

} // namespace
