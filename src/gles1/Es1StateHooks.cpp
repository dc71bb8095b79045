// What the ES1 calls do to the tracked ES1 state. The hooks read the call's own
// members; every name they store is the recorded one. Units, planes, lights,
// stacks and counts from the trace reach the state's arrays only through
// checked lookups: a value outside its range changes nothing.
#include <cmath>
#include <cstring>

#include "core/Trace.h"
#include "gles1/Es1Calls.h"
#include "model/GlDataSize.h"
#include "model/UploadCheck.h"
#include "state/Es1AnalysisState.h"

namespace {

bool RecordedWithData(const CApiCall& call) { return call.m_trace && call.m_trace->IsRecordedWithData(); }

const u32 kGlArrayBuffer = 0x8892;
const u32 kGlElementArrayBuffer = 0x8893;
const u32 kGlTexture2D = 0x0DE1;
const u32 kGlTexture0 = 0x84C0;
const u32 kGlTextureCoordArray = 0x8078;
const u32 kGlTextureEnv = 0x2300;
const u32 kGlTextureEnvColor = 0x2201;
const u32 kGlRgbScale = 0x8573;
const u32 kGlAlphaScale = 0x0D1C;
const u32 kGlPointSprite = 0x8861;
const u32 kGlCoordReplace = 0x8862;
const u32 kGlFogMode = 0x0B65;
const u32 kGlFogColor = 0x0B66;
const u32 kGlLightModelTwoSide = 0x0B52;
const u32 kGlLightModelAmbient = 0x0B53;
const u32 kGlAmbient = 0x1200;
const u32 kGlDiffuse = 0x1201;
const u32 kGlAmbientAndDiffuse = 0x1602;
const u32 kGlPosition = 0x1203;
const u32 kGlSpotDirection = 0x1204;
const u32 kGlPackAlignment = 0x0D05;
const u32 kGlUnpackAlignment = 0x0CF5;

// A signed 16.16 value as the number it stands for.
float Fixed(i32 v) { return static_cast<float>(v / 65536.0); }

// Truncation toward zero; a value beyond the int range (or NaN) cannot make it undefined.
i32 Truncate(float f)
{
    if (!(f == f))
        return 0;
    if (f >= 2147483648.0f)
        return 0x7FFFFFFF;
    if (f <= -2147483648.0f)
        return static_cast<i32>(0x80000000u);
    return static_cast<i32>(f);
}

// The values of a parameter call, at most four, converted for each kind of
// destination: integers (truncated floats, fixed point unconverted), numbers
// (fixed point / 65536) and enums as floats (fixed point unconverted).
struct ParamValues
{
    u32 count = 0;
    bool isArray = false;
    i32 ints[4] = {};
    float numbers[4] = {};
    float enums[4] = {};
};

ParamValues One(float v)
{
    ParamValues p;
    p.count = 1;
    p.ints[0] = Truncate(v);
    p.numbers[0] = p.enums[0] = v;
    return p;
}

ParamValues One(const TfloatType<22>& v) { return One(v.GetValue()); }

ParamValues One(const TintType<17>& v)
{
    ParamValues p;
    p.count = 1;
    p.ints[0] = v.GetValue();
    p.numbers[0] = p.enums[0] = static_cast<float>(v.GetValue());
    return p;
}

ParamValues One(const TGLfixed& v)
{
    ParamValues p;
    p.count = 1;
    p.ints[0] = v.GetValue();
    p.numbers[0] = Fixed(v.GetValue());
    p.enums[0] = static_cast<float>(v.GetValue());
    return p;
}

// The values an array holds, one after the other, as One converts each.
template <typename T>
ParamValues Many(const SArrayPtr<T, 1, 1>& array)
{
    ParamValues p;
    p.isArray = true;
    const u32 n = array.ItemCount();
    for (u32 k = 0; k < n && k < 4; ++k) {
        const ParamValues v = One(array.m_items[k]);
        p.ints[k] = v.ints[0];
        p.numbers[k] = v.numbers[0];
        p.enums[k] = v.enums[0];
        ++p.count;
    }
    return p;
}

// Copies the first values into a slot of `size` floats; the others keep theirs.
void StoreNumbers(float* slot, u32 size, const ParamValues& v)
{
    for (u32 k = 0; k < size && k < v.count; ++k)
        slot[k] = v.numbers[k];
}

// The client-state record of the bound vertex array object, made on first use.
CEs1ClientStateRecord* BoundClientState(CEs1AnalysisState* state)
{
    return state->clientStates.GetOrInsert(state->boundVertexArray);
}

// The recorded buffer name bound to a buffer target; false for other targets.
bool BoundBuffer(CEs1AnalysisState* state, u32 target, u32* name)
{
    if (target == kGlArrayBuffer)
        *name = state->arrayBuffer;
    else if (target == kGlElementArrayBuffer)
        *name = BoundClientState(state)->elementArrayBuffer;
    else
        return false;
    return true;
}

void SetClientArray(CEs1ClientArrayRecord* array, u32 buffer, i32 size, u32 type, i32 stride, const TPointer& pointer)
{
    array->buffer = buffer;
    array->size = static_cast<u32>(size);
    array->type = type;
    array->stride = static_cast<u32>(stride);
    array->pointer = pointer.GetValue();
}

bool SetClientStateEnabled(CEs1AnalysisState* state, u32 cap, u8 on)
{
    CEs1ClientStateRecord* record = BoundClientState(state);
    const i32 i = CEs1ClientStateRecord::ClientStateIndex(cap);
    if (i >= 0)
        record->enabled[i] = on;
    if (cap == kGlTextureCoordArray && state->ClientActiveUnit() >= 0)
        if (u8* enabled = record->GetTexCoordEnabled(static_cast<u32>(state->ClientActiveUnit())))
            *enabled = on;
    return true;
}

// ---- textures ----

// The texture bound to the active unit's GL_TEXTURE_2D, or false when the
// active unit lies outside the tracked ones.
bool BoundTexture(const CEs1AnalysisState* state, u32* texture)
{
    const i32 unit = state->ActiveUnit();
    if (unit < 0)
        return false;
    *texture = state->texture2D[unit];
    return true;
}

// Stores an image record for a level of the bound texture, keeping the level's
// sampler words when it had a record.
bool StoreLevel(CEs1AnalysisState* state, CEs1TexLevelRecord& record)
{
    CEs1LevelMap* levels = state->textures.GetOrInsert(record.texture);
    if (const CEs1TexLevelRecord* old = levels->Find(record.level))
        std::memcpy(record.sampler, old->sampler, sizeof record.sampler);
    *levels->GetOrInsert(record.level) = record;
    return true;
}

bool TexEnv(CEs1AnalysisState* state, u32 target, u32 pname, const ParamValues& v)
{
    const i32 unit = state->ActiveUnit();
    if (unit < 0 || v.count == 0)
        return false;
    if (target == kGlPointSprite && pname == kGlCoordReplace) {
        state->coordReplace[unit] = static_cast<u32>(v.ints[0]);
        return true;
    }
    if (target != kGlTextureEnv)
        return true;
    const i32 i = CEs1AnalysisState::TexEnvIndex(pname);
    if (i >= 0)
        state->texEnv[unit][i] = static_cast<u32>(v.ints[0]);
    else if (pname == kGlRgbScale)
        state->texEnvScale[unit][0] = v.numbers[0];
    else if (pname == kGlAlphaScale)
        state->texEnvScale[unit][1] = v.numbers[0];
    else if (pname == kGlTextureEnvColor && v.isArray)
        StoreNumbers(state->texEnvColor[unit], 4, v);
    return true;
}

// The sampler words live on the level-0 record of the bound texture.
bool TexParameter(CEs1AnalysisState* state, u32 target, u32 pname, const ParamValues& v)
{
    u32 texture = 0;
    if (target != kGlTexture2D || !BoundTexture(state, &texture))
        return false;
    if (!v.isArray && texture == 0)
        return false;
    CEs1TexLevelRecord* record = state->textures.GetOrInsert(texture)->Find(0);
    if (!record || v.count == 0)
        return true;
    const i32 k = CEs1TexLevelRecord::SamplerIndex(pname);
    if (k >= 0)
        record->sampler[k] = static_cast<u32>(v.ints[0]);
    return true;
}

// ---- capabilities, fog, points ----

bool SetCapability(CEs1AnalysisState* state, u32 cap, u8 on)
{
    if (cap == kGlTexture2D) {
        if (state->ActiveUnit() >= 0)
            state->texture2DEnabled[state->ActiveUnit()] = on;
        return true;
    }
    const i32 i = CEs1AnalysisState::EnableIndex(cap);
    if (i >= 0)
        state->enabled[i] = on;
    return true;
}

// GL_FOG_MODE keeps its enum as a float; the other scalars are numbers.
bool Fog(CEs1AnalysisState* state, u32 pname, const ParamValues& v)
{
    if (v.count == 0)
        return false;
    if (v.isArray && pname == kGlFogColor) {
        StoreNumbers(state->fogColor, 4, v);
        return true;
    }
    const i32 i = CEs1AnalysisState::FogIndex(pname);
    if (i >= 0)
        state->fog[i] = pname == kGlFogMode ? v.enums[0] : v.numbers[0];
    return true;
}

// A scalar setter writes the first float of the slot, a vector setter all three.
bool PointParameter(CEs1AnalysisState* state, u32 pname, const ParamValues& v)
{
    const i32 i = CEs1AnalysisState::PointParamIndex(pname);
    if (i >= 0)
        StoreNumbers(state->pointParams[i], v.isArray ? 3 : 1, v);
    return true;
}

// ---- lights and material ----

bool LightModel(CEs1AnalysisState* state, u32 pname, const ParamValues& v)
{
    if (v.count == 0)
        return false;
    if (!v.isArray || pname == kGlLightModelTwoSide)
        state->lightModelTwoSide = v.numbers[0] != 0.0f ? 1 : 0;
    else if (pname == kGlLightModelAmbient)
        StoreNumbers(state->lightModelAmbient, 4, v);
    return true;
}

// The modelview at the call: GL keeps positions, directions and planes in eye
// space.
const float* Modelview(const CEs1AnalysisState* state)
{
    return state->GetMatrix(0, state->stackDepth[0]);
}

// m x p for a position (w included), the upper 3 x 3 of m for a direction.
void ToEyeSpace(const float* m, float* p, int components)
{
    float o[4];
    std::memcpy(o, p, sizeof o);
    for (int r = 0; r < components; ++r) {
        float sum = 0.0f;
        for (int c = 0; c < components; ++c)
            sum += m[c * 4 + r] * o[c];
        p[r] = sum;
    }
}

bool Light(CEs1AnalysisState* state, u32 light, u32 pname, const ParamValues& v)
{
    float* slot = state->GetLightParam(light, pname);
    if (!slot)
        return true;
    StoreNumbers(slot, v.isArray ? 4 : 1, v);
    const float* m = Modelview(state);
    if (v.isArray && m && (pname == kGlPosition || pname == kGlSpotDirection))
        ToEyeSpace(m, slot, pname == kGlPosition ? 4 : 3);
    return true;
}

// GL_AMBIENT_AND_DIFFUSE sets both.
bool Material(CEs1AnalysisState* state, u32 pname, const ParamValues& v)
{
    if (pname == kGlAmbientAndDiffuse) {
        if (v.isArray) {
            Material(state, kGlAmbient, v);
            Material(state, kGlDiffuse, v);
        }
        return true;
    }
    if (float* slot = state->GetMaterialParam(pname))
        StoreNumbers(slot, v.isArray ? GetMaterialParamCount(pname) : 1, v);
    return true;
}

// ---- matrices ----

struct Matrix
{
    float m[16] = {};
};

Matrix Identity()
{
    Matrix t;
    t.m[0] = t.m[5] = t.m[10] = t.m[15] = 1.0f;
    return t;
}

// Recorded numbers as floats: fixed point and clamped fixed point / 65536.
float F(const TfloatType<22>& v) { return v.GetValue(); }
float F(const TfloatType<23>& v) { return v.GetValue(); }
float F(const TGLfixed& v) { return Fixed(v.GetValue()); }
float F(const TGLclampx& v) { return Fixed(v.GetValue()); }

// A recorded matrix (16 zeros when its pointer was null), fixed point converted.
template <typename T>
Matrix FromRecorded(const SPtr<T, 4, 4>& recorded)
{
    Matrix t;
    for (int k = 0; k < 16; ++k)
        t.m[k] = F(recorded.m_items[k]);
    return t;
}

Matrix Translation(float x, float y, float z)
{
    Matrix t = Identity();
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

Matrix Scale(float x, float y, float z)
{
    Matrix t;
    t.m[0] = x;
    t.m[5] = y;
    t.m[10] = z;
    t.m[15] = 1.0f;
    return t;
}

// An axis of length 0 rotates nothing.
Matrix Rotation(float angle, float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0f))
        return Identity();
    x /= length;
    y /= length;
    z /= length;
    const float a = (angle * 3.14159265f) / 180.0f;
    const float c = std::cos(a), s = std::sin(a), d = 1.0f - c;
    Matrix t;
    t.m[0] = x * x * d + c;
    t.m[1] = x * y * d + z * s;
    t.m[2] = x * z * d - y * s;
    t.m[4] = x * y * d - z * s;
    t.m[5] = y * y * d + c;
    t.m[6] = y * z * d + x * s;
    t.m[8] = x * z * d + y * s;
    t.m[9] = y * z * d - x * s;
    t.m[10] = z * z * d + c;
    t.m[15] = 1.0f;
    return t;
}

Matrix Frustum(float l, float r, float b, float t, float n, float f)
{
    Matrix m;
    m.m[0] = (n + n) / (r - l);
    m.m[5] = (n + n) / (t - b);
    m.m[8] = (r + l) / (r - l);
    m.m[9] = (t + b) / (t - b);
    m.m[10] = -(f + n) / (f - n);
    m.m[11] = -1.0f;
    m.m[14] = (f * -2.0f * n) / (f - n);
    return m;
}

Matrix Ortho(float l, float r, float b, float t, float n, float f)
{
    Matrix m;
    m.m[0] = 2.0f / (r - l);
    m.m[5] = 2.0f / (t - b);
    m.m[10] = -2.0f / (f - n);
    m.m[12] = -(r + l) / (r - l);
    m.m[13] = -(t + b) / (t - b);
    m.m[14] = -(f + n) / (f - n);
    m.m[15] = 1.0f;
    return m;
}

// The current matrix of the selected stack times t; false when the matrix
// mode selects no stack.
bool Multiply(CEs1AnalysisState* state, const Matrix& t)
{
    const i32 stack = state->SelectMatrixStack();
    return stack >= 0 && state->MultiplyCurrentMatrix(static_cast<u32>(stack), t.m);
}

bool Load(CEs1AnalysisState* state, const Matrix& t)
{
    const i32 stack = state->SelectMatrixStack();
    float* top = stack < 0 ? nullptr : state->GetTopMatrix(static_cast<u32>(stack));
    if (!top)
        return false;
    std::memcpy(top, t.m, sizeof t.m);
    return true;
}

// The float and fixed-point forms of a call share one hook.

template <typename Call>
bool SetColor(const Call& c, float (&out)[4])
{
    const float v[4] = {F(c.m_red), F(c.m_green), F(c.m_blue), F(c.m_alpha)};
    std::memcpy(out, v, sizeof v);
    return true;
}

template <typename Call>
bool SetNormal(const Call& c, CEs1AnalysisState* state)
{
    const float n[3] = {F(c.m_nx), F(c.m_ny), F(c.m_nz)};
    std::memcpy(state->normal, n, sizeof n);
    return true;
}

template <typename Call>
bool SetTexCoord(const Call& c, CEs1AnalysisState* state)
{
    const i32 unit = CEs1AnalysisState::UnitIndex(c.m_target.GetValue());
    if (unit < 0)
        return false;
    const float t[4] = {F(c.m_s), F(c.m_t), F(c.m_r), F(c.m_q)};
    std::memcpy(state->texCoords[unit], t, sizeof t);
    return true;
}

// The inverse of a column-major 4 x 4 matrix by cofactors; the identity, as
// drivers take it, when it has none.
void Invert(const float* m, double (&inv)[16])
{
    double a[16];
    for (int k = 0; k < 16; ++k)
        a[k] = m[k];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0.0 || !std::isfinite(det)) {
        for (int k = 0; k < 16; ++k)
            inv[k] = k % 5 == 0 ? 1.0 : 0.0;
        return;
    }
    for (double& e : inv)
        e /= det;
}

// A null recorded equation holds four zeros and stores them. The plane is
// kept in eye space: the equation times the inverse of the modelview.
template <typename Call>
bool SetClipPlane(const Call& c, CEs1AnalysisState* state)
{
    float* plane = state->GetClipPlane(c.m_plane.GetValue());
    const float* m = Modelview(state);
    if (!plane || !m)
        return false;
    double inv[16];
    Invert(m, inv);
    const double e[4] = {F(c.m_equation.m_items[0]), F(c.m_equation.m_items[1]), F(c.m_equation.m_items[2]),
                         F(c.m_equation.m_items[3])};
    for (int col = 0; col < 4; ++col)
        plane[col] = static_cast<float>(e[0] * inv[col * 4] + e[1] * inv[col * 4 + 1] + e[2] * inv[col * 4 + 2] +
                                        e[3] * inv[col * 4 + 3]);
    return true;
}

template <typename Call>
bool SetAlphaFunc(const Call& c, CEs1AnalysisState* state)
{
    state->alphaFunc = c.m_func.GetValue();
    state->alphaRef = F(c.m_ref);
    return true;
}

template <typename Call>
bool SetDepthRange(const Call& c, CEs1AnalysisState* state)
{
    state->depthRange[0] = F(c.m_zNear);
    state->depthRange[1] = F(c.m_zFar);
    return true;
}

template <typename Call>
bool SetPolygonOffset(const Call& c, CEs1AnalysisState* state)
{
    state->polygonOffset[0] = F(c.m_factor);
    state->polygonOffset[1] = F(c.m_units);
    return true;
}

template <typename Call>
bool SetSampleCoverage(const Call& c, CEs1AnalysisState* state)
{
    state->sampleCoverageValue = F(c.m_value);
    state->sampleCoverageInvert = static_cast<u8>(c.m_invert.GetValue());
    return true;
}

} // namespace

// ---- buffers and vertex attributes ----

bool CEs1_glBindBuffer_v1::UpdateState(CEs1AnalysisState* state)
{
    if (m_target.GetValue() == kGlArrayBuffer)
        state->arrayBuffer = m_buffer.GetValue();
    else if (m_target.GetValue() == kGlElementArrayBuffer)
        BoundClientState(state)->elementArrayBuffer = m_buffer.GetValue();
    return true;
}

// The tracked record shares the call's bytes.
bool CEs1_glBufferData_v1::UpdateState(CEs1AnalysisState* state)
{
    u32 name = 0;
    if (!BoundBuffer(state, m_target.GetValue(), &name))
        return false;
    const u8* bytes = m_data.GetSize() ? m_data.GetData() : nullptr;
    const CBufferRecord record(name, m_target.GetValue(), bytes, static_cast<u32>(m_size.GetValue()),
                               m_usage.GetValue(), true, bytes ? m_data.GetSize() : 0);
    *state->buffers.GetOrInsert(name) = record;
    return true;
}

bool CEs1_glBufferSubData_v1::UpdateState(CEs1AnalysisState* state)
{
    u32 name = 0;
    if (!BoundBuffer(state, m_target.GetValue(), &name))
        return false;
    CBufferRecord* record = state->buffers.GetOrInsert(name);
    const i32 offset = m_offset.GetValue(), size = m_size.GetValue();
    if (offset < 0 || size < 0)
        return false;
    record->SubData(static_cast<u32>(offset), static_cast<u32>(size), m_data.GetData(), m_data.GetSize());
    return true;
}

bool CEs1_glColor4f_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetColor(*this, state->color);
}

bool CEs1_glColor4ub_v1::UpdateState(CEs1AnalysisState* state)
{
    const u32 c[4] = {m_red.GetValue(), m_green.GetValue(), m_blue.GetValue(), m_alpha.GetValue()};
    for (int k = 0; k < 4; ++k)
        state->color[k] = static_cast<float>(c[k]) / 255.0f;
    return true;
}

bool CEs1_glColor4x_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetColor(*this, state->color);
}

bool CEs1_glNormal3f_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetNormal(*this, state);
}

bool CEs1_glNormal3x_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetNormal(*this, state);
}

bool CEs1_glMultiTexCoord4f_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetTexCoord(*this, state);
}

bool CEs1_glMultiTexCoord4x_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetTexCoord(*this, state);
}

bool CEs1_glColorPointer_v1::UpdateState(CEs1AnalysisState* state)
{
    SetClientArray(&BoundClientState(state)->arrays[CEs1ClientStateRecord::kColor], state->arrayBuffer,
                   m_size.GetValue(), m_type.GetValue(), m_stride.GetValue(), m_pointerPlayback);
    return true;
}

bool CEs1_glVertexPointer_v1::UpdateState(CEs1AnalysisState* state)
{
    SetClientArray(&BoundClientState(state)->arrays[CEs1ClientStateRecord::kVertex], state->arrayBuffer,
                   m_size.GetValue(), m_type.GetValue(), m_stride.GetValue(), m_pointerPlayback);
    return true;
}

bool CEs1_glNormalPointer_v1::UpdateState(CEs1AnalysisState* state)
{
    SetClientArray(&BoundClientState(state)->arrays[CEs1ClientStateRecord::kNormal], state->arrayBuffer, 0,
                   m_type.GetValue(), m_stride.GetValue(), m_pointerPlayback);
    return true;
}

bool CEs1_glPointSizePointerOES_v1::UpdateState(CEs1AnalysisState* state)
{
    SetClientArray(&BoundClientState(state)->arrays[CEs1ClientStateRecord::kPointSize], state->arrayBuffer, 0,
                   m_type.GetValue(), m_stride.GetValue(), m_pointerPlayback);
    return true;
}

bool CEs1_glTexCoordPointer_v1::UpdateState(CEs1AnalysisState* state)
{
    const i32 unit = state->ClientActiveUnit();
    CEs1ClientArrayRecord* array = unit < 0 ? nullptr : BoundClientState(state)->GetTexCoordArray(static_cast<u32>(unit));
    if (!array)
        return false;
    SetClientArray(array, state->arrayBuffer, m_size.GetValue(), m_type.GetValue(), m_stride.GetValue(),
                   m_pointerPlayback);
    return true;
}

bool CEs1_glEnableClientState_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetClientStateEnabled(state, m_cap.GetValue(), 1);
}

bool CEs1_glDisableClientState_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetClientStateEnabled(state, m_cap.GetValue(), 0);
}

// ---- textures ----

bool CEs1_glActiveTexture_v1::UpdateState(CEs1AnalysisState* state)
{
    return state->SetActiveTexture(m_texture.GetValue());
}

bool CEs1_glClientActiveTexture_v1::UpdateState(CEs1AnalysisState* state)
{
    return state->SetClientActiveTexture(m_texture.GetValue());
}

// The first bind of a name gives it a level-0 record with the default sampler words.
bool CEs1_glBindTexture_v1::UpdateState(CEs1AnalysisState* state)
{
    const i32 unit = state->ActiveUnit();
    if (unit < 0)
        return false;
    const u32 texture = m_texture.GetValue();
    state->texture2D[unit] = texture;
    if (texture == 0)
        return true;
    CEs1LevelMap* levels = state->textures.GetOrInsert(texture);
    if (!levels->Find(0)) {
        CEs1TexLevelRecord* record = levels->GetOrInsert(0);
        record->texture = texture;
        record->borrowed = 1;
    }
    return true;
}

bool CEs1_glTexImage2D_v1::UpdateState(CEs1AnalysisState* state)
{
    // A call the players refuse (too few bytes for its image) changes nothing.
    if (RecordedWithData(*this) &&
        !ImageUploadPlays(m_pixels, m_format.GetValue(), m_type.GetValue(), m_width.GetValue(), m_height.GetValue(),
                          m_border.GetValue(), state->unpackAlignment, true))
        return true;
    u32 texture = 0;
    if (!BoundTexture(state, &texture))
        return false;
    const u8* bytes = m_pixels.m_size ? m_pixels.GetData() : nullptr;
    CEs1TexLevelRecord record(texture, static_cast<u32>(m_level.GetValue()), m_format.GetValue(),
                              static_cast<u32>(m_internalformat.GetValue()), static_cast<u32>(m_width.GetValue()),
                              static_cast<u32>(m_height.GetValue()), static_cast<u32>(m_border.GetValue()),
                              m_type.GetValue(), bytes, 0, 0, 1, static_cast<u32>(m_alignment.GetValue()),
                              bytes ? m_pixels.m_size : 0);
    return StoreLevel(state, record);
}

bool CEs1_glCompressedTexImage2D_v1::UpdateState(CEs1AnalysisState* state)
{
    if (RecordedWithData(*this) &&
        CheckUpload(m_data, m_imageSize.GetValue() > 0 ? static_cast<u64>(m_imageSize.GetValue()) : 0, true).check !=
            EUploadCheck::kPlay)
        return true;
    u32 texture = 0;
    if (!BoundTexture(state, &texture))
        return false;
    const u8* bytes = m_data.m_size ? m_data.GetData() : nullptr;
    const u32 format = static_cast<u32>(m_internalformat.GetValue());
    CEs1TexLevelRecord record(texture, static_cast<u32>(m_level.GetValue()), format, format,
                              static_cast<u32>(m_width.GetValue()), static_cast<u32>(m_height.GetValue()),
                              static_cast<u32>(m_border.GetValue()), 0, bytes, static_cast<u32>(m_imageSize.GetValue()),
                              1, 1, 0, bytes ? m_data.m_size : 0);
    return StoreLevel(state, record);
}

// Deleted textures keep their records and unit bindings.
bool CEs1_glDeleteTextures_v1::UpdateState(CEs1AnalysisState*)
{
    return true;
}

bool CEs1_glTexEnvf_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexEnv(state, m_target.GetValue(), m_pname.GetValue(), One(m_param));
}

bool CEs1_glTexEnvfv_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexEnv(state, m_target.GetValue(), m_pname.GetValue(), Many(m_params));
}

bool CEs1_glTexEnvi_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexEnv(state, m_target.GetValue(), m_pname.GetValue(), One(m_param));
}

bool CEs1_glTexEnviv_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexEnv(state, m_target.GetValue(), m_pname.GetValue(), Many(m_params));
}

bool CEs1_glTexEnvx_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexEnv(state, m_target.GetValue(), m_pname.GetValue(), One(m_param));
}

bool CEs1_glTexEnvxv_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexEnv(state, m_target.GetValue(), m_pname.GetValue(), Many(m_params));
}

bool CEs1_glTexParameterf_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexParameter(state, m_target.GetValue(), m_pname.GetValue(), One(m_param));
}

bool CEs1_glTexParameterfv_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexParameter(state, m_target.GetValue(), m_pname.GetValue(), Many(m_params));
}

bool CEs1_glTexParameteri_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexParameter(state, m_target.GetValue(), m_pname.GetValue(), One(m_param));
}

bool CEs1_glTexParameteriv_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexParameter(state, m_target.GetValue(), m_pname.GetValue(), Many(m_params));
}

bool CEs1_glTexParameterx_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexParameter(state, m_target.GetValue(), m_pname.GetValue(), One(m_param));
}

bool CEs1_glTexParameterxv_v1::UpdateState(CEs1AnalysisState* state)
{
    return TexParameter(state, m_target.GetValue(), m_pname.GetValue(), Many(m_params));
}

// ---- capabilities, hints, fog, points ----

bool CEs1_glEnable_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetCapability(state, m_cap.GetValue(), 1);
}

bool CEs1_glDisable_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetCapability(state, m_cap.GetValue(), 0);
}

bool CEs1_glHint_v1::UpdateState(CEs1AnalysisState* state)
{
    const i32 i = CEs1AnalysisState::HintIndex(m_target.GetValue());
    if (i >= 0)
        state->hints[i] = m_mode.GetValue();
    return true;
}

bool CEs1_glFogf_v1::UpdateState(CEs1AnalysisState* state)
{
    return Fog(state, m_pname.GetValue(), One(m_param));
}

bool CEs1_glFogfv_v1::UpdateState(CEs1AnalysisState* state)
{
    return Fog(state, m_pname.GetValue(), Many(m_params));
}

bool CEs1_glFogx_v1::UpdateState(CEs1AnalysisState* state)
{
    return Fog(state, m_pname.GetValue(), One(m_param));
}

bool CEs1_glFogxv_v1::UpdateState(CEs1AnalysisState* state)
{
    return Fog(state, m_pname.GetValue(), Many(m_params));
}

bool CEs1_glPointParameterf_v1::UpdateState(CEs1AnalysisState* state)
{
    return PointParameter(state, m_pname.GetValue(), One(m_param));
}

bool CEs1_glPointParameterfv_v1::UpdateState(CEs1AnalysisState* state)
{
    return PointParameter(state, m_pname.GetValue(), Many(m_params));
}

bool CEs1_glPointParameterx_v1::UpdateState(CEs1AnalysisState* state)
{
    return PointParameter(state, m_pname.GetValue(), One(m_param));
}

bool CEs1_glPointParameterxv_v1::UpdateState(CEs1AnalysisState* state)
{
    return PointParameter(state, m_pname.GetValue(), Many(m_params));
}

bool CEs1_glPointSize_v1::UpdateState(CEs1AnalysisState* state)
{
    state->pointSize = F(m_size);
    return true;
}

bool CEs1_glPointSizex_v1::UpdateState(CEs1AnalysisState* state)
{
    state->pointSize = F(m_size);
    return true;
}

// ---- rasterizer and pixels ----

bool CEs1_glAlphaFunc_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetAlphaFunc(*this, state);
}

bool CEs1_glAlphaFuncx_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetAlphaFunc(*this, state);
}

bool CEs1_glBlendFunc_v1::UpdateState(CEs1AnalysisState* state)
{
    state->blendSrc = m_sfactor.GetValue();
    state->blendDst = m_dfactor.GetValue();
    return true;
}

bool CEs1_glClearColor_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetColor(*this, state->clearColor);
}

bool CEs1_glClearColorx_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetColor(*this, state->clearColor);
}

bool CEs1_glClearDepthf_v1::UpdateState(CEs1AnalysisState* state)
{
    state->clearDepth = m_depth.GetValue();
    return true;
}

bool CEs1_glClearDepthx_v1::UpdateState(CEs1AnalysisState* state)
{
    state->clearDepth = F(m_depth);
    return true;
}

bool CEs1_glClearStencil_v1::UpdateState(CEs1AnalysisState* state)
{
    state->clearStencil = m_s.GetValue();
    return true;
}

bool CEs1_glClipPlanef_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetClipPlane(*this, state);
}

bool CEs1_glClipPlanex_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetClipPlane(*this, state);
}

bool CEs1_glColorMask_v1::UpdateState(CEs1AnalysisState* state)
{
    const u32 c[4] = {m_red.GetValue(), m_green.GetValue(), m_blue.GetValue(), m_alpha.GetValue()};
    for (int k = 0; k < 4; ++k)
        state->colorMask[k] = static_cast<u8>(c[k]);
    return true;
}

bool CEs1_glCullFace_v1::UpdateState(CEs1AnalysisState* state)
{
    state->cullFace = m_mode.GetValue();
    return true;
}

bool CEs1_glDepthFunc_v1::UpdateState(CEs1AnalysisState* state)
{
    state->depthFunc = m_func.GetValue();
    return true;
}

bool CEs1_glDepthMask_v1::UpdateState(CEs1AnalysisState* state)
{
    state->depthMask = static_cast<u8>(m_flag.GetValue());
    return true;
}

bool CEs1_glDepthRangef_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetDepthRange(*this, state);
}

bool CEs1_glDepthRangex_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetDepthRange(*this, state);
}

bool CEs1_glFrontFace_v1::UpdateState(CEs1AnalysisState* state)
{
    state->frontFace = m_mode.GetValue();
    return true;
}

bool CEs1_glLineWidth_v1::UpdateState(CEs1AnalysisState* state)
{
    state->lineWidth = F(m_width);
    return true;
}

bool CEs1_glLineWidthx_v1::UpdateState(CEs1AnalysisState* state)
{
    state->lineWidth = F(m_width);
    return true;
}

bool CEs1_glLogicOp_v1::UpdateState(CEs1AnalysisState* state)
{
    state->logicOp = m_opcode.GetValue();
    return true;
}

bool CEs1_glPixelStorei_v1::UpdateState(CEs1AnalysisState* state)
{
    if (m_pname.GetValue() == kGlPackAlignment)
        state->packAlignment = static_cast<u32>(m_param.GetValue());
    else if (m_pname.GetValue() == kGlUnpackAlignment)
        state->unpackAlignment = static_cast<u32>(m_param.GetValue());
    return true;
}

bool CEs1_glPolygonOffset_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetPolygonOffset(*this, state);
}

bool CEs1_glPolygonOffsetx_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetPolygonOffset(*this, state);
}

bool CEs1_glSampleCoverage_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetSampleCoverage(*this, state);
}

bool CEs1_glSampleCoveragex_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetSampleCoverage(*this, state);
}

bool CEs1_glScissor_v1::UpdateState(CEs1AnalysisState* state)
{
    const i32 box[4] = {m_x.GetValue(), m_y.GetValue(), m_width.GetValue(), m_height.GetValue()};
    std::memcpy(state->scissor, box, sizeof box);
    return true;
}

bool CEs1_glShadeModel_v1::UpdateState(CEs1AnalysisState* state)
{
    state->shadeModel = m_mode.GetValue();
    return true;
}

bool CEs1_glStencilFunc_v1::UpdateState(CEs1AnalysisState* state)
{
    state->stencilFunc = m_func.GetValue();
    state->stencilRef = m_ref.GetValue();
    state->stencilValueMask = m_mask.GetValue();
    return true;
}

bool CEs1_glStencilMask_v1::UpdateState(CEs1AnalysisState* state)
{
    state->stencilWriteMask = m_mask.GetValue();
    return true;
}

bool CEs1_glStencilOp_v1::UpdateState(CEs1AnalysisState* state)
{
    state->stencilFail = m_fail.GetValue();
    state->stencilPassDepthFail = m_zfail.GetValue();
    state->stencilPassDepthPass = m_zpass.GetValue();
    return true;
}

bool CEs1_glViewport_v1::UpdateState(CEs1AnalysisState* state)
{
    const i32 box[4] = {m_x.GetValue(), m_y.GetValue(), m_width.GetValue(), m_height.GetValue()};
    std::memcpy(state->viewport, box, sizeof box);
    return true;
}

// ---- lights and material ----

bool CEs1_glLightModelf_v1::UpdateState(CEs1AnalysisState* state)
{
    return LightModel(state, m_pname.GetValue(), One(m_param));
}

bool CEs1_glLightModelfv_v1::UpdateState(CEs1AnalysisState* state)
{
    return LightModel(state, m_pname.GetValue(), Many(m_params));
}

bool CEs1_glLightModelx_v1::UpdateState(CEs1AnalysisState* state)
{
    return LightModel(state, m_pname.GetValue(), One(m_param));
}

bool CEs1_glLightModelxv_v1::UpdateState(CEs1AnalysisState* state)
{
    return LightModel(state, m_pname.GetValue(), Many(m_params));
}

bool CEs1_glLightf_v1::UpdateState(CEs1AnalysisState* state)
{
    return Light(state, m_light.GetValue(), m_pname.GetValue(), One(m_param));
}

bool CEs1_glLightfv_v1::UpdateState(CEs1AnalysisState* state)
{
    return Light(state, m_light.GetValue(), m_pname.GetValue(), Many(m_params));
}

bool CEs1_glLightx_v1::UpdateState(CEs1AnalysisState* state)
{
    return Light(state, m_light.GetValue(), m_pname.GetValue(), One(m_param));
}

bool CEs1_glLightxv_v1::UpdateState(CEs1AnalysisState* state)
{
    return Light(state, m_light.GetValue(), m_pname.GetValue(), Many(m_params));
}

bool CEs1_glMaterialf_v1::UpdateState(CEs1AnalysisState* state)
{
    return Material(state, m_pname.GetValue(), One(m_param));
}

bool CEs1_glMaterialfv_v1::UpdateState(CEs1AnalysisState* state)
{
    return Material(state, m_pname.GetValue(), Many(m_params));
}

bool CEs1_glMaterialx_v1::UpdateState(CEs1AnalysisState* state)
{
    return Material(state, m_pname.GetValue(), One(m_param));
}

bool CEs1_glMaterialxv_v1::UpdateState(CEs1AnalysisState* state)
{
    return Material(state, m_pname.GetValue(), Many(m_params));
}

// ---- matrices ----

bool CEs1_glMatrixMode_v1::UpdateState(CEs1AnalysisState* state)
{
    state->matrixMode = m_mode.GetValue();
    return true;
}

bool CEs1_glLoadIdentity_v1::UpdateState(CEs1AnalysisState* state)
{
    return Load(state, Identity());
}

bool CEs1_glLoadMatrixf_v6::UpdateState(CEs1AnalysisState* state)
{
    return Load(state, FromRecorded(m_m));
}

bool CEs1_glLoadMatrixx_v6::UpdateState(CEs1AnalysisState* state)
{
    return Load(state, FromRecorded(m_m));
}

bool CEs1_glMultMatrixf_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, FromRecorded(m_m));
}

bool CEs1_glMultMatrixx_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, FromRecorded(m_m));
}

// A push onto a full stack and a pop of an empty one change nothing.
bool CEs1_glPushMatrix_v1::UpdateState(CEs1AnalysisState* state)
{
    const i32 stack = state->SelectMatrixStack();
    return stack >= 0 && state->PushMatrix(static_cast<u32>(stack));
}

bool CEs1_glPopMatrix_v1::UpdateState(CEs1AnalysisState* state)
{
    const i32 stack = state->SelectMatrixStack();
    return stack >= 0 && state->PopMatrix(static_cast<u32>(stack));
}

bool CEs1_glTranslatef_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, Translation(F(m_x), F(m_y), F(m_z)));
}

bool CEs1_glTranslatex_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, Translation(F(m_x), F(m_y), F(m_z)));
}

bool CEs1_glScalef_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, Scale(F(m_x), F(m_y), F(m_z)));
}

bool CEs1_glScalex_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, Scale(F(m_x), F(m_y), F(m_z)));
}

bool CEs1_glRotatef_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, Rotation(F(m_angle), F(m_x), F(m_y), F(m_z)));
}

bool CEs1_glRotatex_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, Rotation(F(m_angle), F(m_x), F(m_y), F(m_z)));
}

bool CEs1_glFrustumf_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, Frustum(F(m_left), F(m_right), F(m_bottom), F(m_top), F(m_zNear), F(m_zFar)));
}

bool CEs1_glFrustumx_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, Frustum(F(m_left), F(m_right), F(m_bottom), F(m_top), F(m_zNear), F(m_zFar)));
}

bool CEs1_glOrthof_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, Ortho(F(m_left), F(m_right), F(m_bottom), F(m_top), F(m_zNear), F(m_zFar)));
}

bool CEs1_glOrthox_v1::UpdateState(CEs1AnalysisState* state)
{
    return Multiply(state, Ortho(F(m_left), F(m_right), F(m_bottom), F(m_top), F(m_zNear), F(m_zFar)));
}
