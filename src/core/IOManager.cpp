/*
 * Routes reads to a MemoryManager window and writes to a stdio file; m_readMode tells Tell and
 * Close which side is in use. m_window points at the process-wide window or at the one m_ownWindow
 * owns, so both change together. When opening or reading, window failures with codes 1 and 3 are
 * rethrown as IOManagerException, and other codes become false.
 */
#include "core/IOManager.h"

#include <sys/types.h>

IOManager::IOManager()
    : m_file(nullptr), m_sizeCache(0), m_window(&MemoryManager::Instance()), m_swap(0), m_readMode(1)
{
}

IOManager::~IOManager()
{
    if (m_file)
        fclose(m_file);
}

bool IOManager::Open(const CDulmString& name, bool read, bool whole)
{
    m_readMode = read ? 1 : 0;
    if (read) {
        if (whole) {
            m_ownWindow.reset(new MemoryManager());
            m_window = m_ownWindow.get();
        } else {
            // Repointed before the own window is destroyed, so m_window does not dangle.
            m_window = &MemoryManager::Instance();
            m_ownWindow.reset();
        }
        try {
            return whole ? m_window->OpenWhole(name) : m_window->Open(name);
        } catch (const MemoryManagerException& e) {
            if (e.m_code == 1 || e.m_code == 3)
                throw IOManagerException(e.m_code);
            return false;
        }
    }

    if (m_file)
        fclose(m_file);
    m_file = fopen(name.c_str(), "wb");
    if (!m_file)
        return false;
    m_name = name;
    off_t end = 0;
    if (fseeko(m_file, 0, SEEK_END) == 0)
        end = ftello(m_file);
    fseeko(m_file, 0, SEEK_SET);
    m_sizeCache = end > 0 ? static_cast<u32>(end) : 0;
    return true;
}

void IOManager::View(const u8* data, u32 size)
{
    m_readMode = 1;
    // An own window from an earlier open is reused, since MemoryManager::View releases its old
    // buffer first.
    if (!m_ownWindow)
        m_ownWindow.reset(new MemoryManager());
    m_window = m_ownWindow.get();
    m_window->View(data, size);
}

bool IOManager::OpenOwnWindow(const CDulmString& name)
{
    m_readMode = 1;
    m_ownWindow.reset(new MemoryManager());
    m_window = m_ownWindow.get();
    try {
        return m_window->Open(name);
    } catch (const MemoryManagerException& e) {
        if (e.m_code == 1 || e.m_code == 3)
            throw IOManagerException(e.m_code);
        return false;
    }
}

bool IOManager::Write(const void* buffer, u32 size)
{
    if (!m_file)
        return false;
    return fwrite(buffer, 1, size, m_file) == size;
}

u32 IOManager::Seek(u32 offset, int whence)
{
    return m_window->Seek(offset, whence);
}

void IOManager::ReadRecordHeaderSlow(u32 offset, u32& length, u16& id)
{
    Seek(offset, 0);
    // A read that fails gives 0, as the value readers do.
    u32 bytes = 0;
    length = Read(&bytes, 4, 1) ? bytes : 0;
    u16 type = 0;
    id = Read(&type, 2, 1) ? type : 0;
    // Must follow the Seek: one that refills the window forgets the record start, which would undo
    // this.
    m_window->KeepRecordFrom(offset);
}

u32 IOManager::WrittenSize() const
{
    if (!m_file)
        return 0;
    // ftello counts bytes still in the stdio buffer, so no flush is needed; its -1 on failure
    // gives 0.
    off_t at = ftello(m_file);
    return at > 0 ? static_cast<u32>(at) : 0;
}

void IOManager::Close()
{
    // Only the side in use is closed. For a reader on the process-wide window this closes it for
    // everyone sharing it.
    if (m_readMode) {
        m_window->Close();
    } else if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
}

bool IsInsideFile()
{
    const MemoryManager& window = MemoryManager::Instance();
    // With a size of 100, positions 1 to 99 give true, 0 and 100 false. Only the process-wide
    // window is asked, not a manager's own.
    return window.GetPosition() > 0 && window.GetPosition() < window.GetSize();
}
