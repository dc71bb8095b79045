#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Types.h"
#include "model/ApiTypeBase.h"

// The log line is built in one pass and written at once. When stdout's
// buffer has room for the whole line the line is built right there, as
// putc_unlocked writes, and nothing is copied; otherwise it goes into a kept
// buffer that only grows, written with one call. Once warm, logging allocates
// nothing. Room makes sure the pieces after it fit, so they are copied
// without a check each.
class CLineWriter
{
public:
    // `expected`: the room the line most likely needs; a longer line still fits.
    CLineWriter(std::vector<char>& buffer, size_t expected) : m_buffer(buffer), m_inPlace(false)
    {
#ifdef __GLIBC__
        // The end is at or before the next byte when stdout is unbuffered or
        // line-buffered: no room then.
        FILE* out = stdout;
        if (out->_IO_write_end - out->_IO_write_ptr >= static_cast<std::ptrdiff_t>(expected)) {
            m_inPlace = true;
            m_start = m_p = out->_IO_write_ptr;
            m_end = out->_IO_write_end;
            return;
        }
#endif
        m_start = m_p = buffer.data();
        m_end = buffer.data() + buffer.size();
        Room(expected);
    }

    void Room(size_t n)
    {
        if (static_cast<size_t>(m_end - m_p) < n)
            Grow(n);
    }
    void Put(const char* s, size_t n)
    {
        memcpy(m_p, s, n);
        m_p += n;
    }
    template <size_t N>
    void Put(const char (&s)[N])
    {
        Put(s, N - 1);
    }
    void Add(const char* s, size_t n)
    {
        Room(n);
        Put(s, n);
    }
    // "%d" of the value; room for 11 bytes must have been made.
    void PutInt(i32 value) { m_p = std::to_chars(m_p, m_end, value).ptr; }
    // The value's text written in place, when it prints that way: room for
    // SApiTypeBase::kPrintRoom bytes must have been made.
    bool PutValue(SApiTypeBase& value)
    {
        char* end = value.PrintInto(m_p);
        if (!end)
            return false;
        m_p = end;
        return true;
    }

    // The line goes out: nothing of it does before this.
    void Write()
    {
#ifdef __GLIBC__
        if (m_inPlace) {
            stdout->_IO_write_ptr = m_p;
            return;
        }
#endif
        fwrite_unlocked(m_start, 1, Length(), stdout);
    }

private:
    size_t Length() const { return static_cast<size_t>(m_p - m_start); }

    // Grown in the kept buffer; a line begun in stdout's buffer moves there.
    void Grow(size_t n)
    {
        const size_t at = Length();
        if (m_inPlace) {
            m_inPlace = false;
            if (m_buffer.size() < at + n)
                m_buffer.resize(at + n);
            memcpy(m_buffer.data(), m_start, at);
        } else {
            m_buffer.resize(std::max(m_buffer.size() * 2, at + n));
        }
        m_start = m_buffer.data();
        m_p = m_start + at;
        m_end = m_start + m_buffer.size();
    }

    std::vector<char>& m_buffer;
    bool m_inPlace;
    char* m_start;
    char* m_p;
    char* m_end;
};
