#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/IOManager.h"
#include "core/MemoryManager.h"
#include "core/Trace.h"
#include "model/ApiTypeBase.h"

namespace valuetest {

// The payload of one record, built value by value in the recorded layout.
class Payload
{
public:
    Payload& U8(u8 v)
    {
        m_bytes.push_back(v);
        return *this;
    }
    Payload& U32(u32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<u8>(v >> (8 * i)));
        return *this;
    }
    Payload& I32(i32 v) { return U32(static_cast<u32>(v)); }
    Payload& F32(float f)
    {
        u32 bits;
        memcpy(&bits, &f, 4);
        return U32(bits);
    }
    Payload& Text(const std::string& s)
    {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    Payload& Fill(size_t n, u8 v)
    {
        m_bytes.insert(m_bytes.end(), n, v);
        return *this;
    }
    // Recorded pointer (4 bytes with the default table), then a 4-byte count.
    Payload& Head(u32 pointer, u32 count) { return U32(pointer).U32(count); }

    const std::vector<u8>& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<u8> m_bytes;
};

// One record's payload opened as a trace stream: the stream at the first
// payload byte, the block size the payload's length. The type-size table holds
// 0 (natural width) for every entry unless a test sets one.
class ValueStream : public ::testing::Test
{
protected:
    ValueStream() : m_table(33, 0)
    {
        m_table[22] = m_table[23] = 4;   // floats must be recorded at 4 bytes
    }

    ~ValueStream() override
    {
        m_trace.reset();
        m_io.reset();
        MemoryManager::Instance().Close();
        if (!m_path.empty())
            unlink(m_path.c_str());
        if (!m_dir.empty())
            rmdir(m_dir.c_str());
    }

    // Replaces any open stream; the block size defaults to the payload length.
    CTrace& Open(const Payload& payload) { return Open(payload, static_cast<u32>(payload.Size())); }

    CTrace& Open(const Payload& payload, u32 blockSize)
    {
        m_trace.reset();
        m_io.reset();
        MemoryManager::Instance().Close();
        if (m_dir.empty()) {
            char pattern[] = "/tmp/gx-model-XXXXXX";
            const char* dir = mkdtemp(pattern);
            m_dir = dir ? dir : "/tmp";
            m_path = m_dir + "/payload.bin";
        }
        FILE* f = fopen(m_path.c_str(), "wb");
        EXPECT_NE(nullptr, f);
        if (f) {
            // A trailing guard byte: the window needs a non-empty file.
            std::vector<u8> bytes = payload.Bytes();
            bytes.push_back(0xEE);
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        m_io.reset(new IOManager);
        EXPECT_TRUE(m_io->Open(CDulmString(m_path.c_str()), true, m_whole));
        m_trace.reset(new CTrace(m_io.get(), 10, 1, m_table.data(), static_cast<i8>(m_table.size())));
        m_trace->SetBlockSize(blockSize);
        return *m_trace;
    }

    u32 Tell() const { return m_io->Tell(); }

    std::vector<i8> m_table;
    // The next Open maps the whole file, as a trace held in memory is read.
    bool m_whole = false;

private:
    std::string m_dir;
    std::string m_path;
    std::unique_ptr<IOManager> m_io;
    std::unique_ptr<CTrace> m_trace;
};

// The readable, raw and listing texts of a value.
struct Texts
{
    std::string readable, raw, listing;
};

template <typename V>
Texts TextsOf(V& value)
{
    CDulmString out, raw, listing;
    value.Print(out, &raw);
    value.Print(listing);
    return {out.c_str(), raw.c_str(), listing.c_str()};
}

inline std::string Readable(SApiTypeBase& value)
{
    CDulmString out;
    value.Print(out, nullptr);
    return out.c_str();
}

} // namespace valuetest

#define EXPECT_SIZE_REFUSED(statement)                                                  \
    do {                                                                                \
        try {                                                                           \
            statement;                                                                  \
            ADD_FAILURE() << "no exception from " #statement;                          \
        } catch (const std::logic_error& e) {                                           \
            EXPECT_STREQ("Size readed from memmory is greater than blocksize", e.what()); \
        }                                                                               \
    } while (0)
