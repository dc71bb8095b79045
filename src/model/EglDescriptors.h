#pragma once

#include "core/DulmString.h"
#include "core/Types.h"
#include "model/ArrayPtr.h"
#include "model/NamedTypes.h"

class CTrace;

// Structured EGL arguments. EGLint is i32 here (the same type), so that this
// header does not pull in the native window system's headers.

// {attribute, value} pairs, normally ending with EGL_NONE.
class SEglAttribList : public SArrayPtr<TintType<1>, 1, 1>
{
public:
    static const i32 kNone = 0x3038;   // EGL_NONE

    // "{ ATTR : value, ... }", cut near 40 characters.
    void Print(CDulmString& out, CDulmString* raw) override;
    // One "ATTR : value" line per pair; empty for a null or empty list.
    void Print(CDulmString& out) override;

    // Becomes a copy of a host attribute list, up to and including the first
    // EGL_NONE at an attribute position; a null list leaves it empty. The
    // recorded pointer is kept.
    void Assign(const i32* attrib_list);
    // The value of the first pair with this attribute; *value is untouched when none has it.
    void FindValue(i32 attribute, i32* value) const;
};

// "ATTR : value", the value spelled as flags for the surface and renderable types.
CDulmString FormatEglAttribPair(i32 attribute, i32 value);

class SEglNativeWindowDesc : public SApiTypeBase
{
public:
    SEglNativeWindowDesc() : m_window(0), m_width(0), m_height(0) {}
    SEglNativeWindowDesc(const SEglNativeWindowDesc& other) = default;
    SEglNativeWindowDesc& operator=(const SEglNativeWindowDesc& other) = default;

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override { m_window.Print(out, raw); }

    TuintType<11> m_window;   // recorded EGLNativeWindowType
    i32 m_width;
    i32 m_height;
};

// The older layout: the handle and four words that nothing interprets.
class SEglNativeWindowDesc6 : public SApiTypeBase
{
public:
    SEglNativeWindowDesc6() : m_window(0), m_words{0, 0, 0, 0} {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override { m_window.Print(out, raw); }

    TuintType<11> m_window;
    u32 m_words[4];
};

class SEglNativePixmapDesc : public SApiTypeBase
{
public:
    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override { m_pixmap.Print(out, raw); }

    TuintType<10> m_pixmap;   // recorded EGLNativePixmapType
    CDulmString m_name;
};

// Placeholders of older record layouts: nothing recorded, nothing printed.
class SEglSurfaceDesc : public SApiTypeBase
{
public:
    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
};

class SEglSurfaceShortDesc : public SApiTypeBase
{
public:
    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
};

class SEglDisplayDesc : public SApiTypeBase
{
public:
    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override;
};

CTrace& operator>>(CTrace& trace, SEglAttribList& value);
CTrace& operator>>(CTrace& trace, SEglNativeWindowDesc& value);
CTrace& operator>>(CTrace& trace, SEglNativeWindowDesc6& value);
CTrace& operator>>(CTrace& trace, SEglNativePixmapDesc& value);
CTrace& operator>>(CTrace& trace, SEglSurfaceDesc& value);
CTrace& operator>>(CTrace& trace, SEglSurfaceShortDesc& value);
CTrace& operator>>(CTrace& trace, SEglDisplayDesc& value);
