// One record of every extension call class, written with the test trace writer
// from the generated description of the table and read back through the
// factory, as recorded on ES1 and as recorded on ES2: the right class, every
// byte of the record consumed, every member holding what was written, and the
// visit giving the API name and the fields in order under their names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExtCallFamily.h"
#include "gles1/Es1CallFamily.h"

namespace {

TEST(ExtCallRoundTrip, EveryClassReadsBackWhatWasWritten)
{
    const std::vector<CallDesc> calls = AllExtCalls();
    ASSERT_EQ(84u, calls.size());
    // Version 1 layouts read from version 1 on, five of them from version 8 on.
    const auto byVersion = CallsByVersion(calls);
    ASSERT_EQ(2u, byVersion.size());
    EXPECT_EQ(5u, byVersion.at(8).size());
    for (const CallFamily* f : {&kExtOnEs1, &kExtOnEs2}) {
        SCOPED_TRACE(f->apiName);
        CheckEveryRoundTrip(*f, calls, true);
    }
}

// The fixed-point classes read and show what their ES1 twins do: the twin has
// the class's name without "OES" and the same items, in the same order.
TEST(ExtCallRoundTrip, FixedPointClassesHaveTheirTwinsLayouts)
{
    const std::vector<CallDesc> calls = AllExtCalls();
    const std::vector<CallDesc> es1 = AllEs1Calls();
    size_t twins = 0;
    for (const CallDesc& d : calls) {
        if (d.id < 4042 || d.id > 4080)
            continue;
        SCOPED_TRACE(d.className);
        ++twins;
        EXPECT_EQ(d.id == 4080 ? 8u : 1u, d.lowest);
        const std::string name(d.name);
        ASSERT_EQ("OES", name.substr(name.size() - 3));
        const CallDesc* twin = nullptr;
        for (const CallDesc& e : es1)
            if (name.compare(0, name.size() - 3, e.name) == 0)
                twin = &e;
        ASSERT_NE(nullptr, twin);
        EXPECT_STREQ(twin->category, d.category);
        ASSERT_EQ(twin->items.size(), d.items.size());
        for (size_t k = 0; k < d.items.size(); ++k) {
            const ItemDesc& a = d.items[k];
            const ItemDesc& b = twin->items[k];
            EXPECT_STREQ(b.field, a.field) << k;
            EXPECT_EQ(b.kind, a.kind) << k;
            EXPECT_EQ(b.elem, a.elem) << k;
            EXPECT_EQ(b.index, a.index) << k;
            EXPECT_EQ(b.per, a.per) << k;
            EXPECT_EQ(b.flags, a.flags) << k;
        }
    }
    EXPECT_EQ(39u, twins);
}

} // namespace
