#include "state/Es2ContextSet.h"

#include <gtest/gtest.h>

namespace {

// Each context gets back its own bindings, settings, framebuffers and vertex
// arrays; the objects made under any context stay in the working state.
TEST(Es2ContextSet, EachContextKeepsItsOwnPartsAndAllShareTheObjects) {
  CEs2ContextSet set;
  CEs2AnalysisState working;
  working.viewport[2] = 64;
  working.arrayBuffer = 21;
  working.es3.samplerUnits[1] = 9;
  working.buffers.GetOrInsert(21);
  working.framebuffers.GetOrInsert(7);
  working.es3.samplers.GetOrInsert(9);

  // The first context takes what was tracked before it; none current changes nothing.
  EXPECT_FALSE(set.Follow(4, working));
  EXPECT_FALSE(set.Follow(0, working));
  EXPECT_FALSE(set.Follow(4, working));
  EXPECT_EQ(4u, set.context);
  EXPECT_EQ(0, set.saved.GetCount());
  EXPECT_EQ(64, working.viewport[2]);

  // A new context starts from the defaults and sees the objects.
  EXPECT_TRUE(set.Follow(5, working));
  EXPECT_EQ(0, working.viewport[2]);
  EXPECT_EQ(0u, working.arrayBuffer);
  EXPECT_EQ(0u, working.es3.samplerUnits[1]);
  EXPECT_EQ(nullptr, working.framebuffers.Find(7));
  EXPECT_NE(nullptr, working.buffers.Find(21));
  EXPECT_NE(nullptr, working.es3.samplers.Find(9));
  const CEs2AnalysisState* first = set.saved.Find(4);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(64, first->viewport[2]);
  EXPECT_NE(nullptr, first->framebuffers.Find(7));
  EXPECT_EQ(0, first->buffers.GetCount());  // the objects are not copied

  working.clearColor[0] = 1.0f;
  working.buffers.GetOrInsert(22);
  EXPECT_TRUE(set.Follow(4, working));
  EXPECT_EQ(64, working.viewport[2]);
  EXPECT_EQ(21u, working.arrayBuffer);
  EXPECT_EQ(9u, working.es3.samplerUnits[1]);
  EXPECT_EQ(0.0f, working.clearColor[0]);
  EXPECT_NE(nullptr, working.framebuffers.Find(7));
  EXPECT_NE(nullptr, working.buffers.Find(22));
  EXPECT_EQ(nullptr, set.saved.Find(4));
  ASSERT_NE(nullptr, set.saved.Find(5));
  EXPECT_EQ(1.0f, set.saved.Find(5)->clearColor[0]);
}

}  // namespace
