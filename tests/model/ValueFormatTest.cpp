/*
 * Pins the text that recorded values are printed as: enum names looked up by number, flag masks,
 * values by kind, and plain numbers. The table tests walk the GL listing row by row and look each
 * value up again, so the grouped listing and the lookup must agree. The mask and value tests
 * compare literal cases, through both the returning and the in-place forms. The number tests
 * format into one reused string and compare it with vsnprintf output from the local Printf helper,
 * so there the C library is the reference.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "model/GlEnumNames.h"
#include "model/ValueFormat.h"

namespace {

TEST(GlEnumTable, RowsGroupsAndOrder)
{
    // Rows per group in list order: five unsuffixed runs, the Khronos suffixes, HUX.
    const u32 expectedPerGroup[] = {99, 93, 103, 103, 46, 50, 12, 13, 13, 12, 6, 3, 1, 1, 1, 22};
    // Both counts are asserted before the loops because they bound the indexing: a larger group
    // count would make the per-group comparison read past expectedPerGroup. The sixteen figures
    // add up to 578, so a row added to the listing changes two numbers here.
    ASSERT_EQ(578u, kGlEnumNameCount);
    ASSERT_EQ(sizeof(expectedPerGroup) / sizeof(expectedPerGroup[0]), kGlEnumGroupCount);

    std::set<u32> values;
    std::vector<u32> perGroup(kGlEnumGroupCount, 0);
    for (u32 i = 0; i < kGlEnumNameCount; ++i) {
        const SGlEnumListRow& row = kGlEnumListing[i];
        // Fatal on failure, because row.group indexes perGroup further down.
        ASSERT_LT(row.group, kGlEnumGroupCount);
        if (i > 0) {
            ASSERT_GE(row.group, kGlEnumListing[i - 1].group) << row.name;
            // Values rise strictly inside a group but may start low again in the next one, so
            // nothing is compared across a group boundary.
            if (row.group == kGlEnumListing[i - 1].group) {
                EXPECT_LT(kGlEnumListing[i - 1].value, row.value) << row.name << " out of order in its group";
            }
        }
        // The set spans all groups, so it catches a value listed under two suffixes, which the
        // order check cannot see.
        EXPECT_TRUE(values.insert(row.value).second) << row.name << " repeats a value";
        ++perGroup[row.group];
        // The lookup finds every row under its own name.
        EXPECT_STREQ(row.name, GetGlEnumName(row.value));
    }
    for (u32 g = 0; g < kGlEnumGroupCount; ++g)
        EXPECT_EQ(expectedPerGroup[g], perGroup[g]) << kGlEnumGroupLabels[g];
    // Strictly less, so a repeated value fails here as well as a wrong order.
    for (u32 i = 1; i < kGlEnumNameCount; ++i)
        EXPECT_LT(kGlEnumNamesByValue[i - 1].value, kGlEnumNamesByValue[i].value);
}

TEST(GlEnumTable, ValuesFromTheHeadersAndPinnedOnes)
{
    // Zero has a name in this table, while the EGL lookup answers null for it. One EGL_ name, at
    // 0x3100, is also found through the GL lookup.
    const struct { u32 value; const char* name; } cases[] = {
        {0x0000, "GL_NONE"},
        {0x80E1, "GL_BGRA"},
        {0x0104, "GL_ADD"},
        {0x1406, "GL_FLOAT"},
        {0x8B31, "GL_VERTEX_SHADER"},
        {0x8E45, "GL_TEXTURE_SWIZZLE_A"},
        {0x8D65, "GL_TEXTURE_EXTERNAL_OES"},
        {0x8CA9, "GL_DRAW_FRAMEBUFFER_ANGLE"},
        {0x3100, "EGL_CONTEXT_PRIORITY_LEVEL_HUX"},
        {0x9136, "GL_TEXTURE_SAMPLES_HUX"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, GetGlEnumName(c.value));
    EXPECT_EQ(nullptr, GetGlEnumName(0x0500));   // errors have their own printer
    EXPECT_EQ(nullptr, GetGlEnumName(1));
}

TEST(EglEnumTable, RangesAndBoundaries)
{
    // Counting names over the whole range catches an entry added or lost below 0x4000 that the
    // picked cases would miss.
    int named = 0;
    for (u64 v = 0; v < 0x4000; ++v)
        named += GetEglEnumName(v) != nullptr;
    EXPECT_EQ(117, named);

    // A null name means the value must have none. 0x300E/0x300F and 0x3043/0x3044 each sit on the
    // edge of a run. The last value has 0x3038 in its low 32 bits, so a lookup that cut it to 32
    // bits would answer EGL_NONE.
    const struct { u64 value; const char* name; } cases[] = {
        {0x0000, nullptr},
        {0x0001, "EGL_READ_SURFACE_BIT_KHR"},
        {0x0002, "EGL_WRITE_SURFACE_BIT_KHR"},
        {0x0080, "EGL_LOCK_SURFACE_BIT_KHR"},
        {0x0100, "EGL_OPTIMAL_FORMAT_BIT_KHR"},
        {0x3000, "EGL_SUCCESS"},
        {0x300E, "EGL_CONTEXT_LOST"},
        {0x300F, nullptr},
        {0x3038, "EGL_NONE"},
        {0x3043, "EGL_MATCH_FORMAT_KHR"},
        {0x3044, nullptr},
        {0x305F, "EGL_TEXTURE_2D"},
        {0x3089, "EGL_VG_COLORSPACE_sRGB"},
        {0x309B, "EGL_MULTISAMPLE_RESOLVE_BOX"},
        {0x30A0, "EGL_OPENGL_ES_API"},
        {0x30CD, "EGL_BITMAP_PIXEL_LUMINANCE_OFFSET_KHR"},
        {0x30D2, "EGL_IMAGE_PRESERVED_KHR"},
        {0x100003038ull, nullptr},   // all 64 bits take part
    };
    for (const auto& c : cases) {
        if (c.name)
            EXPECT_STREQ(c.name, GetEglEnumName(c.value)) << c.value;
        else
            EXPECT_EQ(nullptr, GetEglEnumName(c.value)) << c.value;
    }
}

TEST(FormatBitmask, FlagTables)
{
    // Known bits are named in ascending order, and what is left over follows as one hex number
    // with a capital X: 0xC is 4 (EGL_WINDOW_BIT) plus an unnamed 8. The leftover keeps its upper
    // half, as 0x100000001 shows, and a zero mask prints "0" instead of an empty string.
    const struct { const SFlagName* table; int count; u64 value; const char* text; } cases[] = {
        {kEglSurfaceTypeBits, kEglSurfaceTypeBitCount, 0, "0"},
        {kEglSurfaceTypeBits, kEglSurfaceTypeBitCount, 5, "EGL_PBUFFER_BIT | EGL_WINDOW_BIT"},
        {kEglSurfaceTypeBits, kEglSurfaceTypeBitCount, 8, "0X8"},
        {kEglSurfaceTypeBits, kEglSurfaceTypeBitCount, 0xC, "EGL_WINDOW_BIT | 0X8"},
        {kEglSurfaceTypeBits, kEglSurfaceTypeBitCount, 0x664,
         "EGL_WINDOW_BIT | EGL_VG_COLORSPACE_LINEAR_BIT | EGL_VG_ALPHA_FORMAT_PRE_BIT | "
         "EGL_MULTISAMPLE_RESOLVE_BOX_BIT | EGL_SWAP_BEHAVIOR_PRESERVED_BIT"},
        {kEglSurfaceTypeBits, kEglSurfaceTypeBitCount, 0x100000001ull, "EGL_PBUFFER_BIT | 0X100000000"},
        {kEglRenderableTypeBits, kEglRenderableTypeBitCount, 0xF,
         "EGL_OPENGL_ES_BIT | EGL_OPENVG_BIT | EGL_OPENGL_ES2_BIT | EGL_OPENGL_BIT"},
        {kEglRenderableTypeBits, kEglRenderableTypeBitCount, 0x44, "EGL_OPENGL_ES2_BIT | 0X40"},
        {kGlClearBits, kGlClearBitCount, 0x4500, "GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT"},
        {kGlClearBits, kGlClearBitCount, 0x4000, "GL_COLOR_BUFFER_BIT"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, FormatBitmask(c.value, c.table, c.count).c_str()) << c.value;
}

TEST(FormatValue, Kinds)
{
    // Kinds 1, 2 and 5 use the low 32 bits only: 0x100000005 prints as 5. Kind 7 compares all 64,
    // so 0x100000001 is not EGL_TRUE but falls back to the type name with the decimal value. Kind
    // 12 prints an unnamed value as bare decimal (0x3010 is 12304), and kinds outside 1 to 15
    // print unsigned decimal.
    const struct { int kind; u64 value; const char* text; } cases[] = {
        {1, 0xFFFFFFFFull, "-1"},
        {1, 0x100000005ull, "5"},
        {2, 0x1FFFFFFFFull, "4294967295"},
        {3, ~0ull, "-1"},
        {4, ~0ull, "18446744073709551615"},
        {5, 0xABCD, "0x0000ABCD"},
        {5, 0x1234567890ull, "0x34567890"},
        {6, 0xABCD, "0x000000000000ABCD"},
        {7, 0, "EGL_FALSE"},
        {7, 1, "EGL_TRUE"},
        {7, 0x100000001ull, "EGLBoolean(4294967297)"},
        {8, 0, "EGL_DEFAULT_DISPLAY"},
        {8, 1, "EGLNativeDisplayType(1)"},
        {9, 0, "EGL_NO_CONTEXT"},
        {9, 0x100000000ull, "EGLContext(4294967296)"},
        {10, 0, "EGL_NO_DISPLAY"},
        {10, 5, "EGLDisplay(5)"},
        {11, 0, "EGL_NO_SURFACE"},
        {11, 3, "EGLSurface(3)"},
        {12, 0x3038, "EGL_NONE"},
        {12, 0x3010, "12304"},
        {13, 5, "EGL_PBUFFER_BIT | EGL_WINDOW_BIT"},
        {14, 4, "EGL_OPENGL_ES2_BIT"},
        {15, 0x4100, "GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT"},
        {0, 0x3038, "12344"},
        {16, 0x3038, "12344"},
        {-1, ~0ull, "18446744073709551615"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, FormatValue(c.kind, c.value).c_str()) << "kind " << c.kind;

    // The in-place form replaces what the string held.
    CDulmString s("previous text, longer than the result");
    // The string starts out longer than the result, so a leftover tail would show; the second call
    // would likewise expose appending.
    FormatValue(s, 12, 0x3000);
    EXPECT_STREQ("EGL_SUCCESS", s.c_str());
    FormatBitmask(s, 0xC, kEglSurfaceTypeBits, kEglSurfaceTypeBitCount);
    EXPECT_STREQ("EGL_WINDOW_BIT | 0X8", s.c_str());
}

} // namespace

namespace {

// The attribute has the compiler check the arguments against the format, which is argument 1, with
// the values starting at argument 2. It sits on a separate declaration because GCC rejects it in
// this place on a definition.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    // Large enough for the longest text asked for: -FLT_MAX with %f takes 47 characters (sign, 39
    // digits, point, 6 decimals).
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return text;
}

float FromBits(u32 bits)
{
    float f;
    // Copying the bytes keeps the exact pattern, including NaN payloads, and avoids the undefined
    // behaviour of reading a u32 through a float pointer.
    memcpy(&f, &bits, sizeof f);
    return f;
}

// The numbers of every log line are written without printf: the text must be
// printf's own.
TEST(NumberText, SameTextAsPrintf)
{
    CDulmString out("a longer text that the number replaces");
    // A tie at the sixth digit goes to the even neighbour: 0.0078125 gives 0.007812, while
    // 0.0234375 gives 0.023438. Negative zero must keep its sign.
    const float floats[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.1f, 1.0f / 3.0f, -2.0f / 3.0f,
                            // subnormals and the normal boundary
                            FromBits(1), FromBits(0x80000001u), FromBits(0x007FFFFFu), FLT_MIN, -FLT_MIN,
                            // ties at the sixth digit, exact in binary, and their neighbours
                            0.0078125f, 0.0234375f, 0.0009765625f, 2.5e-6f, 0.0000005f, 0.0000015f, 1.0000005f,
                            0.4999995f, 0.9999995f, 999999.5f, 8388607.5f,
                            // huge
                            FLT_MAX, -FLT_MAX, 1e20f, 16777217.0f, 4294967296.0f, 1e38f,
                            // either side of 2^52 millionths
                            4503599616.0f, 4503600128.0f, -4503599616.0f,
                            // not numbers
                            INFINITY, -INFINITY, std::nanf(""), -std::nanf(""), FromBits(0x7FC00001u)};
    for (float f : floats) {
        FormatFloat(out, f);
        u32 bits;
        memcpy(&bits, &f, sizeof bits);
        EXPECT_EQ(std::string(out.c_str()), Printf("%f", static_cast<double>(f))) << "bits " << std::hex << bits;
    }
    // A spread over every exponent and sign.
    for (u64 bits = 0; bits <= 0xFFFFFFFFull; bits += 65521) {
        // The counter is 64 bits wide because a u32 could never exceed the loop's limit and would
        // wrap for ever. The step is below 2^23, so each exponent gets at least 128 samples.
        const float f = FromBits(static_cast<u32>(bits));
        FormatFloat(out, f);
        // Fatal, so a broken formatter stops at the first mismatch instead of reporting tens of
        // thousands.
        ASSERT_EQ(std::string(out.c_str()), Printf("%f", static_cast<double>(f))) << "bits " << std::hex << bits;
    }

    // Dyadic fractions: many exact ties of the sixth digit, both signs.
    for (int scale : {7, 20, 24}) {
        for (int k = -50000; k <= 50000; ++k) {
            // Exact, since k fits the 24-bit significand and ldexp only moves the exponent. At
            // scale 7 each odd k is a tie, as k / 128 then has seven decimals ending in 5.
            const float f = std::ldexp(static_cast<float>(k), -scale);
            FormatFloat(out, f);
            ASSERT_EQ(std::string(out.c_str()), Printf("%f", static_cast<double>(f))) << k << " / 2^" << scale;
        }
    }

    // Covers the steps in digit count and both integer widths; INT64_MIN matters because its
    // magnitude does not fit an i64.
    const i64 signedValues[] = {0, 1, -1, 9, 10, -10, 99, INT_MAX, INT_MIN, INT64_MAX, INT64_MIN, 1000000000};
    for (i64 v : signedValues) {
        FormatSigned(out, v);
        EXPECT_EQ(std::string(out.c_str()), Printf("%lli", static_cast<long long>(v)));
    }
    const u64 unsignedValues[] = {0, 1, 9, 10, UINT32_MAX, 4294967296ull, UINT64_MAX, 0xDEADBEEF};
    for (u64 v : unsignedValues) {
        FormatUnsigned(out, v);
        EXPECT_EQ(std::string(out.c_str()), Printf("%llu", static_cast<unsigned long long>(v)));
        // Lowercase and unpadded, so zero is "0x0", unlike the padded capitals of kinds 5 and 6 in
        // FormatValue.
        FormatHex(out, v);
        EXPECT_EQ(std::string(out.c_str()), Printf("0x%llx", static_cast<unsigned long long>(v)));
    }
}

}  // namespace
