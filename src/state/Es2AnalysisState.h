#pragma once

#include "core/KeyedPtrMap.h"
#include "core/Types.h"
#include "state/BufferRecord.h"
#include "state/Es2Records.h"
#include "state/Es3Records.h"
#include "state/TexImageRecord.h"

// Level -> image, face -> levels, texture -> faces. Faces are 0 except for the
// six cube-map faces (target - GL_TEXTURE_CUBE_MAP_POSITIVE_X).
typedef CKeyedPtrMap<u32, CEs2TexImageRecord> CEs2LevelMap;
typedef CKeyedPtrMap<u32, CEs2LevelMap> CEs2FaceMap;
typedef CKeyedPtrMap<u32, CEs2FaceMap> CEs2TextureMap;
typedef CKeyedPtrMap<u32, CEs2UniformRecord> CEs2LocationMap;
typedef CKeyedPtrMap<u32, CEs2AttribRecord> CEs2AttribMap;

// The fixed part of the ES2/ES3 context state: plain words and arrays, copied
// as one block.
struct CEs2FixedState {
  static const u32 kTextureUnits = 32;
  static const u32 kEnableCount = 9;

  u16 contextVersion;    // 3 selects the ES3 restore; every tracked state keeps 2
  u32 textureUnitsUsed;  // one more than the highest unit made active
  u32 activeTexture;
  u32 texture2D[kTextureUnits];
  u32 textureCube[kTextureUnits];
  u32 texture3D[kTextureUnits];
  u32 texture2DArray[kTextureUnits];
  u32 blendEquationAlpha;
  u32 blendEquationRGB;
  float blendColor[4];
  u32 blendFunc[4];  // srcRGB, dstRGB, srcAlpha, dstAlpha
  float clearColor[4];
  float clearDepth;
  i32 clearStencil;
  u8 colorMask[4];
  u32 cullFace;
  u32 depthFunc;
  u8 depthMask;
  float depthRange[2];
  u8 enabled[kEnableCount];  // in kEnableTable order
  u32 boundFramebuffer;
  u32 frontFace;
  u32 generateMipmapHint;
  u32 packAlignment;
  u32 unpackAlignment;
  SUnpackLayout unpackLayout;
  float polygonOffset[2];  // factor, units
  CEs2ProgramRecord currentProgram;
  u8 currentProgramDeletePending;
  u8 compilerReleased;
  u32 boundRenderbuffer;
  float sampleCoverageValue;
  u8 sampleCoverageInvert;
  i32 scissor[4];
  u32 stencilFunc[2];  // front, back
  i32 stencilRef[2];
  u32 stencilValueMask[2];
  u32 stencilWriteMask[2];
  u32 stencilFail[2];
  u32 stencilPassDepthFail[2];
  u32 stencilPassDepthPass[2];
  i32 viewport[4];
  u32 boundVertexArray;
  u32 arrayBuffer;
  u32 unnamedFences;  // fences no later call named yet (see syncs)  // GL_ARRAY_BUFFER: the context's, not the bound vertex array's
};

// The tracked OpenGL ES 2.0/3.0 context state. Every name in it is the
// recorded one. A copy duplicates every table and record; pixels and buffer
// contents that records borrow from recorded calls are shared, those they own
// are copied, so a snapshot never depends on bytes the working state frees.
class CEs2AnalysisState : public CEs2FixedState {
 public:
  // GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_POLYGON_OFFSET_FILL,
  // GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST,
  // GL_STENCIL_TEST: the order of enabled[].
  static const u32 kEnableTable[kEnableCount];
  // Position of a capability in enabled[], or -1.
  static i32 EnableIndex(u32 cap);
  // Unit of a GL_TEXTUREi enum, or -1 outside GL_TEXTURE0 .. GL_TEXTURE31.
  static i32 UnitIndex(u32 texture);
  // Face key of an image target: 0 .. 5 for the cube-map faces, else 0.
  static u32 FaceIndex(u32 target);

  // The most fences the player keeps waiting for a handle; older ones go.
  static const u32 kMaxUnnamedFences = 64;

  CEs2AnalysisState();
  CEs2AnalysisState(const CEs2AnalysisState& other);
  ~CEs2AnalysisState();
  CEs2AnalysisState& operator=(const CEs2AnalysisState& other);

  // glActiveTexture: makes the unit active and raises textureUnitsUsed. A
  // unit outside 0 .. 31 changes nothing (false).
  bool SetActiveTexture(u32 texture);
  // Active unit, or -1 when activeTexture names none of the 32.
  i32 ActiveUnit() const { return UnitIndex(activeTexture); }
  // textureUnitsUsed, never more than the 32 units the tables hold.
  u32 GetTextureUnitsUsed() const;
  // Binding of GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D or
  // GL_TEXTURE_2D_ARRAY on a unit (0 .. 31); null for another target or unit.
  u32* GetTextureBinding(u32 target, u32 unit);
  const u32* GetTextureBinding(u32 target, u32 unit) const;

  // The release of a program that glDeleteProgram (of a program not in use)
  // and glUseProgram (after the current program was deleted) share: each of
  // its two shaders loses the attachment, and is erased when that was its
  // last one and it is delete-pending; then the program leaves the program
  // and linked-binding tables. Program 0 is never released.
  void ReleaseProgram(u32 program);

  CKeyedPtrMap<u32, CBufferRecord> buffers;
  CKeyedPtrMap<u32, CEs2FramebufferRecord> framebuffers;
  CKeyedPtrMap<u32, CEs2ProgramRecord> programs;  // holds program 0 from the start
  CKeyedPtrMap<u32, CEs2RenderbufferRecord> renderbuffers;
  CKeyedPtrMap<u32, CEs2ShaderRecord> shaders;
  CEs2TextureMap textures;
  CKeyedPtrMap<u32, CEs2LocationMap> uniforms;      // program -> location
  CEs2AttribMap attribValues;                        // index -> generic value (glVertexAttrib*)
  CKeyedPtrMap<u32, CEs2AttribMap> attribBindings;  // program -> index (glBindAttribLocation)
  CKeyedPtrMap<u32, CEs2AttribMap> linkedBindings;  // program -> index: the bindings at its last link
  CKeyedPtrMap<u32, CEs2VertexArrayRecord> vertexArrays;
  // Sync objects as the player pairs them (a fence's record holds no handle:
  // the first unknown handle a call names is the oldest unnamed fence's): the
  // recorded handles named and not deleted.
  CKeyedPtrMap<u32, u8> syncs;
  CEs3State es3;
};
