#pragma once
// Builds trace files for tests, in memory or on disk.
//
//   TraceWriter w(14);                                    // header of version 14
//   w.Call(1001, w.Payload().I32(1, 0x3000).Pointer(0));  // {u32 len, u16 1001, payload}
//   w.Thread(7).Marker();
//   std::vector<u8> bytes = w.Bytes();                    // header + body [+ block] [+ footer]
//   w.WriteFile(path);
//
// Payloads are composed with PayloadBuilder: each typed append writes a value
// at the recorded width that the file's type-size table gives for its type
// index, and the layout appends (Block, String, Array..., AttribList,
// NativeWindow...) write what the value readers read. Per-call encoders are
// expected to be written on top of PayloadBuilder.
//
// Corrupt files: edit Header() (magic, byteOrderMark, typeCount...), write a
// record with a chosen length (RecordWithLength), write raw counts
// (ArrayHeader, BlockWithSize, StringWithLength), then Truncate() / Patch() the
// serialised bytes.
#include "core/Types.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Widths of the 33 API types as the recorder writes them (index 0 pointer,
// 1 EGLint, ... 31 GLuint64, 32 reserved).
const std::vector<i8>& DefaultTypeSizes();
// The table a header of this version carries by default: the 33 widths, or
// for version 7 their first 28 (type-table revision 1) or 27 (otherwise).
std::vector<i8> DefaultTypeSizes(u32 version, u32 typeTableRevision);

// Type indexes of the type-size table.
enum TraceType : int {
    kTypePointer = 0,
    kTypeEGLint = 1,
    kTypeEGLBoolean = 2,
    kTypeEGLenum = 3,
    kTypeEGLConfig = 4,
    kTypeEGLContext = 5,
    kTypeEGLDisplay = 6,
    kTypeEGLSurface = 7,
    kTypeEGLClientBuffer = 8,
    kTypeEGLNativeDisplayType = 9,
    kTypeEGLNativePixmapType = 10,
    kTypeEGLNativeWindowType = 11,
    kTypeGLenum = 12,
    kTypeGLboolean = 13,
    kTypeGLbitfield = 14,
    kTypeGLbyte = 15,
    kTypeGLshort = 16,
    kTypeGLint = 17,
    kTypeGLsizei = 18,
    kTypeGLubyte = 19,
    kTypeGLushort = 20,
    kTypeGLuint = 21,
    kTypeGLfloat = 22,
    kTypeGLclampf = 23,
    kTypeGLfixed = 24,
    kTypeGLintptr = 25,
    kTypeGLsizeiptr = 26,
    kTypeGLclampx = 27,
    kTypeEGLImageKHR = 28,
    kTypeGLeglImageOES = 29,
    kTypeGLint64 = 30,
    kTypeGLuint64 = 31,
};

// The default widths with these types at widths of their own.
inline std::vector<i8> TypeSizesWith(std::initializer_list<std::pair<TraceType, i8>> widths)
{
    std::vector<i8> sizes = DefaultTypeSizes();
    for (const auto& w : widths)
        sizes[w.first] = w.second;
    return sizes;
}

class PayloadBuilder {
public:
    explicit PayloadBuilder(std::vector<i8> typeSizes = DefaultTypeSizes());

    // ---- scalars at the table's width for typeIndex -------------------------
    // Width rules: 0 = the natural width, -n = n bytes of a signed type, a
    // narrower width keeps the low bytes, a wider one writes the value and then
    // pads (sign bytes for I32, zeros otherwise), as the reader skips them.
    // A typeIndex outside the table throws std::out_of_range.
    PayloadBuilder& U32(int typeIndex, u32 value);
    PayloadBuilder& I32(int typeIndex, i32 value);
    PayloadBuilder& U64(int typeIndex, u64 value);      // natural width 8
    PayloadBuilder& F32(int typeIndex, float value);    // the float's bits as a U32
    // A value at an explicit recorded width (for tests of the width rules).
    PayloadBuilder& AtWidth(int width, u64 value, int naturalWidth = 4, bool isSigned = false);

    // ---- fixed-width raw fields (little-endian) -----------------------------
    PayloadBuilder& RawU8(u8 v);
    PayloadBuilder& RawU16(u16 v);
    PayloadBuilder& RawU32(u32 v);
    PayloadBuilder& RawI32(i32 v) { return RawU32(static_cast<u32>(v)); }
    PayloadBuilder& RawU64(u64 v);
    PayloadBuilder& Bytes(const std::vector<u8>& bytes);
    PayloadBuilder& Bytes(const void* data, size_t size);
    PayloadBuilder& Append(const PayloadBuilder& other);

    // ---- value layouts -------------------------------------------------------
    // A client pointer or handle recorded as a pointer (type index 0).
    PayloadBuilder& Pointer(u64 address);
    // Data block: pointer, u32 size, the bytes (whenever size != 0).
    PayloadBuilder& Block(u64 address, const std::vector<u8>& bytes);
    // Block with a stated size that need not match the bytes that follow.
    PayloadBuilder& BlockWithSize(u64 address, u32 size, const std::vector<u8>& bytes = {});
    // Texture images read like blocks: pointer, u32 size, bytes when size != 0.
    PayloadBuilder& Image2D(u64 address, const std::vector<u8>& bytes) { return Block(address, bytes); }
    PayloadBuilder& Image3D(u64 address, const std::vector<u8>& bytes) { return Block(address, bytes); }
    // String: pointer, u32 length (characters, no terminator), the characters
    // only when both pointer and length are non-zero.
    PayloadBuilder& String(u64 address, const std::string& text);
    PayloadBuilder& StringWithLength(u64 address, u32 length, const std::string& text = {});
    // Length-prefixed string without a pointer (pixmap names): u32 length, chars.
    PayloadBuilder& CountedString(const std::string& text);

    // Arrays: pointer, u32 item count, then count*valuesPerItem elements at the
    // element type's width, only when pointer and count are both non-zero.
    // values.size() must be a multiple of valuesPerItem (a*b of the value type).
    PayloadBuilder& ArrayU32(int typeIndex, u64 address, const std::vector<u32>& values, u32 valuesPerItem = 1);
    PayloadBuilder& ArrayI32(int typeIndex, u64 address, const std::vector<i32>& values, u32 valuesPerItem = 1);
    PayloadBuilder& ArrayF32(int typeIndex, u64 address, const std::vector<float>& values, u32 valuesPerItem = 1);
    // Array of strings: pointer, count, then each item as String() writes it.
    struct StringItem {
        u64 address;
        std::string text;
    };
    PayloadBuilder& ArrayStrings(u64 address, const std::vector<StringItem>& items);
    // Just the pointer and a count, e.g. a huge count with nothing after it.
    PayloadBuilder& ArrayHeader(u64 address, u32 count);

    // Single-item pointer: pointer, then the item's values (no count) when the
    // pointer is non-zero.
    PayloadBuilder& ItemF32(int typeIndex, u64 address, const std::vector<float>& values);
    PayloadBuilder& ItemI32(int typeIndex, u64 address, const std::vector<i32>& values);

    // EGL attribute list: an EGLint array (type index 1). Give the terminator.
    PayloadBuilder& AttribList(u64 address, const std::vector<i32>& attribs)
    {
        return ArrayI32(kTypeEGLint, address, attribs);
    }
    // Native window descriptor of record layout 7: handle (index 11), then
    // width and height as 4 bytes each.
    PayloadBuilder& NativeWindow(u64 handle, i32 width, i32 height);
    // Layout 6: handle (index 11), then four u32 words.
    PayloadBuilder& NativeWindow6(u64 handle, const u32 (&words)[4]);
    // Native pixmap descriptor: handle (index 10), then a counted name.
    PayloadBuilder& NativePixmap(u64 handle, const std::string& name);

    // The recorded width of a type (throws std::out_of_range outside the table).
    int Width(int typeIndex) const;
    const std::vector<u8>& Data() const { return m_data; }
    size_t Size() const { return m_data.size(); }
    const std::vector<i8>& TypeSizes() const { return m_typeSizes; }

private:
    // Every value of an array or item through one of the scalar appends.
    template <typename T>
    PayloadBuilder& Array(PayloadBuilder& (PayloadBuilder::*put)(int, T), int typeIndex, u64 address,
                          const std::vector<T>& values, u32 valuesPerItem);
    template <typename T>
    PayloadBuilder& Item(PayloadBuilder& (PayloadBuilder::*put)(int, T), int typeIndex, u64 address,
                         const std::vector<T>& values);

    std::vector<i8> m_typeSizes;
    std::vector<u8> m_data;
};

// Header fields, written in the layout of its version (7..14; other numbers
// use the nearest layout). Public so tests can corrupt any of them.
struct TraceHeader {
    std::string magic = "Gandolex";   // written as exactly 8 bytes (cut or zero-padded)
    u32 byteOrderMark = 0xFFFE0100u;
    u32 version = 14;
    u8 recordedWithData = 1;
    u8 secondFlag = 0;                // version 11+
    u32 typeTableRevision = 2;
    std::vector<i8> typeSizes;        // empty: DefaultTypeSizes(version, revision)
    std::optional<i8> typeCount;      // version 8+: count byte; default typeSizes.size()
    std::vector<u32> overrides;       // version 13+
    struct Blob {
        u32 callNumber = 0;
        std::vector<u8> data;
        std::optional<u32> size;      // written size; default data.size()
    };
    std::vector<Blob> blobs;          // version 13+

    std::vector<i8> EffectiveTypeSizes() const;
    std::vector<u8> Serialise() const;
};

// Footer of version 12+: u8 19, u8 16, u64 render-state offset.
struct TraceFooter {
    enum Mode { kAuto, kNever, kAlways };
    Mode mode = kAuto;                // kAuto: written for version >= 12
    i8 check1 = 19;
    i8 check2 = 16;
    std::optional<u64> offset;        // default: start of the render-state block, or 0
};

class TraceWriter {
public:
    explicit TraceWriter(u32 version = 14);

    TraceHeader& Header() { return m_header; }
    const TraceHeader& Header() const { return m_header; }
    TraceFooter& Footer() { return m_footer; }

    // A payload builder using this file's type-size table (as it is now).
    PayloadBuilder Payload() const;

    // ---- body records: {u32 payload length, u16 type, payload} ---------------
    TraceWriter& Record(u16 type, const std::vector<u8>& payload);
    TraceWriter& Record(u16 type, const PayloadBuilder& payload) { return Record(type, payload.Data()); }
    TraceWriter& Call(u16 callId, const PayloadBuilder& payload) { return Record(callId, payload.Data()); }
    TraceWriter& Call(u16 callId, const std::vector<u8>& payload) { return Record(callId, payload); }
    // A record whose length field says `length` whatever the payload holds
    // (e.g. past the end of the file).
    TraceWriter& RecordWithLength(u16 type, u32 length, const std::vector<u8>& payload);
    TraceWriter& Thread(u64 threadId);          // type 1, u64 payload
    TraceWriter& Marker(u16 type = 2);          // types 2..5, empty payload
    TraceWriter& RawBody(const std::vector<u8>& bytes);

    // ---- render-state block (after the body, before the footer) --------------
    TraceWriter& RenderStateRecord(u16 type, const std::vector<u8>& payload);
    TraceWriter& RenderStateCall(u16 callId, const PayloadBuilder& payload)
    {
        return RenderStateRecord(callId, payload.Data());
    }

    // ---- corruption of the serialised file -----------------------------------
    TraceWriter& Truncate(size_t size);                              // keep the first `size` bytes
    TraceWriter& Patch(size_t offset, const std::vector<u8>& bytes); // overwrite (extends if needed)
    TraceWriter& PatchU32(size_t offset, u32 value);

    // ---- output ----------------------------------------------------------------
    std::vector<u8> Bytes() const;
    bool WriteFile(const std::string& path) const;
    size_t HeaderSize() const { return m_header.Serialise().size(); }
    // Offset in Bytes() of the n-th body record (0-based; raw body counts as one).
    size_t RecordOffset(size_t n) const;
    // Offset in Bytes() of the render-state block (body end).
    size_t RenderStateOffset() const;

private:
    TraceHeader m_header;
    TraceFooter m_footer;
    std::vector<std::vector<u8>> m_body;
    std::vector<u8> m_renderState;
    std::optional<size_t> m_truncate;
    struct PatchOp {
        size_t offset;
        std::vector<u8> bytes;
    };
    std::vector<PatchOp> m_patches;
};
