#pragma once

#include "core/DulmString.h"

// Root of every recorded value (argument, return value, recorded error). Values
// print themselves for the per-call log line: a readable text and, on request,
// a raw numeric one. Both strings are replaced, never appended to.
//
// Values are members of their call, one per recorded argument: aligned to 4
// bytes, a 32-bit value takes 12 bytes beside its vtable pointer, not 16.
#pragma pack(push, 4)
class SApiTypeBase
{
public:
    SApiTypeBase() = default;
    // Copies carry nothing of the base.
    SApiTypeBase(const SApiTypeBase&) {}
    SApiTypeBase& operator=(const SApiTypeBase&) { return *this; }
    virtual ~SApiTypeBase() = default;

    virtual void Print(CDulmString& out, CDulmString* raw) = 0;
    virtual void Print(CDulmString& out) { Print(out, nullptr); }

    // Bytes free at p when PrintInto is called.
    static const unsigned kPrintRoom = 128;
    // The readable text written straight into the log line at p: its end. The
    // text holds no zero byte. Null, with nothing written, for a value that
    // prints only through Print; a class that overrides Print overrides this
    // too.
    virtual char* PrintInto(char* p)
    {
        (void)p;
        return nullptr;
    }
};
#pragma pack(pop)
