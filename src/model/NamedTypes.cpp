#include "model/NamedTypes.h"

#include "model/GlEnumNames.h"
#include "model/ValueFormat.h"

namespace
{

// Signed 16.16 to the printed number; the division stays in single precision.
void PrintFixed(CDulmString& out, CDulmString* raw, int value)
{
    FormatFloat(out, static_cast<float>(value) / 65536.0f);
    if (raw)
        *raw = out;
}

// A name for the value, or the value as a signed decimal.
void PrintNameOrSigned(CDulmString& out, const char* name, unsigned int value)
{
    if (name)
        out = name;
    else
        FormatSigned(out, static_cast<int>(value));
}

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
    if (value >= 0x300 && value <= 0x308)
        return kNames[value - 0x300];
    return nullptr;
}

// EGL values print through FormatValue; the raw text is the plain unsigned number.
void PrintEgl(CDulmString& out, CDulmString* raw, int kind, unsigned int value)
{
    FormatValue(out, kind, static_cast<u64>(value));
    if (raw)
        raw->Format("%u", value);
}

} // namespace

void TPointer::Print(CDulmString& out, CDulmString* raw)
{
    if (m_value == 0)
        out = "NULL";
    else
        FormatHex(out, m_value);
    if (raw)
        *raw = out;
}

void TEGLintEnum::Print(CDulmString& out, CDulmString* raw)
{
    FormatValue(out, kFormatEglEnum, static_cast<u64>(static_cast<i64>(m_value)));
    if (raw)
        raw->Format("%d", m_value);
}

void TEGLBoolean::Print(CDulmString& out, CDulmString* raw)
{
    PrintEgl(out, raw, kFormatEglBoolean, m_value);
}

void TEGLenum::Print(CDulmString& out, CDulmString* raw)
{
    FormatValue(out, kFormatEglEnum, static_cast<u64>(m_value));
    if (raw)
        raw->Format("%#llX", static_cast<unsigned long long>(m_value));
}

void TEGLContext::Print(CDulmString& out, CDulmString* raw)
{
    PrintEgl(out, raw, kFormatEglContext, m_value);
}

void TEGLDisplay::Print(CDulmString& out, CDulmString* raw)
{
    PrintEgl(out, raw, kFormatEglDisplay, m_value);
}

void TEGLSurface::Print(CDulmString& out, CDulmString* raw)
{
    PrintEgl(out, raw, kFormatEglSurface, m_value);
}

void TEGLNativeDisplayType::Print(CDulmString& out, CDulmString* raw)
{
    PrintEgl(out, raw, kFormatEglNativeDisplay, m_value);
}

void TGLenum::Print(CDulmString& out, CDulmString* raw)
{
    if (const char* name = GetGlEnumName(m_value))
        out = name;
    else
        FormatUnsigned(out, m_value);
    if (raw)
        raw->Format("0x%X", m_value);
}

void TGLError::Print(CDulmString& out, CDulmString* raw)
{
    PrintNameOrSigned(out, GlErrorName(m_value), m_value);
    if (raw)
        raw->Format("0x%X", m_value);
}

void TGLBeginMode::Print(CDulmString& out, CDulmString* raw)
{
    PrintNameOrSigned(out, GlBeginModeName(m_value), m_value);
    if (raw)
        raw->Format("0x%X", m_value);
}

void TGLBlendFactor::Print(CDulmString& out, CDulmString* raw)
{
    PrintNameOrSigned(out, GlBlendFactorName(m_value), m_value);
    if (raw)
        raw->Format("0x%X", m_value);
}

void TGLboolean::Print(CDulmString& out, CDulmString* raw)
{
    if (m_value == 1)
        out = "GL_TRUE";
    else if (m_value == 0)
        out = "GL_FALSE";
    else
        FormatUnsigned(out, m_value);
    if (raw)
        raw->Format("%u", m_value);
}

void TGLbitfield::Print(CDulmString& out, CDulmString* raw)
{
    FormatValue(out, kFormatGlClearBits, static_cast<u64>(m_value));
    if (raw)
        raw->Format("0x%X", m_value);
}

void TGLfixed::Print(CDulmString& out, CDulmString* raw)
{
    PrintFixed(out, raw, m_value);
}

void TGLclampx::Print(CDulmString& out, CDulmString* raw)
{
    PrintFixed(out, raw, m_value);
}
