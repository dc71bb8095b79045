#pragma once

#include "core/DulmString.h"

// Root of every recorded value (argument, return value, recorded error). Values
// print themselves for the per-call log line: a readable text and, on request,
// a raw numeric one. Both strings are replaced, never appended to.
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
};
