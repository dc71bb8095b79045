/*
 * Checks the OpenGL ES 2 state model, from single framebuffer and vertex array records up to
 * whole-state snapshots. Texture images sit three tables deep, by texture, face and level, and a
 * copied state must duplicate each table. Recorded bytes are shared by pointer until an update
 * makes a private copy, which later snapshots must duplicate. The fixture tests follow that order:
 * record, snapshot, update, snapshot again, then erase. Program release is tested apart, because
 * it also alters or erases shader records.
 */
#include "state/Es2AnalysisState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const u32 kGlTexture0 = 0x84C0;
const u32 kTex2D = 0x0DE1, kTexCube = 0x8513, kTex3D = 0x806F, kTex2DArray = 0x8C1A;

TEST(Es2FramebufferRecord, ColorAttachmentsGrowToTheIndexAndCopiesAreIndependent) {
  CEs2FramebufferRecord fb;
  // Set before the table grows, so the check after the growth shows that existing attachments are
  // carried over.
  fb.GetColorAttachment(0)->object = 5;
  CEs2AttachmentRecord* third = fb.GetColorAttachment(3);
  ASSERT_NE(nullptr, third);
  // Asking for index 3 creates indexes 0 to 3, so the getter changes the record and the count is
  // the highest index asked for plus one.
  EXPECT_EQ(4, fb.GetColorAttachmentCount());
  EXPECT_EQ(5u, fb.colors[0].object);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(0u, fb.colors[i].object + fb.colors[i].objectType);
  fb.GetColorAttachment(1);
  EXPECT_EQ(4, fb.GetColorAttachmentCount());  // never shrinks

  // GL_COLOR_ATTACHMENT16 and beyond get no record.
  EXPECT_EQ(nullptr, fb.GetColorAttachment(16));
  // Adding 1 to this index to get a count would wrap to 0, so the index itself has to be checked.
  EXPECT_EQ(nullptr, fb.GetColorAttachment(0xFFFFFFFFu));
  EXPECT_EQ(4, fb.GetColorAttachmentCount());
  // The last valid index grows the table to 16 entries, which is the count the copy reports below.
  EXPECT_NE(nullptr, fb.GetColorAttachment(15));

  const u32 buffers[] = {0x8CE0, 0x8CE1};
  fb.SetDrawBuffers(2, buffers);
  fb.GetStencilAttachment()->object = 9;
  CEs2FramebufferRecord copy(fb);
  EXPECT_NE(fb.colors, copy.colors);
  EXPECT_NE(fb.GetDrawBuffers(), copy.GetDrawBuffers());
  copy.GetColorAttachment(0)->object = 6;
  // A count of zero drops the list and leaves a null pointer. The copy made before this keeps its
  // two entries.
  fb.SetDrawBuffers(0, nullptr);
  EXPECT_EQ(5u, fb.colors[0].object);
  EXPECT_EQ(16, copy.GetColorAttachmentCount());
  ASSERT_EQ(2u, copy.GetDrawBufferCount());
  EXPECT_EQ(0x8CE1u, copy.GetDrawBuffers()[1]);
  EXPECT_EQ(9u, copy.GetStencilAttachment()->object);
  EXPECT_EQ(nullptr, fb.GetDrawBuffers());
}

TEST(Es2Records, Defaults) {
  CEs2UniformRecord u;
  EXPECT_EQ(9999u, u.kind);
  EXPECT_EQ(0u, u.floats.GetCount());
  CEs2ShaderRecord s;
  EXPECT_EQ(0u, s.sourceAddress);
  EXPECT_EQ(0u, s.source.length());
  CEs2RenderbufferRecord rb;
  EXPECT_EQ(0u, rb.samples);
  // Shader text identity is pointer-wide.
  static_assert(sizeof(s.sourceAddress) == sizeof(void*), "identity must hold a host address");
}

TEST(Es2AnalysisState, NewStateHoldsTheGlDefaults) {
  CEs2AnalysisState s;
  EXPECT_EQ(2, s.contextVersion);
  EXPECT_EQ(1u, s.textureUnitsUsed);
  EXPECT_EQ(kGlTexture0, s.activeTexture);
  // GL_DITHER (0x0BD0) is the one capability that GL starts enabled.
  for (u32 i = 0; i < CEs2AnalysisState::kEnableCount; ++i)
    EXPECT_EQ(CEs2AnalysisState::kEnableTable[i] == 0x0BD0 ? 1 : 0, s.enabled[i]) << i;
  EXPECT_EQ(3, CEs2AnalysisState::EnableIndex(0x0BD0));
  EXPECT_EQ(-1, CEs2AnalysisState::EnableIndex(0x0DE1));
  for (u8 c : s.colorMask) EXPECT_EQ(1, c);
  EXPECT_EQ(1, s.depthMask);
  EXPECT_EQ(1.0f, s.clearDepth);
  EXPECT_EQ(0.0f, s.depthRange[0]);
  EXPECT_EQ(1.0f, s.depthRange[1]);
  // Stencil state is kept per face, and both entries must start with the same values.
  for (int f = 0; f < 2; ++f) {
    // All 32 mask bits start set, while the ES 1 state starts with the low eight only.
    EXPECT_EQ(0xFFFFFFFFu, s.stencilValueMask[f]);
    EXPECT_EQ(0xFFFFFFFFu, s.stencilWriteMask[f]);
    EXPECT_EQ(0x207u, s.stencilFunc[f]);
    EXPECT_EQ(0x1E00u, s.stencilFail[f]);
    EXPECT_EQ(0x1E00u, s.stencilPassDepthPass[f]);
  }
  EXPECT_EQ(0x8006u, s.blendEquationRGB);
  EXPECT_EQ(0x8006u, s.blendEquationAlpha);
  // The factors are GL_ONE for the source and GL_ZERO for the destination, so blending starts as a
  // plain overwrite.
  EXPECT_EQ(1u, s.blendFunc[0]);
  EXPECT_EQ(0u, s.blendFunc[1]);
  EXPECT_EQ(1u, s.blendFunc[2]);
  EXPECT_EQ(0x405u, s.cullFace);
  EXPECT_EQ(0x201u, s.depthFunc);
  EXPECT_EQ(0x901u, s.frontFace);
  EXPECT_EQ(0x1100u, s.generateMipmapHint);
  EXPECT_EQ(4u, s.packAlignment);
  EXPECT_EQ(4u, s.unpackAlignment);
  EXPECT_EQ(1.0f, s.sampleCoverageValue);
  EXPECT_EQ(1, s.compilerReleased);
  EXPECT_EQ(0u, s.texture2D[31] + s.textureCube[0] + s.texture3D[5] + s.texture2DArray[9]);
  // Program 0 has a record from the start, so a lookup of the initial current program finds an
  // entry. Code that counts programs must allow for it.
  ASSERT_EQ(1, s.programs.GetCount());
  EXPECT_EQ(0u, s.programs.KeyAt(0));
  EXPECT_EQ(0u, s.currentProgram.program);
  EXPECT_EQ(0, s.buffers.GetCount() + s.textures.GetCount() + s.shaders.GetCount() + s.vertexArrays.GetCount());
}

TEST(Es2AnalysisState, TextureUnitsAndBindingsAreChecked) {
  CEs2AnalysisState s;
  EXPECT_TRUE(s.SetActiveTexture(kGlTexture0 + 3));
  EXPECT_TRUE(s.SetActiveTexture(kGlTexture0 + 1));
  // The count is the highest unit selected plus one: unit 3 gives 4, and going back to unit 1 does
  // not lower it.
  EXPECT_EQ(4u, s.textureUnitsUsed);
  EXPECT_EQ(1, s.ActiveUnit());
  // The values lie just past the last unit, just below the first, and at both ends of the range.
  // Subtracting the base from a smaller enum wraps to a large unsigned number, so it must not pass
  // as a unit.
  for (u32 bad : {kGlTexture0 + 32, kGlTexture0 - 1, 0u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(s.SetActiveTexture(bad));
    EXPECT_EQ(kGlTexture0 + 1, s.activeTexture);
    EXPECT_EQ(4u, s.textureUnitsUsed);
  }
  *s.GetTextureBinding(kTexCube, 5) = 12;
  EXPECT_EQ(12u, s.textureCube[5]);
  // Each target has its own table, so one unit can hold a different texture for each of them at
  // the same time.
  EXPECT_EQ(&s.texture2D[31], s.GetTextureBinding(kTex2D, 31));
  EXPECT_EQ(&s.texture3D[0], s.GetTextureBinding(kTex3D, 0));
  EXPECT_EQ(&s.texture2DArray[7], s.GetTextureBinding(kTex2DArray, 7));
  EXPECT_EQ(nullptr, s.GetTextureBinding(kTex2D, 32));
  EXPECT_EQ(nullptr, s.GetTextureBinding(0x8515, 0));  // a face is not a bind target
  // Faces count from 0x8515, so 0x851A is face 5. A target that is not a cube face uses face 0,
  // which lets 2D textures share the same table layout.
  EXPECT_EQ(5u, CEs2AnalysisState::FaceIndex(0x851A));
  EXPECT_EQ(0u, CEs2AnalysisState::FaceIndex(kTex2D));

  // Units written straight from the trace stay inside the tables for readers.
  s.textureUnitsUsed = 1000;
  s.activeTexture = kGlTexture0 + 1000;
  CEs2AnalysisState copy;
  copy = s;
  // Copying keeps the fields as they are, and the readers do the checking: the count is capped at
  // 32 and the unit becomes -1, which must not be used as an index.
  EXPECT_EQ(32u, copy.GetTextureUnitsUsed());
  EXPECT_EQ(-1, copy.ActiveUnit());
}

// Builds a working state the way the hooks do: a buffer and a texture that
// borrow call bytes, a program with a uniform.
struct Es2Fixture : testing::Test {
  // Members are destroyed in reverse order, so these vectors outlive the working state that
  // borrows their bytes.
  std::vector<u8> bufferCall = std::vector<u8>(64, 0x11);
  std::vector<u8> imageCall = std::vector<u8>(16, 0x22);
  CEs2AnalysisState working;

  void SetUp() override {
    *working.buffers.GetOrInsert(1) = CBufferRecord(1, 0x8892, bufferCall.data(), 64, 0x88E4, true, 64);
    // The keys are texture 4, face 0 and level 0. The image is 2 by 2 pixels of 4 bytes, which
    // matches the 16 bytes of imageCall.
    CEs2LevelMap* levels = working.textures.GetOrInsert(4)->GetOrInsert(0);
    *levels->GetOrInsert(0) = CEs2TexImageRecord(kTex2D, 4, 0, 0x1908, 0x1908, 2, 2, 0, 0x1401, imageCall.data(), 0,
                                                 0, 1, 4, 0, 16);
    CEs2UniformRecord* u = working.uniforms.GetOrInsert(3)->GetOrInsert(0);
    u->kind = CEs2UniformRecord::kFloats;
    const float v = 0.5f;
    u->floats.PushBack(&v);
  }
};

TEST_F(Es2Fixture, SnapshotSharesRecordedBytesAndSurvivesDeletionOfOwnedOnes) {
  // Taken before any update, so it points at the call's bytes and must go on reading the old
  // contents.
  CEs2AnalysisState* first = new CEs2AnalysisState(working);
  EXPECT_EQ(bufferCall.data(), first->buffers.Find(1)->data);
  EXPECT_EQ(1, first->buffers.Find(1)->borrowed);
  EXPECT_EQ(imageCall.data(), first->textures.Find(4)->Find(0)->Find(0)->data);

  const u8 update[4] = {1, 2, 3, 4};
  // Bytes 8 to 11 become 1, 2, 3, 4 in a private copy, so byte 10 reads 3 and byte 12 is still
  // 0x11.
  ASSERT_TRUE(working.buffers.Find(1)->SubData(8, 4, update, 4));
  CEs2TexImageRecord* image = working.textures.Find(4)->Find(0)->Find(0);
  // Writing one pixel makes the image private too, and its first byte becomes 1.
  ASSERT_TRUE(image->SubImage(0, 0, 1, 1, 0x1908, 0x1401, update, 4, 4));

  CEs2AnalysisState* second = new CEs2AnalysisState;
  *second = working;
  const CBufferRecord* snapBuffer = second->buffers.Find(1);
  // The source is no longer borrowed, so the snapshot needs bytes of its own, at another address.
  EXPECT_EQ(0, snapBuffer->borrowed);
  EXPECT_NE(working.buffers.Find(1)->data, snapBuffer->data);
  EXPECT_NE(image->data, second->textures.Find(4)->Find(0)->Find(0)->data);

  // glDeleteBuffers and glDeleteTextures in the working state: asan reports a
  // snapshot that still points into the freed copies.
  working.buffers.Erase(1);
  working.textures.Erase(4);
  EXPECT_EQ(3, second->buffers.Find(1)->data[10]);
  EXPECT_EQ(0x11, second->buffers.Find(1)->data[12]);
  EXPECT_EQ(1, second->textures.Find(4)->Find(0)->Find(0)->data[0]);
  EXPECT_EQ(0x11, first->buffers.Find(1)->data[10]);
  EXPECT_EQ(0x11, bufferCall[10]);
  delete second;
  delete first;
}

TEST_F(Es2Fixture, AssignmentReplacesTablesAndCopiesAreIndependent) {
  CEs2AnalysisState snapshot(working);
  // Thirty extra textures make the working table much larger than the snapshot's, so assignment
  // has to drop entries as well as overwrite them.
  for (u32 t = 10; t < 40; ++t) working.textures.GetOrInsert(t);
  // The value list lies two tables deep and is edited in place, so a list shared with the snapshot
  // would change there too.
  working.uniforms.Find(3)->Find(0)->floats.GetData()[0] = 2.0f;
  working.programs.GetOrInsert(8)->linked = 1;
  working.currentProgram.program = 8;

  EXPECT_EQ(0.5f, snapshot.uniforms.Find(3)->Find(0)->floats.GetData()[0]);
  EXPECT_EQ(nullptr, snapshot.programs.Find(8));

  working = snapshot;
  EXPECT_EQ(1, working.textures.GetCount());
  EXPECT_EQ(nullptr, working.textures.Find(10));
  EXPECT_EQ(0.5f, working.uniforms.Find(3)->Find(0)->floats.GetData()[0]);
  EXPECT_EQ(0u, working.currentProgram.program);
  EXPECT_EQ(1, working.programs.GetCount());

  const CEs2AnalysisState& alias = working;
  // Clearing the tables before copying would lose everything, as source and destination are the
  // same.
  working = alias;  // self-assignment keeps everything
  EXPECT_EQ(bufferCall.data(), working.buffers.Find(1)->data);
}

TEST(Es2AnalysisState, ReleasingAProgramDropsItsOnlyAttachedPendingShaders) {
  CEs2AnalysisState s;
  auto shader = [&](u32 name, u32 attachCount, u8 pending) {
    CEs2ShaderRecord* r = s.shaders.GetOrInsert(name);
    r->shader = name;
    r->attachCount = attachCount;
    r->deletePending = pending;
  };
  shader(10, 1, 1);  // vertex shader of 5, deleted, attached only to 5
  shader(11, 2, 1);  // fragment shader of 5, deleted, also attached elsewhere
  shader(12, 1, 0);  // unrelated
  shader(13, 1, 1);  // unrelated, moved into a freed slot by the erase
  CEs2ProgramRecord* p = s.programs.GetOrInsert(5);
  p->program = 5;
  p->vertexShader = 10;
  p->fragmentShader = 11;
  s.linkedBindings.GetOrInsert(5);
  s.uniforms.GetOrInsert(5);

  // Releasing lowers the attach count of both shaders. Shader 10 goes from 1 to 0 with its delete
  // pending and is erased; shader 11 goes from 2 to 1 and stays.
  s.ReleaseProgram(5);
  EXPECT_EQ(nullptr, s.shaders.Find(10));
  ASSERT_NE(nullptr, s.shaders.Find(11));
  EXPECT_EQ(1u, s.shaders.Find(11)->attachCount);
  EXPECT_EQ(1u, s.shaders.Find(12)->attachCount);
  // Shader 13 has the same count and pending mark as shader 10, so a release that acted on a
  // reused slot instead of the name would hit it too.
  EXPECT_EQ(1u, s.shaders.Find(13)->attachCount);
  EXPECT_EQ(nullptr, s.programs.Find(5));
  EXPECT_EQ(nullptr, s.linkedBindings.Find(5));
  EXPECT_NE(nullptr, s.uniforms.Find(5));  // uniform values stay

  // Program 0 is never dropped by a release, so its default record survives.
  s.ReleaseProgram(0);
  s.ReleaseProgram(99);  // unknown: nothing to walk
  EXPECT_NE(nullptr, s.programs.Find(0));
  // Shaders 11, 12 and 13 remain; only 10 was erased.
  EXPECT_EQ(3, s.shaders.GetCount());
}

TEST(Es2VertexArrayRecord, CopiesItsAttributeTable) {
  CEs2VertexArrayRecord va;
  va.elementArrayBuffer = 2;
  va.attribs.GetOrInsert(3)->size = 4;
  CEs2VertexArrayRecord copy;
  copy = va;
  // Editing the source after the copy shows whether the two records share one attribute table.
  va.attribs.Find(3)->size = 2;
  EXPECT_EQ(4u, copy.attribs.Find(3)->size);
  EXPECT_EQ(2u, copy.elementArrayBuffer);
}

}  // namespace
