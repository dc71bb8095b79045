/*
 * Checks single API values: reading them from a trace at various recorded widths, and printing
 * them as names or numbers. A table with one width per type index decides how many bytes a read
 * takes; the tests replace single entries or cut the table short, then compare the value, the
 * position and the exception. The printing test builds its values directly, without a trace, and
 * calls them through their common base type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "ModelTestUtil.h"
#include "model/NamedTypes.h"

namespace {

using namespace modeltest;

// Reads one value at a recorded width; reports its printed text and the bytes consumed.
struct ReadCase
{
    const char* name;
    // Position in the width table whose entry this case replaces; the other entries keep their
    // defaults.
    int typeIndex;
    // The absolute value is the number of bytes to read, except that 0 reads four.
    int width;
    std::vector<u8> bytes;
    std::function<std::string(CTrace&)> read;
    std::string printed;
    u32 consumed;
};

// Wraps a typed read in one common function type, so that cases for different value types fit in
// one table.
template <typename V>
std::function<std::string(CTrace&)> ReadAndPrint()
{
    return [](CTrace& trace) {
        V v;
        trace >> v;
        CDulmString s;
        v.Print(s);
        return std::string(s.c_str());
    };
}

TEST(ScalarRead, RecordedWidths)
{
    // Narrow values are zero-extended: FF FF at -2 gives 65535, while the four bytes FB FF FF FF
    // give -5. Of 8 bytes only the low four are kept, so the pointer loses its 0x7F and the
    // GLuint64 its 2, yet all 8 are consumed. The GLfixed bytes form 0xFFFF8000, which is -32768,
    // or -0.5 after dividing by 65536.
    const ReadCase cases[] = {
        {"GLuint64 at -8 keeps the low half", 31, -8, {1, 0, 0, 0, 2, 0, 0, 0}, ReadAndPrint<TuintType<31>>(), "1", 8},
        {"GLboolean at 1 reads one byte", 13, 1, {1}, ReadAndPrint<TGLboolean>(), "GL_TRUE", 1},
        {"EGLImageKHR at 0 reads four", 28, 0, {0x44, 0x33, 0x22, 0x11}, ReadAndPrint<TuintType<28>>(), "287454020", 4},
        {"GLint at -2 is not sign-extended", 17, -2, {0xFF, 0xFF}, ReadAndPrint<TintType<17>>(), "65535", 2},
        {"GLint at -4 is signed", 17, -4, {0xFB, 0xFF, 0xFF, 0xFF}, ReadAndPrint<TintType<17>>(), "-5", 4},
        {"pointer of a 64-bit recorder keeps 32 bits", 0, 8, {0x2B, 0x1A, 0, 0, 0x7F, 0, 0, 0}, ReadAndPrint<TPointer>(), "0x1a2b", 8},
        {"GLenum through TuintType<12>", 12, 4, {0xC0, 0x84, 0, 0}, ReadAndPrint<TGLenum>(), "GL_TEXTURE0", 4},
        {"GLfixed at -4", 24, -4, {0, 0x80, 0xFF, 0xFF}, ReadAndPrint<TGLfixed>(), "-0.500000", 4},
        {"GLfloat at 4", 22, 4, {0, 0, 0, 0x3F}, ReadAndPrint<TfloatType<22>>(), "0.500000", 4},
    };
    for (const ReadCase& c : cases) {
        std::vector<u8> bytes = c.bytes;
        bytes.push_back(0x5A);   // the next value starts right behind
        std::vector<i8> table = RecorderTypeSizes();
        table[c.typeIndex] = static_cast<i8>(c.width);
        CTraceOverBytes t(bytes, table);
        EXPECT_EQ(c.printed, c.read(t.Trace())) << c.name;
        EXPECT_EQ(c.consumed, t.Position()) << c.name;
        // Entry 19 of the table is 1 byte wide, so this read takes just the 0x5A. After a wrong
        // byte count it would not find that value.
        TuintType<19> next;
        t.Trace() >> next;
        EXPECT_EQ(0x5Au, next.GetValue()) << c.name;
    }
}

TEST(ScalarRead, FloatOfAnotherWidthThrowsWithoutReading)
{
    // Only exactly 4 is accepted; -4 has the right size but is refused for its sign.
    for (int width : {-4, 8, 0, 2}) {
        std::vector<i8> table = RecorderTypeSizes();
        table[22] = static_cast<i8>(width);
        // Eight bytes are enough for any of these widths, so the width itself must cause the
        // throw.
        CTraceOverBytes t(CPayload().F32(0.5f).F32(0.5f).Bytes(), table);
        TfloatType<22> f;
        try {
            t.Trace() >> f;
            ADD_FAILURE() << "width " << width << " did not throw";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ("GetEsTypeSize(INDEX) != sizeof(float)", e.what());
        }
        EXPECT_EQ(0.0f, f.GetValue());
        EXPECT_EQ(0u, t.Position());
    }
}

TEST(ScalarRead, TypeIndexBeyondTheTableThrowsTheLookupText)
{
    // A version 7 trace with a 27-entry table cannot hold a GLclampx.
    std::vector<i8> table = RecorderTypeSizes();
    // This leaves entries 0 to 26, so a type with a higher index has no width to look up.
    table.resize(27);
    CTraceOverBytes t(CPayload().U32(65536).Bytes(), table);
    TGLclampx x;
    // The lookup throws a plain C string, which a handler for std::exception would not catch.
    try {
        t.Trace() >> x;
        FAIL() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ("Undefined Es Type in record library", text);
    }
}

TEST(ScalarRead, NamedTypesChainThroughTheirBaseReaders)
{
    CPayload p;
    // Widths of 4, 4, 1 and 4 bytes add up to the final position 13; a boolean read as four bytes
    // would shift the value after it.
    p.U32(0x0DE1).U32(0x4000).U8(0).U32(0x30A0);
    CTraceOverBytes t(p.Bytes());
    TGLenum target;
    TGLbitfield mask;
    TGLboolean flag;
    TEGLenum api;
    t.Trace() >> target >> mask >> flag >> api;
    EXPECT_EQ(0x0DE1u, target.GetValue());
    EXPECT_EQ(0x4000u, mask.GetValue());
    EXPECT_EQ(0u, flag.GetValue());
    EXPECT_EQ(0x30A0u, api.GetValue());
    EXPECT_EQ(13u, t.Position());
}

// Readable and raw texts of one value.
struct PrintCase
{
    // Held through the base type so that values of different types share one table.
    std::shared_ptr<SApiTypeBase> value;
    const char* readable;
    const char* raw;
};

template <typename V, typename A>
std::shared_ptr<SApiTypeBase> Make(A a)
{
    return std::make_shared<V>(a);
}

TEST(ScalarPrint, ReadableAndRawTexts)
{
    // The same number can print differently by type: 1 is a plain 1 as TGLenum but GL_ONE as a
    // blend factor, and 0xFFFFFFFF is 4294967295 as TGLenum but -1 as TGLError. A bitfield lists
    // the bits it can name and adds the rest as hex, so 0x4001 is the color bit plus 0X1.
    // TEGLintEnum shows -1 as 2^64 - 1. The raw text of TEGLenum has an upper-case 0X, but zero is
    // a bare 0.
    const PrintCase cases[] = {
        {Make<TuintType<21>>(4294967295u), "4294967295", "4294967295"},
        {Make<TintType<18>>(-7), "-7", "-7"},
        {Make<TfloatType<22>>(0.5f), "0.500000", "0.500000"},
        {Make<TPointer>(0u), "NULL", "NULL"},
        {Make<TPointer>(0x1A2Bu), "0x1a2b", "0x1a2b"},
        {Make<TGLfixed>(65536), "1.000000", "1.000000"},
        {Make<TGLfixed>(-32768), "-0.500000", "-0.500000"},
        {Make<TGLclampx>(98304), "1.500000", "1.500000"},
        {Make<TGLbitfield>(0x4100u), "GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT", "0x4100"},
        {Make<TGLbitfield>(0u), "0", "0x0"},
        {Make<TGLbitfield>(0x4001u), "GL_COLOR_BUFFER_BIT | 0X1", "0x4001"},
        // GL enum names
        {Make<TGLenum>(0u), "GL_NONE", "0x0"},
        {Make<TGLenum>(1u), "1", "0x1"},
        {Make<TGLenum>(0x500u), "1280", "0x500"},
        {Make<TGLenum>(0x84C0u), "GL_TEXTURE0", "0x84C0"},
        {Make<TGLenum>(0x3101u), "EGL_CONTEXT_PRIORITY_HIGH_HUX", "0x3101"},
        {Make<TGLenum>(0x80E1u), "GL_BGRA", "0x80E1"},
        {Make<TGLenum>(0xFFFFFFFFu), "4294967295", "0xFFFFFFFF"},
        // GL errors, modes, blend factors, booleans
        {Make<TGLError>(0u), "GL_NO_ERROR", "0x0"},
        {Make<TGLError>(0x505u), "GL_OUT_OF_MEMORY", "0x505"},
        {Make<TGLError>(0x506u), "1286", "0x506"},
        {Make<TGLError>(0xFFFFFFFFu), "-1", "0xFFFFFFFF"},
        {Make<TGLBeginMode>(6u), "GL_TRIANGLE_FAN", "0x6"},
        {Make<TGLBeginMode>(7u), "7", "0x7"},
        {Make<TGLBlendFactor>(1u), "GL_ONE", "0x1"},
        {Make<TGLBlendFactor>(0x308u), "GL_SRC_ALPHA_SATURATE", "0x308"},
        {Make<TGLBlendFactor>(0x309u), "777", "0x309"},
        {Make<TGLboolean>(1u), "GL_TRUE", "1"},
        {Make<TGLboolean>(0u), "GL_FALSE", "0"},
        {Make<TGLboolean>(2u), "2", "2"},
        // EGL values
        {Make<TEGLBoolean>(1u), "EGL_TRUE", "1"},
        {Make<TEGLBoolean>(2u), "EGLBoolean(2)", "2"},
        {Make<TEGLDisplay>(0u), "EGL_NO_DISPLAY", "0"},
        {Make<TEGLDisplay>(5u), "EGLDisplay(5)", "5"},
        {Make<TEGLContext>(0u), "EGL_NO_CONTEXT", "0"},
        {Make<TEGLContext>(1u), "EGLContext(1)", "1"},
        {Make<TEGLSurface>(0xFFFFFFFFu), "EGLSurface(4294967295)", "4294967295"},
        {Make<TEGLNativeDisplayType>(0u), "EGL_DEFAULT_DISPLAY", "0"},
        {Make<TEGLintEnum>(0x3038), "EGL_NONE", "12344"},
        {Make<TEGLintEnum>(-1), "18446744073709551615", "-1"},
        {Make<TEGLintEnum>(0x3010), "12304", "12304"},
        {Make<TEGLintEnum>(2), "EGL_WRITE_SURFACE_BIT_KHR", "2"},
        {Make<TEGLenum>(0x30A0u), "EGL_OPENGL_ES_API", "0X30A0"},
        {Make<TEGLenum>(0u), "0", "0"},
        {Make<TEGLenum>(0xFFFFFFFFu), "4294967295", "0XFFFFFFFF"},
    };
    for (const PrintCase& c : cases) {
        // Both strings start with text that must be replaced, not appended to.
        CDulmString out("a longer text that was there before");
        CDulmString raw("old raw text");
        c.value->Print(out, &raw);
        EXPECT_STREQ(c.readable, out.c_str()) << c.readable;
        EXPECT_STREQ(c.raw, raw.c_str()) << c.readable;
        // The raw text is optional; leaving it out must not change the readable one.
        CDulmString one("x");
        c.value->Print(one);
        EXPECT_STREQ(c.readable, one.c_str()) << c.readable;
        // The log line's in-place text, where a type writes one, is the same
        // (a type printing otherwise must not inherit its base's).
        char line[SApiTypeBase::kPrintRoom];
        // A null result means the type writes no in-place text. Otherwise the result points just
        // past the text, and the length is taken from it, so the check does not depend on a
        // terminator.
        if (char* end = c.value->PrintInto(line)) {
            EXPECT_EQ(std::string(c.readable), std::string(line, static_cast<size_t>(end - line))) << c.readable;
        }
    }
}

TEST(ScalarValue, ConstructionCopyAndAssignment)
{
    // Default construction must give 0, for the float type below as well.
    TGLenum e;
    EXPECT_EQ(0u, e.GetValue());
    TfloatType<23> f;
    EXPECT_EQ(0.0f, f.GetValue());
    TintType<17> i(-3);
    TintType<17> copy(i);
    EXPECT_EQ(-3, copy.GetValue());
    TPointer a(0x10), b;
    b = a;
    EXPECT_EQ(0x10u, b.GetValue());
    TuintType<19> api(2);
    TuintType<19> apiCopy(api);
    EXPECT_EQ(2u, apiCopy.GetValue());
    // Every scalar stays small: it is a member of every call object.
    EXPECT_LE(sizeof(TGLenum), 16u);
}

} // namespace
