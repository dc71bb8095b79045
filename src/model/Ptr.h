#pragma once

#include "core/DulmString.h"
#include "core/Trace.h"
#include "core/Types.h"
#include "model/ArrayPtr.h"
#include "model/NamedTypes.h"

// A recorded pointer to exactly one item of a x b values (a rows of b): a
// matrix, a plane equation, a vertex attribute. The values are held inline and
// stay 0 when the recorded pointer is null.
template <typename T, int a, int b>
class SPtr : public SApiTypeBase
{
    static_assert(a > 0 && b > 0, "an item holds at least one value");

public:
    typedef typename gx_detail::SNativeValue<T>::type Native;
    static constexpr int kValues = a * b;

    SPtr() : m_converted(nullptr) {}
    ~SPtr() override { DeleteCallArray(m_converted, kValues); }
    SPtr(const SPtr&) = delete;
    SPtr& operator=(const SPtr&) = delete;

    // The a x b values as a native array, built on the first call and kept
    // (zeros when the recorded pointer was null).
    Native* GetData()
    {
        if (!m_converted) {
            Native* converted = NewCallArray<Native>(kValues);
            for (int k = 0; k < kValues; ++k)
                converted[k] = static_cast<Native>(m_items[k].GetValue());
            m_converted = converted;
        }
        return m_converted;
    }

    using SApiTypeBase::Print;
    void Print(CDulmString& out, CDulmString* raw) override
    {
        if (m_pointer.GetValue() == 0) {
            out = "NULL";
        } else if (kValues == 1) {
            m_items[0].Print(out, nullptr);
        } else {
            CDulmString text;
            out = "[ ";
            for (int r = 0; r < a; ++r) {
                for (int v = 0; v < b; ++v) {
                    m_items[r * b + v].Print(text, nullptr);
                    out += text;
                    if (v + 1 < b)
                        out += ", ";
                }
                out += (r + 1 < a) ? "; " : " ]";
            }
        }
        if (raw)
            m_pointer.Print(*raw, nullptr);
    }

    TPointer m_pointer;
    T m_items[kValues];
    Native* m_converted;   // NewCallArray; null until GetData
};

template <typename T, int a, int b>
CTrace& operator>>(CTrace& trace, SPtr<T, a, b>& value)
{
    DeleteCallArray(value.m_converted, SPtr<T, a, b>::kValues);
    value.m_converted = nullptr;
    trace >> value.m_pointer;
    if (value.m_pointer.GetValue() != 0) {
        for (int k = 0; k < SPtr<T, a, b>::kValues; ++k)
            trace >> value.m_items[k];
    }
    return trace;
}
