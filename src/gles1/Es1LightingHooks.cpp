// What the light-model, light and material calls do to the tracked ES1 state.
// Lights reach the state's arrays only through checked lookups: a value
// outside its range changes nothing.
#include "gles1/Es1StateHooks.h"

#include <cstring>

#include "gles1/Es1Calls.h"
#include "model/GlDataSize.h"
#include "state/Es1AnalysisState.h"

using namespace es1hooks;

namespace {

const u32 kGlLightModelTwoSide = 0x0B52;
const u32 kGlLightModelAmbient = 0x0B53;
const u32 kGlAmbient = 0x1200;
const u32 kGlDiffuse = 0x1201;
const u32 kGlAmbientAndDiffuse = 0x1602;
const u32 kGlPosition = 0x1203;
const u32 kGlSpotDirection = 0x1204;

bool LightModel(CEs1AnalysisState* state, u32 pname, const ParamValues& v)
{
    // The scalar branch reads numbers[0], so an empty list has to leave first.
    if (v.count == 0)
        return false;
    // A scalar call sets the two-sided flag without looking at pname, as GL ES 1.x has no other
    // scalar light-model parameter. Any non-zero value counts as on: 0.5 is stored as 1.
    if (!v.isArray || pname == kGlLightModelTwoSide)
        state->lightModelTwoSide = v.numbers[0] != 0.0f ? 1 : 0;
    else if (pname == kGlLightModelAmbient)
        StoreNumbers(state->lightModelAmbient, 4, v);
    return true;
}

// m x p for a position (w included), the upper 3 x 3 of m for a direction.
void ToEyeSpace(const float* m, float* p, int components)
{
    // Each row needs the original vector, while p is overwritten as the rows are finished. Four
    // floats are copied even for a direction, so p must always have room for four.
    float o[4];
    std::memcpy(o, p, sizeof o);
    for (int r = 0; r < components; ++r) {
        float sum = 0.0f;
        // Matrices are column-major, so row r of column c is m[c * 4 + r]. With a translation of
        // -5 in m[14], the position (0, 0, 0, 1) gets z = -5; a direction stops at c = 2 and never
        // picks the translation up.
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
    // GL fixes a light's position and spot direction in eye space with the modelview current at
    // the time of the call. The stored values are therefore transformed here, after the store and
    // in place, and later matrix changes do not move them.
    const float* m = Modelview(state);
    if (v.isArray && m && (pname == kGlPosition || pname == kGlSpotDirection))
        ToEyeSpace(m, slot, pname == kGlPosition ? 4 : 3);
    return true;
}

// GL_AMBIENT_AND_DIFFUSE sets both.
bool Material(CEs1AnalysisState* state, u32 pname, const ParamValues& v)
{
    // The combined name has no slot of its own, so the values are stored once under each real
    // name; neither of those is the combined name, which ends the recursion. The scalar form
    // changes nothing.
    if (pname == kGlAmbientAndDiffuse) {
        if (v.isArray) {
            Material(state, kGlAmbient, v);
            Material(state, kGlDiffuse, v);
        }
        return true;
    }
    // The length follows the parameter, since shininess is one number and the colours are four. A
    // null slot leaves the material as it was.
    if (float* slot = state->GetMaterialParam(pname))
        StoreNumbers(slot, v.isArray ? GetMaterialParamCount(pname) : 1, v);
    return true;
}

} // namespace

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
