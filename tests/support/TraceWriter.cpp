/*
 * Assembles trace files byte by byte in little-endian order, including deliberately malformed
 * ones. PayloadBuilder appends values to one growing buffer at the widths its type table gives,
 * and TraceWriter frames such payloads as records after a header. Records, patches and the cut are
 * only stored as they are added. Bytes() joins header, body, render-state block and footer on each
 * call, then applies the patches and last the cut. Header and footer edits therefore take effect
 * until that call, but a builder keeps the type table it was given when it was made.
 */
#include "support/TraceWriter.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

const std::vector<i8>& DefaultTypeSizes()
{
    // Built once and alive for the whole program, so the returned reference can be kept.
    static const std::vector<i8> sizes = {
        4,  -4, 4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  1,  4,  -1, -2,
        -4, -4, 1,  2,  4,  4,  4,  -4, -4, -4, -4, 0,  -4, -4, -8, -8,
    };
    return sizes;
}

std::vector<i8> DefaultTypeSizes(u32 version, u32 typeTableRevision)
{
    const std::vector<i8>& all = DefaultTypeSizes();
    // Versions below 7 also take the short table, matching the header, which lays them out as
    // version 7.
    if (version > 7)
        return all;
    size_t n = typeTableRevision == 1 ? 28 : 27;
    return std::vector<i8>(all.begin(), all.begin() + n);
}

namespace {

void PutLE(std::vector<u8>& out, u64 v, size_t n)
{
    // n may be at most 8, because shifting a u64 by 64 bits or more is undefined. The value 0x3000
    // with n = 4 becomes 00 30 00 00.
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<u8>(v >> (8 * i)));
}

}  // namespace

// ---- PayloadBuilder -----------------------------------------------------------

PayloadBuilder::PayloadBuilder(std::vector<i8> typeSizes) : m_typeSizes(std::move(typeSizes)) {}

int PayloadBuilder::Width(int typeIndex) const
{
    // The negative check comes first, since the cast to size_t would turn -1 into a huge index.
    if (typeIndex < 0 || static_cast<size_t>(typeIndex) >= m_typeSizes.size()) {
        char msg[96];
        snprintf(msg, sizeof msg, "type index %d is not in the type-size table (%zu entries)", typeIndex,
                 m_typeSizes.size());
        throw std::out_of_range(msg);
    }
    // Returned with its sign, and possibly 0; AtWidth() turns it into a byte count.
    return m_typeSizes[typeIndex];
}

PayloadBuilder& PayloadBuilder::AtWidth(int width, u64 value, int naturalWidth, bool isSigned)
{
    size_t natural = static_cast<size_t>(naturalWidth);
    // Only the magnitude of a negative width matters here. Padding follows isSigned, not the sign
    // of the table entry.
    size_t w = width == 0 ? natural : static_cast<size_t>(width < 0 ? -width : width);
    // Covers equal and narrower widths: 0x12345 at width -2 is written as 45 23, losing the high
    // bits without an error.
    if (w <= natural) {
        PutLE(m_data, value, w);
        return *this;
    }
    PutLE(m_data, value, natural);
    // Tests the top bit of the natural width, not of the u64. For the i32 -2 at width 8, bit 31 is
    // set, so FE FF FF FF is followed by four FF bytes; the same bits through U32() are followed
    // by four zeros.
    bool negative = isSigned && natural > 0 && ((value >> (8 * natural - 1)) & 1u);
    m_data.insert(m_data.end(), w - natural, negative ? 0xFF : 0x00);
    return *this;
}

PayloadBuilder& PayloadBuilder::U32(int typeIndex, u32 value) { return AtWidth(Width(typeIndex), value, 4, false); }

PayloadBuilder& PayloadBuilder::I32(int typeIndex, i32 value)
{
    return AtWidth(Width(typeIndex), static_cast<u32>(value), 4, true);
}

PayloadBuilder& PayloadBuilder::U64(int typeIndex, u64 value)
{
    // Width 0 means the 4 bytes of the 32-bit value every scalar reader fills.
    int w = Width(typeIndex);
    // Without this substitution a table entry of 0 would make AtWidth() fall back to the natural
    // width and write 8 bytes.
    return AtWidth(w == 0 ? 4 : w, value, 8, false);
}

PayloadBuilder& PayloadBuilder::F32(int typeIndex, float value)
{
    u32 bits;
    // Copies the bit pattern rather than converting the number: 1.0f is stored as 0x3F800000, not
    // as 1.
    memcpy(&bits, &value, sizeof bits);
    return AtWidth(Width(typeIndex), bits, 4, false);
}

PayloadBuilder& PayloadBuilder::RawU8(u8 v)
{
    m_data.push_back(v);
    return *this;
}

PayloadBuilder& PayloadBuilder::RawU16(u16 v)
{
    PutLE(m_data, v, 2);
    return *this;
}

PayloadBuilder& PayloadBuilder::RawU32(u32 v)
{
    PutLE(m_data, v, 4);
    return *this;
}

PayloadBuilder& PayloadBuilder::RawU64(u64 v)
{
    PutLE(m_data, v, 8);
    return *this;
}

PayloadBuilder& PayloadBuilder::Bytes(const std::vector<u8>& bytes)
{
    m_data.insert(m_data.end(), bytes.begin(), bytes.end());
    return *this;
}

PayloadBuilder& PayloadBuilder::Bytes(const void* data, size_t size)
{
    const u8* p = static_cast<const u8*>(data);
    m_data.insert(m_data.end(), p, p + size);
    return *this;
}

// Takes over the finished bytes as they are. Values encoded with another type table keep the
// widths they were written at.
PayloadBuilder& PayloadBuilder::Append(const PayloadBuilder& other) { return Bytes(other.m_data); }

PayloadBuilder& PayloadBuilder::Pointer(u64 address) { return U64(kTypePointer, address); }

PayloadBuilder& PayloadBuilder::Block(u64 address, const std::vector<u8>& bytes)
{
    return BlockWithSize(address, static_cast<u32>(bytes.size()), bytes);
}

PayloadBuilder& PayloadBuilder::BlockWithSize(u64 address, u32 size, const std::vector<u8>& bytes)
{
    // The address does not decide whether bytes follow: a zero address with a non-empty vector
    // still writes them.
    Pointer(address).RawU32(size);
    return Bytes(bytes);
}

PayloadBuilder& PayloadBuilder::String(u64 address, const std::string& text)
{
    // A null string keeps its stated length but loses its characters: String(0, "abc") writes a
    // zero pointer, the length 3 and nothing more.
    return StringWithLength(address, static_cast<u32>(text.size()), address != 0 ? text : std::string());
}

PayloadBuilder& PayloadBuilder::StringWithLength(u64 address, u32 length, const std::string& text)
{
    // Neither address nor length is checked against the text, which is written in full even after
    // a zero pointer or a zero length.
    Pointer(address).RawU32(length);
    return Bytes(text.data(), text.size());
}

PayloadBuilder& PayloadBuilder::CountedString(const std::string& text)
{
    RawU32(static_cast<u32>(text.size()));
    return Bytes(text.data(), text.size());
}

namespace {

u32 ItemCount(size_t values, u32 valuesPerItem)
{
    // The zero test must stand first, since the remainder by zero is undefined. Six values at two
    // per item give 3, five throw, and an empty array gives 0.
    if (valuesPerItem == 0 || values % valuesPerItem != 0)
        throw std::invalid_argument("array values are not a whole number of items");
    return static_cast<u32>(values / valuesPerItem);
}

}  // namespace

PayloadBuilder& PayloadBuilder::ArrayHeader(u64 address, u32 count) { return Pointer(address).RawU32(count); }

// Shared body of the typed arrays; `put` is the scalar append that encodes each element, so
// elements follow the same width rules as single values.
template <typename T>
PayloadBuilder& PayloadBuilder::Array(PayloadBuilder& (PayloadBuilder::*put)(int, T), int typeIndex, u64 address,
                                      const std::vector<T>& values, u32 valuesPerItem)
{
    // Computed before anything is appended, so a bad value count throws with the payload
    // unchanged. A bad typeIndex is noticed only at the first element, after the header has been
    // written, and not at all when no element is written.
    u32 count = ItemCount(values.size(), valuesPerItem);
    ArrayHeader(address, count);
    // A null array still states its count: six values at two per item with address 0 write count 3
    // and no elements.
    if (address != 0 && count != 0)
        for (T v : values)
            (this->*put)(typeIndex, v);
    return *this;
}

PayloadBuilder& PayloadBuilder::ArrayU32(int typeIndex, u64 address, const std::vector<u32>& values,
                                         u32 valuesPerItem)
{
    return Array(&PayloadBuilder::U32, typeIndex, address, values, valuesPerItem);
}

PayloadBuilder& PayloadBuilder::ArrayI32(int typeIndex, u64 address, const std::vector<i32>& values,
                                         u32 valuesPerItem)
{
    return Array(&PayloadBuilder::I32, typeIndex, address, values, valuesPerItem);
}

PayloadBuilder& PayloadBuilder::ArrayF32(int typeIndex, u64 address, const std::vector<float>& values,
                                         u32 valuesPerItem)
{
    return Array(&PayloadBuilder::F32, typeIndex, address, values, valuesPerItem);
}

PayloadBuilder& PayloadBuilder::ArrayStrings(u64 address, const std::vector<StringItem>& items)
{
    ArrayHeader(address, static_cast<u32>(items.size()));
    // Each item brings its own address, so a null item inside a non-null array still takes up a
    // pointer and a length.
    if (address != 0)
        for (const StringItem& item : items)
            String(item.address, item.text);
    return *this;
}

// Like Array(), but without a count in the output, so the reader must know from the call how many
// values follow.
template <typename T>
PayloadBuilder& PayloadBuilder::Item(PayloadBuilder& (PayloadBuilder::*put)(int, T), int typeIndex, u64 address,
                                     const std::vector<T>& values)
{
    Pointer(address);
    if (address != 0)
        for (T v : values)
            (this->*put)(typeIndex, v);
    return *this;
}

PayloadBuilder& PayloadBuilder::ItemF32(int typeIndex, u64 address, const std::vector<float>& values)
{
    return Item(&PayloadBuilder::F32, typeIndex, address, values);
}

PayloadBuilder& PayloadBuilder::ItemI32(int typeIndex, u64 address, const std::vector<i32>& values)
{
    return Item(&PayloadBuilder::I32, typeIndex, address, values);
}

PayloadBuilder& PayloadBuilder::NativeWindow(u64 handle, i32 width, i32 height)
{
    // Only the handle depends on the type table; both dimensions stay 4 bytes whatever width the
    // table gives EGLint.
    return U64(kTypeEGLNativeWindowType, handle).RawI32(width).RawI32(height);
}

PayloadBuilder& PayloadBuilder::NativeWindow6(u64 handle, const u32 (&words)[4])
{
    U64(kTypeEGLNativeWindowType, handle);
    for (u32 w : words)
        RawU32(w);
    return *this;
}

PayloadBuilder& PayloadBuilder::NativePixmap(u64 handle, const std::string& name)
{
    return U64(kTypeEGLNativePixmapType, handle).CountedString(name);
}

// ---- TraceHeader ----------------------------------------------------------------

std::vector<i8> TraceHeader::EffectiveTypeSizes() const
{
    // An empty table stands for the default, so a header without type sizes cannot be produced by
    // clearing typeSizes.
    return typeSizes.empty() ? DefaultTypeSizes(version, typeTableRevision) : typeSizes;
}

std::vector<u8> TraceHeader::Serialise() const
{
    // Only the choice of fields is clamped. The version field below still gets the requested
    // number, so version 5 is laid out as 7 but says 5. With default fields, version 14 takes 64
    // bytes and version 7 takes 48.
    u32 layout = version < 7 ? 7 : (version > 14 ? 14 : version);
    std::vector<i8> sizes = EffectiveTypeSizes();
    std::vector<u8> out;
    std::string m = magic;
    m.resize(8, '\0');
    out.insert(out.end(), m.begin(), m.end());
    PutLE(out, byteOrderMark, 4);
    PutLE(out, version, 4);
    out.push_back(recordedWithData);
    if (layout >= 11)
        out.push_back(secondFlag);
    PutLE(out, typeTableRevision, 4);
    // An explicit typeCount changes this byte alone; the loop below still writes the whole table,
    // so the two can be made to disagree.
    if (layout >= 8)
        out.push_back(static_cast<u8>(typeCount ? *typeCount : static_cast<i8>(sizes.size())));
    for (i8 s : sizes)
        out.push_back(static_cast<u8>(s));
    if (layout >= 13) {
        PutLE(out, overrides.size(), 4);
        for (u32 o : overrides)
            PutLE(out, o, 4);
        PutLE(out, blobs.size(), 4);
        for (const Blob& b : blobs) {
            PutLE(out, b.callNumber, 4);
            // A stated size does not cut or pad the data that follows.
            PutLE(out, b.size ? *b.size : static_cast<u32>(b.data.size()), 4);
            out.insert(out.end(), b.data.begin(), b.data.end());
        }
    }
    return out;
}

// ---- TraceWriter ------------------------------------------------------------------

TraceWriter::TraceWriter(u32 version) { m_header.version = version; }

// The table is copied now, so set the header's version, revision and typeSizes before building
// payloads.
PayloadBuilder TraceWriter::Payload() const { return PayloadBuilder(m_header.EffectiveTypeSizes()); }

TraceWriter& TraceWriter::RecordWithLength(u16 type, u32 length, const std::vector<u8>& payload)
{
    std::vector<u8> rec;
    // The length leaves out its own 4 bytes and the 2 of the type, so a record takes payload size
    // + 6 bytes.
    PutLE(rec, length, 4);
    PutLE(rec, type, 2);
    rec.insert(rec.end(), payload.begin(), payload.end());
    // Each record stays a separate entry, which lets RecordOffset() find its start by adding up
    // sizes.
    m_body.push_back(std::move(rec));
    return *this;
}

TraceWriter& TraceWriter::Record(u16 type, const std::vector<u8>& payload)
{
    return RecordWithLength(type, static_cast<u32>(payload.size()), payload);
}

TraceWriter& TraceWriter::Thread(u64 threadId)
{
    std::vector<u8> p;
    PutLE(p, threadId, 8);
    return Record(1, p);
}

TraceWriter& TraceWriter::Marker(u16 type) { return Record(type, std::vector<u8>()); }

TraceWriter& TraceWriter::RawBody(const std::vector<u8>& bytes)
{
    m_body.push_back(bytes);
    return *this;
}

TraceWriter& TraceWriter::RenderStateRecord(u16 type, const std::vector<u8>& payload)
{
    // Same framing as a body record, but kept in one flat buffer, so these records do not count in
    // RecordOffset().
    PutLE(m_renderState, payload.size(), 4);
    PutLE(m_renderState, type, 2);
    m_renderState.insert(m_renderState.end(), payload.begin(), payload.end());
    return *this;
}

TraceWriter& TraceWriter::Truncate(size_t size)
{
    // A later call replaces the earlier size.
    m_truncate = size;
    return *this;
}

TraceWriter& TraceWriter::Patch(size_t offset, const std::vector<u8>& bytes)
{
    // Patches add up and are applied in call order, so a later one wins where they overlap.
    // Offsets count from the start of the whole file, header included.
    m_patches.push_back({offset, bytes});
    return *this;
}

TraceWriter& TraceWriter::PatchU32(size_t offset, u32 value)
{
    std::vector<u8> b;
    PutLE(b, value, 4);
    return Patch(offset, b);
}

size_t TraceWriter::RecordOffset(size_t n) const
{
    // Measured from the header as it is now; changing the version or table afterwards moves every
    // record. With a default version 14 header, record 0 starts at 64, and after one Thread()
    // record of 14 bytes record 1 starts at 78.
    size_t off = HeaderSize();
    // An n past the last record yields the end of the body, which RenderStateOffset() relies on.
    for (size_t i = 0; i < n && i < m_body.size(); ++i)
        off += m_body[i].size();
    return off;
}

size_t TraceWriter::RenderStateOffset() const { return RecordOffset(m_body.size()); }

std::vector<u8> TraceWriter::Bytes() const
{
    std::vector<u8> out = m_header.Serialise();
    for (const std::vector<u8>& rec : m_body)
        out.insert(out.end(), rec.begin(), rec.end());
    // Taken before the block is appended, because the footer points to the block's first byte.
    size_t blockStart = out.size();
    out.insert(out.end(), m_renderState.begin(), m_renderState.end());
    // Auto mode looks at the stated version, not the clamped layout, so versions above 14 get a
    // footer too.
    bool footer = m_footer.mode == TraceFooter::kAlways ||
                  (m_footer.mode == TraceFooter::kAuto && m_header.version >= 12);
    if (footer) {
        out.push_back(static_cast<u8>(m_footer.check1));
        out.push_back(static_cast<u8>(m_footer.check2));
        // Without render-state records the offset is 0 rather than the body's end, unless the test
        // set its own.
        u64 offset = m_footer.offset ? *m_footer.offset : (m_renderState.empty() ? 0 : blockStart);
        PutLE(out, offset, 8);
    }
    for (const PatchOp& p : m_patches) {
        // Grows the file with zeros up to the patch's end, so the copy below stays within the
        // buffer.
        if (out.size() < p.offset + p.bytes.size())
            out.resize(p.offset + p.bytes.size(), 0);
        memcpy(out.data() + p.offset, p.bytes.data(), p.bytes.size());
    }
    // Runs last, so it can also cut off patched bytes and the footer. A size at or beyond the end
    // changes nothing.
    if (m_truncate && *m_truncate < out.size())
        out.resize(*m_truncate);
    return out;
}

bool TraceWriter::WriteFile(const std::string& path) const
{
    std::vector<u8> bytes = Bytes();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so the file is closed even after a short write. Its
    // result counts because buffered data may fail only when flushed there. On failure a partial
    // file can remain.
    return fclose(f) == 0 && ok;
}
