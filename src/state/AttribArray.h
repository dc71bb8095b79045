#pragma once

#include "core/Types.h"

// Owned copy of an EGL attribute list: attribute, value pairs followed by
// EGL_NONE, stored word for word, the terminator counted. Empty lists hold no
// storage (null data, count 0).
class CAttribArray {
 public:
  static const i32 kNone = 0x3038;  // EGL_NONE

  CAttribArray();

  // Copies a list that is known to end in EGL_NONE (a list built by the
  // player itself). Recorded lists must use the bounded constructor below.
  explicit CAttribArray(const i32* list);

  // Copies at most count words of a recorded list: the pairs before the first
  // EGL_NONE key, then EGL_NONE. A list that runs out before its terminator
  // (or ends on a key without a value) is cut there and terminated. A null
  // list or a count of 0 gives an empty copy.
  CAttribArray(const i32* list, u32 count);

  CAttribArray(const CAttribArray& other);
  ~CAttribArray();
  CAttribArray& operator=(const CAttribArray& other);

  // The words, for passing back to EGL; null for an empty list.
  const i32* GetData() const { return m_data; }
  u32 GetCount() const { return m_count; }

 private:
  void Assign(const i32* words, u32 pairs);

  i32* m_data;
  u32 m_count;
};
