#include <gtest/gtest.h>

#include "core/CallFamily.h"

namespace {

// Every lookup takes the first family whose range holds an ID: ranges that
// overlapped would send one family's records or calls to another.
TEST(CallFamilyTest, RangesOfTheRegisteredFamiliesDoNotOverlapAndPlayOnlyWhatTheyRead)
{
    u32 count = 0;
    for (const SCallFamily* const* f = g_callFamilies; *f; ++f, ++count) {
        const SCallFamily& a = **f;
        EXPECT_TRUE(a.read.Holds(a.played.first) && a.read.Holds(a.played.last)) << a.read.first;
        EXPECT_TRUE(a.create && a.play && a.name && a.traits) << a.read.first;
        for (const SCallFamily* const* g = f + 1; *g; ++g)
            EXPECT_FALSE((*g)->read.first <= a.read.last && a.read.first <= (*g)->read.last)
                << a.read.first << " and " << (*g)->read.first;
    }
    EXPECT_EQ(5u, count);
}

TEST(CallFamilyTest, IdsFindTheirFamilyByReadAndPlayedRange)
{
    struct Case
    {
        u32 id;
        bool read;
        bool played;
    };
    // EGL reads to 1200 but plays to 1034; the extensions read to 4239 and play to 4090.
    const Case cases[] = {{1000, false, false}, {1001, true, true},  {1034, true, true},  {1035, true, false},
                          {1200, true, false},  {1201, false, false}, {2001, true, true},  {2142, true, true},
                          {2143, false, false}, {3145, true, true},  {4090, true, true},  {4091, true, false},
                          {4239, true, false},  {4240, false, false}, {5001, true, true},  {5246, true, true},
                          {5247, false, false}, {0, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.read, FamilyReading(c.id) != nullptr) << c.id;
        EXPECT_EQ(c.played, FamilyPlaying(c.id) != nullptr) << c.id;
        if (c.played) {
            EXPECT_EQ(FamilyReading(c.id), FamilyPlaying(c.id)) << c.id;
        }
    }
}

}  // namespace
