#pragma once

#include <cstdio>
#include <memory>

#include "core/DulmString.h"
#include "core/MemoryManager.h"
#include "core/Types.h"

// Codes as for MemoryManagerException: 1 out of range, 3 a read of the file failed.
struct IOManagerException
{
    explicit IOManagerException(int code) : m_code(code) {}
    int m_code;
};

// File access of the trace reader and the stream readers. Reading goes through
// the shared read window, so only one trace is streamed at a time, or through
// a window of its own that maps the whole file (a trace held in memory);
// writing goes to a plain file.
class IOManager
{
public:
    IOManager();
    ~IOManager();
    IOManager(const IOManager&) = delete;
    IOManager& operator=(const IOManager&) = delete;

    // whole: reading through a window of this manager's own that maps the whole file.
    bool Open(const CDulmString& name, bool read, bool whole = false);
    GX_HOT_INLINE bool Read(void* buffer, u32 size, u32 count)
    {
        (void)count;
        try {
            return m_window->Read(buffer, size);
        } catch (const MemoryManagerException& e) {
            if (e.m_code == 1 || e.m_code == 3)
                throw IOManagerException(e.m_code);
            return false;
        }
    }
    // The next size bytes where the window keeps them until it closes; null
    // when it may move them (see MemoryManager::HeldBytes).
    const u8* HeldBytes(u32 size)
    {
        try {
            return m_window->HeldBytes(size);
        } catch (const MemoryManagerException& e) {
            throw IOManagerException(e.m_code);
        }
    }
    // Reading of bytes held elsewhere (MemoryManager::View), positioned at 0.
    void View(const u8* data, u32 size);
    // Reading through a sliding window of this manager's own, not the
    // process-wide one (a second reader of a streamed file). Throws as Open.
    bool OpenOwnWindow(const CDulmString& name);
    // The loaded bytes [offset, offset + size) where the window holds them, or null.
    const u8* BytesAt(u64 offset, u32 size) const { return m_window->BytesAt(offset, size); }
    // A record's header at offset (its length, then its ID), read as a Seek
    // there and a 4-byte and a 2-byte Read would; the position is left after
    // it. Throws as they do. While the rest of the record is read, a refill
    // keeps the header in the window where it can (MemoryManager::KeepRecordFrom).
    void ReadRecordHeader(u32 offset, u32& length, u16& id)
    {
        if (!m_window->ReadHeaderAt(offset, length, id))
            ReadRecordHeaderSlow(offset, length, id);
    }
    bool Write(const void* buffer, u32 size);
    u32 Seek(u32 offset, int whence);
    u32 Size() const { return m_window->GetSize(); }
    u32 Tell() const { return m_readMode ? m_window->GetPosition() : WrittenSize(); }
    void Close();
    u8& SwapFlag() { return m_swap; }
    u8 SwapFlag() const { return m_swap; }

private:
    // Tell of a file being written.
    u32 WrittenSize() const;
    void ReadRecordHeaderSlow(u32 offset, u32& length, u16& id);

    FILE* m_file;
    u32 m_sizeCache;
    CDulmString m_name;
    MemoryManager* m_window;
    std::unique_ptr<MemoryManager> m_ownWindow;  // the whole-file window, when open
    u8 m_swap;
    u8 m_readMode;
};

// True while the window's position lies strictly inside the open file.
bool IsInsideFile();
