#include "model/DataBlocks.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Trace.h"

namespace gx_detail {

void CheckRecordedBytes(CTrace& trace, u64 bytes)
{
    if (bytes > trace.GetBlockSize() || bytes > trace.GetPayloadLeft())
        throw std::logic_error("Size readed from memmory is greater than blocksize");
}

u64 RecordedWidth(CTrace& trace, int index)
{
    int width = static_cast<i8>(trace.GetTypeSize(static_cast<u16>(index)));
    if (width == 0)
        return 4;
    return static_cast<u64>(width < 0 ? -width : width);
}

} // namespace gx_detail

namespace {

void ReleaseBytes(u8*& data, u8& owned)
{
    if (owned)
        delete[] data;
    data = nullptr;
    owned = 0;
}

// The bytes where the window keeps them, else a copy; a failed read leaves
// zeros rather than whatever the allocator handed out.
void ReadBytes(IOManager& io, u32 size, u8*& data, u8& owned)
{
    ReleaseBytes(data, owned);
    if (const u8* held = io.HeldBytes(size)) {
        data = const_cast<u8*>(held);
        return;
    }
    std::unique_ptr<u8[]> copy(new u8[size]);
    if (!io.Read(copy.get(), size, 1))
        memset(copy.get(), 0, size);
    data = copy.release();
    owned = 1;
}

// Tabs become two blanks and carriage returns one; at most `limit` characters
// of the result are made, so a short log text never walks a long source.
std::string EditText(const char* text, size_t limit)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p && out.size() < limit; ++p) {
        if (*p == '\t')
            out += "  ";
        else if (*p == '\r')
            out += ' ';
        else
            out += *p;
    }
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

CDulmString ToDulm(const std::string& s)
{
    return CDulmString(s.data(), static_cast<u32>(s.size()));
}

} // namespace

// ---- SDataPtr ----

SDataPtr::SDataPtr() : m_size(0), m_streamPos(0), m_data(nullptr), m_ownsData(0) {}

SDataPtr::~SDataPtr()
{
    ReleaseBytes(m_data, m_ownsData);
}

void SDataPtr::Print(CDulmString& out, CDulmString* raw)
{
    if (m_pointer.GetValue() == 0)
        out = "NULL";
    else if (m_size == 0)
        m_pointer.Print(out, nullptr);
    else
        out.Format("~Data(%u bytes)~", m_size);
    if (raw)
        m_pointer.Print(*raw, nullptr);
}

CTrace& operator>>(CTrace& trace, SDataPtr& value)
{
    IOManager& io = *trace.GetIO();
    trace >> value.m_pointer;
    value.m_size = ReadSized<u32>(io, 0, 1);
    gx_detail::CheckRecordedBytes(trace, value.m_size);
    if (value.m_size) {
        ReadBytes(io, value.m_size, value.m_data, value.m_ownsData);
        value.m_streamPos = io.Tell();
    }
    return trace;
}

// ---- SString ----

namespace {

void ReleaseText(SString& s)
{
    if (s.m_textBytes)
        CallArenaFree(s.m_text, s.m_textBytes);
    s.m_text = nullptr;
    s.m_textBytes = 0;
}

// Room for length bytes and a NUL, from the call arena: a call built again
// while playing asks the system for nothing.
char* TakeText(SString& s, u32 length)
{
    const size_t bytes = static_cast<size_t>(length) + 1;
    char* text = static_cast<char*>(CallArenaAllocate(bytes));
    ReleaseText(s);
    text[length] = '\0';
    s.m_text = text;
    s.m_textBytes = static_cast<u32>(bytes);
    return text;
}

} // namespace

SString::SString() : m_length(0), m_text(nullptr), m_textAt(0), m_textBytes(0) {}

SString::~SString()
{
    ReleaseText(*this);
}

char* SString::NewText(u32 length)
{
    char* text = TakeText(*this, length);
    m_length = length + 1;
    return text;
}

void SString::SetText(const char* text, u32 length)
{
    char* copy = TakeText(*this, length);
    if (length)
        memcpy(copy, text, length);
    m_length = length + 1;
}

void SString::Print(CDulmString& out, CDulmString* raw)
{
    if (m_pointer.GetValue() == 0) {
        out = "NULL";
    } else {
        const bool cut = m_length >= 26;
        const size_t keep = cut ? 24 : m_length;
        std::string shown = "\"";
        for (char c : EditText(m_text, keep)) {
            if (c == '\n')
                shown += "\\n";
            else
                shown += c;
        }
        if (cut)
            shown += "...";
        shown += '"';
        out = ToDulm(shown);
    }
    if (raw)
        *raw = QuoteAndWrap(ToDulm(EditText(m_text, std::string::npos)));
}

void SString::Print(CDulmString& out)
{
    std::string text;
    if (m_text) {
        for (const char* p = m_text; *p; ++p)
            if (*p != '\r')
                text += *p;
    }
    out = ToDulm(text);
}

CTrace& operator>>(CTrace& trace, SString& value)
{
    IOManager& io = *trace.GetIO();
    trace >> value.m_pointer;
    value.m_length = ReadSized<u32>(io, 0, 1);
    if (value.m_pointer.GetValue() != 0 && value.m_length != 0) {
        gx_detail::CheckRecordedBytes(trace, value.m_length);
        value.m_textAt = io.Tell();
        const u32 length = value.m_length;
        if (const u8* held = io.HeldBytes(length)) {
            // A text recorded with its NUL is used where the trace holds it.
            if (held[length - 1] == 0) {
                ReleaseText(value);
                value.m_text = const_cast<char*>(reinterpret_cast<const char*>(held));
            } else {
                memcpy(TakeText(value, length), held, length);
            }
        } else {
            char* text = TakeText(value, length);
            if (!io.Read(text, length, 1))
                memset(text, 0, length);
        }
    }
    return trace;
}

CDulmString QuoteAndWrap(const CDulmString& text, u32 width)
{
    const u32 startWidth = width;
    const u32 n = text.length();
    if (n < width)
        return CDulmString("\"") + text + "\"";

    std::string result;
    u32 w = width;
    bool widened = true;
    while (widened) {
        widened = false;
        result = "\n\"";
        u32 column = 0;
        u32 lines = 0;
        for (u32 i = 0; i < n; ++i) {
            if (lines > w) {
                if (lines > 3 * startWidth) {
                    result += " ....";
                    break;
                }
                // Too many lines: start again with wider ones.
                w = static_cast<u32>(w * 1.25);
                widened = true;
                break;
            }
            const char c = text[i];
            if (c == '\n') {
                result += c;
                column = 0;
                ++lines;
                if (i + 1 < n && text[i + 1] == '\r')
                    ++i;
                continue;
            }
            if (column >= w) {
                // Break after the last blank of the current line, so whole words move down.
                bool broken = false;
                for (u32 d = 3; d <= w && d <= result.size(); ++d) {
                    const char r = result[result.size() - d];
                    if (r == '\n' || r == '\r')
                        break;
                    if (r == ' ' || r == '\t') {
                        result.insert(result.size() - d + 1, "\\\n");
                        broken = true;
                        break;
                    }
                }
                if (!broken)
                    result += "\\\n";
                ++lines;
                column = 0;
            }
            result += c;
            ++column;
        }
    }
    result += '"';
    return ToDulm(result);
}

// ---- SImageBlock ----

SImageBlock::SImageBlock() : m_size(0), m_data(nullptr), m_ownsData(0) {}

SImageBlock::~SImageBlock()
{
    ReleaseBytes(m_data, m_ownsData);
}

void SImageBlock::Print(CDulmString& out, CDulmString* raw)
{
    TPointer p(m_pointer);
    if (p.GetValue() == 0)
        out = "NULL";
    else if (m_size == 0)
        out.Format("0x%llx", static_cast<unsigned long long>(p.GetValue()));
    else
        out.Format("~Image(%u bytes)~", m_size);
    if (raw)
        p.Print(*raw, nullptr);
}

CTrace& operator>>(CTrace& trace, SImageBlock& value)
{
    IOManager& io = *trace.GetIO();
    trace >> value.m_pointer;
    value.m_size = ReadSized<u32>(io, 0, 1);
    ReleaseBytes(value.m_data, value.m_ownsData);
    if (value.m_size) {
        gx_detail::CheckRecordedBytes(trace, value.m_size);
        ReadBytes(io, value.m_size, value.m_data, value.m_ownsData);
    }
    return trace;
}

// The bytes left are taken from the stream position, so any recorded width of
// GLint or of the pointer is followed. A block that does not fit ends the loop
// and is not kept (a damaged tail costs that draw its remaining blocks, not the
// load).
namespace {

void ReadBlocksTo(CTrace& trace, CallVector<SDataPtr*>& blocks, CallVector<int>* ids, bool withIds)
{
    const u64 idWidth = withIds ? gx_detail::RecordedWidth(trace, 17) : 0;
    const u64 head = idWidth + gx_detail::RecordedWidth(trace, 0) + 4;
    try {
        while (trace.GetPayloadLeft() >= head) {
            std::unique_ptr<SDataPtr> block(new SDataPtr);
            int id = -1;
            if (withIds) {
                TintType<17> recorded;
                trace >> recorded;
                id = recorded.GetValue();
            }
            // Refuses a size beyond the bytes left before reading any of them.
            trace >> *block;
            blocks.reserve(blocks.size() + 1);
            if (ids) {
                ids->reserve(ids->size() + 1);
                ids->push_back(id);
            }
            blocks.push_back(block.release());
        }
    } catch (...) {
        // The blocks read so far stay; the draw is played with them.
    }
}

} // namespace

void ReadDrawBlocks(CTrace& trace, CallVector<SDataPtr*>& blocks, CallVector<int>& ids, bool withIds)
{
    ReadBlocksTo(trace, blocks, &ids, withIds);
}

void ReadDrawBlocks(CTrace& trace, CallVector<SDataPtr*>& blocks)
{
    ReadBlocksTo(trace, blocks, nullptr, false);
}

void DeleteDrawBlocks(CallVector<SDataPtr*>& blocks)
{
    for (SDataPtr* block : blocks)
        delete block;
    blocks.clear();
}
