/*
 * Checks the OpenGL ES 1.1 state model: its defaults, its matrix stacks, its lookups by GL enum
 * and its copies. Lookups turn an enum or index into a table slot and answer null, -1 or false
 * when it is out of range, so callers must test the result before using it. Copies own their
 * tables and private buffer bytes, while borrowed bytes stay shared with the recorded call. The
 * order of edits, copies and erases in the last test decides which state sees which value.
 */
#include "state/Es1AnalysisState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const u32 kGlTexture0 = 0x84C0;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Es1ClientStateRecord, Defaults) {
  CEs1ClientStateRecord r;
  // Normal and point size arrays start with size 0, unlike the others listed, and matrix indices
  // are the only ones that start as unsigned bytes (0x1401) instead of floats (0x1406).
  struct {
    int index;
    u32 size, type;
  } cases[] = {{CEs1ClientStateRecord::kColor, 4, 0x1406},     {CEs1ClientStateRecord::kNormal, 0, 0x1406},
               {CEs1ClientStateRecord::kVertex, 4, 0x1406},    {CEs1ClientStateRecord::kPointSize, 0, 0x1406},
               {CEs1ClientStateRecord::kMatrixIndex, 1, 0x1401}, {CEs1ClientStateRecord::kWeight, 1, 0x1406}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.size, r.arrays[c.index].size) << c.index;
    EXPECT_EQ(c.type, r.arrays[c.index].type) << c.index;
    EXPECT_EQ(0, r.enabled[c.index]);
  }
  // Adding the three fields checks them together, as each is expected to be zero.
  EXPECT_EQ(0u, r.texCoords[31].size + r.texCoords[0].type + r.elementArrayBuffer);
  EXPECT_EQ(CEs1ClientStateRecord::kVertex, CEs1ClientStateRecord::ClientStateIndex(0x8074));
  EXPECT_EQ(-1, CEs1ClientStateRecord::ClientStateIndex(0x8078));  // texture coordinates: per unit
  // Units 0 to 31 have an array. 32 is the first index refused, and 0xFFFFFFFF would pass a signed
  // comparison as -1.
  EXPECT_EQ(&r.texCoords[31], r.GetTexCoordArray(31));
  EXPECT_EQ(nullptr, r.GetTexCoordArray(32));
  EXPECT_EQ(nullptr, r.GetTexCoordEnabled(0xFFFFFFFFu));
}

TEST(Es1AnalysisState, NewStateHoldsTheTrackedDefaults) {
  CEs1AnalysisState s;
  // Levels above the current depth are identity too, not just the one in use. Depth 0 means one
  // matrix, at level 0.
  for (u32 st = 0; st < CEs1AnalysisState::kMatrixStacks; ++st) {
    EXPECT_EQ(0u, s.stackDepth[st]);
    for (u32 l = 0; l < CEs1AnalysisState::kMatrixLevels; ++l)
      ASSERT_EQ(0, std::memcmp(kIdentity, s.matrices[st][l], sizeof kIdentity)) << st << "/" << l;
  }
  // Every value as OpenGL ES 1.1 starts it.
  for (u32 i = 0; i < CEs1AnalysisState::kEnableCount; ++i) {
    const u32 cap = CEs1AnalysisState::Es1CapabilityTable[i];
    EXPECT_EQ(cap == 0x0BD0 || cap == 0x809D ? 1 : 0, s.enabled[i]) << std::hex << cap;  // GL_DITHER, GL_MULTISAMPLE
  }
  // Rows follow the light enums from GL_AMBIENT (0x1200) upwards, so 0x1209 is row 9. Scalars use
  // the first float and leave the rest zero: row 6 is the spot cutoff of 180, row 7 the constant
  // attenuation of 1.
  const float light[10][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 0},
                              {0, 0, 0, 0}, {180, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  for (u32 l = 1; l < CEs1AnalysisState::kLights; ++l)
    EXPECT_EQ(0, std::memcmp(light, s.lights[l], sizeof light)) << "light " << l;
  float light0[10][4];
  std::memcpy(light0, light, sizeof light0);
  // Light 0 differs from the others only in rows 1 and 2, so it is checked against a patched copy
  // of the common table.
  for (int k = 0; k < 4; ++k) light0[1][k] = light0[2][k] = 1.0f;  // white diffuse and specular
  EXPECT_EQ(0, std::memcmp(light0, s.lights[0], sizeof light0));
  // The fog mode is stored as a float beside the other fog values: 2048 is 0x0800, GL_EXP.
  EXPECT_EQ(2048.0f, s.fog[CEs1AnalysisState::FogIndex(0x0B65)]);
  EXPECT_EQ(1.0f, s.fog[1]);
  EXPECT_EQ(1.0f, s.fog[3]);
  EXPECT_EQ(0xFFu, s.stencilValueMask);
  EXPECT_EQ(0xFFu, s.stencilWriteMask);
  for (u32 op : {s.stencilFail, s.stencilPassDepthFail, s.stencilPassDepthPass}) EXPECT_EQ(0x1E00u, op);  // GL_KEEP
  // The rows are ambient, diffuse, specular, emission and shininess. The comparison covers whole
  // rows, so the unused floats after shininess must be zero as well.
  const float materials[5][4] = {{0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}};
  EXPECT_EQ(0, std::memcmp(materials, s.materials, sizeof materials));
  const float points[4][3] = {{0, 0, 0}, {CEs1AnalysisState::kDriverPointSizeMax, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(0, std::memcmp(points, s.pointParams, sizeof points));
  // The third color operand, entry 11, is GL_SRC_ALPHA (0x0302), while the first two are
  // GL_SRC_COLOR (0x0300).
  const u32 env[15] = {0x2100, 0x2100, 0x2100, 0x1702, 0x8578, 0x8576, 0x1702, 0x8578,
                       0x8576, 0x0300, 0x0300, 0x0302, 0x0302, 0x0302, 0x0302};
  // The first and last of the 32 units stand for the whole table.
  for (u32 u : {0u, 31u}) {
    EXPECT_EQ(0, std::memcmp(env, s.texEnv[u], sizeof env)) << u;
    EXPECT_EQ(1.0f, s.texEnvScale[u][0]);
    EXPECT_EQ(1.0f, s.texEnvScale[u][1]);
  }
  EXPECT_EQ(1u, s.textureUnitsUsed);
  EXPECT_EQ(0u, s.paletteMatrixMax);
  EXPECT_EQ(kGlTexture0, s.clientActiveTexture);
  EXPECT_EQ(0x1700u, s.matrixMode);
  EXPECT_EQ(1.0f, s.normal[2]);
  EXPECT_EQ(1.0f, s.color[3]);
  EXPECT_EQ(1.0f, s.texCoords[31][3]);
  EXPECT_EQ(0.0f, s.texEnvColor[5][3]);
  for (u32 h : s.hints) EXPECT_EQ(0x1100u, h);
  EXPECT_EQ(0x1D01u, s.shadeModel);
  EXPECT_EQ(0x1503u, s.logicOp);
  EXPECT_EQ(0x207u, s.alphaFunc);
  EXPECT_EQ(0, s.buffers.GetCount() + s.textures.GetCount() + s.clientStates.GetCount());
}

TEST(Es1AnalysisState, PushOnTheTextureStackOfTheActiveUnit) {
  CEs1AnalysisState s;
  ASSERT_TRUE(s.SetActiveTexture(kGlTexture0 + 3));
  const i32 stack = CEs1AnalysisState::TextureStack(static_cast<u32>(s.ActiveUnit()));
  // Two stacks come before the texture stacks, so unit 3 gives 2 + 3 = 5. The palette stacks
  // follow the 32 texture stacks, and the last of them is 42.
  ASSERT_EQ(5, stack);
  // Without this mark both levels would be identity from the start, and the comparison after the
  // push would pass even if nothing had been copied.
  s.GetTopMatrix(5)[12] = 7.0f;
  EXPECT_TRUE(s.PushMatrix(5));
  EXPECT_EQ(1u, s.stackDepth[5]);
  EXPECT_EQ(0, std::memcmp(s.matrices[5][0], s.matrices[5][1], 64));
  EXPECT_EQ(s.matrices[5][1], s.GetTopMatrix(5));
  EXPECT_TRUE(s.PopMatrix(5));
  // A pop at depth 0 is refused; decrementing the unsigned depth would wrap it to 0xFFFFFFFF.
  EXPECT_FALSE(s.PopMatrix(5));
  EXPECT_EQ(0u, s.stackDepth[5]);
}

TEST(Es1AnalysisState, IndexesFromTheTraceOutsideTheirArraysChangeNothing) {
  CEs1AnalysisState s;
  const CEs1AnalysisState before(s);
  EXPECT_FALSE(s.SetActiveTexture(kGlTexture0 + 32));
  EXPECT_FALSE(s.SetClientActiveTexture(0x1234));
  // Clip planes run from 0x3000 to 0x3005, so these two enums lie just outside either end.
  EXPECT_EQ(nullptr, s.GetClipPlane(0x3006));
  EXPECT_EQ(nullptr, s.GetClipPlane(0x2FFF));
  EXPECT_EQ(nullptr, s.GetLightParam(0x4008, 0x1200));
  EXPECT_EQ(nullptr, s.GetLightParam(0x4000, 0x1600));  // GL_EMISSION is no light parameter
  EXPECT_EQ(nullptr, s.GetMaterialParam(0x1602));       // GL_AMBIENT_AND_DIFFUSE has no slot
  EXPECT_EQ(-1, CEs1AnalysisState::TextureStack(32));
  EXPECT_EQ(-1, CEs1AnalysisState::PaletteStack(9));
  EXPECT_EQ(42, CEs1AnalysisState::PaletteStack(8));
  // 43 is one past the last stack and 20 one past the last level.
  EXPECT_EQ(nullptr, s.GetMatrix(43, 0));
  EXPECT_EQ(nullptr, s.GetMatrix(0, 20));
  EXPECT_FALSE(s.PushMatrix(43));
  EXPECT_FALSE(s.PopMatrix(43));
  // Level 0 is already in use, so 19 pushes fill all 20 levels and leave the depth at 19.
  for (int i = 0; i < 19; ++i) ASSERT_TRUE(s.PushMatrix(0));
  EXPECT_FALSE(s.PushMatrix(0));  // 20 levels
  EXPECT_EQ(19u, s.stackDepth[0]);
  // A depth written straight from the trace is never used as an index.
  s.stackDepth[1] = 0xFFFFFFFFu;
  // Adding 1 to this depth wraps to 0, so a limit test on the incremented value would let the push
  // through.
  EXPECT_FALSE(s.PushMatrix(1));
  EXPECT_EQ(nullptr, s.GetTopMatrix(1));
  s.textureUnitsUsed = 500;
  // The reader caps the count at the table size, so loops over units can rely on its result but
  // not on the field.
  EXPECT_EQ(32u, s.GetTextureUnitsUsed());

  EXPECT_EQ(before.activeTexture, s.activeTexture);
  EXPECT_EQ(before.clientActiveTexture, s.clientActiveTexture);
  EXPECT_EQ(0, std::memcmp(before.matrices[1], s.matrices[1], sizeof s.matrices[1]));

  // The last valid enum of several tables must land on their last slot, which shows that the range
  // checks above are not too strict.
  EXPECT_EQ(s.lights[7][9], s.GetLightParam(0x4007, 0x1209));
  EXPECT_EQ(s.clipPlanes[5], s.GetClipPlane(0x3005));
  EXPECT_EQ(s.materials[4], s.GetMaterialParam(0x1601));
  EXPECT_EQ(14, CEs1AnalysisState::TexEnvIndex(0x859A));
  EXPECT_EQ(3, CEs1AnalysisState::PointParamIndex(0x8129));
  EXPECT_EQ(3, CEs1AnalysisState::HintIndex(0x0C50));
}

TEST(Es1AnalysisState, CopiesAreIndependentAndShareOnlyBorrowedBytes) {
  std::vector<u8> call(32, 0x33);
  CEs1AnalysisState working;
  *working.buffers.GetOrInsert(2) = CBufferRecord(2, 0x8892, call.data(), 32, 0x88E4, true, 32);
  working.clientStates.GetOrInsert(0)->enabled[CEs1ClientStateRecord::kVertex] = 1;
  *working.textures.GetOrInsert(6)->GetOrInsert(0) =
      CEs1TexLevelRecord(6, 0, 0x1908, 0x1908, 2, 2, 0, 0x1401, call.data(), 0, 0, 1, 4, 32);

  // The snapshots live on the heap so that they can be deleted while the working state still
  // exists.
  CEs1AnalysisState* snapshot = new CEs1AnalysisState(working);
  EXPECT_EQ(call.data(), snapshot->buffers.Find(2)->data);
  EXPECT_EQ(1, snapshot->buffers.Find(2)->borrowed);
  EXPECT_EQ(call.data(), snapshot->textures.Find(6)->Find(0)->data);

  working.GetTopMatrix(0)[12] = 3.0f;  // a translation in the working state only
  working.clientStates.Find(0)->enabled[CEs1ClientStateRecord::kVertex] = 0;
  EXPECT_EQ(0.0f, snapshot->matrices[0][0][12]);
  EXPECT_EQ(1, snapshot->clientStates.Find(0)->enabled[CEs1ClientStateRecord::kVertex]);

  const u8 update[2] = {7, 8};
  // The update gives the working buffer its own bytes, so the earlier snapshot still reads 0x33
  // from the call.
  ASSERT_TRUE(working.buffers.Find(2)->SubData(0, 2, update, 2));
  CEs1AnalysisState* later = new CEs1AnalysisState;
  *later = working;
  // The later snapshot was taken after the update and must hold its own copy of the private bytes,
  // since this erase frees the working ones.
  working.buffers.Erase(2);
  EXPECT_EQ(8, later->buffers.Find(2)->data[1]);
  EXPECT_EQ(0x33, snapshot->buffers.Find(2)->data[1]);

  // Assigning a snapshot over a state with more buffers drops them.
  for (u32 b = 10; b < 25; ++b) working.buffers.GetOrInsert(b);
  working = *snapshot;
  // Buffers 10 to 24 are gone and only buffer 2 from the snapshot remains.
  EXPECT_EQ(1, working.buffers.GetCount());
  // This snapshot was taken after the translation and the first one before it, so they hold 3 and
  // 0 in the same element.
  EXPECT_EQ(3.0f, later->matrices[0][0][12]);
  EXPECT_EQ(0.0f, working.matrices[0][0][12]);
  delete later;
  delete snapshot;
}

}  // namespace
