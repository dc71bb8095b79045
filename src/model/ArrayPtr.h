#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/DulmString.h"
#include "core/Trace.h"
#include "core/Types.h"
#include "model/CallArena.h"
#include "model/DataBlocks.h"
#include "model/NamedTypes.h"

namespace gx_detail {

// The fewest bytes one element takes in the record, to bound an element count
// before anything is allocated for it.
template <int N>
u64 MinElementBytes(CTrace& trace, const TuintType<N>*) { return RecordedWidth(trace, N); }
template <int N>
u64 MinElementBytes(CTrace& trace, const TintType<N>*) { return RecordedWidth(trace, N); }
// Floats are only ever read at 4 bytes (any other width is refused by their reader).
template <int N>
u64 MinElementBytes(CTrace&, const TfloatType<N>*) { return 4; }
// A pointer and a length, then the text.
inline u64 MinElementBytes(CTrace& trace, const SString*) { return RecordedWidth(trace, 0) + 4; }

// The 32-bit native value an element hands to the driver (u32 placeholder for
// elements that have none, such as strings).
template <typename T, typename = void>
struct SNativeValue
{
    typedef u32 type;
    static const bool kHasValue = false;
};
template <typename T>
struct SNativeValue<T, std::void_t<decltype(std::declval<const T&>().GetValue())>>
{
    typedef decltype(std::declval<const T&>().GetValue()) type;
    static const bool kHasValue = true;
};

inline void AppendCut(CDulmString& out, const CDulmString& text, u32 limit)
{
    if (out.length() < limit)
        out.append(text, 0, limit - out.length());
}

} // namespace gx_detail

// A recorded run of values in client memory: the recorded address, the item
// count and, when the trace carries client data, the items as element values.
// An item is a x b values of T, a groups of b.
template <typename T, int a, int b>
class SArrayPtr : public SApiTypeBase
{
    static_assert(a > 0 && b > 0, "an item holds at least one value");

public:
    typedef typename gx_detail::SNativeValue<T>::type Native;
    static constexpr u32 kValuesPerItem = static_cast<u32>(a * b);

    SArrayPtr() : m_items(nullptr), m_count(0), m_converted(nullptr) {}
    ~SArrayPtr() override { Reset(); }
    SArrayPtr(const SArrayPtr&) = delete;
    SArrayPtr& operator=(const SArrayPtr&) = delete;

    // All m_count x a x b values in recorded order as one native array, built on
    // the first call and kept; null when there are no elements. Only arrays of
    // scalars have one.
    template <typename U = T, typename = std::enable_if_t<gx_detail::SNativeValue<U>::kHasValue>>
    Native* GetData()
    {
        if (m_count != 0 && !m_converted && m_items) {
            const u64 n = ValueCount();
            Native* converted = NewCallArray<Native>(n);
            for (u64 k = 0; k < n; ++k)
                converted[k] = static_cast<Native>(m_items[k].GetValue());
            m_converted = converted;
        }
        return m_converted;
    }

    // Readable text: "{ item, item, ... }", cut near 35 characters.
    void Print(CDulmString& out, CDulmString* raw) override
    {
        if (m_pointer.GetValue() == 0) {
            out = "NULL";
            if (raw)
                m_pointer.Print(*raw, nullptr);
            return;
        }
        const u32 items = ItemCount();
        CDulmString text;
        CDulmString scratch;
        out = "{ ";
        for (u32 i = 0; i < items; ++i) {
            ItemText(i, text);
            if (out.length() + text.length() > 35) {
                gx_detail::AppendCut(out, text, 35);
                out += "... }";
                break;
            }
            out += text;
            out += (i + 1 < items) ? ", " : " }";
        }
        if (items == 0)
            out += " }";
        if (!raw)
            return;
        CDulmString all("{ ");
        for (u32 i = 0; i < items; ++i) {
            if (i)
                all += ", ";
            if (kValuesPerItem == 1) {
                m_items[i].Print(scratch, &text);
            } else {
                ColumnText(i, false, text);
            }
            all += text;
        }
        all += " }";
        *raw = all;
    }

    // Listing text: one item per line, uncut, matrices in column form.
    void Print(CDulmString& out) override
    {
        if (m_pointer.GetValue() == 0) {
            out = "NULL";
            return;
        }
        const u32 items = ItemCount();
        CDulmString all;
        CDulmString text;
        for (u32 i = 0; i < items; ++i) {
            if (i)
                all += "\n";
            if (kValuesPerItem == 1)
                m_items[i].Print(text);
            else
                ColumnText(i, true, text);
            all += text;
        }
        out = all;
    }

    // Items that have elements behind them.
    u32 ItemCount() const { return m_items ? m_count : 0; }

    // m_count x a x b elements (NewCallArray, freed with that count); null when none were read
    T* m_items;
    TPointer m_pointer;    // the recorded client address
    u32 m_count;           // recorded items (not values)
    Native* m_converted;   // native copy made by GetData (NewCallArray)

protected:
    void Reset()
    {
        DeleteCallArray(m_converted, ValueCount());
        m_converted = nullptr;
        DeleteCallArray(m_items, ValueCount());
        m_items = nullptr;
    }

    u64 ValueCount() const { return static_cast<u64>(m_count) * kValuesPerItem; }

private:
    // One item for the readable text: the element, or "[ v, v; v, v ]" by groups.
    void ItemText(u32 item, CDulmString& out)
    {
        T* values = m_items + static_cast<u64>(item) * kValuesPerItem;
        if (kValuesPerItem == 1) {
            values[0].Print(out, nullptr);
            return;
        }
        CDulmString text;
        out = "[ ";
        for (int g = 0; g < a; ++g) {
            for (int v = 0; v < b; ++v) {
                values[g * b + v].Print(text, nullptr);
                out += text;
                if (v + 1 < b)
                    out += ", ";
            }
            if (g + 1 < a)
                out += "; ";
        }
        out += " ]";
    }

    // One item by columns: line j holds value j of every group.
    void ColumnText(u32 item, bool listing, CDulmString& out)
    {
        T* values = m_items + static_cast<u64>(item) * kValuesPerItem;
        CDulmString text;
        out = "[ \n";
        for (int j = 0; j < b; ++j) {
            for (int g = 0; g < a; ++g) {
                if (listing)
                    values[g * b + j].Print(text);
                else
                    values[g * b + j].Print(text, nullptr);
                out += text;
                if (g + 1 < a)
                    out += ", ";
            }
            if (j + 1 < b)
                out += ";\n";
        }
        out += "\n]";
    }

    template <typename U, int A, int B>
    friend CTrace& operator>>(CTrace& trace, SArrayPtr<U, A, B>& array);
};

template <typename T, int a, int b>
CTrace& operator>>(CTrace& trace, SArrayPtr<T, a, b>& array)
{
    array.Reset();
    trace >> array.m_pointer;
    array.m_count = ReadSized<u32>(*trace.GetIO(), 0, 1);
    if (array.m_count == 0) {
        array.m_pointer = TPointer(0);
        return trace;
    }
    if (array.m_count > trace.GetBlockSize())
        throw std::logic_error("Size readed from memmory is greater than blocksize");
    if (array.m_pointer.GetValue() == 0)
        return trace;

    // The elements must fit in what is left of the record before any is made.
    const u64 values = array.ValueCount();
    gx_detail::CheckRecordedBytes(trace, values * gx_detail::MinElementBytes(trace, static_cast<T*>(nullptr)));
    // Attached before reading, so a failing element reader leaves them to the destructor.
    array.m_items = NewCallArray<T>(values);
    for (u64 k = 0; k < values; ++k)
        trace >> array.m_items[k];
    return trace;
}
