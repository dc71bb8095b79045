/*
 * Turns recorded numbers into display text: decimal, hexadecimal and float forms, EGL and GL
 * constant names, named handles and flag masks. FormatValue picks the form from a kind and passes
 * the value on to the other formatters. The char* writers work on a bare buffer and return the end
 * of the text, and the CDulmString overloads wrap them through FormatInto. Name lookups give null
 * for a value they do not know. The functions share constant tables only, so no order of calls is
 * needed.
 */
#include "model/ValueFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/GlEnumNames.h"

// FormatBitmask prints names in row order, so the ascending masks set the order of the text. The
// count after the table is kept by hand and must change with the rows.
const SFlagName kEglSurfaceTypeBits[] = {
    {"EGL_PBUFFER_BIT", 0x1},
    {"EGL_PIXMAP_BIT", 0x2},
    {"EGL_WINDOW_BIT", 0x4},
    {"EGL_VG_COLORSPACE_LINEAR_BIT", 0x20},
    {"EGL_VG_ALPHA_FORMAT_PRE_BIT", 0x40},
    {"EGL_MULTISAMPLE_RESOLVE_BOX_BIT", 0x200},
    {"EGL_SWAP_BEHAVIOR_PRESERVED_BIT", 0x400},
};
const int kEglSurfaceTypeBitCount = 7;

const SFlagName kEglRenderableTypeBits[] = {
    {"EGL_OPENGL_ES_BIT", 0x1},
    {"EGL_OPENVG_BIT", 0x2},
    {"EGL_OPENGL_ES2_BIT", 0x4},
    {"EGL_OPENGL_BIT", 0x8},
};
const int kEglRenderableTypeBitCount = 4;

const SFlagName kGlClearBits[] = {
    {"GL_DEPTH_BUFFER_BIT", 0x100},
    {"GL_STENCIL_BUFFER_BIT", 0x400},
    {"GL_COLOR_BUFFER_BIT", 0x4000},
};
const int kGlClearBitCount = 3;

namespace
{

// A run of consecutive values, both ends included, whose names are found by position. The names
// array carries no length, so a missing entry would shift the later names and let the lookup read
// past the end.
struct SEglEnumRange
{
    u32 first;
    u32 last;
    const char* const* names;   // last - first + 1 of them
};

const char* const kEglSurfaceBitsNames[] = {
    "EGL_READ_SURFACE_BIT_KHR", "EGL_WRITE_SURFACE_BIT_KHR",
};
const char* const kEglLockSurfaceBitNames[] = {
    "EGL_LOCK_SURFACE_BIT_KHR",
};
const char* const kEglOptimalFormatBitNames[] = {
    "EGL_OPTIMAL_FORMAT_BIT_KHR",
};
const char* const kEglErrorsNames[] = {
    "EGL_SUCCESS", "EGL_NOT_INITIALIZED", "EGL_BAD_ACCESS", "EGL_BAD_ALLOC",
    "EGL_BAD_ATTRIBUTE", "EGL_BAD_CONFIG", "EGL_BAD_CONTEXT", "EGL_BAD_CURRENT_SURFACE",
    "EGL_BAD_DISPLAY", "EGL_BAD_MATCH", "EGL_BAD_NATIVE_PIXMAP", "EGL_BAD_NATIVE_WINDOW",
    "EGL_BAD_PARAMETER", "EGL_BAD_SURFACE", "EGL_CONTEXT_LOST",
};
const char* const kEglConfigAttribsNames[] = {
    "EGL_BUFFER_SIZE", "EGL_ALPHA_SIZE", "EGL_BLUE_SIZE", "EGL_GREEN_SIZE", "EGL_RED_SIZE",
    "EGL_DEPTH_SIZE", "EGL_STENCIL_SIZE", "EGL_CONFIG_CAVEAT", "EGL_CONFIG_ID", "EGL_LEVEL",
    "EGL_MAX_PBUFFER_HEIGHT", "EGL_MAX_PBUFFER_PIXELS", "EGL_MAX_PBUFFER_WIDTH",
    "EGL_NATIVE_RENDERABLE", "EGL_NATIVE_VISUAL_ID", "EGL_NATIVE_VISUAL_TYPE",
    "EGL_PRESERVED_RESOURCES", "EGL_SAMPLES", "EGL_SAMPLE_BUFFERS", "EGL_SURFACE_TYPE",
    "EGL_TRANSPARENT_TYPE", "EGL_TRANSPARENT_BLUE_VALUE", "EGL_TRANSPARENT_GREEN_VALUE",
    "EGL_TRANSPARENT_RED_VALUE", "EGL_NONE", "EGL_BIND_TO_TEXTURE_RGB",
    "EGL_BIND_TO_TEXTURE_RGBA", "EGL_MIN_SWAP_INTERVAL", "EGL_MAX_SWAP_INTERVAL",
    "EGL_LUMINANCE_SIZE", "EGL_ALPHA_MASK_SIZE", "EGL_COLOR_BUFFER_TYPE", "EGL_RENDERABLE_TYPE",
    "EGL_MATCH_NATIVE_PIXMAP", "EGL_CONFORMANT", "EGL_MATCH_FORMAT_KHR",
};
const char* const kEglConfigValuesNames[] = {
    "EGL_SLOW_CONFIG", "EGL_NON_CONFORMANT_CONFIG", "EGL_TRANSPARENT_RGB", "EGL_VENDOR",
    "EGL_VERSION", "EGL_EXTENSIONS", "EGL_HEIGHT", "EGL_WIDTH", "EGL_LARGEST_PBUFFER",
    "EGL_DRAW", "EGL_READ", "EGL_CORE_NATIVE_ENGINE", "EGL_NO_TEXTURE", "EGL_TEXTURE_RGB",
    "EGL_TEXTURE_RGBA", "EGL_TEXTURE_2D",
};
const char* const kEglSurfaceAttribsNames[] = {
    "EGL_TEXTURE_FORMAT", "EGL_TEXTURE_TARGET", "EGL_MIPMAP_TEXTURE", "EGL_MIPMAP_LEVEL",
    "EGL_BACK_BUFFER", "EGL_SINGLE_BUFFER", "EGL_RENDER_BUFFER", "EGL_VG_COLORSPACE",
    "EGL_VG_ALPHA_FORMAT", "EGL_VG_COLORSPACE_sRGB", "EGL_VG_COLORSPACE_LINEAR",
    "EGL_VG_ALPHA_FORMAT_NONPRE", "EGL_VG_ALPHA_FORMAT_PRE", "EGL_CLIENT_APIS",
    "EGL_RGB_BUFFER", "EGL_LUMINANCE_BUFFER", "EGL_HORIZONTAL_RESOLUTION",
    "EGL_VERTICAL_RESOLUTION", "EGL_PIXEL_ASPECT_RATIO", "EGL_SWAP_BEHAVIOR",
    "EGL_BUFFER_PRESERVED", "EGL_BUFFER_DESTROYED", "EGL_OPENVG_IMAGE",
    "EGL_CONTEXT_CLIENT_TYPE", "EGL_CONTEXT_CLIENT_VERSION", "EGL_MULTISAMPLE_RESOLVE",
    "EGL_MULTISAMPLE_RESOLVE_DEFAULT", "EGL_MULTISAMPLE_RESOLVE_BOX",
};
const char* const kEglApisNames[] = {
    "EGL_OPENGL_ES_API", "EGL_OPENVG_API", "EGL_OPENGL_API",
};
const char* const kEglLockSurfaceNames[] = {
    "EGL_FORMAT_RGB_565_EXACT_KHR", "EGL_FORMAT_RGB_565_KHR", "EGL_FORMAT_RGBA_8888_EXACT_KHR",
    "EGL_FORMAT_RGBA_8888_KHR", "EGL_MAP_PRESERVE_PIXELS_KHR", "EGL_LOCK_USAGE_HINT_KHR",
    "EGL_BITMAP_POINTER_KHR", "EGL_BITMAP_PITCH_KHR", "EGL_BITMAP_ORIGIN_KHR",
    "EGL_BITMAP_PIXEL_RED_OFFSET_KHR", "EGL_BITMAP_PIXEL_GREEN_OFFSET_KHR",
    "EGL_BITMAP_PIXEL_BLUE_OFFSET_KHR", "EGL_BITMAP_PIXEL_ALPHA_OFFSET_KHR",
    "EGL_BITMAP_PIXEL_LUMINANCE_OFFSET_KHR",
};
const char* const kEglImagePreservedNames[] = {
    "EGL_IMAGE_PRESERVED_KHR",
};

// The ranges do not overlap, so at most one row matches a value. Values in the gaps, such as
// 0x3044 to 0x304F, have no name.
const SEglEnumRange kEglEnumRanges[] = {
    {0x0001, 0x0002, kEglSurfaceBitsNames},
    {0x0080, 0x0080, kEglLockSurfaceBitNames},
    {0x0100, 0x0100, kEglOptimalFormatBitNames},
    {0x3000, 0x300E, kEglErrorsNames},
    {0x3020, 0x3043, kEglConfigAttribsNames},
    {0x3050, 0x305F, kEglConfigValuesNames},
    {0x3080, 0x309B, kEglSurfaceAttribsNames},
    {0x30A0, 0x30A2, kEglApisNames},
    {0x30C0, 0x30CD, kEglLockSurfaceNames},
    {0x30D2, 0x30D2, kEglImagePreservedNames},
};

// Names of values of 0 and 1, else the handle's type with the number.
void FormatNamedHandle(CDulmString& out, u64 value, const char* zeroName, const char* oneName,
                       const char* typeName)
{
    if (value == 0)
        out = zeroName;
    else if (value == 1 && oneName)
        out = oneName;
    else
    {
        char text[48];
        const size_t n = strlen(typeName);
        // Besides the type name, at most 22 bytes are needed: 20 digits for the largest u64 and
        // two brackets. Names of up to 24 characters take the fast path; EGLNativeDisplayType,
        // with 20, fills at most 42 of the 48 bytes.
        if (n + 24 > sizeof text) {
            out.Format("%s(%llu)", typeName, static_cast<unsigned long long>(value));
            return;
        }
        memcpy(text, typeName, n);
        text[n] = '(';
        // The limit stops one byte before the end of the buffer, which keeps room for the closing
        // bracket.
        char* end = std::to_chars(text + n + 1, text + sizeof text - 1, value).ptr;
        *end++ = ')';
        out.assign(text, static_cast<u32>(end - text));
    }
}

} // namespace

const char* GetEglEnumName(u64 value)
{
    // The whole 64-bit value is compared, so a set bit in the upper half matches no range. For
    // example, 0x3038 falls in the range from 0x3020 and gives index 24, EGL_NONE.
    for (const SEglEnumRange& range : kEglEnumRanges) {
        if (value >= range.first && value <= range.last)
            return range.names[value - range.first];
    }
    return nullptr;
}

const char* GetGlEnumName(u32 value)
{
    // Binary search over the half-open range lo to hi. It relies on kGlEnumNamesByValue being
    // sorted by ascending value; an entry out of order could make names unreachable.
    u32 lo = 0;
    u32 hi = kGlEnumNameCount;
    while (lo < hi) {
        const u32 mid = lo + (hi - lo) / 2;
        const u32 v = kGlEnumNamesByValue[mid].value;
        if (v == value)
            return kGlEnumNamesByValue[mid].name;
        if (v < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

// Names each flag found in the value and appends the unnamed bits as one hexadecimal number. With
// kGlClearBits, 0x4101 gives "GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | 0X1".
void FormatBitmask(CDulmString& out, u64 value, const SFlagName* table, int count)
{
    if (value == 0) {
        out = "0";
        return;
    }
    out = "";
    bool first = true;
    u64 rest = value;
    for (int i = 0; i < count; ++i) {
        const u64 mask = table[i].mask;
        // A row counts only when all its bits are still in rest, so overlapping rows cannot name a
        // bit twice, and the subtraction below clears exactly those bits without a borrow.
        if ((mask & rest) == mask) {
            if (!first)
                out.append(" | ");
            out.append(table[i].name);
            rest -= mask;
            first = false;
        }
    }
    if (rest != 0) {
        const unsigned long long r = rest;
        if (first) {
            out.Format("%#llX", r);
        } else {
            // The longest tail is 21 characters (" | ", "0X" and 16 digits) plus the terminator.
            char tail[32];
            snprintf(tail, sizeof(tail), " | %#llX", r);
            out.append(tail);
        }
    }
}

CDulmString FormatBitmask(u64 value, const SFlagName* table, int count)
{
    CDulmString out;
    FormatBitmask(out, value, table, count);
    return out;
}

void FormatValue(CDulmString& out, int kind, u64 value)
{
    const unsigned long long v = value;
    switch (kind) {
    case kFormatInt:
        // The upper half is dropped before the sign is taken, so 0xFFFFFFFF prints as -1.
        FormatSigned(out, static_cast<int>(static_cast<u32>(value)));
        break;
    case kFormatUint:
        FormatUnsigned(out, static_cast<u32>(value));
        break;
    case kFormatInt64:
        FormatSigned(out, static_cast<i64>(value));
        break;
    case kFormatHex32:
        out.Format("0x%.8X", static_cast<u32>(value));
        break;
    case kFormatHex64:
        out.Format("0x%.16llX", v);
        break;
    case kFormatEglBoolean:
        // Only this kind has a name for 1; a value of 2 prints as "EGLBoolean(2)", while a context
        // handle of 1 prints as "EGLContext(1)".
        FormatNamedHandle(out, value, "EGL_FALSE", "EGL_TRUE", "EGLBoolean");
        break;
    case kFormatEglNativeDisplay:
        FormatNamedHandle(out, value, "EGL_DEFAULT_DISPLAY", nullptr, "EGLNativeDisplayType");
        break;
    case kFormatEglContext:
        FormatNamedHandle(out, value, "EGL_NO_CONTEXT", nullptr, "EGLContext");
        break;
    case kFormatEglDisplay:
        FormatNamedHandle(out, value, "EGL_NO_DISPLAY", nullptr, "EGLDisplay");
        break;
    case kFormatEglSurface:
        FormatNamedHandle(out, value, "EGL_NO_SURFACE", nullptr, "EGLSurface");
        break;
    case kFormatEglEnum:
        // An unknown value falls back to decimal, so 0x3044 prints as 12356.
        if (const char* name = GetEglEnumName(value))
            out = name;
        else
            FormatUnsigned(out, v);
        break;
    case kFormatEglSurfaceType:
        FormatBitmask(out, value, kEglSurfaceTypeBits, kEglSurfaceTypeBitCount);
        break;
    case kFormatEglRenderableType:
        FormatBitmask(out, value, kEglRenderableTypeBits, kEglRenderableTypeBitCount);
        break;
    case kFormatGlClearBits:
        FormatBitmask(out, value, kGlClearBits, kGlClearBitCount);
        break;
    default:   // kFormatUint64 and any unknown kind
        FormatUnsigned(out, v);
        break;
    }
}

char* FormatUnsigned(char* p, u64 value)
{
    // The error code can be ignored: a u64 has at most 20 digits, well within kNumberRoom. The
    // signed form needs at most 20 characters too, its minus included.
    return std::to_chars(p, p + kNumberRoom, value).ptr;
}

char* FormatSigned(char* p, i64 value)
{
    return std::to_chars(p, p + kNumberRoom, value).ptr;
}

// Digits come out in lower case without padding, so 255 gives "0xff", unlike the padded upper-case
// hex kinds of FormatValue.
char* FormatHex(char* p, u64 value)
{
    p[0] = '0';
    p[1] = 'x';
    return std::to_chars(p + 2, p + kNumberRoom, value, 16).ptr;
}

namespace {

// The two digits of n, from 0 to 99, start at offset 2 * n, with a leading zero below 10.
const char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                           "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                           "8081828384858687888990919293949596979899";

} // namespace

char* FormatFloat(char* p, float value)
{
    // A float times 10^6 is exact in a double (24 + 20 bits), so rounding it to
    // an integer in the default mode (ties to even) rounds as printf does.
    const double scaled = std::fabs(static_cast<double>(value)) * 1e6;
    // Below 2^52, adding 2^52 leaves the rounded integer in the low bits: one
    // addition, where nearbyint keeps the floating-point environment and a
    // conversion there and back takes a chain of four.
    const double kTwoTo52 = 4503599627370496.0;
    // This path covers magnitudes below about 4.5 billion (2^52 / 10^6). Infinities and NaNs fail
    // the comparison as well and go to the general conversion below.
    if (scaled < kTwoTo52) {
        // The sign bit is tested instead of value < 0 so that negative zero prints as "-0.000000",
        // as printf does. The digits come from the absolute value.
        if (std::signbit(value))
            *p++ = '-';
        const double rounded = scaled + kTwoTo52;
        u64 bits;
        memcpy(&bits, &rounded, sizeof bits);
        // Masking off the exponent leaves the value as a whole number of millionths: 1.5 gives
        // 1500000, which splits into 1 and 500000.
        const u64 units = bits & ((u64(1) << 52) - 1);
        p = std::to_chars(p, p + 24, units / 1000000u).ptr;
        *p++ = '.';
        // Two digits at a time: three short divisions instead of six chained ones.
        const u32 fraction = static_cast<u32>(units % 1000000u);
        // Copying pairs keeps the leading zeros of the fraction. For 0.0625 the fraction is 62500,
        // and the pairs 06, 25 and 00 give "0.062500".
        memcpy(p, kDigitPairs + 2 * (fraction / 10000u), 2);
        memcpy(p + 2, kDigitPairs + 2 * (fraction / 100u % 100u), 2);
        memcpy(p + 4, kDigitPairs + 2 * (fraction % 100u), 2);
        return p + 6;
    }
    // Huge values, infinities and NaNs: fixed with 6 digits gives printf's
    // "%f" text too (FLT_MAX needs 47 characters with its sign).
    const std::to_chars_result r =
        std::to_chars(p, p + kNumberRoom, static_cast<double>(value), std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return p + snprintf(p, kNumberRoom, "%f", static_cast<double>(value));
    return r.ptr;
}

namespace {

// The parameter type of format selects the char* writer from the overloads that share its name.
// The writers leave no terminator, so the length is taken from the returned end.
template <typename T>
void FormatInto(CDulmString& out, char* (*format)(char*, T), T value)
{
    char text[kNumberRoom];
    out.assign(text, static_cast<u32>(format(text, value) - text));
}

} // namespace

// Narrower integers widen on the way in, so one writer serves both widths. Signed numbers belong
// in FormatSigned: an int of -1 passed here would print as 18446744073709551615.
void FormatUnsigned(CDulmString& out, u64 value) { FormatInto<u64>(out, FormatUnsigned, value); }
void FormatSigned(CDulmString& out, i64 value) { FormatInto<i64>(out, FormatSigned, value); }
void FormatHex(CDulmString& out, u64 value) { FormatInto<u64>(out, FormatHex, value); }
void FormatFloat(CDulmString& out, float value) { FormatInto<float>(out, FormatFloat, value); }

CDulmString FormatValue(int kind, u64 value)
{
    CDulmString out;
    FormatValue(out, kind, value);
    return out;
}
