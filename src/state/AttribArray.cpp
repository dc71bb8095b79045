/*
 * Copies attribute lists into owned storage. Both list constructors first count the pairs before
 * the terminator and leave allocation and termination to Assign.
 */
#include "state/AttribArray.h"

#include <cstring>

CAttribArray::CAttribArray() : m_data(nullptr), m_count(0) {}

CAttribArray::CAttribArray(const i32* list) : m_data(nullptr), m_count(0) {
  if (list == nullptr) return;
  // A list that starts with kNone gives 0 pairs and still stores one word, the terminator.
  u32 pairs = 0;
  while (list[2 * static_cast<u64>(pairs)] != kNone) ++pairs;
  Assign(list, pairs);
}

CAttribArray::CAttribArray(const i32* list, u32 count) : m_data(nullptr), m_count(0) {
  if (list == nullptr || count == 0) return;
  // Only keys are looked at, two words at a time, as EGL itself reads a list.
  u32 pairs = 0;
  // With count 3 and words k, v, k the loop stops at i = 2, so k, v, kNone is stored.
  for (u32 i = 0; i + 1 < count && list[i] != kNone; i += 2) ++pairs;
  Assign(list, pairs);
}

CAttribArray::CAttribArray(const CAttribArray& other) : m_data(nullptr), m_count(0) { *this = other; }

CAttribArray::~CAttribArray() {
  delete[] m_data;
  m_data = nullptr;
}

CAttribArray& CAttribArray::operator=(const CAttribArray& other) {
  if (this == &other) return *this;
  i32* data = nullptr;
  if (other.m_data != nullptr && other.m_count != 0) {
    data = new i32[other.m_count];
    std::memcpy(data, other.m_data, other.m_count * sizeof(i32));
  }
  delete[] m_data;
  m_data = data;
  m_count = data ? other.m_count : 0;
  return *this;
}

// Does not free m_data, so it must be null on entry.
void CAttribArray::Assign(const i32* words, u32 pairs) {
  const u32 count = 2 * pairs + 1;
  m_data = new i32[count];
  if (pairs) std::memcpy(m_data, words, 2 * static_cast<std::size_t>(pairs) * sizeof(i32));
  m_data[count - 1] = kNone;
  m_count = count;
}
