/*
 * Builds CAttribArray objects from raw EGL attribute lists and compares the words they hold with
 * the expected ones. A list can arrive self-terminated, with a recorded word count, or as another
 * array, and the result is a private copy ending in EGL_NONE or no storage. Words turns that
 * result into a vector so that a whole list is compared at once.
 */
#include "state/AttribArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const i32 NONE = 0x3038;
const i32 WIDTH = 0x3057;
const i32 HEIGHT = 0x3056;

// A null array becomes an empty vector, so "no list" and a list holding only NONE still compare as
// different.
std::vector<i32> Words(const CAttribArray& a) {
  return a.GetData() ? std::vector<i32>(a.GetData(), a.GetData() + a.GetCount()) : std::vector<i32>();
}

}  // namespace

TEST(AttribArray, TerminatedListIsCopiedWithItsTerminator) {
  const i32 list[] = {WIDTH, 64, HEIGHT, 32, NONE};
  const CAttribArray a(list);
  EXPECT_EQ(5u, a.GetCount());
  EXPECT_EQ(std::vector<i32>(list, list + 5), Words(a));
  EXPECT_NE(list, a.GetData());

  const i32 none[] = {NONE};
  EXPECT_EQ(std::vector<i32>{NONE}, Words(CAttribArray(none)));

  const CAttribArray empty(nullptr);
  EXPECT_EQ(nullptr, empty.GetData());
  EXPECT_EQ(0u, empty.GetCount());
  EXPECT_EQ(nullptr, CAttribArray().GetData());
}

TEST(AttribArray, RecordedListIsReadOnlyUpToItsCount) {
  struct Case {
    const char* name;
    std::vector<i32> recorded;
    std::vector<i32> expected;
  };
  // Words are read as key and value pairs, so NONE ends a list only where a key is due. In {WIDTH,
  // NONE, HEIGHT, 1, NONE} index 1 is a value and index 4 ends the list. A last key without its
  // value gives way to the terminator, so {WIDTH, 64, HEIGHT} stays three words long.
  const Case cases[] = {
      {"terminated", {WIDTH, 64, HEIGHT, 32, NONE}, {WIDTH, 64, HEIGHT, 32, NONE}},
      {"only the terminator", {NONE}, {NONE}},
      {"words after the terminator", {WIDTH, 64, NONE, 7, 7}, {WIDTH, 64, NONE}},
      {"EGL_NONE as a value", {WIDTH, NONE, HEIGHT, 1, NONE}, {WIDTH, NONE, HEIGHT, 1, NONE}},
      {"unterminated", {WIDTH, 64, HEIGHT, 32}, {WIDTH, 64, HEIGHT, 32, NONE}},
      {"key without a value", {WIDTH, 64, HEIGHT}, {WIDTH, 64, NONE}},
      {"single key", {WIDTH}, {NONE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly count words on the heap, so the sanitizer build sees any
    // read past the recorded list.
    std::unique_ptr<i32[]> words(new i32[c.recorded.size()]);
    std::copy(c.recorded.begin(), c.recorded.end(), words.get());
    const CAttribArray a(words.get(), static_cast<u32>(c.recorded.size()));
    EXPECT_EQ(c.expected, Words(a));
    EXPECT_EQ(c.expected.size(), a.GetCount());
  }

  const i32 list[] = {WIDTH, 64, NONE};
  // Either a zero count or a null pointer is enough for an empty array, whatever the other
  // argument says.
  EXPECT_EQ(nullptr, CAttribArray(list, 0).GetData());
  EXPECT_EQ(0u, CAttribArray(nullptr, 5).GetCount());
}

TEST(AttribArray, AssignmentCopiesDeeplyAndEmptiesFreeTheWords) {
  const i32 list[] = {WIDTH, 64, NONE};
  CAttribArray filled(list, 3);
  CAttribArray copy;
  copy = filled;
  EXPECT_EQ(Words(filled), Words(copy));
  EXPECT_NE(filled.GetData(), copy.GetData());

  const auto& self = copy;
  // Freeing the old words before copying would destroy the source here, since both sides are the
  // same object.
  copy = self;
  EXPECT_EQ(Words(filled), Words(copy));

  copy = CAttribArray();
  EXPECT_EQ(nullptr, copy.GetData());
  EXPECT_EQ(0u, copy.GetCount());

  const CAttribArray constructed(filled);
  EXPECT_EQ(Words(filled), Words(constructed));
  EXPECT_NE(filled.GetData(), constructed.GetData());
}
