#include "core/MemoryManager.h"

#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

MemoryManager& MemoryManager::Instance()
{
    static MemoryManager instance;
    return instance;
}

MemoryManager::MemoryManager()
    : m_buffer(nullptr),
      m_windowStart(kNotLoaded),
      m_capacity(kWindowSize),
      m_windowFill(0),
      m_position(0),
      m_offsetInWindow(kNotLoaded),
      m_file(nullptr),
      m_fileSize(0),
      m_recordStart(kNotLoaded),
      m_whole(0),
      m_viewed(0)
{
}

MemoryManager::~MemoryManager()
{
    if (m_file)
        fclose(m_file);
    ReleaseBuffer();
}

void MemoryManager::ReleaseBuffer()
{
    if (m_whole && !m_viewed)
        munmap(m_buffer, m_capacity);
    else if (!m_whole)
        free(m_buffer);
    m_buffer = nullptr;
    m_whole = 0;
    m_viewed = 0;
}

bool MemoryManager::OpenFile(const CDulmString& name)
{
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
    // Nothing of an earlier file may be served from the window.
    m_windowStart = kNotLoaded;
    m_recordStart = kNotLoaded;
    m_offsetInWindow = kNotLoaded;
    m_windowFill = 0;
    m_position = 0;
    m_fileSize = 0;

    m_file = fopen(name.c_str(), "rb");
    if (!m_file)
        return false;
    m_name = name;

    off_t size = -1;
    if (fseeko(m_file, 0, SEEK_END) == 0)
        size = ftello(m_file);
    if (size < 0 || static_cast<u64>(size) > 0xFFFFFFFFull || fseeko(m_file, 0, SEEK_SET) != 0) {
        // File positions are 32-bit: a file of 4 GiB or more cannot be addressed.
        fclose(m_file);
        m_file = nullptr;
        throw MemoryManagerException(1);
    }
    m_fileSize = static_cast<u32>(size);
    return true;
}

bool MemoryManager::Open(const CDulmString& name)
{
    if (!OpenFile(name))
        return false;
    // A mapped window is read-only: the sliding one is a buffer of its own.
    if (!m_buffer || m_whole)
        Allocate(kWindowSize);
    Refill(0);
    return true;
}

bool MemoryManager::OpenWhole(const CDulmString& name)
{
    if (!OpenFile(name))
        return false;
    const u32 size = m_fileSize;
    // Mapped, not read: the pages come from the file cache without a copy.
    void* mapped = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(m_file), 0) : MAP_FAILED;
    fclose(m_file);
    m_file = nullptr;
    // An empty file has nothing to read, as at the end of any file.
    if (mapped == MAP_FAILED)
        throw MemoryManagerException(3);
    ReleaseBuffer();
    m_buffer = static_cast<u8*>(mapped);
    m_capacity = size;
    m_whole = 1;
    m_windowStart = 0;
    m_offsetInWindow = 0;
    m_position = 0;
    m_windowFill = size;
    return true;
}

bool MemoryManager::ReadSlow(void* buffer, u32 size)
{
    if (!m_buffer)
        return false;
    if (size > m_capacity)
        return ReadDirect(buffer, size);
    if (size == 0)
        return true;

    if (m_offsetInWindow == kNotLoaded || static_cast<u64>(m_offsetInWindow) + size > m_windowFill) {
        // The window holds the file up to its end already: the request runs past it.
        if (m_offsetInWindow != kNotLoaded &&
            static_cast<u64>(m_windowStart) + m_windowFill >= m_fileSize)
            throw MemoryManagerException(3);
        const u32 at = m_position;
        // From the record's start where it began less than a refill before:
        // a record read across the window's end keeps its header readable,
        // and at most a refill's worth of bytes is read twice.
        const bool keep = m_recordStart != kNotLoaded && m_recordStart <= at && at - m_recordStart <= kRefillSize &&
                          static_cast<u64>(at - m_recordStart) + size <= m_capacity;
        const u32 from = keep ? m_recordStart : at;
        Refill(from, at - from + std::max(size, std::min(kRefillSize, m_capacity)));
        m_offsetInWindow = at - from;
        m_position = at;
        if (static_cast<u64>(m_offsetInWindow) + size > m_windowFill)
            throw MemoryManagerException(3);
    }
    memcpy(buffer, m_buffer + m_offsetInWindow, size);
    m_offsetInWindow += size;
    m_position = m_windowStart + m_offsetInWindow;
    return true;
}

bool MemoryManager::ReadDirect(void* buffer, u32 size)
{
    // A block larger than the window comes straight from the file, so the
    // window (and a streamed trace's memory) stays at its size.
    if (!m_file || m_offsetInWindow == kNotLoaded || static_cast<u64>(m_position) + size > m_fileSize)
        throw MemoryManagerException(3);
    const u32 at = m_position;
    // The window is left as it was when the file fails.
    if (!ReadFile(buffer, size, at))
        throw MemoryManagerException(3);
    // An empty window at the new position: the next read refills it there.
    m_windowStart = at + size;
    m_windowFill = 0;
    m_offsetInWindow = 0;
    m_position = at + size;
    return true;
}

u32 MemoryManager::Seek(u32 offset, int whence)
{
    if (m_offsetInWindow == kNotLoaded || offset >= m_fileSize)
        throw MemoryManagerException(1);
    u64 target;
    switch (whence) {
    case 0: target = offset; break;
    case 1: target = static_cast<u64>(m_position) + offset; break;
    case 2: target = static_cast<u64>(m_fileSize) - offset; break;
    default: throw MemoryManagerException(1);
    }
    if (target >= m_fileSize)
        throw MemoryManagerException(1);

    if (m_windowStart != kNotLoaded && target >= m_windowStart &&
        target <= static_cast<u64>(m_windowStart) + m_capacity) {
        m_offsetInWindow = static_cast<u32>(target - m_windowStart);
        m_position = static_cast<u32>(target);
    } else {
        Refill(static_cast<u32>(target));
        // Away from the record being read.
        m_recordStart = kNotLoaded;
    }
    return m_position;
}

bool MemoryManager::ReadFile(void* buffer, u32 size, u32 offset)
{
    // Positioned reads: one system call a refill, and no stdio buffer between.
    u8* to = static_cast<u8*>(buffer);
    while (size) {
        const ssize_t got = pread(fileno(m_file), to, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        size -= static_cast<u32>(got);
        offset += static_cast<u32>(got);
    }
    return true;
}

bool MemoryManager::Refill(u32 offset, u32 need)
{
    if (!m_file || !m_buffer || offset >= m_fileSize)
        throw MemoryManagerException(3);
    // Every refill fills the buffer from its start: pages past the largest
    // fill are never touched, so they take no memory.
    u32 n = std::max(need, std::min(kRefillSize, m_capacity));
    n = std::min(n, m_capacity);
    if (static_cast<u64>(n) + offset > m_fileSize)
        n = m_fileSize - offset;

    // Until the bytes have arrived the window holds nothing.
    m_windowStart = offset;
    m_windowFill = 0;
    m_offsetInWindow = 0;
    m_position = offset;
    if (!ReadFile(m_buffer, n, offset))
        throw MemoryManagerException(3);
    m_windowFill = n;
    return true;
}

void MemoryManager::Allocate(u32 capacity)
{
    ReleaseBuffer();
    m_buffer = static_cast<u8*>(malloc(capacity ? capacity : 1));
    m_capacity = m_buffer ? capacity : 0;
    m_windowStart = kNotLoaded;
    m_recordStart = kNotLoaded;
    m_position = kNotLoaded;
    m_offsetInWindow = kNotLoaded;
    m_windowFill = 0;
    if (!m_buffer)
        throw std::bad_alloc();
}

bool MemoryManager::LoadFromMemory(const void* data, u32 size, bool reset)
{
    if (reset) {
        m_fileSize = size;
        Allocate(size);
        m_windowStart = 0;
        m_offsetInWindow = 0;
    }
    if (!m_buffer || m_offsetInWindow == kNotLoaded ||
        static_cast<u64>(m_offsetInWindow) + size > m_capacity)
        return false;
    if (size)
        memcpy(m_buffer + m_offsetInWindow, data, size);
    if (reset) {
        m_position = 0;
        m_offsetInWindow = 0;
        m_windowFill = size;
    } else {
        m_offsetInWindow += size;
        m_position = m_windowStart + m_offsetInWindow;
        if (m_offsetInWindow > m_windowFill)
            m_windowFill = m_offsetInWindow;
    }
    return true;
}

void MemoryManager::Close()
{
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
    ReleaseBuffer();
    m_capacity = kWindowSize;
    m_windowStart = kNotLoaded;
    m_recordStart = kNotLoaded;
    m_offsetInWindow = kNotLoaded;
    m_windowFill = 0;
    m_position = 0;
    m_fileSize = 0;
}

void MemoryManager::View(const u8* data, u32 size)
{
    ReleaseBuffer();
    m_buffer = const_cast<u8*>(data);
    m_viewed = 1;
    m_whole = 1;
    m_capacity = size;
    m_fileSize = size;
    m_windowStart = 0;
    m_offsetInWindow = 0;
    m_position = 0;
    m_windowFill = size;
}
