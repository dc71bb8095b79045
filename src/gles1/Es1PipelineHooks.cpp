// What the capability, hint, fog, point, rasterizer and pixel-store calls do to
// the tracked ES1 state. The hooks read the call's own members; clip planes
// reach the state's arrays only through checked lookups.
#include "gles1/Es1StateHooks.h"

#include <cmath>
#include <cstring>

#include "gles1/Es1Calls.h"
#include "state/Es1AnalysisState.h"

using namespace es1hooks;

namespace {

const u32 kGlTexture2D = 0x0DE1;
const u32 kGlFogMode = 0x0B65;
const u32 kGlFogColor = 0x0B66;
const u32 kGlPackAlignment = 0x0D05;
const u32 kGlUnpackAlignment = 0x0CF5;

// Shared by glEnable and glDisable, which pass on as 1 or 0. GL_TEXTURE_2D is a switch of each
// texture unit, so it is filed under the active unit; other capabilities have one slot each in
// enabled.
bool SetCapability(CEs1AnalysisState* state, u32 cap, u8 on)
{
    if (cap == kGlTexture2D) {
        // A negative active unit has no slot to index, so the switch is dropped and the call still
        // reports true.
        if (state->ActiveUnit() >= 0)
            state->texture2DEnabled[state->ActiveUnit()] = on;
        return true;
    }
    // EnableIndex gives a negative index for a capability without a slot. That is not a failure:
    // nothing is stored and the result is still true.
    const i32 i = CEs1AnalysisState::EnableIndex(cap);
    if (i >= 0)
        state->enabled[i] = on;
    return true;
}

// GL_FOG_MODE keeps its enum as a float; the other scalars are numbers.
bool Fog(CEs1AnalysisState* state, u32 pname, const ParamValues& v)
{
    // The scalar path below reads element 0, so a call that recorded no values has to leave before
    // it, with the state untouched.
    if (v.count == 0)
        return false;
    // Only the vector calls can set the colour, since it needs four components. A scalar call
    // naming GL_FOG_COLOR goes on to the index lookup instead.
    if (v.isArray && pname == kGlFogColor) {
        StoreNumbers(state->fogColor, 4, v);
        return true;
    }
    const i32 i = CEs1AnalysisState::FogIndex(pname);
    // For the mode the enum itself is kept, not the converted number: GL_LINEAR, 0x2601, is stored
    // as 9729.0. A float holds that exactly, and the restore hands it to glFogf in this form.
    if (i >= 0)
        state->fog[i] = pname == kGlFogMode ? v.enums[0] : v.numbers[0];
    return true;
}

// A scalar setter writes the first float of the slot, a vector setter all three.
bool PointParameter(CEs1AnalysisState* state, u32 pname, const ParamValues& v)
{
    const i32 i = CEs1AnalysisState::PointParamIndex(pname);
    // A vector call asks for three floats whatever the parameter is, because only the distance
    // attenuation uses all of them. The restore sends each slot as a three-float vector, so the
    // slot keeps that shape.
    if (i >= 0)
        StoreNumbers(state->pointParams[i], v.isArray ? 3 : 1, v);
    return true;
}

// The inverse of a column-major 4 x 4 matrix by cofactors; the identity, as
// drivers take it, when it has none.
void Invert(const float* m, double (&inv)[16])
{
    // Working in double keeps precision in the sums of products below. It also leaves room for
    // them: a product of four finite floats stays far below the largest double, so finite input
    // cannot overflow.
    double a[16];
    for (int k = 0; k < 16; ++k)
        a[k] = m[k];
    // Each entry is a signed 3 x 3 minor, written straight to its transposed place, so inv holds
    // the adjugate until the division at the end. Indices are column * 4 + row: inv[4] is the
    // cofactor of a[1], not of a[4].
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
    // Expands along the first column of a, reusing the four cofactors already computed for the
    // first row of the inverse.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Zero means there is no inverse; the finite test catches a NaN or infinity that came in with
    // the matrix. Either would otherwise spread through the division into the stored plane.
    if (det == 0.0 || !std::isfinite(det)) {
        // Indices 0, 5, 10 and 15 are the diagonal. With the identity, SetClipPlane stores the
        // equation as it was given.
        for (int k = 0; k < 16; ++k)
            inv[k] = k % 5 == 0 ? 1.0 : 0.0;
        return;
    }
    // The adjugate divided by the determinant is the inverse.
    for (double& e : inv)
        e /= det;
}

// A null recorded equation holds four zeros and stores them. The plane is
// kept in eye space: the equation times the inverse of the modelview.
template <typename Call>
bool SetClipPlane(const Call& c, CEs1AnalysisState* state)
{
    // The lookup takes the recorded enum and answers null when it names no tracked plane, so the
    // enum is never used as an index here.
    float* plane = state->GetClipPlane(c.m_plane.GetValue());
    const float* m = Modelview(state);
    // Both pointers are tested before any write, so a failed call leaves the old plane whole.
    if (!plane || !m)
        return false;
    double inv[16];
    Invert(m, inv);
    // F accepts the members of both glClipPlanef and glClipPlanex, which lets one template serve
    // the two calls.
    const double e[4] = {F(c.m_equation.m_items[0]), F(c.m_equation.m_items[1]), F(c.m_equation.m_items[2]),
                         F(c.m_equation.m_items[3])};
    // The equation is a row vector multiplied by each column of the inverse. Example: under a
    // modelview that translates z by -5, inv[14] is 5, so the plane (0, 0, 1, 0) becomes (0, 0, 1,
    // 5). The object point z = 0 lies at eye z = -5, and -5 + 5 is 0, still on the plane.
    for (int col = 0; col < 4; ++col)
        plane[col] = static_cast<float>(e[0] * inv[col * 4] + e[1] * inv[col * 4 + 1] + e[2] * inv[col * 4 + 2] +
                                        e[3] * inv[col * 4 + 3]);
    return true;
}

// Takes either the float or the fixed-point call. Both must name their members m_func and m_ref,
// and both end in the same two fields.
template <typename Call>
bool SetAlphaFunc(const Call& c, CEs1AnalysisState* state)
{
    state->alphaFunc = c.m_func.GetValue();
    state->alphaRef = F(c.m_ref);
    return true;
}

// The near value goes to slot 0 and the far value to slot 1, the order in which the restore passes
// them to glDepthRangef.
template <typename Call>
bool SetDepthRange(const Call& c, CEs1AnalysisState* state)
{
    state->depthRange[0] = F(c.m_zNear);
    state->depthRange[1] = F(c.m_zFar);
    return true;
}

// Slot 0 is the factor and slot 1 the units; the restore sends them back in that order.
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
    // Kept as a byte, which holds both GL_FALSE and GL_TRUE.
    state->sampleCoverageInvert = static_cast<u8>(c.m_invert.GetValue());
    return true;
}

} // namespace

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
    // The slot index is also the index the restore uses to pair a mode with its target in
    // Es1HintTable. An untracked target is ignored and still reports true.
    const i32 i = CEs1AnalysisState::HintIndex(m_target.GetValue());
    if (i >= 0)
        state->hints[i] = m_mode.GetValue();
    return true;
}

bool CEs1_glFogf_v1::UpdateState(CEs1AnalysisState* state)
{
    // One wraps the single parameter and Many, in the vector calls, the recorded array. Fog tells
    // them apart by isArray, so the colour is reachable only through Many.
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
    // Goes in as a scalar, so only the first float of the slot changes and the other two keep
    // their earlier values.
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
    // Writes the same field as glPointSize, so whichever of the two calls came last decides the
    // size.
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
    // The float and fixed-point calls share SetColor and the one clearColor array.
    return SetColor(*this, state->clearColor);
}

bool CEs1_glClearColorx_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetColor(*this, state->clearColor);
}

bool CEs1_glClearDepthf_v1::UpdateState(CEs1AnalysisState* state)
{
    // Read directly, while the fixed-point variant below has to go through F before it can share
    // this field.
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
    // Red, green, blue, alpha is the order in which the restore hands the four bytes to
    // glColorMask.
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
    // Only the two alignments are tracked; another name changes nothing and still reports true.
    // The unpack value decides how client rows are padded: at alignment 4, a row of three RGB byte
    // pixels takes 12 bytes rather than 9.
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
    // The copy relies on scissor holding four 32-bit integers in the order x, y, width, height.
    // The restore tests elements 2 and 3 to see whether a box was set.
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
    // This mask applies to the comparison. The one that limits writes is set by glStencilMask and
    // kept in its own field.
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
    // The three outcomes are stored in the argument order of glStencilOp: stencil test failed,
    // depth test failed, both passed.
    state->stencilFail = m_fail.GetValue();
    state->stencilPassDepthFail = m_zfail.GetValue();
    state->stencilPassDepthPass = m_zpass.GetValue();
    return true;
}

bool CEs1_glViewport_v1::UpdateState(CEs1AnalysisState* state)
{
    // The box is kept in recorded coordinates. Fitting it to the live drawable is left to
    // playback, so a scaled size must not be stored here or it would be scaled twice.
    const i32 box[4] = {m_x.GetValue(), m_y.GetValue(), m_width.GetValue(), m_height.GetValue()};
    std::memcpy(state->viewport, box, sizeof box);
    return true;
}
