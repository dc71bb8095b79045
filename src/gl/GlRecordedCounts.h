#pragma once
// How many items of a recorded array a call may read, the same for every GL
// family.

#include "core/Types.h"
#include "model/ArrayPtr.h"

// Items of a recorded array that have values behind them.
template <typename T, int a, int b>
u32 GlItemCount(const SArrayPtr<T, a, b>& array)
{
    return array.m_items ? array.m_count : 0;
}

// A recorded count bounded by the items the record holds: min(count, items),
// 0 for a negative count.
inline u32 GlBoundedCount(i32 count, u32 items)
{
    return count <= 0 ? 0u : (static_cast<u32>(count) < items ? static_cast<u32>(count) : items);
}
