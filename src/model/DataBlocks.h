#pragma once

#include <cstdint>
#include <vector>

#include "core/DulmString.h"
#include "core/Types.h"
#include "model/CallArena.h"
#include "model/NamedTypes.h"

class CTrace;

// Client memory recorded with a call: the recorded address, then (when the
// trace carries client data) a byte count and the bytes. A value read from a
// trace held in memory points at its bytes in the file's block, which lives as
// long as the loaded trace; otherwise it owns a copy.

namespace gx_detail {

// Refuses a count or length read from the record that would need more bytes
// than the record has left (or than its whole payload): nothing is allocated
// for it. Throws std::logic_error "Size readed from memmory is greater than blocksize".
void CheckRecordedBytes(CTrace& trace, u64 bytes);

// Bytes a value of type-size entry `index` takes in the record (0 means 4).
u64 RecordedWidth(CTrace& trace, int index);

} // namespace gx_detail

class SDataPtr : public SApiTypeBase
{
public:
    SDataPtr();
    ~SDataPtr() override;
    SDataPtr(const SDataPtr&) = delete;
    SDataPtr& operator=(const SDataPtr&) = delete;
    // A draw call's client blocks are made with each reading of it.
    GX_CALL_ARENA_OPERATORS

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    virtual u8* GetData() { return m_data; }
    u32 GetSize() const { return m_size; }

    TPointer m_pointer;
    u32 m_size;
    u32 m_streamPos;   // stream position just after the bytes; 0 until read
    u8* m_data;        // null when no bytes were read; never written through
    u8 m_ownsData;     // m_data is a new[] copy
};

class SString : public SApiTypeBase
{
public:
    SString();
    ~SString() override;
    SString(const SString&) = delete;
    SString& operator=(const SString&) = delete;

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    // The whole text without carriage returns: no quotes, no cut.
    void Print(CDulmString& out) override;

    char* GetData() { return m_text; }
    // Identifies a shader text: where the trace holds it, the same every time
    // its call is read again (0 without a text).
    uintptr_t GetDataValue() const { return m_text ? m_textAt : 0; }
    // Keeps a private copy of length bytes plus a NUL; the stored length counts the NUL.
    void SetText(const char* text, u32 length);
    // A private text of length bytes, then a NUL, for the caller to fill; the
    // stored length counts the NUL.
    char* NewText(u32 length);

    TPointer m_pointer;
    u32 m_length;
    char* m_text;      // NUL-terminated; null when none was read
    u32 m_textAt;      // stream position of the recorded text
    u32 m_textBytes;   // m_text is a call-arena copy of this many bytes; 0 when it is the trace's own
};

// The log's multi-line form of a long text: quoted, broken at blanks near
// `width` columns, widened when it would take too many lines.
CDulmString QuoteAndWrap(const CDulmString& text, u32 width = 70);

// The pixels of a glTexImage2D/3D-style call. 2D and 3D images are read and
// printed alike; their types keep the calls' fields apart.
class SImageBlock : public SApiTypeBase
{
public:
    SImageBlock();
    ~SImageBlock() override;
    SImageBlock(const SImageBlock&) = delete;
    SImageBlock& operator=(const SImageBlock&) = delete;

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    u8* GetData() { return m_data; }

    TPointer m_pointer;
    u32 m_size;
    u8* m_data;        // null when the size is 0; never written through
    u8 m_ownsData;     // m_data is a new[] copy
};

class SImage2D : public SImageBlock
{
};

class SImage3D : public SImageBlock
{
};

// The client vertex blocks of a draw call and their indexes. It owns no block:
// the draw call that fills it deletes them. It prints an empty text.
template <typename T>
class SVectorData : public SApiTypeBase
{
public:
    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override
    {
        // The text replaces the previous value's; the buffer is kept.
        out.assign("", 0);
        if (raw)
            raw->assign("", 0);
    }
    CallVector<T>& GetVector() { return m_vector; }

    CallVector<T> m_vector;
};

CTrace& operator>>(CTrace& trace, SDataPtr& value);
CTrace& operator>>(CTrace& trace, SString& value);
CTrace& operator>>(CTrace& trace, SImageBlock& value);

// The client blocks that end a draw record, until the record ends: {array id
// (withIds: a GLint); recorded pointer; u32 size; size bytes}. Each block read
// is appended to `blocks` (owned by the caller, freed with DeleteDrawBlocks)
// and its id, or -1 without ids, to `ids`.
void ReadDrawBlocks(CTrace& trace, CallVector<SDataPtr*>& blocks, CallVector<int>& ids, bool withIds);
// The same for records whose blocks carry no ids and that keep none.
void ReadDrawBlocks(CTrace& trace, CallVector<SDataPtr*>& blocks);
void DeleteDrawBlocks(CallVector<SDataPtr*>& blocks);
