#pragma once

#include "core/Types.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

// Owned, growable array of 32-bit values (uniform and vertex-attribute values).
// Capacity doubles from 1 and never shrinks; assignment copies deeply.
template <typename T>
class CGrowArray {
  static_assert(std::is_trivially_copyable<T>::value, "elements are copied as bytes");

 public:
  CGrowArray() : m_data(nullptr), m_count(0), m_capacity(0) {}
  CGrowArray(const CGrowArray& other) : m_data(nullptr), m_count(0), m_capacity(0) { *this = other; }
  ~CGrowArray() {
    delete[] m_data;
    m_data = nullptr;
  }

  CGrowArray& operator=(const CGrowArray& other) {
    if (this == &other) return *this;
    Reserve(other.m_capacity);
    m_count = other.m_count;
    if (m_count) std::memcpy(m_data, other.m_data, static_cast<std::size_t>(m_count) * sizeof(T));
    return *this;
  }

  // Doubles in 64 bits so that a huge request cannot wrap the capacity; past
  // 2^31 elements the capacity becomes exactly n.
  void Reserve(u32 n) {
    u64 c = m_capacity ? m_capacity : 1;
    while (n > c) c *= 2;
    if (c > UINT32_MAX) c = n;
    if (c <= m_capacity) return;
    T* data = new T[static_cast<std::size_t>(c)]();
    if (m_count) std::memcpy(data, m_data, static_cast<std::size_t>(m_count) * sizeof(T));
    delete[] m_data;
    m_data = data;
    m_capacity = static_cast<u32>(c);
  }

  void Append(u32 n, const T* values) {
    if (n == 0 || values == nullptr) return;
    const u64 total = static_cast<u64>(m_count) + n;
    if (total > UINT32_MAX) throw std::length_error("CGrowArray: too many elements");
    Reserve(static_cast<u32>(total));
    std::memcpy(m_data + m_count, values, static_cast<std::size_t>(n) * sizeof(T));
    m_count = static_cast<u32>(total);
  }

  // Returns the new last element (null when value is null and nothing was added).
  T* PushBack(const T* value) {
    if (value == nullptr) return nullptr;
    Append(1, value);
    return m_data + (m_count - 1);
  }

  void Clear() { m_count = 0; }

  u32 GetCount() const { return m_count; }
  u32 GetCapacity() const { return m_capacity; }
  T* GetData() { return m_data; }
  const T* GetData() const { return m_data; }
  // Address of element i, or null past the elements in use.
  T* At(u32 i) { return i < m_count ? m_data + i : nullptr; }
  const T* At(u32 i) const { return i < m_count ? m_data + i : nullptr; }

 private:
  T* m_data;
  u32 m_count;
  u32 m_capacity;
};
