/*
 * Pins down how CGrowArray grows, refuses and copies, mostly by watching its capacity and its
 * storage pointer: an unchanged pointer shows that a block was reused, a different one that a copy
 * owns its own. The tests share no state, so each can run alone.
 */
#include "state/GrowArray.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

TEST(GrowArray, CapacityDoublesFromOneAndClearKeepsIt) {
  CGrowArray<i32> a;
  EXPECT_EQ(0u, a.GetCount());
  EXPECT_EQ(0u, a.GetCapacity());
  EXPECT_EQ(nullptr, a.GetData());

  const i32 v[] = {10, 20, 30};
  // Nothing is allocated before the first push; the third element finds a capacity of 2 full and
  // doubles it to 4.
  const u32 expectedCapacity[] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    i32* last = a.PushBack(&v[i]);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(v[i], *last);
    EXPECT_EQ(a.At(i), last);
    EXPECT_EQ(expectedCapacity[i], a.GetCapacity());
  }
  EXPECT_EQ(3u, a.GetCount());

  a.Clear();
  EXPECT_EQ(0u, a.GetCount());
  EXPECT_EQ(4u, a.GetCapacity());
  // Taken after Clear, so that the equal pointer below proves the next Append fills the old block
  // from its start.
  const i32* storage = a.GetData();
  a.Append(2, v + 1);
  EXPECT_EQ(4u, a.GetCapacity());
  EXPECT_EQ(storage, a.GetData());
  EXPECT_EQ(20, *a.At(0));
  EXPECT_EQ(30, *a.At(1));
  EXPECT_EQ(nullptr, a.At(2));  // past the elements in use

  a.Append(3, v);  // 5 elements: 4 -> 8
  EXPECT_EQ(8u, a.GetCapacity());
  EXPECT_EQ((std::vector<i32>{20, 30, 10, 20, 30}), std::vector<i32>(a.GetData(), a.GetData() + a.GetCount()));
}

TEST(GrowArray, ReserveNeverShrinks) {
  CGrowArray<float> a;
  // 5 is rounded up to the next power of two, 8.
  a.Reserve(5);
  EXPECT_EQ(8u, a.GetCapacity());
  a.Reserve(3);
  EXPECT_EQ(8u, a.GetCapacity());
  a.Reserve(0);
  EXPECT_EQ(8u, a.GetCapacity());
}

TEST(GrowArray, AppendRefusesACountThatWouldWrap) {
  CGrowArray<i32> a;
  const i32 v = 1;
  a.PushBack(&v);
  // count + n would pass 2^32; refused before anything is allocated.
  EXPECT_THROW(a.Append(0xFFFFFFFFu, &v), std::length_error);
  // The failed call must leave the earlier element and the count as they were.
  EXPECT_EQ(1u, a.GetCount());
  EXPECT_EQ(1, *a.At(0));
}

TEST(GrowArray, AssignmentCopiesDeeply) {
  CGrowArray<float> source;
  const float v[] = {1.5f, 2.5f, 3.5f};
  source.Append(3, v);  // capacity 4

  CGrowArray<float> copy;
  copy = source;
  EXPECT_EQ(3u, copy.GetCount());
  EXPECT_EQ(4u, copy.GetCapacity());
  EXPECT_NE(source.GetData(), copy.GetData());
  *copy.At(0) = 9.0f;
  EXPECT_EQ(1.5f, *source.At(0));

  // A large enough destination keeps its storage.
  CGrowArray<float> big;
  big.Reserve(16);
  const float* storage = big.GetData();
  big = source;
  EXPECT_EQ(storage, big.GetData());
  EXPECT_EQ(16u, big.GetCapacity());
  EXPECT_EQ(3.5f, *big.At(2));

  // self is big itself, so this assignment must not drop its own elements.
  const auto& self = big;
  big = self;
  EXPECT_EQ(3u, big.GetCount());

  CGrowArray<float> empty;
  big = empty;
  EXPECT_EQ(0u, big.GetCount());

  const CGrowArray<float> constructed(source);
  EXPECT_EQ(3u, constructed.GetCount());
  EXPECT_NE(source.GetData(), constructed.GetData());
}
