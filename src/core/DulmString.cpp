/*
 * Implements a growable byte string on a malloc buffer, with printf formatting, trimming and path
 * splitting built on top. Constructors start from a null buffer and go through assign, which
 * leaves at least one allocated byte holding the terminator, so the other methods read m_data
 * without a null check. m_capacity counts the terminator, and a growing append allocates just what
 * the new text needs. compare and the equality operators stop at the first zero byte, while find
 * and append go by m_length. Formatted text is written to a per-thread scratch buffer and then
 * copied into a string.
 */
#include "core/DulmString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

const char kTrimSet[] = " \t\t\n\r";

char* AllocBytes(size_t n)
{
    char* p = static_cast<char*>(malloc(n));
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Lengths and capacities are 32-bit; n + 1 must still fit.
void CheckLength(u64 n)
{
    // Takes 64 bits so that callers can check a size_t or a sum before narrowing it. npos itself
    // is refused because it also marks "not found".
    if (n >= CDulmString::npos)
        throw std::length_error("CDulmString: length out of range");
}

// Orders bytes as signed char whatever plain char is on the platform, so 0xE9 counts as -23 and
// sorts before 'A'. Text behind an embedded zero has no say.
int SignedCompare(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        signed char ca = static_cast<signed char>(*a);
        signed char cb = static_cast<signed char>(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// One scratch buffer shared by every format: a log line per played call must not
// cost a malloc/free pair. Formatting goes through it rather than straight into the
// target so that arguments pointing into the target stay valid. One a thread;
// the buffer is deliberately never destroyed so that formatting from static
// destructors at exit stays safe.
thread_local char* g_scratch = nullptr;
// Kept in step with g_scratch: zero means no buffer, so the next reserve allocates one.
thread_local size_t g_scratchSize = 0;
const size_t kScratchKeep = 64 * 1024;

// Old contents are dropped, since formatting starts afresh. Allocating before freeing keeps the
// old buffer and its size valid if AllocBytes throws.
void ScratchReserve(size_t n)
{
    if (g_scratchSize >= n)
        return;
    char* p = AllocBytes(n);
    free(g_scratch);
    g_scratch = p;
    g_scratchSize = n;
}

// Formats into the scratch buffer; returns the length, or -1 on an encoding error.
int FormatScratch(const char* fmt, va_list ap)
{
    ScratchReserve(1024);
    va_list again;
    // The first vsnprintf uses up ap, so a second pass needs its own copy.
    va_copy(again, ap);
    int n = vsnprintf(g_scratch, g_scratchSize, fmt, ap);
    // The result leaves out the terminator, so one equal to the size is already cut short: 1024
    // characters need 1025 bytes and a second pass.
    if (n >= 0 && static_cast<size_t>(n) >= g_scratchSize) {
        ScratchReserve(static_cast<size_t>(n) + 1);
        n = vsnprintf(g_scratch, g_scratchSize, fmt, again);
    }
    va_end(again);
    return n;
}

// A one-off huge text should not pin its memory for the rest of the run.
void ScratchTrim()
{
    // A text of 65535 characters fills 65536 bytes and keeps its buffer; with one character more
    // the buffer is freed.
    if (g_scratchSize > kScratchKeep) {
        free(g_scratch);
        g_scratch = nullptr;
        g_scratchSize = 0;
    }
}

} // namespace

void ReleaseFormatScratch()
{
    free(g_scratch);
    g_scratch = nullptr;
    g_scratchSize = 0;
}

CDulmString::CDulmString() : m_data(nullptr), m_length(0), m_capacity(0)
{
    // Not a no-op: with capacity 0 this reaches AssignSlow, which allocates the single byte for
    // the terminator.
    assign(nullptr, 0);
}

CDulmString::CDulmString(const char* s, u32 count) : m_data(nullptr), m_length(0), m_capacity(0)
{
    // npos means "up to the terminator"; with another count, s may hold zero bytes and needs no
    // terminator.
    if (count == npos)
        assign(s);
    else
        assign(s, count);
}

CDulmString::CDulmString(const CDulmString& s, u32 pos, u32 count)
    : m_data(nullptr), m_length(0), m_capacity(0)
{
    assign(s, pos, count);
}

CDulmString::CDulmString(u32 count, char ch) : m_data(nullptr), m_length(0), m_capacity(0)
{
    assign(count, ch);
}

CDulmString::CDulmString(char ch) : m_data(nullptr), m_length(0), m_capacity(0)
{
    assign(1, ch);
}

CDulmString::~CDulmString()
{
    free(m_data);
}

CDulmString& CDulmString::AssignSlow(const char* s, u32 n)
{
    if (!s)
        n = 0;
    CheckLength(n);
    // Capacity includes the terminator: 4 bytes hold 3 characters, and a fourth needs a new buffer
    // of 5.
    if (m_capacity <= n) {
        // s may point into the old buffer: free it only after the copy.
        char* fresh = AllocBytes(static_cast<size_t>(n) + 1);
        if (n)
            memcpy(fresh, s, n);
        free(m_data);
        m_data = fresh;
        m_capacity = n + 1;
    } else if (n) {
        memmove(m_data, s, n);
    }
    m_length = n;
    m_data[n] = 0;
    return *this;
}

CDulmString& CDulmString::assign(const char* s)
{
    size_t n = s ? strlen(s) : 0;
    CheckLength(n);
    return assign(s, static_cast<u32>(n));
}

CDulmString& CDulmString::assign(const CDulmString& s)
{
    return assign(s.m_data, s.m_length);
}

// A pos past the end gives empty text, and count is cut to what is left: pos 2, count 9 of "abcde"
// gives "cde". s may be this same string.
CDulmString& CDulmString::assign(const CDulmString& s, u32 pos, u32 count)
{
    if (pos > s.m_length)
        pos = s.m_length;
    u32 avail = s.m_length - pos;
    return assign(s.m_data + pos, count < avail ? count : avail);
}

CDulmString& CDulmString::assign(u32 count, char ch)
{
    CheckLength(count);
    if (m_capacity <= count) {
        char* fresh = AllocBytes(static_cast<size_t>(count) + 1);
        free(m_data);
        m_data = fresh;
        m_capacity = count + 1;
    }
    memset(m_data, ch, count);
    m_length = count;
    m_data[count] = 0;
    return *this;
}

CDulmString& CDulmString::operator=(const char* s)
{
    return assign(s);
}

CDulmString& CDulmString::operator=(const CDulmString& s)
{
    if (this != &s)
        assign(s.m_data, s.m_length);
    return *this;
}

CDulmString& CDulmString::operator=(char ch)
{
    return assign(1, ch);
}

// Gives the memory back and starts again with a one-byte buffer, whereas resize to 0 keeps the
// capacity.
void CDulmString::clear()
{
    free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    assign(nullptr, 0);
}

// Never shrinks, and leaves text and length alone. reserve(10) makes the capacity 11. It pays
// before a run of appends, which would otherwise reallocate each time they outgrow the buffer.
void CDulmString::reserve(u32 n)
{
    if (m_capacity > n)
        return;
    CheckLength(n);
    char* grown = static_cast<char*>(realloc(m_data, static_cast<size_t>(n) + 1));
    if (!grown)
        throw std::bad_alloc();
    // Stored only after the check, as a failed realloc leaves the old block allocated and still
    // owned by m_data.
    m_data = grown;
    m_capacity = n + 1;
}

void CDulmString::resize(u32 n, char ch)
{
    if (n > m_length) {
        append(n - m_length, ch);
    } else {
        m_length = n;
        m_data[n] = 0;
    }
}

CDulmString& CDulmString::append(const char* s, u32 n)
{
    if (!s || n == 0)
        return *this;
    // Summed in 64 bits so that two long lengths cannot wrap before the check. Adding 2 bytes to
    // "abc" needs 3 + 2 + 1 = 6.
    u64 needed = static_cast<u64>(m_length) + n + 1;
    CheckLength(needed - 1);
    if (m_capacity < needed) {
        // s may point into the old buffer (appending a string to itself).
        char* fresh = AllocBytes(static_cast<size_t>(needed));
        memcpy(fresh, m_data, m_length);
        memcpy(fresh + m_length, s, n);
        free(m_data);
        m_data = fresh;
        m_capacity = static_cast<u32>(needed);
    } else {
        memmove(m_data + m_length, s, n);
    }
    m_length += n;
    m_data[m_length] = 0;
    return *this;
}

CDulmString& CDulmString::append(const char* s)
{
    if (!s)
        return *this;
    size_t n = strlen(s);
    CheckLength(n);
    return append(s, static_cast<u32>(n));
}

CDulmString& CDulmString::append(const CDulmString& s)
{
    return append(s.m_data, s.m_length);
}

CDulmString& CDulmString::append(const CDulmString& s, u32 pos, u32 count)
{
    if (pos > s.m_length)
        return *this;
    u32 avail = s.m_length - pos;
    return append(s.m_data + pos, count < avail ? count : avail);
}

CDulmString& CDulmString::append(u32 count, char ch)
{
    if (count == 0)
        return *this;
    u64 needed = static_cast<u64>(m_length) + count + 1;
    CheckLength(needed - 1);
    if (m_capacity < needed) {
        char* fresh = AllocBytes(static_cast<size_t>(needed));
        memcpy(fresh, m_data, m_length);
        free(m_data);
        m_data = fresh;
        m_capacity = static_cast<u32>(needed);
    }
    memset(m_data + m_length, ch, count);
    m_length += count;
    m_data[m_length] = 0;
    return *this;
}

void CDulmString::push_back(char ch)
{
    append(1, ch);
}

CDulmString& CDulmString::operator+=(const char* s)
{
    return append(s);
}

CDulmString& CDulmString::operator+=(const CDulmString& s)
{
    return append(s);
}

CDulmString& CDulmString::operator+=(char ch)
{
    return append(1, ch);
}

// Writes no terminator, and nothing at all when pos is at or past the end.
u32 CDulmString::copy(char* dst, u32 count, u32 pos) const
{
    if (pos < m_length) {
        u32 avail = m_length - pos;
        memcpy(dst, m_data + pos, count < avail ? count : avail);
    }
    return count;
}

CDulmString CDulmString::substr(u32 pos, u32 count) const
{
    return CDulmString(*this, pos, count);
}

CDulmString CDulmString::left(u32 n) const
{
    return n >= m_length ? *this : substr(0, n);
}

CDulmString CDulmString::right(u32 n) const
{
    return n >= m_length ? *this : substr(m_length - n, n);
}

CDulmString& CDulmString::erase(u32 pos, u32 count)
{
    if (pos >= m_length)
        return *this;
    // The 64-bit sum keeps a large count from wrapping to a small one; a range that reaches the
    // end is a plain cut.
    if (count == npos || static_cast<u64>(pos) + count >= m_length) {
        m_length = pos;
        m_data[pos] = 0;
        return *this;
    }
    // The + 1 moves the terminator too: erase(1, 2) on "abcdef" moves 4 bytes, "def" and the zero,
    // giving "adef".
    memmove(m_data + pos, m_data + pos + count, m_length - pos - count + 1);
    m_length -= count;
    return *this;
}

int CDulmString::compare(const CDulmString& s) const
{
    return SignedCompare(m_data, s.m_data);
}

// Null compares as empty text here, whereas operator== is false for null even on an empty string.
int CDulmString::compare(const char* s) const
{
    return SignedCompare(m_data, s ? s : "");
}

// count bounds both sides: compare(1, 2, "bcd") on "abcd" sees "bc" twice and gives 0.
int CDulmString::compare(u32 pos, u32 count, const char* s) const
{
    return compare(pos, count, s, count);
}

// strnlen ends s at its first zero byte or at sCount, while this string's part may run over zeros.
// If the common bytes are equal, the shorter side is the smaller one. A pos past the end gives an
// empty part.
int CDulmString::compare(u32 pos, u32 count, const char* s, u32 sCount) const
{
    u32 avail = pos < m_length ? m_length - pos : 0;
    u32 mine = count < avail ? count : avail;
    u32 theirs = s ? static_cast<u32>(strnlen(s, sCount)) : 0;
    u32 common = mine < theirs ? mine : theirs;
    const char* a = m_data + (pos < m_length ? pos : m_length);
    for (u32 i = 0; i < common; ++i) {
        signed char ca = static_cast<signed char>(a[i]);
        signed char cb = static_cast<signed char>(s[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (mine == theirs)
        return 0;
    return mine > theirs ? 1 : -1;
}

// Texts that differ only behind an embedded zero count as equal, in line with compare.
bool CDulmString::operator==(const CDulmString& s) const
{
    return strcmp(m_data, s.m_data) == 0;
}

bool CDulmString::operator==(const char* s) const
{
    return s && strcmp(m_data, s) == 0;
}

bool CDulmString::operator!=(const CDulmString& s) const
{
    return !(*this == s);
}

bool CDulmString::operator!=(const char* s) const
{
    return !(*this == s);
}

bool CDulmString::operator<(const CDulmString& s) const
{
    return SignedCompare(m_data, s.m_data) < 0;
}

bool CDulmString::MatchAt(u32 i, const char* s, u32 n) const
{
    return static_cast<u64>(i) + n <= m_length && memcmp(m_data + i, s, n) == 0;
}

u32 CDulmString::find(const char* s, u32 pos, u32 n) const
{
    if (!s || n > m_length)
        return npos;
    // The 64-bit index keeps i + n from wrapping when pos is npos. An empty pattern matches at pos
    // unless pos is past the end.
    for (u64 i = pos; i + n <= m_length; ++i) {
        if (memcmp(m_data + i, s, n) == 0)
            return static_cast<u32>(i);
    }
    return npos;
}

u32 CDulmString::find(const CDulmString& s, u32 pos) const
{
    return find(s.m_data, pos, s.m_length);
}

u32 CDulmString::find_substring(const char* s, u32 pos, u32 n) const
{
    // Only the text before the first zero byte is searched, where find covers the full length.
    size_t textLength = strlen(m_data);
    if (!s || n > textLength)
        return npos;
    for (u64 i = pos; i + n <= textLength; ++i) {
        if (memcmp(m_data + i, s, n) == 0)
            return static_cast<u32>(i);
    }
    return npos;
}

u32 CDulmString::find_first_of(char c, u32 pos) const
{
    for (u32 i = pos; i < m_length; ++i) {
        if (m_data[i] == c)
            return i;
    }
    return npos;
}

u32 CDulmString::find_first_of(const CDulmString& set, u32 pos) const
{
    for (u32 i = pos; i < m_length; ++i) {
        if (memchr(set.m_data, m_data[i], set.m_length))
            return i;
    }
    return npos;
}

u32 CDulmString::find_first_not_of(const char* set, u32 pos) const
{
    size_t setLength = set ? strlen(set) : 0;
    for (u32 i = pos; i < m_length; ++i) {
        // A null or empty set excludes nothing, so the byte at pos is itself the answer.
        if (!setLength || !memchr(set, m_data[i], setLength))
            return i;
    }
    return npos;
}

u32 CDulmString::find_first_not_of(const CDulmString& set, u32 pos) const
{
    for (u32 i = pos; i < m_length; ++i) {
        if (!memchr(set.m_data, m_data[i], set.m_length))
            return i;
    }
    return npos;
}

// pos counts bytes skipped at the end, but the result is an index from the front: on "a.b.c" with
// pos 2 the scan starts at index 2 and finds the dot at 1.
u32 CDulmString::find_last_of(char c, u32 pos) const
{
    if (pos >= m_length)
        return npos;
    // The test decrements before the body runs, so index 0 is examined and the loop then ends.
    for (u32 i = m_length - pos; i-- > 0;) {
        if (m_data[i] == c)
            return i;
    }
    return npos;
}

u32 CDulmString::find_last_of(const CDulmString& set, u32 pos) const
{
    if (pos >= m_length)
        return npos;
    for (u32 i = m_length - pos; i-- > 0;) {
        if (memchr(set.m_data, m_data[i], set.m_length))
            return i;
    }
    return npos;
}

u32 CDulmString::find_last_not_of(const char* set, u32 pos) const
{
    if (pos >= m_length)
        return npos;
    size_t setLength = set ? strlen(set) : 0;
    for (u32 i = m_length - pos; i-- > 0;) {
        if (!setLength || !memchr(set, m_data[i], setLength))
            return i;
    }
    return npos;
}

u32 CDulmString::find_last_not_of(const CDulmString& set, u32 pos) const
{
    if (pos >= m_length)
        return npos;
    for (u32 i = m_length - pos; i-- > 0;) {
        if (!memchr(set.m_data, m_data[i], set.m_length))
            return i;
    }
    return npos;
}

u32 CDulmString::count_of(const CDulmString& s, u32 pos) const
{
    if (s.m_length == 0)
        return 0;
    u32 count = 0;
    // Steps by one byte, so overlapping matches count: "aa" occurs 3 times in "aaaa".
    for (u64 i = pos; i + s.m_length <= m_length; ++i) {
        if (memcmp(m_data + i, s.m_data, s.m_length) == 0)
            ++count;
    }
    return count;
}

// Giving the length when nothing is found lets the result serve directly as the end of a slice.
u32 CDulmString::find_next(const CDulmString& s, u32 pos) const
{
    u32 at = find(s, pos);
    return at == npos ? m_length : at;
}

u32 CDulmString::find_previous(const CDulmString& s, u32 pos) const
{
    if (s.m_length > m_length)
        return npos;
    // The highest start at which s still fits; a larger pos, npos included, is lowered to it.
    u32 last = m_length - s.m_length;
    for (u32 i = pos < last ? pos : last; i >= 1; --i) {
        if (MatchAt(i, s.m_data, s.m_length))
            return i;
    }
    return npos;
}

CDulmString& CDulmString::Format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = FormatScratch(fmt, ap);
    va_end(ap);
    if (n < 0)
        assign(nullptr, 0);
    else
        assign(g_scratch, static_cast<u32>(n));
    // Must follow the copy, as it may free g_scratch.
    ScratchTrim();
    return *this;
}

// This string stays untouched until the final assign, so find and with may point into its buffer.
// An empty or null find changes nothing; a null with deletes the matches.
void CDulmString::Replace(const char* find, const char* with, bool all)
{
    if (m_length == 0 || !find)
        return;
    size_t findLength = strlen(find);
    if (findLength == 0 || findLength > m_length)
        return;
    u32 flen = static_cast<u32>(findLength);
    size_t withLength = with ? strlen(with) : 0;
    CheckLength(withLength);

    // One pass gives the same text as rebuilding after each match and resuming
    // behind the inserted text: the inserted text is never searched again.
    CDulmString out;
    // Index of the first source byte not yet in out. Replacing "." by "--" in "a.b.c", the matches
    // at 1 and 3 set it to 2 and 4, and the tail "c" completes "a--b--c".
    u32 copied = 0;
    u64 i = 0;
    bool replaced = false;
    while (i + flen <= m_length) {
        if (memcmp(m_data + i, find, flen) != 0) {
            ++i;
            continue;
        }
        out.append(m_data + copied, static_cast<u32>(i) - copied);
        out.append(with, static_cast<u32>(withLength));
        // Skipping the whole match rules out overlaps: "aa" in "aaa" is replaced once and the last
        // "a" stays.
        i += flen;
        copied = static_cast<u32>(i);
        replaced = true;
        if (!all)
            break;
    }
    if (!replaced)
        return;
    out.append(m_data + copied, m_length - copied);
    assign(out);
}

void CDulmString::ReplaceChar(char find, char with, bool all)
{
    for (u32 i = 0; i < m_length; ++i) {
        if (m_data[i] == find) {
            m_data[i] = with;
            if (!all)
                return;
        }
    }
}

CDulmString operator+(const CDulmString& a, const CDulmString& b)
{
    CDulmString r(a);
    r.append(b);
    return r;
}

CDulmString operator+(const CDulmString& a, const char* b)
{
    CDulmString r(a);
    r.append(b);
    return r;
}

CDulmString operator+(const CDulmString& a, char b)
{
    CDulmString r(a);
    r.append(1, b);
    return r;
}

CDulmString operator+(const char* a, const CDulmString& b)
{
    CDulmString r(a);
    r.append(b);
    return r;
}

CDulmString operator+(char a, const CDulmString& b)
{
    CDulmString r(1, a);
    r.append(b);
    return r;
}

CDulmString FormatString(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = FormatScratch(fmt, ap);
    va_end(ap);
    // The text must be copied before ScratchTrim; an encoding error gives an empty string.
    CDulmString r(n < 0 ? "" : g_scratch, n < 0 ? 0u : static_cast<u32>(n));
    ScratchTrim();
    return r;
}

CDulmString TrimStart(const CDulmString& s)
{
    u32 first = s.find_first_not_of(kTrimSet);
    return first == CDulmString::npos ? s : s.substr(first);
}

CDulmString TrimEnd(const CDulmString& s)
{
    u32 last = s.find_last_not_of(kTrimSet);
    // last is an index, so the length to keep is one more: "ab \n" gives 1 and keeps 2 bytes.
    return last == CDulmString::npos ? s : s.substr(0, last + 1);
}

CDulmString GetPathExtension(const CDulmString& path)
{
    u32 dot = path.find_last_of('.');
    // The dot stays in the result: "a.txt" gives ".txt".
    return dot == CDulmString::npos ? CDulmString() : path.substr(dot);
}

namespace {
// A slash wins over a backslash wherever they stand: "a/b\c" is split at 1. Backslashes count only
// in a path without a slash.
u32 LastSeparator(const CDulmString& path)
{
    u32 at = path.find_last_of('/');
    return at != CDulmString::npos ? at : path.find_last_of('\\');
}
} // namespace

// The separator goes to neither part: "dir/x" splits into "dir" and "x" with GetPathFileName.
// Without a separator the directory is empty and the whole path is the file name.
CDulmString GetPathDirectory(const CDulmString& path)
{
    u32 at = LastSeparator(path);
    return at == CDulmString::npos ? CDulmString() : path.substr(0, at);
}

CDulmString GetPathFileName(const CDulmString& path)
{
    u32 at = LastSeparator(path);
    return at == CDulmString::npos ? path : path.substr(at + 1);
}
