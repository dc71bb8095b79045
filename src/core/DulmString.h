#pragma once

#include <cstring>

#include "core/Types.h"

// Byte string with an explicit length and a terminating zero, used for all text.
// The buffer is malloc-managed and kept at the exact size it needs; the contents
// may hold zero bytes (length, not the terminator, bounds them).
class CDulmString
{
public:
    static const u32 npos = 0xFFFFFFFFu;

    CDulmString();
    CDulmString(const char* s, u32 count = npos);
    CDulmString(const CDulmString& s, u32 pos = 0, u32 count = npos);
    CDulmString(u32 count, char ch);
    CDulmString(char ch);
    virtual ~CDulmString();

    // Inline while the text fits: values print through it for every logged call.
    CDulmString& assign(const char* s, u32 n)
    {
        if (s && n < m_capacity) {
            memmove(m_data, s, n);
            m_length = n;
            m_data[n] = 0;
            return *this;
        }
        return AssignSlow(s, n);
    }
    CDulmString& assign(const char* s);
    CDulmString& assign(const CDulmString& s);
    CDulmString& assign(const CDulmString& s, u32 pos, u32 count);
    CDulmString& assign(u32 count, char ch);

    CDulmString& operator=(const char* s);
    CDulmString& operator=(const CDulmString& s);
    CDulmString& operator=(char ch);

    void clear();
    void reserve(u32 n);
    void resize(u32 n, char ch);

    CDulmString& append(const char* s, u32 n);
    CDulmString& append(const char* s);
    CDulmString& append(const CDulmString& s);
    CDulmString& append(const CDulmString& s, u32 pos, u32 count);
    CDulmString& append(u32 count, char ch);
    void push_back(char ch);

    CDulmString& operator+=(const char* s);
    CDulmString& operator+=(const CDulmString& s);
    CDulmString& operator+=(char ch);

    const char* c_str() const { return m_data; }
    const char* data() const { return m_data; }
    u32 length() const { return m_length; }
    u32 size() const { return m_length; }
    char& operator[](u32 i) { return m_data[i]; }
    const char& operator[](u32 i) const { return m_data[i]; }

    u32 copy(char* dst, u32 count, u32 pos) const;
    CDulmString substr(u32 pos, u32 count = npos) const;
    CDulmString left(u32 n) const;
    CDulmString right(u32 n) const;
    CDulmString& erase(u32 pos, u32 count = npos);

    int compare(const CDulmString& s) const;
    int compare(const char* s) const;
    int compare(u32 pos, u32 count, const char* s) const;
    int compare(u32 pos, u32 count, const char* s, u32 sCount) const;

    bool operator==(const CDulmString& s) const;
    bool operator==(const char* s) const;
    bool operator!=(const CDulmString& s) const;
    bool operator!=(const char* s) const;
    bool operator<(const CDulmString& s) const;

    // Forward searches start at pos; backward ones start pos bytes before the end.
    u32 find(const char* s, u32 pos, u32 n) const;
    u32 find(const CDulmString& s, u32 pos = 0) const;
    u32 find_substring(const char* s, u32 pos, u32 n) const;
    u32 find_first_of(char c, u32 pos = 0) const;
    u32 find_first_of(const CDulmString& set, u32 pos = 0) const;
    u32 find_first_not_of(const char* set, u32 pos = 0) const;
    u32 find_first_not_of(const CDulmString& set, u32 pos = 0) const;
    u32 find_last_of(char c, u32 pos = 0) const;
    u32 find_last_of(const CDulmString& set, u32 pos = 0) const;
    u32 find_last_not_of(const char* set, u32 pos = 0) const;
    u32 find_last_not_of(const CDulmString& set, u32 pos = 0) const;
    u32 count_of(const CDulmString& s, u32 pos = 0) const;
    u32 find_next(const CDulmString& s, u32 pos = 0) const;      // length() when absent
    u32 find_previous(const CDulmString& s, u32 pos) const;      // index 0 is never examined

    // printf into this string; the buffer is reused when it is big enough.
    CDulmString& Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void Replace(const char* find, const char* with, bool all);
    void ReplaceChar(char find, char with, bool all);

private:
    bool MatchAt(u32 i, const char* s, u32 n) const;
    CDulmString& AssignSlow(const char* s, u32 n);

    char* m_data;
    u32 m_length;
    u32 m_capacity;
};

CDulmString operator+(const CDulmString& a, const CDulmString& b);
CDulmString operator+(const CDulmString& a, const char* b);
CDulmString operator+(const CDulmString& a, char b);
CDulmString operator+(const char* a, const CDulmString& b);
CDulmString operator+(char a, const CDulmString& b);

CDulmString FormatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The calling thread's formatting buffer is freed (a thread that ends).
void ReleaseFormatScratch();

CDulmString TrimStart(const CDulmString& s);
CDulmString TrimEnd(const CDulmString& s);
CDulmString GetPathExtension(const CDulmString& path);
CDulmString GetPathDirectory(const CDulmString& path);
CDulmString GetPathFileName(const CDulmString& path);
