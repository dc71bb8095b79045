/*
 * Pins down how CKeyedPtrMap stores, moves, copies and destroys its entries. Entries fill slots 0
 * to count - 1 in insertion order and an erase fills its hole with the last entry, so the tests
 * compare whole key sequences as well as lookups. Values stay at one address while the slots grow
 * or shift, which pointers saved beforehand confirm. A counting value type tracks lifetimes, and a
 * template repeats the lookups for 32-bit and 64-bit keys.
 */
#include "core/KeyedPtrMap.h"
#include "state/GrowArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef CKeyedPtrMap<u32, u32> NameMap;

std::vector<u32> KeysInSlotOrder(const NameMap& map) {
  std::vector<u32> keys;
  for (i32 i = 0; i < map.GetCount(); ++i) keys.push_back(map.KeyAt(i));
  return keys;
}

// Every slot past the entries must be empty.
void ExpectEmptyTail(const NameMap& map) {
  // Both checks are needed: KeyAt gives 0 for an empty slot, but 0 is also a valid key, so only a
  // null value marks the slot as empty.
  for (i32 i = map.GetCount(); i < map.GetCapacity(); ++i) {
    EXPECT_EQ(nullptr, map.ValueAt(i)) << "slot " << i;
    EXPECT_EQ(0u, map.KeyAt(i)) << "slot " << i;
  }
}

// Counts live values so that erase, clear, assignment and destruction can be
// checked for destroying exactly what they drop.
struct SCounted {
  static int live;
  // Nonzero, so a default-constructed value can be told from memory that was merely zeroed.
  int value = 7;
  SCounted() { ++live; }
  SCounted(const SCounted& o) : value(o.value) { ++live; }
  // Assignment leaves the count alone, because it replaces the content of an object that is
  // already counted.
  SCounted& operator=(const SCounted& o) {
    value = o.value;
    return *this;
  }
  ~SCounted() { --live; }
};
int SCounted::live = 0;

}  // namespace

TEST(KeyedPtrMap, GrowsFromTenToTwentyWithoutMovingValues) {
  NameMap map;
  EXPECT_EQ(0, map.GetCount());
  EXPECT_EQ(10, map.GetCapacity());
  ExpectEmptyTail(map);

  // Addresses taken before the eleventh insert; comparing them afterwards shows that growth moves
  // the slots but not the values.
  std::vector<u32*> values;
  for (u32 k = 1; k <= 10; ++k) {
    u32* v = map.GetOrInsert(k * 100);
    *v = k;
    values.push_back(v);
  }
  EXPECT_EQ(10, map.GetCapacity());

  *map.GetOrInsert(1100) = 11;
  EXPECT_EQ(11, map.GetCount());
  EXPECT_EQ(20, map.GetCapacity());
  for (u32 k = 1; k <= 10; ++k) {
    EXPECT_EQ(values[k - 1], map.Find(k * 100));
    EXPECT_EQ(k, *values[k - 1]);
  }
  // Slots follow insertion order.
  for (i32 i = 0; i < 11; ++i) EXPECT_EQ(static_cast<u32>(i + 1) * 100, map.KeyAt(i));
  ExpectEmptyTail(map);

  // Ten more inserts make 21 entries, one more than 20 slots hold, so the capacity doubles once
  // more.
  for (u32 k = 12; k <= 21; ++k) map.GetOrInsert(k * 100);
  EXPECT_EQ(40, map.GetCapacity());
}

TEST(KeyedPtrMap, GetOrInsertFindsExistingAndZeroesNewPlainValues) {
  NameMap map;
  u32* a = map.GetOrInsert(5);
  EXPECT_EQ(0u, *a);
  *a = 42;
  EXPECT_EQ(a, map.GetOrInsert(5));
  EXPECT_EQ(42u, *map.GetOrInsert(5));
  EXPECT_EQ(1, map.GetCount());

  EXPECT_EQ(nullptr, map.Find(6));
  EXPECT_EQ(1, map.GetCount());
  // Key 0 is an ordinary key (recorded name 0, the default objects).
  *map.GetOrInsert(0) = 9;
  EXPECT_EQ(9u, *map.Find(0));
  EXPECT_EQ(2, map.GetCount());
}

// The order after an erase follows from the swap: erasing A from {A, B, C} puts C in slot 0 and
// gives {C, B}, while erasing the last entry moves nothing. A key that is missing or already
// erased changes nothing.
TEST(KeyedPtrMap, EraseMovesLastEntryIntoTheHole) {
  struct Case {
    const char* name;
    std::vector<u32> erase;
    std::vector<u32> expected;
  };
  const u32 A = 10, B = 20, C = 30;
  const Case cases[] = {
      {"middle", {B}, {A, C}},
      {"middle then last", {B, C}, {A}},
      {"first", {A}, {C, B}},
      {"last", {C}, {A, B}},
      {"missing key", {99}, {A, B, C}},
      {"twice", {B, B}, {A, C}},
      {"all", {A, B, C}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NameMap map;
    // The value differs from its key and from zero, so an entry moved without its value would
    // show.
    for (u32 k : {A, B, C}) *map.GetOrInsert(k) = k + 1;
    for (u32 k : c.erase) map.Erase(k);
    EXPECT_EQ(c.expected, KeysInSlotOrder(map));
    ExpectEmptyTail(map);
    // The moved entry is still found under its key, with its own value.
    for (u32 k : c.expected) {
      ASSERT_NE(nullptr, map.Find(k));
      EXPECT_EQ(k + 1, *map.Find(k));
    }
    for (u32 k : c.erase) EXPECT_EQ(nullptr, map.Find(k));
  }
}

TEST(KeyedPtrMap, ErasedSlotIsReusedByTheNextInsert) {
  NameMap map;
  for (u32 k = 1; k <= 3; ++k) *map.GetOrInsert(k) = k;
  u32* three = map.Find(3);
  map.Erase(1);
  EXPECT_EQ(three, map.Find(3));  // the node moved slots, not memory
  *map.GetOrInsert(4) = 4;
  // Erasing 1 moved 3 into slot 0 and left two entries, so key 4 lands in slot 2, the one 3 had
  // vacated.
  EXPECT_EQ((std::vector<u32>{3, 2, 4}), KeysInSlotOrder(map));
}

TEST(KeyedPtrMap, ClearKeepsTheGrownCapacity) {
  NameMap map;
  for (u32 k = 0; k < 25; ++k) map.GetOrInsert(k);
  ASSERT_EQ(40, map.GetCapacity());
  map.Clear();
  EXPECT_EQ(0, map.GetCount());
  EXPECT_EQ(40, map.GetCapacity());
  ExpectEmptyTail(map);
  EXPECT_EQ(nullptr, map.Find(3));
  *map.GetOrInsert(3) = 1;
  EXPECT_EQ(1, map.GetCount());
  EXPECT_EQ(3u, map.KeyAt(0));
}

TEST(KeyedPtrMap, AssignmentCopiesDeeplyWithSourceCapacityAndOrder) {
  NameMap source;
  for (u32 k = 1; k <= 11; ++k) *source.GetOrInsert(k) = k * 10;
  // Eleven inserts grew the source to 20 slots and the erases leave 3 entries, so a copy sized by
  // count instead of capacity would give 10 and fail below.
  for (u32 k = 4; k <= 11; ++k) source.Erase(k);
  ASSERT_EQ(3, source.GetCount());
  ASSERT_EQ(20, source.GetCapacity());

  NameMap copy;
  // The target starts with entries of its own, which the assignment must drop; key 100 is looked
  // up afterwards to prove it.
  for (u32 k = 100; k < 112; ++k) copy.GetOrInsert(k);
  ASSERT_EQ(20, copy.GetCapacity());
  copy = source;
  EXPECT_EQ(3, copy.GetCount());
  EXPECT_EQ(20, copy.GetCapacity());
  EXPECT_EQ(KeysInSlotOrder(source), KeysInSlotOrder(copy));
  EXPECT_EQ(nullptr, copy.Find(100));
  ExpectEmptyTail(copy);

  *copy.Find(2) = 999;
  EXPECT_EQ(20u, *source.Find(2));
  EXPECT_NE(source.Find(1), copy.Find(1));

  // Self-assignment must keep the entries: dropping the target's values before reading the source
  // would lose the 999 written above.
  const auto& self = copy;
  copy = self;
  EXPECT_EQ(KeysInSlotOrder(source), KeysInSlotOrder(copy));
  EXPECT_EQ(999u, *copy.Find(2));

  // A capacity of 10 in the source gives 10 in the copy, even from a larger map.
  NameMap small;
  *small.GetOrInsert(7) = 1;
  copy = small;
  EXPECT_EQ(10, copy.GetCapacity());
  EXPECT_EQ((std::vector<u32>{7}), KeysInSlotOrder(copy));

  const NameMap constructed(source);
  EXPECT_EQ(KeysInSlotOrder(source), KeysInSlotOrder(constructed));
  EXPECT_NE(source.Find(1), constructed.Find(1));
}

TEST(KeyedPtrMap, NestedMapsAndOwningValuesAreCopiedDeeply) {
  // Shapes of the tracked tables: texture -> face -> level, program -> location.
  typedef CKeyedPtrMap<u32, CKeyedPtrMap<u32, CGrowArray<float>>> Nested;
  Nested source;
  const float f[] = {1.0f, 2.0f};
  source.GetOrInsert(1)->GetOrInsert(0)->Append(2, f);
  source.GetOrInsert(2)->GetOrInsert(3)->Append(1, f);

  Nested copy;
  // Key 9 exists only in the target, so the assignment also has to release a nested map that
  // already owns an array.
  copy.GetOrInsert(9)->GetOrInsert(9)->Append(2, f);
  copy = source;
  ASSERT_EQ(2, copy.GetCount());
  CGrowArray<float>* inner = copy.Find(1)->Find(0);
  ASSERT_NE(nullptr, inner);
  EXPECT_EQ(2u, inner->GetCount());
  EXPECT_NE(source.Find(1)->Find(0)->GetData(), inner->GetData());
  inner->Clear();
  EXPECT_EQ(2u, source.Find(1)->Find(0)->GetCount());
  EXPECT_EQ(nullptr, copy.Find(9));
  // Destroying both maps must free every inner array exactly once (checked
  // by the sanitizer build).
}

// The expected counts follow the steps: 15 inserts, less keys 3 and 14, leave 13, and key 99
// removes nothing. Assigning the one-entry map drops those 13 and copies one, so two live across
// both maps. Clear leaves only the one in the other map, and four new inserts give the destructor
// something to free.
TEST(KeyedPtrMap, ValuesAreDestroyedExactlyOnce) {
  ASSERT_EQ(0, SCounted::live);
  {
    CKeyedPtrMap<u32, SCounted> map;
    for (u32 k = 0; k < 15; ++k) map.GetOrInsert(k);
    EXPECT_EQ(7, map.Find(3)->value);  // default-constructed
    EXPECT_EQ(15, SCounted::live);
    map.Erase(3);
    // Key 14 was last and has just moved into the slot of key 3, so this erase must find it at its
    // new place.
    map.Erase(14);
    map.Erase(99);
    EXPECT_EQ(13, SCounted::live);

    CKeyedPtrMap<u32, SCounted> other;
    other.GetOrInsert(1)->value = 5;
    map = other;
    EXPECT_EQ(2, SCounted::live);
    EXPECT_EQ(5, map.Find(1)->value);

    map.Clear();
    EXPECT_EQ(1, SCounted::live);
    for (u32 k = 0; k < 4; ++k) map.GetOrInsert(k);
  }
  EXPECT_EQ(0, SCounted::live);
}

TEST(KeyedPtrMap, WideKeysCompareBothHalves) {
  CKeyedPtrMap<u64, void*> map;
  int a = 0, b = 0;
  // The keys share their low 32 bits, so a comparison cut to 32 bits would merge them into one
  // entry.
  const u64 low = 0x00000000DEADBEEFull;
  const u64 high = 0x00000001DEADBEEFull;
  *map.GetOrInsert(low) = &a;
  *map.GetOrInsert(high) = &b;
  EXPECT_EQ(2, map.GetCount());
  EXPECT_EQ(&a, *map.Find(low));
  EXPECT_EQ(&b, *map.Find(high));
  EXPECT_EQ(high, map.KeyAt(1));
  EXPECT_EQ(nullptr, map.Find(0x00000002DEADBEEFull));
  map.Erase(low);
  EXPECT_EQ(high, map.KeyAt(0));
  EXPECT_EQ(nullptr, map.Find(low));
}

TEST(KeyedPtrMap, IndexOutsideTheSlotsGivesNull) {
  NameMap map;
  *map.GetOrInsert(1) = 1;
  EXPECT_EQ(nullptr, map.ValueAt(-1));
  EXPECT_EQ(nullptr, map.ValueAt(map.GetCapacity()));
  EXPECT_EQ(0u, map.KeyAt(1000));
}

// Lookups scan keys in blocks; every slot position, inside a block or in the
// tail, must be found, including after erasures reorder the slots.
template <typename K>
void ExpectEverySlotFound(K base) {
  CKeyedPtrMap<K, u32> map;
  for (u32 i = 0; i < 37; ++i) *map.GetOrInsert(base + i) = i;
  // Round one removes three keys and the later rounds two each, since base + 36 is gone by then:
  // 37 - 3 - 2 - 2 = 30. Each erase at slot 0 or 8 pulls the last entry forward, so the next round
  // searches a reordered table.
  for (u32 round = 0; round < 3; ++round) {
    for (i32 slot = 0; slot < map.GetCount(); ++slot) {
      const K key = map.KeyAt(slot);
      ASSERT_EQ(map.ValueAt(slot), map.Find(key)) << "slot " << slot;
      EXPECT_EQ(static_cast<u32>(key - base), *map.Find(key));
    }
    EXPECT_EQ(nullptr, map.Find(base + 37));
    // With base 0 this wraps to the largest key, which was not inserted either.
    EXPECT_EQ(nullptr, map.Find(base - 1));
    map.Erase(map.KeyAt(0));
    map.Erase(map.KeyAt(8));
    map.Erase(base + 36);
  }
  EXPECT_EQ(30, map.GetCount());  // base + 36 goes in the first round only
}

TEST(KeyedPtrMap, FindsEveryEntryAtEverySlot) {
  ExpectEverySlotFound<u32>(0xFFFFFF00u);
  ExpectEverySlotFound<u32>(0);
  ExpectEverySlotFound<u64>(0x00000001FFFFFFF0ull);  // crosses into a new high half
}
