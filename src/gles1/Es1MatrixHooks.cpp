// What the matrix calls do to the tracked ES1 matrix stacks. A push onto a
// full stack, a pop of an empty one and a matrix mode that selects no stack
// change nothing.
#include "gles1/Es1StateHooks.h"

#include <cmath>
#include <cstring>

#include "gles1/Es1Calls.h"
#include "state/Es1AnalysisState.h"

using namespace es1hooks;

namespace {

// Sixteen floats in GL's column-major order: row r of column c is m[c * 4 + r]. It starts as all
// zeros, so the builders below write only the other entries.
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

// A recorded matrix (16 zeros when its pointer was null), fixed point converted.
template <typename T>
Matrix FromRecorded(const SPtr<T, 4, 4>& recorded)
{
    Matrix t;
    for (int k = 0; k < 16; ++k)
        t.m[k] = F(recorded.m_items[k]);
    return t;
}

// The offsets belong in the fourth column, which is multiplied by w: Translation(2, 3, 4) takes
// the point (1, 1, 1, 1) to (3, 4, 5, 1).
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
    // Written as a negated test so that a NaN length also ends here, before the divisions below.
    if (!(length > 0.0f))
        return Identity();
    x /= length;
    y /= length;
    z /= length;
    // The recorded angle is in degrees, while cos and sin take radians: 90 becomes about 1.5708.
    const float a = (angle * 3.14159265f) / 180.0f;
    const float c = std::cos(a), s = std::sin(a), d = 1.0f - c;
    // The axis must have unit length by now. For 90 degrees about z, c = 0, s = 1 and d = 1, which
    // gives m[1] = 1 and m[4] = -1: the x axis turns onto y.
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
    // m[11] = -1 with m[15] left at 0 makes w equal to -z, which gives the perspective divide. For
    // n = 1 and f = 3, m[10] = -2 and m[14] = -3: z = -1 yields -1 / 1 = -1 and z = -3 yields 3 /
    // 3 = 1, the two ends of the depth range.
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
    // Each axis is scaled and shifted onto -1 to 1, with w kept at 1. For l = 0 and r = 800, m[0]
    // = 0.0025 and m[12] = -1, so x = 0 lands on -1 and x = 800 on 1.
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
    // A negative result means no stack, and it must be tested before the cast, which would turn it
    // into a huge index.
    const i32 stack = state->SelectMatrixStack();
    return stack >= 0 && state->MultiplyCurrentMatrix(static_cast<u32>(stack), t.m);
}

bool Load(CEs1AnalysisState* state, const Matrix& t)
{
    const i32 stack = state->SelectMatrixStack();
    // The top matrix is overwritten in place, so the depth of the stack stays the same and what it
    // held before is lost.
    float* top = stack < 0 ? nullptr : state->GetTopMatrix(static_cast<u32>(stack));
    if (!top)
        return false;
    std::memcpy(top, t.m, sizeof t.m);
    return true;
}

} // namespace

// ---- matrices ----

bool CEs1_glMatrixMode_v1::UpdateState(CEs1AnalysisState* state)
{
    // The mode is kept as recorded, without a check. Whether it names a stack is settled by the
    // matrix calls that follow, each of which selects its stack anew.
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
    // The element type is deduced from m_m, so the float and fixed-point forms share one
    // conversion.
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
    // The order must match the l, r, b, t, n, f of the builder: all six are floats, so a swapped
    // pair would still compile.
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
    // The bounds pass through F first, so Ortho divides converted values and not raw fixed-point
    // integers.
    return Multiply(state, Ortho(F(m_left), F(m_right), F(m_bottom), F(m_top), F(m_zNear), F(m_zFar)));
}
