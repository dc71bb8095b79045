/*
 * Gives recorded scalars a type of their own where the text depends on the role of the number: 0
 * prints as GL_NO_ERROR, GL_POINTS or GL_ZERO depending on the class. The classes add no data;
 * they inherit the value and its reader and override two print methods. Print fills a string and,
 * if asked, a raw form, while PrintInto writes into a caller's buffer and returns the end of the
 * text. For the EGL classes and TGLbitfield PrintInto returns null, so callers need Print there.
 * The using lines keep the base's other Print overloads, which the override would hide.
 */
#pragma once

#include "model/ScalarTypes.h"

// Scalars of a fixed API type that print by name or in a form of their own. Each is
// read by the reader of its base template (a TGLenum by that of TuintType<12>).

// A recorded client pointer or a handle recorded as one.
class TPointer : public TuintType<0>
{
public:
    TPointer() = default;
    // Not explicit, here and in the classes below, so a plain integer converts where the class is
    // expected.
    TPointer(unsigned int value) : TuintType<0>(value) {}

    using SApiTypeBase::Print;
    // Both strings get the same text; raw may be null.
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

// An EGLint that prints by EGL name (attributes, the recorded EGL error).
class TEGLintEnum : public TintType<1>
{
public:
    TEGLintEnum() = default;
    TEGLintEnum(int value) : TintType<1>(value) {}

    using SApiTypeBase::Print;
    // The raw text is the signed decimal number, so -1 stays -1.
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

// Differs from the context, display and surface classes below only in its base and in the kind it
// hands to FormatValue; raw is the unsigned decimal number.
class TEGLBoolean : public TuintType<2>
{
public:
    TEGLBoolean() = default;
    TEGLBoolean(unsigned int value) : TuintType<2>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

// Uses the same name formatter as TEGLintEnum, but takes the value as unsigned and gives raw in
// hexadecimal.
class TEGLenum : public TuintType<3>
{
public:
    TEGLenum() = default;
    TEGLenum(unsigned int value) : TuintType<3>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

class TEGLContext : public TuintType<5>
{
public:
    TEGLContext() = default;
    TEGLContext(unsigned int value) : TuintType<5>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

class TEGLDisplay : public TuintType<6>
{
public:
    TEGLDisplay() = default;
    TEGLDisplay(unsigned int value) : TuintType<6>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

class TEGLSurface : public TuintType<7>
{
public:
    TEGLSurface() = default;
    TEGLSurface(unsigned int value) : TuintType<7>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

class TEGLNativeDisplayType : public TuintType<9>
{
public:
    TEGLNativeDisplayType() = default;
    TEGLNativeDisplayType(unsigned int value) : TuintType<9>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

// Named from the generated table, whatever the role of the value. The three classes after it share
// its base, and so its reader, but use short name lists of their own.
class TGLenum : public TuintType<12>
{
public:
    TGLenum() = default;
    TGLenum(unsigned int value) : TuintType<12>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

// The recorded GL error and glGetError results.
class TGLError : public TuintType<12>
{
public:
    TGLError() = default;
    TGLError(unsigned int value) : TuintType<12>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    // A code without a name prints as a signed decimal, as do unnamed primitive modes and blend
    // factors.
    char* PrintInto(char* p) override;
};

// Primitive modes.
class TGLBeginMode : public TuintType<12>
{
public:
    TGLBeginMode() = default;
    TGLBeginMode(unsigned int value) : TuintType<12>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

// Blend factors.
class TGLBlendFactor : public TuintType<12>
{
public:
    TGLBlendFactor() = default;
    TGLBlendFactor(unsigned int value) : TuintType<12>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

// Has names for 0 and 1 only; other values print as unsigned numbers.
class TGLboolean : public TuintType<13>
{
public:
    TGLboolean() = default;
    TGLboolean(unsigned int value) : TuintType<13>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

// Printed by the GL clear-bit names.
class TGLbitfield : public TuintType<14>
{
public:
    TGLbitfield() = default;
    TGLbitfield(unsigned int value) : TuintType<14>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    char* PrintInto(char* p) override;
};

// Signed 16.16 fixed point.
class TGLfixed : public TintType<24>
{
public:
    TGLfixed() = default;
    TGLfixed(int value) : TintType<24>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    // Divides by 65536 in single precision: 98304 gives 1.5.
    char* PrintInto(char* p) override;
};

// Signed 16.16 fixed point.
class TGLclampx : public TintType<27>
{
public:
    TGLclampx() = default;
    TGLclampx(int value) : TintType<27>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
    // Formats just as TGLfixed does; the two classes differ in the number of their base, and so in
    // their reader.
    char* PrintInto(char* p) override;
};
