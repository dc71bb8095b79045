/*
 * Gives a tracked context state its OpenGL ES start values, duplicates it for snapshots and turns
 * GL enums into indexes for its arrays. SetActiveTexture rejects a unit by the -1 that UnitIndex
 * returns, so a bad enum never reaches the stored state. Copying runs through the assignment
 * operator alone: the fixed block goes over in one step, then each table in turn. Releasing a
 * program updates the shader, program and binding tables together, so that attachment counts stay
 * in step.
 */
#include "state/Es2AnalysisState.h"

#include "state/EnumTable.h"

namespace {
const u32 kGlTexture0 = 0x84C0;
const u32 kGlTexture2D = 0x0DE1;
const u32 kGlTextureCubeMap = 0x8513;
const u32 kGlTexture3D = 0x806F;
const u32 kGlTexture2DArray = 0x8C1A;
const u32 kGlCubeFaceFirst = 0x8515;
const u32 kGlCubeFaceLast = 0x851A;
const u32 kGlDither = 0x0BD0;
}  // namespace

const u32 CEs2AnalysisState::kEnableTable[kEnableCount] = {0x0BE2, 0x0B44, 0x0B71, 0x0BD0, 0x8037,
                                                           0x809E, 0x80A0, 0x0C11, 0x0B90};

i32 CEs2AnalysisState::EnableIndex(u32 cap) { return enumtable::IndexIn(kEnableTable, cap); }

i32 CEs2AnalysisState::UnitIndex(u32 texture) {
  // The lower bound is tested first because the subtraction is unsigned and would wrap. 0x84C5
  // gives 5, while 0x84E0 gives 32 and so -1.
  return texture >= kGlTexture0 && texture - kGlTexture0 < kTextureUnits ? static_cast<i32>(texture - kGlTexture0)
                                                                          : -1;
}

u32 CEs2AnalysisState::FaceIndex(u32 target) {
  return target >= kGlCubeFaceFirst && target <= kGlCubeFaceLast ? target - kGlCubeFaceFirst : 0;
}

// Value-initialising the base zeroes the whole block, so only the non-zero start values are set
// below; blendFunc[1] and blendFunc[3], for example, stay 0, which is GL_ZERO.
CEs2AnalysisState::CEs2AnalysisState() : CEs2FixedState() {
  contextVersion = 2;
  textureUnitsUsed = 1;
  activeTexture = kGlTexture0;
  blendEquationAlpha = 0x8006;  // GL_FUNC_ADD
  blendEquationRGB = 0x8006;
  blendFunc[0] = 1;  // GL_ONE
  blendFunc[2] = 1;
  clearDepth = 1.0f;
  for (u8& c : colorMask) c = 1;
  cullFace = 0x0405;   // GL_BACK
  depthFunc = 0x0201;  // GL_LESS
  depthMask = 1;
  depthRange[1] = 1.0f;
  for (u32 i = 0; i < kEnableCount; ++i) enabled[i] = kEnableTable[i] == kGlDither ? 1 : 0;
  frontFace = 0x0901;           // GL_CCW
  generateMipmapHint = 0x1100;  // GL_DONT_CARE
  packAlignment = 4;
  unpackAlignment = 4;
  compilerReleased = 1;
  sampleCoverageValue = 1.0f;
  for (u32 face = 0; face < 2; ++face) {
    stencilFunc[face] = 0x0207;  // GL_ALWAYS
    stencilValueMask[face] = 0xFFFFFFFFu;
    stencilWriteMask[face] = 0xFFFFFFFFu;
    stencilFail[face] = 0x1E00;  // GL_KEEP
    stencilPassDepthFail[face] = 0x1E00;
    stencilPassDepthPass[face] = 0x1E00;
  }
  programs.GetOrInsert(0);
}

CEs2AnalysisState::CEs2AnalysisState(const CEs2AnalysisState& other) : CEs2AnalysisState() { *this = other; }

CEs2AnalysisState::~CEs2AnalysisState() {}

CEs2AnalysisState& CEs2AnalysisState::operator=(const CEs2AnalysisState& other) {
  if (this == &other) return *this;
  // The cast picks the base class assignment; without it this operator would call itself. Tables
  // are copied by name, so one added to the class needs its own line here.
  static_cast<CEs2FixedState&>(*this) = other;
  buffers = other.buffers;
  framebuffers = other.framebuffers;
  programs = other.programs;
  renderbuffers = other.renderbuffers;
  shaders = other.shaders;
  textures = other.textures;
  uniforms = other.uniforms;
  attribValues = other.attribValues;
  attribBindings = other.attribBindings;
  linkedBindings = other.linkedBindings;
  vertexArrays = other.vertexArrays;
  syncs = other.syncs;
  es3 = other.es3;
  return *this;
}

bool CEs2AnalysisState::SetActiveTexture(u32 texture) {
  const i32 unit = UnitIndex(texture);
  if (unit < 0) return false;
  activeTexture = texture;
  // The count is only ever raised here: from 1, unit 4 makes it 5, and going back to unit 0 leaves
  // it at 5.
  if (textureUnitsUsed < static_cast<u32>(unit) + 1) textureUnitsUsed = static_cast<u32>(unit) + 1;
  return true;
}

u32 CEs2AnalysisState::GetTextureUnitsUsed() const {
  return textureUnitsUsed < kTextureUnits ? textureUnitsUsed : kTextureUnits;
}

u32* CEs2AnalysisState::GetTextureBinding(u32 target, u32 unit) {
  // The cast of this selects the const overload, and dropping const from its result is valid
  // because this object is not const.
  return const_cast<u32*>(static_cast<const CEs2AnalysisState*>(this)->GetTextureBinding(target, unit));
}

const u32* CEs2AnalysisState::GetTextureBinding(u32 target, u32 unit) const {
  if (unit >= kTextureUnits) return nullptr;
  switch (target) {
    case kGlTexture2D: return &texture2D[unit];
    case kGlTextureCubeMap: return &textureCube[unit];
    case kGlTexture3D: return &texture3D[unit];
    case kGlTexture2DArray: return &texture2DArray[unit];
    default: return nullptr;
  }
}

void CEs2AnalysisState::ReleaseProgram(u32 program) {
  if (program == 0) return;
  if (const CEs2ProgramRecord* record = programs.Find(program)) {
    const u32 vertex = record->vertexShader, fragment = record->fragmentShader;
    for (i32 i = 0; i < shaders.GetCount();) {
      const u32 name = shaders.KeyAt(i);
      CEs2ShaderRecord* shader = shaders.ValueAt(i);
      // An empty shader slot of the program holds 0, which must not match a table entry keyed 0.
      if (name != 0 && (name == vertex || name == fragment)) {
        // A delete-pending shader with count 1 is erased; count 2 drops to 1, and a shader that is
        // not pending drops from 1 to 0 and stays.
        if (shader->attachCount == 1 && shader->deletePending) {
          shaders.Erase(name);  // the last shader moved into slot i: look at it next
          continue;
        }
        if (shader->attachCount > 0) --shader->attachCount;
      }
      ++i;
    }
  }
  programs.Erase(program);
  linkedBindings.Erase(program);
  es3.blockBindings.Erase(program);
}
