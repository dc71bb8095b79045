/*
 * Keeps the per-record context for reading a trace, with fixed-width readers and writers beside
 * it. The position lives in the shared IOManager, so every read moves it for all users. The string
 * reader checks lengths against the payload bounds, which must therefore be set for each record
 * first.
 */
#include "core/Trace.h"

#include <stdexcept>

CTrace::CTrace(IOManager* io, u32 version, u8 recordedWithData, const i8* table, i8 count)
    : m_version(version),
      m_io(io),
      m_recordedWithData(recordedWithData),
      m_typeSizeTable(table),
      m_typeSizeCount(count),
      m_blockSize(0),
      m_callIndex(0),
      m_payloadStart(0)
{
}

CTrace::CTrace(IOManager* io, const SRecordFormat& format)
    : CTrace(io, format.version, format.recordedWithData, format.types.data(), static_cast<i8>(format.types.size()))
{
}

CTrace::~CTrace() {}

void CTrace::ThrowUndefinedType()
{
    // Thrown as a const char*, so a handler for std::exception does not catch it.
    throw "Undefined Es Type in record library";
}

u64 CTrace::GetPayloadLeft() const
{
    // Summed in 64 bits so the end cannot wrap. Start 100 and size 20 leave 10 at position 110,
    // and 0 past 120.
    u64 end = static_cast<u64>(m_payloadStart) + m_blockSize;
    u64 at = m_io ? m_io->Tell() : 0;
    return at < end ? end - at : 0;
}

void SkipBytes(IOManager& io, u32 n)
{
    // Skipped widths come from the trace: never allocate by them.
    char scratch[1024];
    // 2500 bytes go as 1024, 1024 and 452.
    while (n > 0) {
        u32 chunk = n < sizeof(scratch) ? n : static_cast<u32>(sizeof(scratch));
        if (!io.Read(scratch, chunk, 1))
            return;
        n -= chunk;
    }
}

u8 ReadU8(IOManager& io, int width, u32 count)
{
    return gx_detail::ReadNatural<u8, 1>(io, width, count);
}

i8 ReadI8(IOManager& io, int width, u32 count)
{
    return gx_detail::ReadNatural<i8, 1>(io, width, count);
}

u16 ReadU16(IOManager& io, int width, u32 count)
{
    return gx_detail::ReadNatural<u16, 2>(io, width, count);
}

u64 ReadU64(IOManager& io, int width, u32 count)
{
    return gx_detail::ReadNatural<u64, 8>(io, width, count);
}

bool WriteU32(IOManager& io, u32 value)
{
    return io.Write(&value, sizeof(value));
}

bool WriteU8(IOManager& io, u8 value)
{
    return io.Write(&value, sizeof(value));
}

bool WriteI8(IOManager& io, i8 value)
{
    return io.Write(&value, sizeof(value));
}

CTrace& operator>>(CTrace& trace, CDulmString& s)
{
    IOManager& io = *trace.GetIO();
    u32 n = ReadSized<u32>(io, 0, 1);
    // Checked before assign, so a corrupt length cannot force a huge allocation.
    if (n > trace.GetPayloadLeft())
        throw std::logic_error("Size readed from memmory is greater than blocksize");
    s.assign(n, '\0');
    // A failed read yields an empty string, not n zero bytes.
    if (n && !io.Read(&s[0], n, 1))
        s.clear();
    return trace;
}
