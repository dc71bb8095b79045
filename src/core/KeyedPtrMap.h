#pragma once

#include "core/Types.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

// The keyed table behind every handle map, name map and tracked-state table.
//
// Entries are packed into slots 0 .. count-1 in insertion order; erasing moves
// the last entry into the hole, and everything that walks a map by index sees
// that order. Each entry lives in a node of its own, so growing the table only
// moves the slot array: a value pointer stays valid until its entry is erased
// or the map is cleared, assigned or destroyed.
//
// Lookups are linear. The keys are also kept in an array parallel to the slots
// so that a search scans contiguous keys instead of chasing node pointers.
template <typename K, typename V>
class CKeyedPtrMap {
  static_assert(std::is_integral<K>::value, "keys are recorded names or handles");

 public:
  struct SNode {
    K key;
    V value;
  };

  CKeyedPtrMap() : m_slots(nullptr), m_keys(nullptr), m_count(0), m_capacity(0) { Allocate(kInitialCapacity); }

  // Deep copy, like the assignment; a default member-wise copy would share nodes.
  CKeyedPtrMap(const CKeyedPtrMap& other) : m_slots(nullptr), m_keys(nullptr), m_count(0), m_capacity(0) {
    Allocate(other.m_capacity);
    try {
      CopyEntries(other);
    } catch (...) {
      DestroyNodes();
      Free();
      throw;
    }
  }

  ~CKeyedPtrMap() {
    DestroyNodes();
    Free();
  }

  CKeyedPtrMap& operator=(const CKeyedPtrMap& other) {
    if (this == &other) return *this;
    DestroyNodes();
    Free();
    Allocate(other.m_capacity);
    CopyEntries(other);
    return *this;
  }

  i32 GetCount() const { return m_count; }
  i32 GetCapacity() const { return m_capacity; }

  // Null (or key 0) for an empty slot, and for an index outside the slot array.
  V* ValueAt(i32 index) { return InSlots(index) && m_slots[index] ? &m_slots[index]->value : nullptr; }
  const V* ValueAt(i32 index) const {
    return InSlots(index) && m_slots[index] ? &m_slots[index]->value : nullptr;
  }
  K KeyAt(i32 index) const { return InSlots(index) && m_slots[index] ? m_keys[index] : K(0); }

  V* Find(K key) {
    const i32 i = IndexOf(key);
    return i < 0 ? nullptr : &m_slots[i]->value;
  }
  const V* Find(K key) const {
    const i32 i = IndexOf(key);
    return i < 0 ? nullptr : &m_slots[i]->value;
  }

  V* GetOrInsert(K key) {
    const i32 i = IndexOf(key);
    return i < 0 ? Insert(key) : &m_slots[i]->value;
  }

  // Appends an entry without looking for the key first; only GetOrInsert
  // calls it after a miss, which keeps keys unique.
  V* Insert(K key) {
    if (m_count >= m_capacity) Grow();
    // Value-initialised: records get their constructors, plain values are zeroed.
    SNode* node = new SNode();
    node->key = key;
    m_slots[m_count] = node;
    m_keys[m_count] = key;
    ++m_count;
    return &node->value;
  }

  void Erase(K key) {
    const i32 i = IndexOf(key);
    if (i < 0) return;
    const i32 last = m_count - 1;
    SNode* node = m_slots[i];
    m_slots[i] = m_slots[last];
    m_keys[i] = m_keys[last];
    m_slots[last] = nullptr;
    m_keys[last] = K(0);
    m_count = last;
    delete node;
  }

  // Drops every entry; the capacity stays.
  void Clear() { DestroyNodes(); }

 private:
  static constexpr i32 kInitialCapacity = 10;

  bool InSlots(i32 index) const { return index >= 0 && index < m_capacity; }

  // First slot holding key, or -1: a front-to-back scan. With 32-bit keys
  // (the name maps, the largest and busiest tables) eight keys are tested at
  // a time with vector compares and the plain loop then pins down the match
  // inside the block or scans the tail. 64-bit keys (the few EGL handles) are
  // faster with the plain loop on this target.
  i32 IndexOf(K key) const {
    const K* keys = m_keys;
    const i32 n = m_count;
    i32 i = 0;
    if constexpr (sizeof(K) == 4) {
      typedef u32 SLanes __attribute__((vector_size(16)));
      const SLanes wanted = SLanes{} + static_cast<u32>(key);
      for (; i + 8 <= n; i += 8) {
        SLanes a, b;
        std::memcpy(&a, keys + i, sizeof a);
        std::memcpy(&b, keys + i + 4, sizeof b);
        const auto equal = (a == wanted) | (b == wanted);
        u64 words[2];
        std::memcpy(words, &equal, sizeof words);
        if (words[0] | words[1]) break;
      }
    }
    for (; i < n; ++i)
      if (keys[i] == key) return i;
    return -1;
  }

  // Zeroed slot and key arrays of one capacity, both or neither.
  static void NewArrays(i32 capacity, SNode**& slots, K*& keys) {
    slots = new SNode*[capacity]();
    try {
      keys = new K[capacity]();
    } catch (...) {
      delete[] slots;
      throw;
    }
  }

  void Allocate(i32 capacity) {
    if (capacity < kInitialCapacity) capacity = kInitialCapacity;
    SNode** slots;
    K* keys;
    NewArrays(capacity, slots, keys);
    m_slots = slots;
    m_keys = keys;
    m_capacity = capacity;
    m_count = 0;
  }

  void Free() {
    delete[] m_slots;
    delete[] m_keys;
    m_slots = nullptr;
    m_keys = nullptr;
    m_capacity = 0;
  }

  // Only the slot and key arrays move; the nodes stay where they are.
  void Grow() {
    std::size_t wanted = static_cast<std::size_t>(m_capacity) * 2;
    if (wanted < static_cast<std::size_t>(kInitialCapacity)) wanted = kInitialCapacity;
    if (wanted > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("CKeyedPtrMap: too many entries");
    const i32 capacity = static_cast<i32>(wanted);
    SNode** slots;
    K* keys;
    NewArrays(capacity, slots, keys);
    for (i32 i = 0; i < m_count; ++i) {
      slots[i] = m_slots[i];
      keys[i] = m_keys[i];
    }
    delete[] m_slots;
    delete[] m_keys;
    m_slots = slots;
    m_keys = keys;
    m_capacity = capacity;
  }

  void DestroyNodes() {
    for (i32 i = 0; i < m_count; ++i) {
      delete m_slots[i];
      m_slots[i] = nullptr;
      m_keys[i] = K(0);
    }
    m_count = 0;
  }

  // The source's keys are unique, so each entry is appended in slot order
  // without a search; values are copied with their own assignment.
  void CopyEntries(const CKeyedPtrMap& other) {
    for (i32 i = 0; i < other.m_count; ++i) *Insert(other.m_keys[i]) = other.m_slots[i]->value;
  }

  SNode** m_slots;  // m_capacity slots; 0 .. m_count-1 hold nodes, the rest null
  K* m_keys;        // m_keys[i] == m_slots[i]->key for every entry
  i32 m_count;
  i32 m_capacity;
};
