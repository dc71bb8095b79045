#pragma once

#include <cstring>
#include <stdexcept>

#include "core/Trace.h"
#include "model/ApiTypeBase.h"
#include "model/ValueFormat.h"

static_assert(kNumberRoom <= SApiTypeBase::kPrintRoom, "a number fits the room of the log line");

// One 32-bit recorded number of an API type. N is the type's index in the trace's
// type-size table, which gives the width the recorder stored it with. Whatever
// that width, 32 bits are kept (the low half of 64-bit types and pointers).
template <int N, typename T>
class TApiType : public SApiTypeBase
{
public:
    TApiType() : m_value() {}
    TApiType(const T& value) : m_value(value) {}
    TApiType(const TApiType& other) : SApiTypeBase(other), m_value(other.m_value) {}
    TApiType& operator=(const TApiType& other)
    {
        m_value = other.m_value;
        return *this;
    }

    T GetValue() const { return m_value; }

protected:
    T m_value;
};

template <int N>
class TuintType : public TApiType<N, unsigned int>
{
public:
    TuintType() = default;
    TuintType(unsigned int value) : TApiType<N, unsigned int>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override
    {
        FormatUnsigned(out, this->m_value);
        if (raw)
            *raw = out;
    }
    char* PrintInto(char* p) override { return FormatUnsigned(p, this->m_value); }

    void ReadFrom(CTrace& trace)
    {
        this->m_value = ReadSized<unsigned int>(*trace.GetIO(), trace.GetTypeSize(N), 1);
    }
};

template <int N>
class TintType : public TApiType<N, int>
{
public:
    TintType() = default;
    TintType(int value) : TApiType<N, int>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override
    {
        FormatSigned(out, this->m_value);
        if (raw)
            *raw = out;
    }
    char* PrintInto(char* p) override { return FormatSigned(p, this->m_value); }

    // Read like the unsigned form: a narrower recorded width is not sign-extended.
    void ReadFrom(CTrace& trace)
    {
        this->m_value = ReadSized<int>(*trace.GetIO(), trace.GetTypeSize(N), 1);
    }
};

// A 64-bit recorded number kept whole (sync timeouts, where GL_TIMEOUT_IGNORED
// is all ones and its low half alone is refused). GetValue gives the low half
// like the 32-bit form.
template <int N>
class TuintWideType : public TuintType<N>
{
public:
    TuintWideType() = default;

    u64 GetWideValue() const { return (static_cast<u64>(m_high) << 32) | this->m_value; }

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override
    {
        FormatUnsigned(out, GetWideValue());
        if (raw)
            *raw = out;
    }
    char* PrintInto(char* p) override { return FormatUnsigned(p, GetWideValue()); }

    void ReadFrom(CTrace& trace)
    {
        const u64 value = ReadU64(*trace.GetIO(), trace.GetTypeSize(N), 1);
        this->m_value = static_cast<unsigned int>(value);
        m_high = static_cast<u32>(value >> 32);
    }

private:
    u32 m_high = 0;
};

static_assert(sizeof(float) == 4, "recorded floats are IEEE singles");

template <int N>
class TfloatType : public TApiType<N, float>
{
public:
    TfloatType() : TApiType<N, float>(0.0f) {}
    TfloatType(float value) : TApiType<N, float>(value) {}

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override
    {
        FormatFloat(out, this->m_value);
        if (raw)
            *raw = out;
    }
    char* PrintInto(char* p) override { return FormatFloat(p, this->m_value); }

    // Floats are only ever recorded as 4-byte IEEE singles; any other width means
    // the table does not describe this file.
    void ReadFrom(CTrace& trace)
    {
        if (static_cast<i8>(trace.GetTypeSize(N)) != 4)
            throw std::logic_error("GetEsTypeSize(INDEX) != sizeof(float)");
        const unsigned int bits = ReadSized<unsigned int>(*trace.GetIO(), 4, 1);
        std::memcpy(&this->m_value, &bits, sizeof(bits));
    }
};

template <int N>
inline CTrace& operator>>(CTrace& trace, TuintType<N>& value)
{
    value.ReadFrom(trace);
    return trace;
}

template <int N>
inline CTrace& operator>>(CTrace& trace, TuintWideType<N>& value)
{
    value.ReadFrom(trace);
    return trace;
}

template <int N>
inline CTrace& operator>>(CTrace& trace, TintType<N>& value)
{
    value.ReadFrom(trace);
    return trace;
}

template <int N>
inline CTrace& operator>>(CTrace& trace, TfloatType<N>& value)
{
    value.ReadFrom(trace);
    return trace;
}
