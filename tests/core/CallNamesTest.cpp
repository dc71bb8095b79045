/*
 * Checks the table from call IDs to entry-point names from three sides: chosen IDs with their
 * exact names, a sweep that finds gaps and stray names, and a comparison of two ranges that should
 * hold the same names. GetCallName has three kinds of result that the tests keep apart: null for
 * an ID outside the ranges, an empty string for the base ID of most ranges, and a real name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CallNames.h"

namespace {

TEST(CallNamesTest, NamesAtTheRangeEdgesAndTheNameOnlyIds)
{
    struct Case
    {
        u32 id;
        const char* name;  // null: no name
    };
    // Neighbours on both sides of a range end are listed together, such as 2142 with a name and
    // 2143 without, so a list one entry too long or too short fails here. The IDs inside a range
    // pin the order of the names.
    const Case cases[] = {
        {0, nullptr}, {999, nullptr}, {1000, ""}, {1001, "eglChooseConfig"}, {1034, "eglWaitClient"},
        {1035, nullptr}, {1050, nullptr}, {1099, nullptr}, {1100, "eglSetSwapRectangleANDROID"},
        {1106, "eglCreateSyncKHR"}, {1107, "eglDestroySyncKHR"}, {1108, "eglClientWaitSyncKHR"},
        {1109, "eglSignalSyncKHR"}, {1110, "eglGetSyncAttribKHR"}, {1111, nullptr}, {1999, nullptr},
        {2000, ""}, {2001, "glActiveTexture"}, {2142, "glViewport"}, {2143, nullptr}, {2999, nullptr},
        {3000, ""}, {3001, "glActiveTexture"}, {3022, "glColorPointer"}, {3100, "glNormalPointer"},
        {3126, "glTexCoordPointer"}, {3143, "glVertexPointer"}, {3145, "glPointSizePointerOES"},
        {3146, nullptr}, {3999, nullptr},
        {4000, ""}, {4001, "glDiscardFramebufferEXT"}, {4013, "glMatrixIndexPointerOES"},
        {4014, "glWeightPointerOES"}, {4080, "glTranslatexOES"}, {4081, "glDrawTexfOES"},
        {4088, "glDrawTexxvOES"}, {4089, "glRenderbufferStorageMultisampleHUX"},
        {4091, "glGetPerfMonitorGroupsAMD"}, {4125, "glEndTilingQCOM"}, {4127, "glProgramBinaryOES"},
        {4128, "glTexImage3DOES"}, {4239, "glGetIntegeri_vEXT"}, {4240, nullptr}, {4999, nullptr},
        {5000, ""}, {5001, "glActiveTexture"}, {5030, "glDeleteFramebuffers"}, {5031, "glDeleteProgram"},
        {5032, "glDeleteRenderbuffers"}, {5033, "glDeleteShader"}, {5034, "glDeleteTextures"},
        {5035, "glDepthFunc"}, {5036, "glDepthMask"}, {5037, "glDepthRangef"}, {5038, "glDetachShader"},
        {5039, "glDisable"}, {5142, "glViewport"}, {5143, "glReadBuffer"}, {5246, "glGetInternalformativ"},
        {5247, nullptr}, {0xFFFFFFFFu, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = GetCallName(c.id);
        if (c.name)
            EXPECT_STREQ(c.name, name) << c.id;
        else
            EXPECT_EQ(nullptr, name) << c.id << " gives " << name;
    }
}

// Every ID of a range is named, and only the ranges: a gap or a shifted list shows here.
TEST(CallNamesTest, EveryIdOfTheRangesIsNamed)
{
    // Both ends are inclusive. An ID added to the table must widen its range here too, or the
    // sweep reports it as a name that should be null.
    const std::vector<std::pair<u32, u32>> ranges = {
        {1000, 1034}, {1100, 1110}, {2000, 2142}, {3000, 3145}, {4000, 4239}, {5000, 5246}};
    // The sweep runs past the last range, so IDs 5247 to 5999 are checked for null as well as the
    // gaps between ranges.
    for (u32 id = 0; id < 6000; ++id) {
        const auto range = std::find_if(ranges.begin(), ranges.end(),
                                        [id](const std::pair<u32, u32>& r) { return id >= r.first && id <= r.second; });
        const char* name = GetCallName(id);
        if (range == ranges.end()) {
            EXPECT_EQ(nullptr, name) << id;
            continue;
        }
        // An assertion that ends the test, since the name is turned into a std::string below,
        // which must not be given null.
        ASSERT_NE(nullptr, name) << id;
        // The first ID of a range is an unnamed base, except 1100, which is already a real call.
        // Other names must start with egl below 2000 and gl from there on; rfind with position 0
        // returns 0 just for such a prefix.
        if (id == range->first && id != 1100)
            EXPECT_STREQ("", name) << id;
        else
            EXPECT_EQ(0u, std::string(name).rfind(id < 2000 ? "egl" : "gl", 0)) << id << " is named '" << name << "'";
    }
}

// 5001-5142 repeat the ES2 names, with 5031-5038 in an order of their own.
TEST(CallNamesTest, Es3RangeRepeatsTheEs2Names)
{
    std::vector<std::string> es2, es3;
    for (u32 id = 5001; id <= 5142; ++id) {
        // The ES2 counterpart lies 3000 lower, so 5031 pairs with 2031. These eight are collected
        // instead of compared one by one.
        if (id >= 5031 && id <= 5038) {
            es2.push_back(GetCallName(id - 3000));
            es3.push_back(GetCallName(id));
        } else {
            EXPECT_STREQ(GetCallName(id - 3000), GetCallName(id)) << id;
        }
    }
    // The order must differ, yet after sorting the lists must match: the same names, none lost or
    // doubled.
    EXPECT_NE(es2, es3);
    std::sort(es2.begin(), es2.end());
    std::sort(es3.begin(), es3.end());
    EXPECT_EQ(es2, es3);
}

}  // namespace
