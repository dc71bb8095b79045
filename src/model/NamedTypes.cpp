/*
 * Turns recorded GL and EGL scalars into text. One group writes its text in PrintInto, straight
 * into a caller's buffer, and its Print runs the same code through PrintThrough, so the two forms
 * agree. The other group, the EGL types and the GL clear bits, prints through FormatValue in
 * Print, and its PrintInto returns null without writing. When a raw string is passed, Print also
 * fills it with the plain number, or with a copy of the text for pointers and fixed-point values.
 */
#include "model/NamedTypes.h"

#include <cstring>

#include "model/GlEnumNames.h"
#include "model/ValueFormat.h"

namespace
{

// The text PrintInto writes, into out: one formatter for both forms.
void PrintThrough(SApiTypeBase& value, CDulmString& out)
{
    // The length is the distance from the start to the end that PrintInto returns, so no
    // terminator is needed. A class whose PrintInto returns null must not come here, as that
    // distance would be meaningless.
    char text[SApiTypeBase::kPrintRoom];
    out.assign(text, static_cast<u32>(value.PrintInto(text) - text));
}

// Names are short texts of static storage; the room is never passed.
char* PutName(char* p, const char* name)
{
    // No terminator is copied; the returned end is the only mark of the length. The limit counts
    // from p, so it protects the buffer only when p is its start.
    size_t n = strlen(name);
    if (n > SApiTypeBase::kPrintRoom)
        n = SApiTypeBase::kPrintRoom;
    memcpy(p, name, n);
    return p + n;
}

// Signed 16.16 to the printed number; the division stays in single precision.
char* PrintFixed(char* p, int value)
{
    // 98304 gives 1.5 and -32768 gives -0.5. A float keeps 24 significant bits, so 16777217 is
    // rounded to 16777216 and comes out as 256.
    return FormatFloat(p, static_cast<float>(value) / 65536.0f);
}

// A name for the value, or the value as a signed decimal.
char* PrintNameOrSigned(char* p, const char* name, unsigned int value)
{
    return name ? PutName(p, name) : FormatSigned(p, static_cast<int>(value));
}

// Null makes PrintNameOrSigned fall back to the number: 0x0506 is not listed and prints as 1286.
const char* GlErrorName(unsigned int value)
{
    switch (value) {
    case 0x0000: return "GL_NO_ERROR";
    case 0x0500: return "GL_INVALID_ENUM";
    case 0x0501: return "GL_INVALID_VALUE";
    case 0x0502: return "GL_INVALID_OPERATION";
    case 0x0503: return "GL_STACK_OVERFLOW";
    case 0x0504: return "GL_STACK_UNDERFLOW";
    case 0x0505: return "GL_OUT_OF_MEMORY";
    default: return nullptr;
    }
}

const char* GlBeginModeName(unsigned int value)
{
    static const char* const kNames[] = {"GL_POINTS", "GL_LINES", "GL_LINE_LOOP", "GL_LINE_STRIP",
                                         "GL_TRIANGLES", "GL_TRIANGLE_STRIP", "GL_TRIANGLE_FAN"};
    // The modes are consecutive from 0 and index the table directly, so 4 gives GL_TRIANGLES. The
    // bound must match the table's length.
    return value < 7 ? kNames[value] : nullptr;
}

const char* GlBlendFactorName(unsigned int value)
{
    static const char* const kNames[] = {
        "GL_SRC_COLOR", "GL_ONE_MINUS_SRC_COLOR", "GL_SRC_ALPHA", "GL_ONE_MINUS_SRC_ALPHA",
        "GL_DST_ALPHA", "GL_ONE_MINUS_DST_ALPHA", "GL_DST_COLOR", "GL_ONE_MINUS_DST_COLOR",
        "GL_SRC_ALPHA_SATURATE"};
    if (value == 0)
        return "GL_ZERO";
    if (value == 1)
        return "GL_ONE";
    // The table starts at 0x300: 0x302 reads entry 2, GL_SRC_ALPHA. Without the lower bound a
    // smaller value would wrap in the subtraction and index far outside.
    if (value >= 0x300 && value <= 0x308)
        return kNames[value - 0x300];
    return nullptr;
}

// EGL values print through FormatValue; the raw text is the plain unsigned number.
void PrintEgl(CDulmString& out, CDulmString* raw, int kind, unsigned int value)
{
    // The upper 32 bits become zero, whereas TEGLintEnum extends the sign.
    FormatValue(out, kind, static_cast<u64>(value));
    if (raw)
        raw->Format("%u", value);
}

} // namespace

void TPointer::Print(CDulmString& out, CDulmString* raw)
{
    PrintThrough(*this, out);
    if (raw)
        *raw = out;
}

char* TPointer::PrintInto(char* p)
{
    return m_value == 0 ? PutName(p, "NULL") : FormatHex(p, m_value);
}

// The EGL texts (names, bit lists, handles) print through Print alone: EGL
// calls are few.
void TEGLintEnum::Print(CDulmString& out, CDulmString* raw)
{
    // The step through i64 extends the sign, so -1 arrives as 64 one bits and not as 0xFFFFFFFF.
    FormatValue(out, kFormatEglEnum, static_cast<u64>(static_cast<i64>(m_value)));
    if (raw)
        raw->Format("%d", m_value);
}

// Null means that the buffer was left untouched and the text has to come from Print.
char* TEGLintEnum::PrintInto(char*) { return nullptr; }

void TEGLBoolean::Print(CDulmString& out, CDulmString* raw)
{
    PrintEgl(out, raw, kFormatEglBoolean, m_value);
}

char* TEGLBoolean::PrintInto(char*) { return nullptr; }

void TEGLenum::Print(CDulmString& out, CDulmString* raw)
{
    FormatValue(out, kFormatEglEnum, static_cast<u64>(m_value));
    // In printf terms, # with X writes an upper-case prefix and none for zero: 0x3038 gives
    // 0X3038, and 0 gives 0. The GL types below spell out 0x themselves, so their zero is 0x0.
    if (raw)
        raw->Format("%#llX", static_cast<unsigned long long>(m_value));
}

char* TEGLenum::PrintInto(char*) { return nullptr; }

void TEGLContext::Print(CDulmString& out, CDulmString* raw)
{
    PrintEgl(out, raw, kFormatEglContext, m_value);
}

char* TEGLContext::PrintInto(char*) { return nullptr; }

void TEGLDisplay::Print(CDulmString& out, CDulmString* raw)
{
    PrintEgl(out, raw, kFormatEglDisplay, m_value);
}

char* TEGLDisplay::PrintInto(char*) { return nullptr; }

void TEGLSurface::Print(CDulmString& out, CDulmString* raw)
{
    PrintEgl(out, raw, kFormatEglSurface, m_value);
}

char* TEGLSurface::PrintInto(char*) { return nullptr; }

void TEGLNativeDisplayType::Print(CDulmString& out, CDulmString* raw)
{
    PrintEgl(out, raw, kFormatEglNativeDisplay, m_value);
}

char* TEGLNativeDisplayType::PrintInto(char*) { return nullptr; }

void TGLenum::Print(CDulmString& out, CDulmString* raw)
{
    PrintThrough(*this, out);
    if (raw)
        raw->Format("0x%X", m_value);
}

char* TGLenum::PrintInto(char* p)
{
    const char* name = GetGlEnumName(m_value);
    // The fallback is unsigned, unlike that of PrintNameOrSigned: an unnamed 0xFFFFFFFF prints as
    // 4294967295, not as -1.
    return name ? PutName(p, name) : FormatUnsigned(p, m_value);
}

void TGLError::Print(CDulmString& out, CDulmString* raw)
{
    PrintThrough(*this, out);
    if (raw)
        raw->Format("0x%X", m_value);
}

char* TGLError::PrintInto(char* p)
{
    return PrintNameOrSigned(p, GlErrorName(m_value), m_value);
}

void TGLBeginMode::Print(CDulmString& out, CDulmString* raw)
{
    PrintThrough(*this, out);
    if (raw)
        raw->Format("0x%X", m_value);
}

char* TGLBeginMode::PrintInto(char* p)
{
    return PrintNameOrSigned(p, GlBeginModeName(m_value), m_value);
}

void TGLBlendFactor::Print(CDulmString& out, CDulmString* raw)
{
    PrintThrough(*this, out);
    if (raw)
        raw->Format("0x%X", m_value);
}

char* TGLBlendFactor::PrintInto(char* p)
{
    return PrintNameOrSigned(p, GlBlendFactorName(m_value), m_value);
}

void TGLboolean::Print(CDulmString& out, CDulmString* raw)
{
    PrintThrough(*this, out);
    if (raw)
        raw->Format("%u", m_value);
}

char* TGLboolean::PrintInto(char* p)
{
    if (m_value == 1)
        return PutName(p, "GL_TRUE");
    if (m_value == 0)
        return PutName(p, "GL_FALSE");
    // A value other than 0 and 1 stays visible as a number: 2 prints as 2, not as GL_TRUE.
    return FormatUnsigned(p, m_value);
}

// A list of clear bits can outgrow the room.
void TGLbitfield::Print(CDulmString& out, CDulmString* raw)
{
    FormatValue(out, kFormatGlClearBits, static_cast<u64>(m_value));
    if (raw)
        raw->Format("0x%X", m_value);
}

char* TGLbitfield::PrintInto(char*) { return nullptr; }

void TGLfixed::Print(CDulmString& out, CDulmString* raw)
{
    PrintThrough(*this, out);
    if (raw)
        *raw = out;
}

char* TGLfixed::PrintInto(char* p) { return PrintFixed(p, m_value); }

void TGLclampx::Print(CDulmString& out, CDulmString* raw)
{
    PrintThrough(*this, out);
    if (raw)
        *raw = out;
}

// No range is enforced: 131072 comes out as 2, just as for TGLfixed.
char* TGLclampx::PrintInto(char* p) { return PrintFixed(p, m_value); }
