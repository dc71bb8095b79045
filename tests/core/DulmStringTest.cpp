/*
 * Pins down how CDulmString and its free helpers for formatting, trimming and paths behave at
 * their edges: embedded zeros, null and empty arguments, npos, and positions or counts beyond the
 * end. Tables of cases drive the searches, replacements, erasures, comparisons and path splits,
 * with the inputs printed when a row fails. Contents are compared through Str, which goes by the
 * stored length, so bytes behind a zero count too. Several expected values differ from
 * std::string, so check them here before swapping one class for the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/DulmString.h"

namespace {

const u32 npos = CDulmString::npos;

// Takes pointer and length, because a std::string made from the pointer alone would stop at the
// first zero: "a\0b" would come out as one byte instead of three.
std::string Str(const CDulmString& s)
{
    return std::string(s.c_str(), s.length());
}

TEST(DulmString, ConstructionAndEmbeddedZeros)
{
    CDulmString empty;
    EXPECT_EQ(0u, empty.length());
    EXPECT_EQ('\0', empty.c_str()[0]);

    // The cast gives the null the type const char*, which selects the character-pointer
    // constructor. Null must give an empty string that still has a readable terminator.
    CDulmString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(0u, fromNull.length());
    EXPECT_EQ('\0', fromNull.c_str()[0]);

    // The explicit 3 is what keeps the bytes behind the zero. Index 3 is then the terminator, one
    // past the contents.
    CDulmString withZero("a\0b", 3);
    EXPECT_EQ(3u, withZero.length());
    EXPECT_EQ('b', withZero[2]);
    EXPECT_EQ('\0', withZero.c_str()[3]);
    CDulmString copy(withZero);
    EXPECT_EQ(3u, copy.length());
    EXPECT_EQ(std::string("a\0b", 3), Str(copy));

    EXPECT_EQ("xxx", Str(CDulmString(3u, 'x')));
    // One number after the source is a start index that runs to the end; a second one limits the
    // count, so 1, 2 on "hello" gives "el".
    EXPECT_EQ("llo", Str(CDulmString(CDulmString("hello"), 2)));
    EXPECT_EQ("el", Str(CDulmString(CDulmString("hello"), 1, 2)));
}

TEST(DulmString, AppendToItselfDoubles)
{
    CDulmString s("abc");
    // Source and destination are the same object, so growing the buffer must not lose the bytes
    // still to be read. The length goes from 3 to 6, then to 12.
    s.append(s);
    EXPECT_EQ("abcabc", Str(s));
    s += s;
    EXPECT_EQ("abcabcabcabc", Str(s));
    // A range of itself, after the buffer already has room.
    s.reserve(100);
    // npos as a count means up to the end: from index 9 of 12 that leaves 3 bytes, which makes 15.
    s.append(s, 9, npos);
    EXPECT_EQ("abcabcabcabcabc", Str(s));
    // A range starting beyond the source appends nothing.
    s.append(CDulmString("xy"), 3, 1);
    EXPECT_EQ(15u, s.length());
}

TEST(DulmString, Find)
{
    // n is how many needle bytes take part, and a match must fit completely: "lo" from index 4 of
    // "hello" has one byte left and gives npos.
    struct Case { const char* text; const char* needle; u32 pos; u32 n; u32 expected; };
    const Case cases[] = {
        {"hello", "lo", 0, 2, 3},
        {"hello", "lo", 4, 2, npos},
        {"hello", "o", 4, 1, 4},
        {"hello", "hellos", 0, 6, npos},   // longer than the text
        {"aaab", "ab", 0, 2, 2},
        {"hello", "lx", 0, 1, 2},          // only the first n bytes count
        {"hello", nullptr, 0, 0, npos},
    };
    for (const Case& c : cases) {
        CDulmString s(c.text);
        EXPECT_EQ(c.expected, s.find(c.needle, c.pos, c.n)) << c.text << " / " << (c.needle ? c.needle : "null");
    }
}

TEST(DulmString, BackwardAndCountingSearches)
{
    CDulmString hello("hello");
    struct Case { char c; u32 pos; u32 expected; };
    // pos counts the characters skipped from the end; it is not an index. In "hello", 2 starts the
    // backward search at index 2 and finds that 'l', 4 leaves only the 'h', and 5 leaves nothing.
    const Case lastOf[] = {{'l', 0, 3}, {'l', 2, 2}, {'h', 4, 0}, {'h', 5, npos}, {'z', 0, npos}};
    for (const Case& c : lastOf)
        EXPECT_EQ(c.expected, hello.find_last_of(c.c, c.pos)) << c.c << " pos " << c.pos;

    // When nothing matches, find_next gives the length, here 5, and not npos, so callers must
    // compare with length(). The start index itself is examined, as the search from 3 shows.
    EXPECT_EQ(5u, hello.find_next(CDulmString("xyz")));
    EXPECT_EQ(2u, hello.find_next(CDulmString("l")));
    EXPECT_EQ(3u, hello.find_next(CDulmString("l"), 3));

    // The search moves on by one character after a match, not by the needle's length: "aa" is
    // found at 0, 1 and 2. Starting at 2 leaves one match.
    EXPECT_EQ(3u, CDulmString("aaaa").count_of(CDulmString("aa")));  // overlapping
    EXPECT_EQ(1u, CDulmString("aaaa").count_of(CDulmString("aa"), 2));

    CDulmString abab("abab");
    // The search runs downwards from the given index: at 3 there is no room for "ab", at 2 it
    // matches.
    EXPECT_EQ(2u, abab.find_previous(CDulmString("ab"), 3));
    EXPECT_EQ(npos, abab.find_previous(CDulmString("ab"), 1));  // index 0 is not examined
    EXPECT_EQ(npos, CDulmString("ab").find_previous(CDulmString("abc"), 5));

    // The argument is a set of characters, not a sequence: 'e' at 1 comes before the first 'l' at
    // 2. The calls below on "lo" and "lh" treat it the same way.
    EXPECT_EQ(1u, hello.find_first_of(CDulmString("le")));
    EXPECT_EQ(2u, hello.find_first_not_of("he"));
    EXPECT_EQ(npos, hello.find_first_not_of("ehlo"));
    EXPECT_EQ(1u, hello.find_last_not_of("lo"));
    EXPECT_EQ(3u, hello.find_last_not_of("o", 1));
    EXPECT_EQ(3u, hello.find_last_of(CDulmString("lh")));
    EXPECT_EQ(0u, hello.find_substring("he", 0, 2));
    EXPECT_EQ(npos, CDulmString("ab\0cd", 5).find_substring("cd", 0, 2));  // stops at the zero
}

TEST(DulmString, Replace)
{
    // With all false only the first match changes, so "abab" becomes "xab". The rows let the text
    // grow, shrink and vanish, and an empty search text must leave it unchanged instead of
    // matching everywhere.
    struct Case { const char* text; const char* find; const char* with; bool all; const char* expected; };
    const Case cases[] = {
        {"aaa", "a", "aa", true, "aaaaaa"},     // inserted text is not searched again
        {"aaa", "", "x", true, "aaa"},
        {"ab", "abc", "x", true, "ab"},
        {"", "a", "b", true, ""},
        {"abab", "ab", "x", false, "xab"},
        {"abab", "ab", "x", true, "xx"},
        {"abab", "b", "", true, "aa"},
        {"aaa", "a", "", true, ""},
        {"a.b.c", ".", "::", true, "a::b::c"},
        {"xyz", "q", "r", true, "xyz"},
    };
    for (const Case& c : cases) {
        CDulmString s(c.text);
        s.Replace(c.find, c.with, c.all);
        EXPECT_EQ(c.expected, Str(s)) << c.text << " '" << c.find << "' -> '" << c.with << "'";
    }

    CDulmString chars("a-b-c");
    chars.ReplaceChar('-', '+', false);
    EXPECT_EQ("a+b-c", Str(chars));
    chars.ReplaceChar('-', '+', true);
    EXPECT_EQ("a+b+c", Str(chars));
}

TEST(DulmString, Format)
{
    // A lambda without captures converts to a plain function pointer, so each row can carry its
    // own variadic argument list with the right types.
    struct Case { CDulmString (*make)(); const char* expected; };
    const Case cases[] = {
        {[] { return FormatString("%d-%s", 42, "x"); }, "42-x"},
        {[] { return FormatString("%llu", static_cast<unsigned long long>(0xFFFFFFFFFFFFFFFFull)); },
         "18446744073709551615"},
        {[] { return FormatString("0x%x", 0xdeadu); }, "0xdead"},
        {[] { return FormatString("%s", ""); }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Str(c.make()));

    // Texts longer than any scratch space come out whole.
    std::string big(100000, 'q');
    CDulmString s;
    s.Format("<%s>", big.c_str());
    EXPECT_EQ("<" + big + ">", Str(s));
    EXPECT_EQ(100002u, FormatString("<%s>", big.c_str()).length());
}

TEST(DulmString, FormatReusesTheBufferAndSurvivesSelfReference)
{
    CDulmString line;
    line.reserve(256);
    // The longest line is 34 characters and fits the 256 reserved, so the address must stay the
    // same through all 100 calls. A changed pointer means that Format gave up the buffer.
    const char* buffer = line.c_str();
    for (int i = 0; i < 100; ++i) {
        line.Format("Frame(P): %d Call:%d %s", i, i * 3, "glDrawArrays");
        ASSERT_EQ(buffer, line.c_str()) << "formatting reallocated at line " << i;
    }
    EXPECT_EQ("Frame(P): 99 Call:297 glDrawArrays", Str(line));

    CDulmString s("abc");
    // Both arguments point into the string that is being rewritten, so the old text has to be read
    // completely before its buffer is overwritten or released.
    s.Format("%s|%s", s.c_str(), s.c_str());
    EXPECT_EQ("abc|abc", Str(s));
    CDulmString copy = s.Format("%d", 7);
    EXPECT_EQ("7", Str(copy));
}

TEST(DulmString, EditingAndAccess)
{
    struct EraseCase { u32 pos; u32 count; const char* expected; };
    // Counts are cut to what is left: 9 from index 1 removes three characters. A position equal to
    // the length, 4 here, removes nothing.
    const EraseCase erases[] = {{1, 2, "ad"}, {2, npos, "ab"}, {1, 3, "a"}, {1, 9, "a"}, {4, 1, "abcd"}, {0, npos, ""}};
    for (const EraseCase& c : erases) {
        CDulmString s("abcd");
        s.erase(c.pos, c.count);
        EXPECT_EQ(c.expected, Str(s)) << c.pos << "," << c.count;
        EXPECT_EQ(strlen(c.expected), s.length());
    }

    CDulmString s("hello");
    EXPECT_EQ("he", Str(s.left(2)));
    EXPECT_EQ("hello", Str(s.left(9)));
    EXPECT_EQ("llo", Str(s.right(3)));
    EXPECT_EQ("hello", Str(s.right(5)));
    EXPECT_EQ("ell", Str(s.substr(1, 3)));
    EXPECT_EQ("", Str(s.substr(9)));

    char out[8] = "-------";
    // The arguments are destination, count and start index. The result is the requested 4, not the
    // 2 bytes written, and no terminator is added, so the dashes behind "lo" remain.
    EXPECT_EQ(4u, s.copy(out, 4, 3));  // only two bytes are left to copy
    EXPECT_EQ(std::string("lo-----"), std::string(out));

    s.resize(7, '!');
    EXPECT_EQ("hello!!", Str(s));
    s.resize(2, '!');
    EXPECT_EQ("he", Str(s));
    s.clear();
    EXPECT_EQ(0u, s.length());
    EXPECT_EQ("a+b", Str(CDulmString("a") + '+' + "b"));
    EXPECT_EQ("xyz", Str('x' + CDulmString("y") + CDulmString("z")));
}

TEST(DulmString, Compare)
{
    CDulmString hello("hello");
    // Both sides are cut to count before comparing, and the result is exactly -1, 0 or 1. For {3,
    // 9, "lox"} the range is "lo", a prefix of "lox", hence -1.
    struct Case { u32 pos; u32 count; const char* s; int expected; };
    const Case cases[] = {
        {0, 5, "hello", 0},
        {0, 3, "hel", 0},
        {0, 3, "help", 0},     // s is cut to count bytes too
        {0, 5, "hel", 1},      // this range is longer
        {3, 9, "lox", -1},     // this range is shorter
        {0, 5, "hellz", -1},
        {1, 2, "ea", 1},
        {9, 2, "", 0},         // a range past the end is empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, hello.compare(c.pos, c.count, c.s)) << c.pos << "," << c.count << " " << c.s;
    // The last argument limits s to "hel": a range of 3 is equal to it, while the whole "hello" is
    // longer and gives 1.
    EXPECT_EQ(0, hello.compare(0, 3, "helium", 3));
    EXPECT_EQ(1, hello.compare(0, 5, "helium", 3));

    // Bytes compare as signed chars.
    EXPECT_EQ(-1, CDulmString("\x80").compare(0, 1, "a"));
    EXPECT_TRUE(CDulmString("\x80") < CDulmString("a"));
    // Only the sign is checked for this overload, unlike the exact values above.
    EXPECT_GT(0, CDulmString("abc").compare("abd"));

    EXPECT_TRUE(hello == "hello");
    // Null is unequal to a string under both operators, and comparing with it must not read
    // through the pointer.
    EXPECT_FALSE(hello == static_cast<const char*>(nullptr));
    EXPECT_TRUE(hello != static_cast<const char*>(nullptr));
    EXPECT_TRUE(hello != CDulmString("hell"));
}

TEST(DulmString, TrimsAndPaths)
{
    struct TrimCase { const char* in; const char* start; const char* end; };
    const TrimCase trims[] = {
        {"  x ", "x ", "  x"},
        {"   ", "   ", "   "},      // nothing but blanks: unchanged
        {"\t\r\nab\n", "ab\n", "\t\r\nab"},
        {"", "", ""},
    };
    for (const TrimCase& c : trims) {
        EXPECT_EQ(c.start, Str(TrimStart(CDulmString(c.in)))) << "[" << c.in << "]";
        EXPECT_EQ(c.end, Str(TrimEnd(CDulmString(c.in)))) << "[" << c.in << "]";
    }

    struct PathCase { const char* path; const char* ext; const char* dir; const char* file; };
    // The extension keeps its dot, while the separator belongs to neither directory nor file name.
    // For "/x" the directory is therefore empty and the root slash is lost.
    const PathCase paths[] = {
        {"dir/name.ext", ".ext", "dir", "name.ext"},
        {"name", "", "", "name"},
        {"a\\b.c", ".c", "a", "b.c"},
        {"/x", "", "", "x"},
        {"a/b\\c/d", "", "a/b\\c", "d"},   // '/' wins over a backslash
    };
    for (const PathCase& c : paths) {
        CDulmString p(c.path);
        EXPECT_EQ(c.ext, Str(GetPathExtension(p))) << c.path;
        EXPECT_EQ(c.dir, Str(GetPathDirectory(p))) << c.path;
        EXPECT_EQ(c.file, Str(GetPathFileName(p))) << c.path;
    }
}

} // namespace
