#pragma once

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/IOManager.h"
#include "core/MemoryManager.h"
#include "core/Trace.h"

namespace modeltest {

// Little-endian payload bytes, built by hand until the shared trace writer is used here.
class CPayload
{
public:
    CPayload& Raw(std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            m_bytes.push_back(static_cast<u8>(b));
        return *this;
    }
    CPayload& U8(u32 v) { return Le(v, 1); }
    CPayload& U16(u32 v) { return Le(v, 2); }
    CPayload& U32(u32 v) { return Le(v, 4); }
    CPayload& F32(float f)
    {
        u32 bits;
        std::memcpy(&bits, &f, 4);
        return Le(bits, 4);
    }
    const std::vector<u8>& Bytes() const { return m_bytes; }

private:
    CPayload& Le(u32 v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_bytes.push_back(static_cast<u8>(v >> (8 * i)));
        return *this;
    }
    std::vector<u8> m_bytes;
};

// The widths a current recorder writes, by type index.
inline std::vector<i8> RecorderTypeSizes()
{
    return {4, -4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 4, -1, -2,
            -4, -4, 1, 2, 4, 4, 4, -4, -4, -4, -4, 0, -4, -4, -8, -8};
}

// A trace context over bytes held in the read window; the whole buffer is one
// record's payload.
class CTraceOverBytes
{
public:
    explicit CTraceOverBytes(const std::vector<u8>& bytes, std::vector<i8> table = RecorderTypeSizes(),
                             u8 recordedWithData = 1)
        : m_table(std::move(table)),
          m_trace(&m_io, 14, recordedWithData, m_table.data(), static_cast<i8>(m_table.size()))
    {
        // A byte of slack keeps the window non-empty for an empty payload.
        std::vector<u8> padded(bytes);
        padded.push_back(0);
        MemoryManager::Instance().LoadFromMemory(padded.data(), static_cast<u32>(padded.size()), true);
        m_trace.SetBlockSize(static_cast<u32>(bytes.size()));
    }
    ~CTraceOverBytes() { MemoryManager::Instance().Close(); }
    CTraceOverBytes(const CTraceOverBytes&) = delete;
    CTraceOverBytes& operator=(const CTraceOverBytes&) = delete;

    CTrace& Trace() { return m_trace; }
    u32 Position() const { return m_io.Tell(); }

private:
    std::vector<i8> m_table;
    IOManager m_io;
    CTrace m_trace;
};

} // namespace modeltest
