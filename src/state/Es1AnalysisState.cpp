/*
 * Keeps the OpenGL ES 1 fixed-function state in arrays whose slots follow the enum tables below,
 * and starts it with its default values. Accessors first turn a GL enum into a slot and refuse an
 * unknown one with false, null or -1, leaving the state as it was. The matrix methods take a stack
 * number, such as SelectMatrixStack gives, and work on the level named by stackDepth. Copying goes
 * through assignment, which takes the fixed part in one step and then the object tables.
 */
#include "state/Es1AnalysisState.h"

#include "state/EnumTable.h"

#include <cstring>

using enumtable::IndexIn;

namespace {

// First values of consecutive enum ranges (texture units, clip planes, lights); subtracting one
// gives the index. The last four are matrix modes and are compared whole.
const u32 kGlTexture0 = 0x84C0;
const u32 kGlClipPlane0 = 0x3000;
const u32 kGlLight0 = 0x4000;
const u32 kGlModelview = 0x1700;
const u32 kGlProjection = 0x1701;
const u32 kGlTexture = 0x1702;
const u32 kGlMatrixPalette = 0x8840;

}  // namespace

// The order here is the layout of enabled: GL_DITHER is entry 12, so its flag is enabled[12].
// Moving an entry changes the meaning of flags already stored under the old order.
const u32 CEs1AnalysisState::Es1CapabilityTable[kEnableCount] = {
    0x0BC0,                                      // GL_ALPHA_TEST
    0x0BE2,                                      // GL_BLEND
    0x3000, 0x3001, 0x3002, 0x3003, 0x3004, 0x3005,  // GL_CLIP_PLANE0 .. 5
    0x0BF2,                                      // GL_COLOR_LOGIC_OP
    0x0B57,                                      // GL_COLOR_MATERIAL
    0x0B44,                                      // GL_CULL_FACE
    0x0B71,                                      // GL_DEPTH_TEST
    0x0BD0,                                      // GL_DITHER
    0x0B60,                                      // GL_FOG
    0x4000, 0x4001, 0x4002, 0x4003, 0x4004, 0x4005, 0x4006, 0x4007,  // GL_LIGHT0 .. 7
    0x0B50,                                      // GL_LIGHTING
    0x0B20,                                      // GL_LINE_SMOOTH
    0x809D,                                      // GL_MULTISAMPLE
    0x0BA1,                                      // GL_NORMALIZE
    0x0B10,                                      // GL_POINT_SMOOTH
    0x8861,                                      // GL_POINT_SPRITE_OES
    0x8037,                                      // GL_POLYGON_OFFSET_FILL
    0x803A,                                      // GL_RESCALE_NORMAL
    0x809E,                                      // GL_SAMPLE_ALPHA_TO_COVERAGE
    0x809F,                                      // GL_SAMPLE_ALPHA_TO_ONE
    0x0C11,                                      // GL_SCISSOR_TEST
    0x0B90,                                      // GL_STENCIL_TEST
};

// GL_FOG_MODE, GL_FOG_DENSITY, GL_FOG_START, GL_FOG_END
const u32 CEs1AnalysisState::Es1FogParamTable[kFogParams] = {0x0B65, 0x0B62, 0x0B63, 0x0B64};

// GL_FOG_HINT, GL_GENERATE_MIPMAP_HINT, GL_LINE_SMOOTH_HINT,
// GL_PERSPECTIVE_CORRECTION_HINT, GL_POINT_SMOOTH_HINT
const u32 CEs1AnalysisState::Es1HintTable[kHints] = {0x0C54, 0x8192, 0x0C52, 0x0C50, 0x0C51};

// GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION, GL_SPOT_DIRECTION,
// GL_SPOT_EXPONENT, GL_SPOT_CUTOFF, GL_CONSTANT_ATTENUATION,
// GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION
const u32 CEs1AnalysisState::Es1LightParamTable[kLightParams] = {0x1200, 0x1201, 0x1202, 0x1203, 0x1204,
                                                          0x1205, 0x1206, 0x1207, 0x1208, 0x1209};

// GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION, GL_SHININESS
const u32 CEs1AnalysisState::Es1MaterialParamTable[kMaterialParams] = {0x1200, 0x1201, 0x1202, 0x1600, 0x1601};

// GL_POINT_SIZE_MIN, GL_POINT_SIZE_MAX, GL_POINT_FADE_THRESHOLD_SIZE,
// GL_POINT_DISTANCE_ATTENUATION
const u32 CEs1AnalysisState::Es1PointParamTable[kPointParams] = {0x8126, 0x8127, 0x8128, 0x8129};

// GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB, GL_COMBINE_ALPHA, GL_SRC0..2_RGB,
// GL_SRC0..2_ALPHA, GL_OPERAND0..2_RGB, GL_OPERAND0..2_ALPHA
const u32 CEs1AnalysisState::texEnvPnameTable[kTexEnvParams] = {0x2200, 0x8571, 0x8572, 0x8580, 0x8581,
                                                            0x8582, 0x8588, 0x8589, 0x858A, 0x8590,
                                                            0x8591, 0x8592, 0x8598, 0x8599, 0x859A};

// GL_MODULATE for the mode and both combiners; sources GL_TEXTURE,
// GL_PREVIOUS, GL_CONSTANT; operands GL_SRC_COLOR twice, then GL_SRC_ALPHA.
const u32 CEs1AnalysisState::kTexEnvDefaults[kTexEnvParams] = {0x2100, 0x2100, 0x2100, 0x1702, 0x8578,
                                                               0x8576, 0x1702, 0x8578, 0x8576, 0x0300,
                                                               0x0300, 0x0302, 0x0302, 0x0302, 0x0302};

// These lookups return -1 for an enum outside their table, so a result must be checked before it
// is used as an index.
i32 CEs1AnalysisState::EnableIndex(u32 cap) { return IndexIn(Es1CapabilityTable, cap); }
i32 CEs1AnalysisState::FogIndex(u32 pname) { return IndexIn(Es1FogParamTable, pname); }
i32 CEs1AnalysisState::HintIndex(u32 target) { return IndexIn(Es1HintTable, target); }
i32 CEs1AnalysisState::LightParamIndex(u32 pname) { return IndexIn(Es1LightParamTable, pname); }
i32 CEs1AnalysisState::MaterialIndex(u32 pname) { return IndexIn(Es1MaterialParamTable, pname); }
i32 CEs1AnalysisState::PointParamIndex(u32 pname) { return IndexIn(Es1PointParamTable, pname); }
i32 CEs1AnalysisState::TexEnvIndex(u32 pname) { return IndexIn(texEnvPnameTable, pname); }

// Maps GL_TEXTURE0 + n to n: 0x84C2 gives 2, while a value below 0x84C0 or past the last tracked
// unit gives -1.
i32 CEs1AnalysisState::UnitIndex(u32 texture) {
  return texture >= kGlTexture0 && texture - kGlTexture0 < kTextureUnits ? static_cast<i32>(texture - kGlTexture0)
                                                                          : -1;
}

// The base is value-initialised, and the body relies on that for the zeros it does not write, such
// as fog[2] and the off-diagonal matrix elements.
CEs1AnalysisState::CEs1AnalysisState() : CEs1FixedState() {
  // A count, not an index: unit 0 is active from the start, so one unit is in use.
  textureUnitsUsed = 1;
  activeTexture = kGlTexture0;
  alphaFunc = 0x0207;  // GL_ALWAYS
  blendSrc = 1;        // GL_ONE
  blendDst = 0;        // GL_ZERO
  clearDepth = 1.0f;
  clientActiveTexture = kGlTexture0;
  for (float& c : color) c = 1.0f;
  for (u8& c : colorMask) c = 1;
  cullFace = 0x0405;   // GL_BACK
  depthFunc = 0x0201;  // GL_LESS
  depthMask = 1;
  depthRange[1] = 1.0f;
  // Fog values share one float array, so the mode enum 0x0800 is held as the number 2048.
  fog[0] = 2048.0f;  // GL_EXP
  fog[1] = 1.0f;
  fog[3] = 1.0f;
  frontFace = 0x0901;  // GL_CCW
  for (u32& h : hints) h = 0x1100;  // GL_DONT_CARE
  // Both enums are in Es1CapabilityTable, so these two lookups cannot give -1.
  enabled[EnableIndex(0x0BD0)] = 1;  // GL_DITHER
  enabled[EnableIndex(0x809D)] = 1;  // GL_MULTISAMPLE

  // Every light as OpenGL ES starts it; light 0 alone is white.
  const float lightDefaults[kLightParams][4] = {
      {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 0},
      {0, 0, 0, 0}, {180, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  // light is a reference to the full array, so sizeof covers the parameter rows of one light and
  // not a pointer.
  for (float(&light)[kLightParams][4] : lights) std::memcpy(light, lightDefaults, sizeof light);
  // Rows 1 and 2 are the slots of GL_DIFFUSE and GL_SPECULAR in Es1LightParamTable. This must come
  // after the copy above, which would overwrite it.
  for (int k = 0; k < 4; ++k) lights[0][1][k] = lights[0][2][k] = 1.0f;  // diffuse, specular

  lightModelAmbient[0] = lightModelAmbient[1] = lightModelAmbient[2] = 0.2f;
  lightModelAmbient[3] = 1.0f;
  lineWidth = 1.0f;
  logicOp = 0x1503;  // GL_COPY
  const float materialDefaults[kMaterialParams][4] = {
      {0.2f, 0.2f, 0.2f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, {0, 0, 0, 1.0f}, {0, 0, 0, 1.0f}, {0, 0, 0, 0}};
  std::memcpy(materials, materialDefaults, sizeof materials);
  matrixMode = 0x1700;  // GL_MODELVIEW
  // Each level of each stack starts as identity, not just the bottom one, so GetMatrix gives a
  // usable matrix even for a level not pushed yet.
  for (u32 s = 0; s < kMatrixStacks; ++s)
    for (u32 l = 0; l < kMatrixLevels; ++l) {
      float* m = matrices[s][l];
      m[0] = m[5] = m[10] = m[15] = 1.0f;
    }
  for (float(&t)[4] : texCoords) t[3] = 1.0f;  // 0, 0, 0, 1 as OpenGL ES starts them
  normal[2] = 1.0f;
  packAlignment = 4;
  unpackAlignment = 4;
  // Slot 1 is GL_POINT_SIZE_MAX. Slot 0, the minimum, keeps its 0.
  pointParams[1][0] = kDriverPointSizeMax;
  pointParams[2][0] = 1.0f;  // GL_POINT_FADE_THRESHOLD_SIZE
  pointParams[3][0] = 1.0f;  // distance attenuation 1, 0, 0
  pointSize = 1.0f;
  sampleCoverageValue = 1.0f;
  shadeModel = 0x1D01;   // GL_SMOOTH
  stencilFunc = 0x0207;  // GL_ALWAYS
  // All ones of the 8 stencil bits a buffer has at most, as drivers start
  // and report them.
  stencilValueMask = 0xFFu;
  stencilWriteMask = 0xFFu;
  stencilFail = stencilPassDepthFail = stencilPassDepthPass = 0x1E00;  // GL_KEEP
  for (u32 u = 0; u < kTextureUnits; ++u) {
    // kTexEnvDefaults is ordered like texEnvPnameTable, so a whole row can be copied; the two
    // tables must change together.
    std::memcpy(texEnv[u], kTexEnvDefaults, sizeof texEnv[u]);
    texEnvScale[u][0] = texEnvScale[u][1] = 1.0f;
  }
  // texEnvColor stays 0, 0, 0, 0, as OpenGL ES starts it.
}

// Builds a complete default state first, so that the assignment works on initialised members.
CEs1AnalysisState::CEs1AnalysisState(const CEs1AnalysisState& other) : CEs1AnalysisState() { *this = other; }

CEs1AnalysisState::~CEs1AnalysisState() {}

CEs1AnalysisState& CEs1AnalysisState::operator=(const CEs1AnalysisState& other) {
  if (this == &other) return *this;
  // The cast selects the base class assignment; without it this operator would call itself without
  // end. Fields of CEs1FixedState are covered here, but a new table in this class needs its own
  // line below.
  static_cast<CEs1FixedState&>(*this) = other;
  buffers = other.buffers;
  textures = other.textures;
  clientStates = other.clientStates;
  framebuffers = other.framebuffers;
  renderbuffers = other.renderbuffers;
  return *this;
}

// textureUnitsUsed is a high-water mark: selecting GL_TEXTURE3 raises it to 4, and going back to
// GL_TEXTURE0 leaves it at 4.
bool CEs1AnalysisState::SetActiveTexture(u32 texture) {
  const i32 unit = UnitIndex(texture);
  if (unit < 0) return false;
  activeTexture = texture;
  if (textureUnitsUsed < static_cast<u32>(unit) + 1) textureUnitsUsed = static_cast<u32>(unit) + 1;
  return true;
}

// Unlike SetActiveTexture, this does not raise textureUnitsUsed.
bool CEs1AnalysisState::SetClientActiveTexture(u32 texture) {
  if (UnitIndex(texture) < 0) return false;
  clientActiveTexture = texture;
  return true;
}

// Capped so that a loop up to the result stays inside the per-unit arrays, whatever the field
// holds.
u32 CEs1AnalysisState::GetTextureUnitsUsed() const {
  return textureUnitsUsed < kTextureUnits ? textureUnitsUsed : kTextureUnits;
}

// The pointer leads into this object's own array: writing through it changes the state, and it
// must not outlive the object.
float* CEs1AnalysisState::GetClipPlane(u32 plane) {
  return plane >= kGlClipPlane0 && plane - kGlClipPlane0 < kClipPlanes ? clipPlanes[plane - kGlClipPlane0] : nullptr;
}

// Light 0x4001 with GL_POSITION (0x1203) gives lights[1][3]. The row has four floats even for a
// parameter with a single value, which sits in the first.
float* CEs1AnalysisState::GetLightParam(u32 light, u32 pname) {
  const i32 p = LightParamIndex(pname);
  if (light < kGlLight0 || light - kGlLight0 >= kLights || p < 0) return nullptr;
  return lights[light - kGlLight0][p];
}

// GL_AMBIENT_AND_DIFFUSE has no row of its own and gives null; its two parts are separate rows.
float* CEs1AnalysisState::GetMaterialParam(u32 pname) {
  const i32 p = MaterialIndex(pname);
  return p < 0 ? nullptr : materials[p];
}

// Stacks share one numbering: 0 is modelview, 1 projection, and texture units and palette matrices
// follow from their own bases.
i32 CEs1AnalysisState::TextureStack(u32 unit) {
  return unit < kTextureUnits ? static_cast<i32>(kTextureStackBase + unit) : -1;
}

i32 CEs1AnalysisState::PaletteStack(u32 palette) {
  return palette < kPaletteMatrices ? static_cast<i32>(kPaletteStackBase + palette) : -1;
}

// Level 0 is the bottom of the stack. A stack number of -1 passed as u32 becomes the largest value
// and fails the range check, so it gives null.
float* CEs1AnalysisState::GetMatrix(u32 stack, u32 level) {
  return stack < kMatrixStacks && level < kMatrixLevels ? matrices[stack][level] : nullptr;
}

const float* CEs1AnalysisState::GetMatrix(u32 stack, u32 level) const {
  return stack < kMatrixStacks && level < kMatrixLevels ? matrices[stack][level] : nullptr;
}

// stackDepth is the index of the top level, so 0 means one matrix and not an empty stack.
float* CEs1AnalysisState::GetTopMatrix(u32 stack) {
  return stack < kMatrixStacks ? GetMatrix(stack, stackDepth[stack]) : nullptr;
}

bool CEs1AnalysisState::PushMatrix(u32 stack) {
  // The last level is kMatrixLevels - 1; a push from there is refused before the depth changes,
  // which keeps the write below in range.
  if (stack >= kMatrixStacks || stackDepth[stack] >= kMatrixLevels - 1) return false;
  const u32 depth = ++stackDepth[stack];
  // The new top starts as a copy of the one below it, as glPushMatrix requires.
  std::memcpy(matrices[stack][depth], matrices[stack][depth - 1], sizeof matrices[stack][depth]);
  return true;
}

bool CEs1AnalysisState::PopMatrix(u32 stack) {
  // The bottom matrix cannot be popped. A popped level keeps its old contents until the next push
  // overwrites it.
  if (stack >= kMatrixStacks || stackDepth[stack] == 0) return false;
  --stackDepth[stack];
  return true;
}

// The result depends on more than matrixMode: texture mode follows the active unit and palette
// mode follows currentPaletteMatrix, so it must be asked for again after any of these change.
i32 CEs1AnalysisState::SelectMatrixStack() const {
  switch (matrixMode) {
    case kGlModelview:
      return 0;
    case kGlProjection:
      return 1;
    case kGlTexture:
      return ActiveUnit() < 0 ? -1 : TextureStack(static_cast<u32>(ActiveUnit()));
    case kGlMatrixPalette:
      return PaletteStack(currentPaletteMatrix);
    default:
      return -1;
  }
}

// Replaces the top with top * m, both column-major (element row, col is at col * 4 + row), so m
// acts on a vertex first. With a top that translates x by 1 and an m that scales x by 2, top[0]
// becomes 2 and top[12] stays 1. m is read while the top is written, so it must not be that same
// matrix.
bool CEs1AnalysisState::MultiplyCurrentMatrix(u32 stack, const float (&m)[16]) {
  float* top = GetTopMatrix(stack);
  if (!top) return false;
  float c[16];
  // The sums need the old values of the top, which the loop overwrites as it goes.
  std::memcpy(c, top, sizeof c);
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += c[k * 4 + row] * m[col * 4 + k];
      top[col * 4 + row] = sum;
    }
  return true;
}
