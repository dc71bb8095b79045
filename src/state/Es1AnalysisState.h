#pragma once

#include "core/KeyedPtrMap.h"
#include "core/Types.h"
#include "state/BufferRecord.h"
#include "state/Es1Records.h"
#include "state/TexImageRecord.h"

typedef CKeyedPtrMap<u32, CEs1TexLevelRecord> CEs1LevelMap;  // level -> image

// The fixed-function part of the ES1 state: plain words and arrays, copied as
// one block (almost all of it the matrix stacks).
struct CEs1FixedState {
  static const u32 kTextureUnits = 32;
  static const u32 kEnableCount = 34;
  static const u32 kClipPlanes = 6;
  static const u32 kLights = 8;
  static const u32 kLightParams = 10;
  static const u32 kMaterialParams = 5;
  static const u32 kFogParams = 4;
  static const u32 kHints = 5;
  static const u32 kPointParams = 4;
  static const u32 kTexEnvParams = 15;
  // Stack 0 GL_MODELVIEW, 1 GL_PROJECTION, 2 + u GL_TEXTURE of unit u,
  // 34 + i palette matrix i.
  static const u32 kMatrixStacks = 43;
  static const u32 kMatrixLevels = 20;
  static const u32 kTextureStackBase = 2;
  static const u32 kPaletteStackBase = 34;
  static const u32 kPaletteMatrices = 9;
  // GL_POINT_SIZE_MAX until a call sets it: the driver's own start value,
  // which depends on its point-size ranges.
  static constexpr float kDriverPointSizeMax = -1.0f;

  u32 textureUnitsUsed;  // one more than the highest unit made active
  // Palette matrices in use: one more than the highest index selected, 0 = none.
  u32 paletteMatrixMax;
  u32 activeTexture;
  u32 alphaFunc;
  float alphaRef;
  u32 arrayBuffer;  // GL_ARRAY_BUFFER binding
  u32 texture2D[kTextureUnits];
  u32 blendSrc;
  u32 blendDst;
  float clearColor[4];
  float clearDepth;
  i32 clearStencil;
  u32 clientActiveTexture;
  u32 lastClipPlane;
  float clipPlanes[kClipPlanes][4];
  float color[4];
  u8 colorMask[4];
  u32 cullFace;
  u32 depthFunc;
  u8 depthMask;
  float depthRange[2];
  u8 enabled[kEnableCount];  // in Es1CapabilityTable order
  u8 texture2DEnabled[kTextureUnits];
  float fog[kFogParams];  // mode (as a float), density, start, end
  float fogColor[4];
  u32 frontFace;
  u32 hints[kHints];
  float lights[kLights][kLightParams][4];
  u8 lightModelTwoSide;
  float lightModelAmbient[4];
  float lineWidth;
  u32 logicOp;
  float materials[kMaterialParams][4];
  u32 matrixMode;
  u32 stackDepth[kMatrixStacks];  // level of each stack's top matrix
  float matrices[kMatrixStacks][kMatrixLevels][16];
  float texCoords[kTextureUnits][4];
  float normal[3];
  u32 packAlignment;
  u32 unpackAlignment;
  float pointParams[kPointParams][3];
  float pointSize;
  float polygonOffset[2];  // factor, units
  float sampleCoverageValue;
  u8 sampleCoverageInvert;
  i32 scissor[4];
  u32 shadeModel;
  u32 stencilFunc;
  i32 stencilRef;
  u32 stencilValueMask;
  u32 stencilWriteMask;
  u32 stencilFail;
  u32 stencilPassDepthFail;
  u32 stencilPassDepthPass;
  u32 texEnv[kTextureUnits][kTexEnvParams];
  float texEnvScale[kTextureUnits][2];  // GL_RGB_SCALE, GL_ALPHA_SCALE
  float texEnvColor[kTextureUnits][4];
  u32 coordReplace[kTextureUnits];
  i32 viewport[4];
  u32 boundVertexArray;
  u32 currentPaletteMatrix;
  u32 boundFramebuffer;
  u32 boundRenderbuffer;
};

// The tracked OpenGL ES 1.x state. Every name in it is the recorded one. A
// copy duplicates every table and record; pixels and buffer contents borrowed
// from recorded calls are shared, owned ones copied.
//
// The checked helpers below take indexes straight from the trace: an index
// outside its array gives null or false and changes nothing.
class CEs1AnalysisState : public CEs1FixedState {
 public:
  // Parameter tables: the position of an enum in its table is its index in
  // the matching array.
  static const u32 Es1CapabilityTable[kEnableCount];
  static const u32 Es1FogParamTable[kFogParams];
  static const u32 Es1HintTable[kHints];
  static const u32 Es1LightParamTable[kLightParams];
  static const u32 Es1MaterialParamTable[kMaterialParams];
  static const u32 Es1PointParamTable[kPointParams];
  static const u32 texEnvPnameTable[kTexEnvParams];
  // What OpenGL ES starts each of those with.
  static const u32 kTexEnvDefaults[kTexEnvParams];
  // Positions in those tables, or -1.
  static i32 EnableIndex(u32 cap);
  static i32 FogIndex(u32 pname);
  static i32 HintIndex(u32 target);
  static i32 LightParamIndex(u32 pname);
  static i32 MaterialIndex(u32 pname);
  static i32 PointParamIndex(u32 pname);
  static i32 TexEnvIndex(u32 pname);
  // Unit of a GL_TEXTUREi enum, or -1 outside GL_TEXTURE0 .. GL_TEXTURE31.
  static i32 UnitIndex(u32 texture);

  CEs1AnalysisState();
  CEs1AnalysisState(const CEs1AnalysisState& other);
  ~CEs1AnalysisState();
  CEs1AnalysisState& operator=(const CEs1AnalysisState& other);

  // glActiveTexture: makes the unit active and raises textureUnitsUsed.
  bool SetActiveTexture(u32 texture);
  // glClientActiveTexture.
  bool SetClientActiveTexture(u32 texture);
  i32 ActiveUnit() const { return UnitIndex(activeTexture); }
  i32 ClientActiveUnit() const { return UnitIndex(clientActiveTexture); }
  // textureUnitsUsed, never more than the 32 units the arrays hold.
  u32 GetTextureUnitsUsed() const;

  // Equation of GL_CLIP_PLANEi (4 floats).
  float* GetClipPlane(u32 plane);
  // Parameter pname of GL_LIGHTi (4 floats).
  float* GetLightParam(u32 light, u32 pname);
  // Material parameter (4 floats; shininess in the first).
  float* GetMaterialParam(u32 pname);

  // Matrix stacks.
  static i32 TextureStack(u32 unit);     // -1 for a unit of 32 or more
  static i32 PaletteStack(u32 palette);  // -1 for a palette matrix of 9 or more
  float* GetMatrix(u32 stack, u32 level);
  const float* GetMatrix(u32 stack, u32 level) const;
  // The matrix at the top of a stack; null when the stack or its depth is out
  // of range.
  float* GetTopMatrix(u32 stack);
  // glPushMatrix: raises the depth and copies the matrix below into the new
  // top. False (nothing changed) when the stack is full or out of range.
  bool PushMatrix(u32 stack);
  // glPopMatrix: lowers the depth; false at depth 0 or out of range.
  bool PopMatrix(u32 stack);
  // The stack the matrix mode selects (the active unit's texture stack, the
  // current palette matrix's stack), or -1 for a mode, unit or palette matrix
  // that has none.
  i32 SelectMatrixStack() const;
  // Replaces the top matrix of a stack by its product with m (column-major,
  // m acting on vertices first); false when the stack has no top.
  bool MultiplyCurrentMatrix(u32 stack, const float (&m)[16]);

  CKeyedPtrMap<u32, CBufferRecord> buffers;
  CKeyedPtrMap<u32, CEs1LevelMap> textures;  // the level-0 record carries the parameters
  CKeyedPtrMap<u32, CEs1ClientStateRecord> clientStates;  // by vertex array object, 0 included
  CKeyedPtrMap<u32, CEs1FramebufferRecord> framebuffers;
  CKeyedPtrMap<u32, CEs1RenderbufferRecord> renderbuffers;
};
