#pragma once

#include "core/Types.h"

// The tracked records keep per-enum values in arrays ordered like a table of
// the enums; a lookup finds a value's slot. Internal to the records.
namespace enumtable {

// Position of value in table, or -1.
template <u32 N>
i32 IndexIn(const u32 (&table)[N], u32 value) {
  for (u32 i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<i32>(i);
  return -1;
}

}  // namespace enumtable
