#pragma once

#include <cstdlib>
#include <vector>

#include "core/DulmString.h"
#include "core/IOManager.h"
#include "core/Types.h"

struct SRecordFormat;

// Stream context handed to every call and value reader while a trace is read:
// the file manager positioned in the current record's payload, the header facts
// and the recorded width of every API type.
class CTrace
{
public:
    CTrace(IOManager* io, u32 version, u8 recordedWithData, const i8* table, i8 count);
    // For building calls again from records of that format; it must outlive the context.
    CTrace(IOManager* io, const SRecordFormat& format);
    virtual ~CTrace();

    IOManager* GetIO() const { return m_io; }
    u8 IsRecordedWithData() const { return m_recordedWithData; }
    // Throws the character string "Undefined Es Type in record library" for an
    // index the trace's table does not cover.
    i8 GetTypeSize(u16 index) const
    {
        if (!m_typeSizeTable || static_cast<int>(index) >= static_cast<int>(m_typeSizeCount))
            ThrowUndefinedType();
        return m_typeSizeTable[index];
    }

    // Call with the stream at the first payload byte (right after the record
    // header): the payload's start is taken from the stream position here.
    void SetBlockSize(u32 size)
    {
        m_blockSize = size;
        m_payloadStart = m_io ? m_io->Tell() : 0;
    }
    u32 GetBlockSize() const { return m_blockSize; }
    void SetPayloadStart(u32 start) { m_payloadStart = start; }
    u32 GetPayloadStart() const { return m_payloadStart; }
    // Bytes of the current record's payload that lie after the stream position.
    u64 GetPayloadLeft() const;

    u32& CurrentCallNumber() { return m_callIndex; }
    [[noreturn]] static void ThrowUndefinedType();

    u32 m_version;
    IOManager* m_io;
    u8 m_recordedWithData;
    const i8* m_typeSizeTable;
    i8 m_typeSizeCount;
    u32 m_blockSize;
    u32 m_callIndex;
    u32 m_payloadStart;
};

// What building a call again from its record's bytes takes of the trace.
struct SRecordFormat
{
    u32 version;
    u8 recordedWithData;
    u8 swap;  // IOManager::SwapFlag of the reading
    std::vector<i8> types;
};

namespace gx_detail {

// Reads a value of natural width W recorded with `width` bytes (0 = W, negative =
// signed type of |width| bytes): narrower widths fill the low-order bytes without
// sign extension, wider ones keep W bytes and skip the rest.
template <typename T, unsigned W>
GX_HOT_INLINE T ReadNatural(IOManager& io, int width, u32 count);

} // namespace gx_detail

void SkipBytes(IOManager& io, u32 n);

template <typename T>
GX_HOT_INLINE T ReadSized(IOManager& io, int width, u32 count)
{
    static_assert(sizeof(T) == 4, "ReadSized reads 32-bit values");
    return gx_detail::ReadNatural<T, 4>(io, width, count);
}

u8 ReadU8(IOManager& io, int width, u32 count);
i8 ReadI8(IOManager& io, int width, u32 count);
u16 ReadU16(IOManager& io, int width, u32 count);
u64 ReadU64(IOManager& io, int width, u32 count);

bool WriteU32(IOManager& io, u32 value);
bool WriteU8(IOManager& io, u8 value);
bool WriteI8(IOManager& io, i8 value);

// Length-prefixed string: u32 length, then that many bytes. A length larger than
// what is left of the record's payload throws std::logic_error.
CTrace& operator>>(CTrace& trace, CDulmString& s);

namespace gx_detail {

template <typename T, unsigned W>
T ReadWider(IOManager& io, unsigned bytes, u32 count)
{
    u64 value = 0;
    // Excess high-order bytes of another byte order would come first.
    if (io.SwapFlag())
        SkipBytes(io, bytes - W);
    if (!io.Read(&value, W, count))
        return 0;
    if (!io.SwapFlag())
        SkipBytes(io, bytes - W);
    return static_cast<T>(value);
}

// Inline: every recorded number of every call is read here.
template <typename T, unsigned W>
GX_HOT_INLINE T ReadNatural(IOManager& io, int width, u32 count)
{
    // Almost every value is recorded at its natural width: one fixed-size read.
    if (width == 0 || width == static_cast<int>(W)) {
        u64 value = 0;
        if (!io.Read(&value, W, count))
            return 0;
        return static_cast<T>(value);
    }
    unsigned bytes = width == 0 ? W : (width < 0 ? 0u - static_cast<unsigned>(width) : static_cast<unsigned>(width));
    if (bytes > W)
        return ReadWider<T, W>(io, bytes, count);
    u64 value = 0;
    if (!io.Read(&value, bytes, count))
        return 0;
    return static_cast<T>(value);
}

} // namespace gx_detail
