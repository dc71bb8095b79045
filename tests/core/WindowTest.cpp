#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "TestFiles.h"
#include "core/IOManager.h"
#include "core/MemoryManager.h"

namespace {

class Window : public ::testing::Test
{
protected:
    void TearDown() override { MemoryManager::Instance().Close(); }

    // Opens a file of `size` pattern bytes for reading; `window` shrinks the read
    // window so that refills show with small files.
    std::string OpenPattern(IOManager& io, size_t size, u32 window = 0)
    {
        std::string path = m_dir.Write("trace.bin", Pattern(size));
        if (window)
            MemoryManager::Instance().Allocate(window);
        EXPECT_TRUE(io.Open(CDulmString(path.c_str()), true));
        return path;
    }

    // Reads n bytes and checks them against the pattern at the current position.
    void ExpectBytes(IOManager& io, u32 n)
    {
        u32 at = io.Tell();
        std::vector<unsigned char> got(n);
        ASSERT_TRUE(io.Read(got.data(), n, 1));
        std::vector<unsigned char> want = Pattern(at + n);
        for (u32 i = 0; i < n; ++i)
            ASSERT_EQ(want[at + i], got[i]) << "byte " << at + i;
        EXPECT_EQ(at + n, io.Tell());
    }

    static int ReadCode(IOManager& io, u32 n)
    {
        std::vector<unsigned char> sink(n ? n : 1);
        try {
            io.Read(sink.data(), n, 1);
        } catch (const IOManagerException& e) {
            return e.m_code;
        }
        return 0;
    }

    static int SeekCode(IOManager& io, u32 offset, int whence, u32* position)
    {
        try {
            *position = io.Seek(offset, whence);
        } catch (const MemoryManagerException& e) {
            return e.m_code;
        }
        return 0;
    }

    TempDir m_dir;
};

TEST_F(Window, SmallFileIsLoadedWholeAtOpen)
{
    IOManager io;
    std::string path = OpenPattern(io, 1000);
    EXPECT_EQ(1000u, io.Size());
    EXPECT_EQ(0u, io.Tell());
    // Every later read and seek must come from the window, not the file.
    ASSERT_EQ(0, truncate(path.c_str(), 0));
    ExpectBytes(io, 600);
    EXPECT_EQ(10u, io.Seek(10, 0));
    ExpectBytes(io, 990);
    EXPECT_EQ(990u, io.Seek(10, 2));
    ExpectBytes(io, 10);
}

TEST_F(Window, Seeks)
{
    struct Case { u32 from; u32 offset; int whence; int code; u32 position; };
    const Case cases[] = {
        {500, 10, 2, 0, 990},
        {500, 0, 0, 0, 0},
        {500, 999, 0, 0, 999},
        {500, 1000, 0, 1, 500},   // to the end of the file
        {500, 0, 2, 1, 500},      // the end again, counted back
        {500, 5, 1, 0, 505},
        {995, 5, 1, 1, 995},      // relative target at the end
        {995, 999, 1, 1, 995},    // relative target past the end
        {500, 1, 7, 1, 500},      // unknown origin
    };
    for (const Case& c : cases) {
        IOManager io;
        OpenPattern(io, 1000);
        ASSERT_EQ(c.from, io.Seek(c.from, 0));
        u32 position = 0xDEAD;
        EXPECT_EQ(c.code, SeekCode(io, c.offset, c.whence, &position)) << c.offset << "," << c.whence;
        EXPECT_EQ(c.position, io.Tell()) << c.offset << "," << c.whence;
        if (c.code == 0) {
            EXPECT_EQ(c.position, position);
            ExpectBytes(io, 1);
        }
        MemoryManager::Instance().Close();
    }
}

TEST_F(Window, ReadsLargerThanTheWindowComeFromTheFile)
{
    IOManager io;
    OpenPattern(io, 100, 16);
    io.Seek(5, 0);
    ExpectBytes(io, 40);
    ExpectBytes(io, 4);  // the window is loaded again behind the large read
    EXPECT_EQ(0u, io.Seek(0, 0));
    ExpectBytes(io, 3);
    io.Seek(50, 0);
    EXPECT_EQ(3, ReadCode(io, 51));  // past the end: nothing read, nothing moved
    EXPECT_EQ(50u, io.Tell());
    ExpectBytes(io, 50);
    EXPECT_EQ(3, ReadCode(io, 17));
    EXPECT_EQ(100u, io.Tell());
    MemoryManager::Instance().Close();

    // The full-size window: a 20 MiB + 1 read of a 1000-byte file runs past its end.
    OpenPattern(io, 1000);
    io.Seek(100, 0);
    EXPECT_EQ(3, ReadCode(io, 20971521));
    EXPECT_EQ(100u, io.Tell());
    ExpectBytes(io, 10);
}

TEST_F(Window, ReadPastTheEndFailsWithoutMoving)
{
    struct Case { u32 size; u32 window; u32 at; u32 n; };
    const Case cases[] = {
        {1000, 0, 995, 10},    // whole file in the window
        {1000, 0, 999, 2},
        {100, 16, 90, 16},     // window smaller than the file: refill reaches the end
        {100, 16, 96, 5},
        {100, 16, 85, 16},
        {100, 64, 60, 41},     // inside a full window: the refill at 60 comes up short
    };
    for (const Case& c : cases) {
        IOManager io;
        OpenPattern(io, c.size, c.window);
        io.Seek(c.at, 0);
        EXPECT_EQ(3, ReadCode(io, c.n)) << c.at << "+" << c.n;
        EXPECT_EQ(c.at, io.Tell());
        // The bytes that do exist are still served.
        ExpectBytes(io, c.size - c.at);
        EXPECT_EQ(3, ReadCode(io, 1));
        MemoryManager::Instance().Close();
    }
}

TEST_F(Window, RefillsWhenReadsAndSeeksLeaveTheWindow)
{
    IOManager io;
    OpenPattern(io, 100, 16);
    ExpectBytes(io, 10);
    ExpectBytes(io, 10);          // crosses the window's capacity: refilled at 10
    EXPECT_EQ(50u, io.Seek(50, 0));
    ExpectBytes(io, 16);
    EXPECT_EQ(5u, io.Seek(5, 0)); // behind the window
    ExpectBytes(io, 3);
    ExpectBytes(io, 17);          // larger than this window: from the file
    for (u32 at = 25; at < 100; at += 5)
        ExpectBytes(io, 5);
    EXPECT_EQ(100u, io.Tell());
}

// A record read across the window's end keeps its header in the window (the
// log's thread finds it there) where the window holds both, without ever
// serving wrong bytes.
TEST_F(Window, ARefillInsideARecordKeepsItsHeader)
{
    struct Step { u32 read; bool headerHeld; };
    struct Case { const char* what; u32 record; std::vector<Step> steps; };
    const Case cases[] = {
        {"across the end", 50, {{20, true}, {30, true}}},
        {"longer than the window", 50, {{20, true}, {40, false}}},
        {"a read the window cannot hold with the header", 0, {{60, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IOManager io;
        OpenPattern(io, 300, 64);
        u32 length = 0;
        u16 id = 0;
        io.ReadRecordHeader(c.record, length, id);
        const std::vector<unsigned char> want = Pattern(300);
        EXPECT_EQ(0, memcmp(&length, want.data() + c.record, 4));
        EXPECT_EQ(0, memcmp(&id, want.data() + c.record + 4, 2));
        for (const Step& s : c.steps) {
            ExpectBytes(io, s.read);
            EXPECT_EQ(s.headerHeld, io.BytesAt(c.record, 6) != nullptr) << io.Tell();
        }
        MemoryManager::Instance().Close();
    }
}

// The full-size window over a file larger than it. Refills read less than the
// window holds, so every read must still find its bytes wherever the window
// last stopped. The bytes are a hash of their offset: a copy from the wrong
// chunk shows, as it might not with a short period.
TEST_F(Window, ChunkedRefillsServeTheFileBytes)
{
    const u32 kChunk = MemoryManager::kRefillSize;
    const u32 kSize = MemoryManager::kWindowSize + 3 * kChunk + 77;
    std::vector<unsigned char> file(kSize);
    for (u32 i = 0; i < kSize; ++i) {
        u32 h = i * 0x9E3779B9u;
        h ^= h >> 15;
        h *= 0x846CA68Bu;
        file[i] = static_cast<unsigned char>(h ^ (h >> 16));
    }
    const std::string path = m_dir.Write("big.bin", file);

    // Reads of n bytes at `at`, one after the other; code 3 for one that must fail.
    struct Step { u32 at; u32 n; int code; };
    struct Case { const char* what; std::vector<Step> steps; };
    const Case cases[] = {
        {"across the first chunk's end", {{kChunk - 3, 8, 0}, {3 * kChunk - 1, 2, 0}}},
        {"larger than a chunk, inside the window", {{100, 5 * kChunk + 3, 0}, {6 * kChunk, 16, 0}}},
        {"a whole window's worth", {{9, MemoryManager::kWindowSize, 0}, {9, 4, 0}}},
        {"forward inside the capacity, past the chunk", {{10, 4, 0}, {12 * kChunk + 5, 64, 0}}},
        {"back into bytes no longer held", {{4 * kChunk, 100, 0}, {10, 100, 0}, {4 * kChunk - 50, 100, 0}}},
        {"at the end of the file", {{kSize - 4, 4, 0}, {kSize - 3, 4, 3}, {kSize - kChunk - 5, kChunk + 5, 0}}},
        {"larger than the window", {{7, MemoryManager::kWindowSize + 1, 0}, {MemoryManager::kWindowSize + 8, 4, 0},
                                    {kSize - MemoryManager::kWindowSize - 2, MemoryManager::kWindowSize + 3, 3}}},
    };
    std::vector<unsigned char> got;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IOManager io;
        ASSERT_TRUE(io.Open(CDulmString(path.c_str()), true));
        for (const Step& s : c.steps) {
            ASSERT_EQ(s.at, io.Seek(s.at, 0));
            if (s.code) {
                EXPECT_EQ(s.code, ReadCode(io, s.n)) << s.at << "+" << s.n;
                EXPECT_EQ(s.at, io.Tell());
                continue;
            }
            got.assign(s.n, 0);
            ASSERT_TRUE(io.Read(got.data(), s.n, 1));
            ASSERT_EQ(s.at + s.n, io.Tell());
            ASSERT_TRUE(std::equal(got.begin(), got.end(), file.begin() + s.at)) << s.at << "+" << s.n;
        }
        MemoryManager::Instance().Close();
    }
}

TEST_F(Window, ReopenServesOnlyTheNewFile)
{
    IOManager io;
    OpenPattern(io, 1000);
    std::string small = m_dir.Write("small.bin", {1, 2, 3});
    ASSERT_TRUE(io.Open(CDulmString(small.c_str()), true));
    EXPECT_EQ(3u, io.Size());
    unsigned char got[3] = {};
    ASSERT_TRUE(io.Read(got, 3, 1));
    EXPECT_EQ(3, got[2]);
    EXPECT_EQ(3, ReadCode(io, 1));  // the earlier file's bytes are not handed out
}

TEST_F(Window, OpenFailures)
{
    IOManager io;
    EXPECT_FALSE(io.Open(CDulmString((m_dir.File("missing.bin")).c_str()), true));

    std::string empty = m_dir.Write("empty.bin", {});
    try {
        io.Open(CDulmString(empty.c_str()), true);
        ADD_FAILURE() << "opening an empty file must throw";
    } catch (const IOManagerException& e) {
        EXPECT_EQ(3, e.m_code);
    }
    EXPECT_EQ(3, ReadCode(io, 1));

    // Nothing open: reads fail, seeks throw.
    MemoryManager::Instance().Close();
    unsigned char b;
    EXPECT_FALSE(io.Read(&b, 1, 1));
    u32 position;
    EXPECT_EQ(1, SeekCode(io, 0, 0, &position));
}

TEST_F(Window, InsideFileAndMemoryLoad)
{
    IOManager io;
    OpenPattern(io, 10);
    EXPECT_FALSE(IsInsideFile());
    ExpectBytes(io, 1);
    EXPECT_TRUE(IsInsideFile());
    ExpectBytes(io, 9);
    EXPECT_FALSE(IsInsideFile());
    io.Close();

    MemoryManager& window = MemoryManager::Instance();
    const unsigned char data[4] = {9, 8, 7, 6};
    ASSERT_TRUE(window.LoadFromMemory(data, 4, true));
    EXPECT_EQ(4u, window.GetSize());
    unsigned char got[4] = {};
    ASSERT_TRUE(window.Read(got, 4));
    EXPECT_EQ(6, got[3]);
    EXPECT_THROW(window.Read(got, 1), MemoryManagerException);
    EXPECT_FALSE(window.LoadFromMemory(data, 5, false));
}

TEST_F(Window, WriteMode)
{
    IOManager out;
    EXPECT_FALSE(out.Write("x", 1));
    std::string path = m_dir.File("out.bin");
    ASSERT_TRUE(out.Open(CDulmString(path.c_str()), false));
    EXPECT_TRUE(out.Write("abc", 3));
    EXPECT_EQ(3u, out.Tell());
    out.Close();
    EXPECT_FALSE(out.Write("x", 1));
    EXPECT_EQ((std::vector<unsigned char>{'a', 'b', 'c'}), ReadFileBytes(path));
}

} // namespace
