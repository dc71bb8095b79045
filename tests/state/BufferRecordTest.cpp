#include "state/BufferRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<u8> Bytes(u32 n, u8 first) {
  std::vector<u8> v(n);
  for (u32 i = 0; i < n; ++i) v[i] = static_cast<u8>(first + i);
  return v;
}

std::vector<u8> Contents(const CBufferRecord& r) { return std::vector<u8>(r.data, r.data + r.GetUsableSize()); }

TEST(BufferRecord, BorrowedRecordAndItsCopiesPointIntoTheCallsBytes) {
  std::vector<u8> call = Bytes(16, 1);
  {
    CBufferRecord r(7, 0x8892, call.data(), 16, 0x88E4, true, 16);
    EXPECT_EQ(call.data(), r.data);
    EXPECT_EQ(1, r.borrowed);
    CBufferRecord copy;
    copy = r;
    EXPECT_EQ(call.data(), copy.data);
    EXPECT_EQ(1, copy.borrowed);
    EXPECT_EQ(7u, copy.name);
    EXPECT_EQ(0x8892u, copy.target);
    EXPECT_EQ(16, copy.size);
    EXPECT_EQ(0x88E4u, copy.usage);
  }
  // Neither record freed the call's bytes (asan would report a bad free).
  EXPECT_EQ(Bytes(16, 1), call);
}

TEST(BufferRecord, OwnedRecordGivesEveryCopyItsOwnBytes) {
  std::vector<u8> call = Bytes(8, 10);
  CBufferRecord* a = new CBufferRecord(1, 0x8892, call.data(), 8, 0, false, 8);
  EXPECT_NE(call.data(), a->data);
  EXPECT_EQ(0, a->borrowed);
  CBufferRecord b;
  b = *a;
  EXPECT_NE(a->data, b.data);
  EXPECT_EQ(0, b.borrowed);
  delete a;
  EXPECT_EQ(call, Contents(b));
}

TEST(BufferRecord, DeepCopyDestinationCopiesEvenBorrowedBytesAndIsNotCopied) {
  std::vector<u8> call = Bytes(8, 0);
  CBufferRecord src(1, 0x8892, call.data(), 8, 0, true, 8);
  CBufferRecord dst;
  dst.deepCopy = 1;
  dst = src;
  EXPECT_NE(call.data(), dst.data);
  EXPECT_EQ(0, dst.borrowed);
  EXPECT_EQ(1, dst.deepCopy);
  CBufferRecord plain;
  plain = dst;  // owned source: copied; the flag stays the destination's own
  EXPECT_EQ(0, plain.deepCopy);
  EXPECT_EQ(call, Contents(plain));
}

TEST(BufferRecord, AssigningOverAPrivateCopyFreesIt) {
  std::vector<u8> call = Bytes(8, 0), update = Bytes(4, 100);
  CBufferRecord r(1, 0x8892, call.data(), 8, 0, true, 8);
  ASSERT_TRUE(r.SubData(0, 4, update.data(), 4));
  ASSERT_EQ(0, r.borrowed);
  r = CBufferRecord(2, 0x8893, call.data(), 8, 0, true, 8);  // asan: the private copy must not leak
  EXPECT_EQ(call.data(), r.data);
  EXPECT_EQ(1, r.borrowed);
}

TEST(BufferRecord, EmptyOrNegativeSourceGivesNoBytes) {
  std::vector<u8> call = Bytes(8, 0);
  CBufferRecord none(1, 0x8892, nullptr, 8, 0, false, 0);
  EXPECT_EQ(nullptr, none.data);
  EXPECT_EQ(8, none.size);
  CBufferRecord negative(1, 0x8892, call.data(), 0xFFFFFFF0u, 0, true, 8);
  EXPECT_EQ(nullptr, negative.data);
  EXPECT_EQ(0, negative.size);
  CBufferRecord dst(3, 0, call.data(), 8, 0, false, 8);
  dst = none;
  EXPECT_EQ(nullptr, dst.data);
  EXPECT_EQ(0u, dst.GetUsableSize());
}

TEST(BufferRecord, SubDataOnBorrowedRecordLeavesTheCallsBytesAlone) {
  std::vector<u8> call = Bytes(16, 0), update = {0xAA, 0xBB, 0xCC, 0xDD};
  CBufferRecord r(1, 0x8892, call.data(), 16, 0x88E4, true, 16);
  EXPECT_TRUE(r.SubData(4, 4, update.data(), 4));
  EXPECT_EQ(Bytes(16, 0), call);
  std::vector<u8> expected = Bytes(16, 0);
  std::memcpy(expected.data() + 4, update.data(), 4);
  EXPECT_EQ(expected, Contents(r));
  EXPECT_EQ(16, r.size);
  EXPECT_EQ(0x88E4u, r.usage);

  // Null data: refused, but the private copy is kept.
  CBufferRecord b(1, 0x8892, call.data(), 16, 0, true, 16);
  EXPECT_FALSE(b.SubData(0, 4, nullptr, 0));
  EXPECT_EQ(0, b.borrowed);
  EXPECT_NE(call.data(), b.data);
  EXPECT_EQ(call, Contents(b));
}

// A store specified without bytes grows only by what the updates write, from
// its start: a 2 GiB declaration allocates nothing by itself.
TEST(BufferRecord, SubDataOnRecordWithoutBytesHoldsOnlyWhatWasWritten) {
  std::vector<u8> update = {1, 2};
  CBufferRecord r(1, 0x8892, nullptr, 0x7FFFFFFF, 0, false, 0);
  EXPECT_TRUE(r.SubData(0, 2, update.data(), 2));
  EXPECT_TRUE(r.SubData(2, 2, update.data(), 2));
  EXPECT_EQ((std::vector<u8>{1, 2, 1, 2}), Contents(r));
  EXPECT_EQ(4u, r.dataLength);
  EXPECT_TRUE(r.SubData(1, 2, update.data(), 2));
  EXPECT_EQ((std::vector<u8>{1, 1, 2, 2}), Contents(r));
  // A gap after the bytes held is refused.
  EXPECT_FALSE(r.SubData(0x7FFFFFF0, 2, update.data(), 2));
  EXPECT_EQ(4u, r.dataLength);
  EXPECT_EQ(0x7FFFFFFF, r.size);
}

TEST(BufferRecord, SubDataRefusesRegionsPastTheStoreAndNegativeValues) {
  std::vector<u8> call = Bytes(16, 0), update = Bytes(32, 50);
  struct {
    u32 offset, size;
  } cases[] = {
      {12, 8},           // ends past the store
      {4, 20},           // larger than the store but not from offset 0
      {0, 17},           // larger than the store
      {0xFFFFFFF0u, 4},  // negative offset
      {0, 0x80000000u},  // negative size
      {0xFFFFFFFFu, 1},  // would wrap in 32 bits
  };
  for (const auto& c : cases) {
    CBufferRecord r(1, 0x8892, call.data(), 16, 0, true, 16);
    EXPECT_FALSE(r.SubData(c.offset, c.size, update.data(), 32)) << c.offset << " " << c.size;
    EXPECT_EQ(call.data(), r.data);
    EXPECT_EQ(16, r.size);
  }
}

TEST(BufferRecord, ShortRecordedBlocksAreNeverReadPast) {
  // The trace claims 64 bytes but its block holds 8.
  std::vector<u8> call = Bytes(8, 0);
  CBufferRecord owned(1, 0x8892, call.data(), 64, 0, false, 8);
  EXPECT_EQ(8u, owned.GetUsableSize());
  CBufferRecord borrowed(1, 0x8892, call.data(), 64, 0, true, 8);
  EXPECT_EQ(8u, borrowed.GetUsableSize());
  CBufferRecord copy;
  copy = owned;
  EXPECT_EQ(call, Contents(copy));

  // A sub-data source shorter than its size writes only what it holds.
  std::vector<u8> update = {9, 9};
  EXPECT_TRUE(borrowed.SubData(7, 4, update.data(), 2));
  EXPECT_EQ(9u, borrowed.GetUsableSize());
  EXPECT_EQ(9, borrowed.data[7]);
  EXPECT_EQ(9, borrowed.data[8]);
}

}  // namespace
