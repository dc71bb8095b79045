#pragma once

#include <cstdio>
#include <cstring>

#include "core/DulmString.h"
#include "core/Types.h"

// Codes: 1 out of range (a seek outside the file), 3 the file could not
// deliver the bytes asked for.
struct MemoryManagerException
{
    explicit MemoryManagerException(int code) : m_code(code) {}
    int m_code;
};

// The process-wide read window over the open trace: at most 20 MiB of the file
// is held at a time, so a streamed trace of any length plays in bounded memory.
// A refill reads one chunk past the pending read, or what that read needs when
// it is more, so a trace of small records keeps about one chunk of the buffer
// resident; it starts at the record being read where that keeps its header.
// A read larger than the window is served from the file directly. A trace
// held in memory has a window of its own that maps the whole file, read-only
// (OpenWhole): its bytes stay where they are until the window closes, so
// values may point at them instead of copying them (HeldBytes).
class MemoryManager
{
public:
    static const u32 kWindowSize = 0x1400000;
    static constexpr u32 kRefillSize = 0x100000;
    static const u32 kNotLoaded = 0xFFFFFFFFu;

    static MemoryManager& Instance();

    MemoryManager();
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    bool Open(const CDulmString& name);
    // The whole file mapped as the window; the file itself is closed again.
    // Throws as Open does.
    bool OpenWhole(const CDulmString& name);
    // Whole window only: the next size bytes, where they lie, and the position
    // moved past them; null in a sliding window, which moves its bytes. Throws
    // code 3 when the file ends before them.
    const u8* HeldBytes(u32 size)
    {
        if (!m_whole)
            return nullptr;
        if (static_cast<u64>(m_offsetInWindow) + size > m_windowFill)
            throw MemoryManagerException(3);
        const u8* at = m_buffer + m_offsetInWindow;
        m_offsetInWindow += size;
        m_position = m_windowStart + m_offsetInWindow;
        return at;
    }
    GX_HOT_INLINE bool Read(void* buffer, u32 size)
    {
        // Hot path of every typed read: a single copy out of the loaded bytes.
        // One test: the window is empty (fill 0) without a buffer, and
        // kNotLoaded plus any size lies past every fill.
        if (static_cast<u64>(m_offsetInWindow) + size <= m_windowFill) {
            // Most values are 4 bytes, and every record's ID 2: a fixed-size
            // copy is a single move.
            if (size == 4)
                memcpy(buffer, m_buffer + m_offsetInWindow, 4);
            else if (size == 2)
                memcpy(buffer, m_buffer + m_offsetInWindow, 2);
            else
                memcpy(buffer, m_buffer + m_offsetInWindow, size);
            m_offsetInWindow += size;
            m_position = m_windowStart + m_offsetInWindow;
            return true;
        }
        return ReadSlow(buffer, size);
    }
    u32 Seek(u32 offset, int whence);
    // The window moved to offset, holding at least need bytes (when the file
    // has them) and at most its capacity.
    bool Refill(u32 offset, u32 need = 0);
    void Allocate(u32 capacity);
    bool LoadFromMemory(const void* data, u32 size, bool reset);
    u32 GetSize() const { return m_fileSize; }
    // Whether the bytes [offset, offset + size) are loaded: reading them costs no file access.
    bool Holds(u64 offset, u64 size) const
    {
        return m_buffer && m_windowStart != kNotLoaded && offset >= m_windowStart &&
               offset + size <= static_cast<u64>(m_windowStart) + m_windowFill;
    }
    // A record's header (its length, then its ID) at offset, read as Seek, a
    // 4-byte and a 2-byte Read would, when the window holds its 6 bytes; the
    // position is left after it. False, with nothing moved, when it does not.
    bool ReadHeaderAt(u32 offset, u32& length, u16& id)
    {
        if (!Holds(offset, 6) || m_offsetInWindow == kNotLoaded)
            return false;
        const u8* at = m_buffer + (offset - m_windowStart);
        memcpy(&length, at, 4);
        memcpy(&id, at + 4, 2);
        m_offsetInWindow = offset - m_windowStart + 6;
        m_position = offset + 6;
        m_recordStart = offset;
        return true;
    }
    // The record being read starts at offset: a refill while the rest of it
    // is read starts there, when that lies less than a refill back and the
    // window holds both, so that its header stays in the window (the log's
    // thread finds it there).
    void KeepRecordFrom(u32 offset) { m_recordStart = offset; }
    u32 GetPosition() const { return m_position; }
    // The loaded bytes [offset, offset + size), or null when they are not all loaded.
    const u8* BytesAt(u64 offset, u32 size) const
    {
        return Holds(offset, size) ? m_buffer + (offset - m_windowStart) : nullptr;
    }
    // Bytes held elsewhere read as a whole file of their own, without a copy;
    // they must outlive the reading.
    void View(const u8* data, u32 size);
    void Close();

private:
    bool ReadSlow(void* buffer, u32 size);
    bool ReadDirect(void* buffer, u32 size);
    // size bytes of the file at offset, or false.
    bool ReadFile(void* buffer, u32 size, u32 offset);
    // Opens the file and takes its size; throws code 1 for 4 GiB and more.
    bool OpenFile(const CDulmString& name);
    // Frees or unmaps the window's bytes.
    void ReleaseBuffer();

    u8* m_buffer;
    u32 m_windowStart;
    u32 m_capacity;
    u32 m_windowFill;
    u32 m_position;
    u32 m_offsetInWindow;
    FILE* m_file;
    u32 m_fileSize;
    CDulmString m_name;
    u32 m_recordStart;  // see KeepRecordFrom; kNotLoaded for none
    u8 m_whole;  // the window maps the whole file (OpenWhole), or views bytes (View)
    u8 m_viewed;  // the bytes are not this window's own (View)
};
