/*
 * Checks the EGL records and the state that holds them in tables keyed by handle. Populated builds
 * one filled state, which the later tests copy, change or overwrite. Copies must be deep, so that
 * erasing a record or editing a window in one state leaves the other as it was. Assigning a fresh
 * state must clear the tables and the current handles alike.
 */
#include "state/EglAnalysisState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const i32 kNone = 0x3038;

std::vector<i32> Words(const CAttribArray& a) {
  return a.GetData() ? std::vector<i32>(a.GetData(), a.GetData() + a.GetCount()) : std::vector<i32>();
}

CEglAnalysisState Populated() {
  CEglAnalysisState s;
  const i32 ctxAttribs[] = {0x3098, 2, kNone};
  const i32 cfgAttribs[] = {0x3024, 8, 0x3023, 8, kNone};
  // Insertion order matters: the copy test erases the middle handle and then checks which slots
  // the other two occupy.
  for (u32 h : {0xA0u, 0xB0u, 0xC0u})
    *s.contexts.GetOrInsert(h) = CEglContextRecord(h, 1, 3, 0, ctxAttribs, 3, cfgAttribs, 5);
  CEglDisplayRecord* d = s.displays.GetOrInsert(1);
  d->display = 1;
  d->initialized = 1;
  SEglNativeWindowDesc window;
  window.m_window = 0x77;
  window.m_width = 640;
  window.m_height = 480;
  *s.surfaces.GetOrInsert(0x55) = CEglSurfaceRecord(0x55, 1, 3, window, nullptr, 0, cfgAttribs, 5);
  s.currentContext = 0xA0;
  s.currentDisplay = 1;
  // Draw and read share one surface, the only one inserted, so both handles refer to an existing
  // record.
  s.drawSurface = s.readSurface = 0x55;
  s.boundApi = 0x30A0;
  s.clientVersion = 2;
  return s;
}

TEST(EglRecords, ValueConstructorsCopyTheirLists) {
  CEglContextRecord none(1, 2, 3, 4, nullptr, 0, nullptr, 0);
  EXPECT_EQ(0u, none.contextAttribs.GetCount());
  EXPECT_EQ(nullptr, none.configAttribs.GetData());
  const i32 attribs[] = {0x3098, 2, kNone};
  CEglContextRecord two(1, 2, 3, 4, attribs, 3, nullptr, 0);
  EXPECT_EQ((std::vector<i32>{0x3098, 2, kNone}), Words(two.contextAttribs));
  EXPECT_EQ(4u, two.shareContext);
  // A recorded list cut before its terminator is terminated, never read past.
  CEglContextRecord cut(1, 2, 3, 4, attribs, 2, nullptr, 0);
  EXPECT_EQ((std::vector<i32>{0x3098, 2, kNone}), Words(cut.contextAttribs));

  // The swap interval is a default that is not zero: EGL starts it at 1.
  EXPECT_EQ(1u, CEglDisplayRecord().swapInterval);
  SEglNativeWindowDesc window;
  window.m_window = 9;
  window.m_width = 320;
  window.m_height = 200;
  CEglSurfaceRecord surface(5, 1, 2, window, attribs, 3, nullptr, 0);
  // The size is readable both on the record and in its window description, and the constructor
  // fills the first from the second.
  EXPECT_EQ(320u, surface.width);
  EXPECT_EQ(200u, surface.height);
  EXPECT_EQ(9u, surface.window.m_window.GetValue());
  EXPECT_EQ(200, surface.window.m_height);
}

TEST(EglAnalysisState, NewStateIsEmpty) {
  CEglAnalysisState s;
  EXPECT_EQ(0, s.contexts.GetCount() + s.displays.GetCount() + s.surfaces.GetCount());
  // OR-ing the fields gives zero only if each one is zero, so a single check covers all six.
  EXPECT_EQ(0u, s.currentContext | s.currentDisplay | s.drawSurface | s.readSurface | s.boundApi | s.clientVersion);
}

TEST(EglAnalysisState, CopyIsIndependentOfItsSource) {
  CEglAnalysisState source = Populated();
  CEglAnalysisState copy;
  copy = source;
  const i32* sourceList = source.contexts.Find(0xB0)->contextAttribs.GetData();
  // Equal words would not show a shared list, so the addresses are compared. With a shared list,
  // the erase below could free words the source still uses.
  EXPECT_NE(sourceList, copy.contexts.Find(0xB0)->contextAttribs.GetData());
  copy.contexts.Erase(0xB0);
  copy.surfaces.Find(0x55)->window.m_width = 1;
  EXPECT_EQ(3, source.contexts.GetCount());
  EXPECT_EQ((std::vector<i32>{0x3098, 2, kNone}), Words(source.contexts.Find(0xB0)->contextAttribs));
  EXPECT_EQ(640, source.surfaces.Find(0x55)->window.m_width);
  EXPECT_EQ(0x77u, copy.surfaces.Find(0x55)->window.m_window.GetValue());
  EXPECT_EQ(0x30A0u, copy.boundApi);
  EXPECT_EQ(2u, copy.clientVersion);

  // Destroying B of [A, B, C] leaves [A, C], C moved into B's slot.
  ASSERT_EQ(2, copy.contexts.GetCount());
  // Erase does not keep insertion order, so a slot index taken before an erase may name another
  // record afterwards.
  EXPECT_EQ(0xA0u, copy.contexts.KeyAt(0));
  EXPECT_EQ(0xC0u, copy.contexts.KeyAt(1));
}

TEST(EglAnalysisState, AssigningAFreshStateResetsEverything) {
  CEglAnalysisState s = Populated();
  // The state being overwritten is full, so any field or table that assignment skipped would show
  // up below.
  s = CEglAnalysisState();  // eglTerminate
  EXPECT_EQ(0, s.contexts.GetCount() + s.displays.GetCount() + s.surfaces.GetCount());
  EXPECT_EQ(0u, s.currentContext | s.currentDisplay | s.drawSurface | s.readSurface | s.boundApi | s.clientVersion);
}

}  // namespace
