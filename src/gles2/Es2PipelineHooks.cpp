// What the hint, pixel-store, rasterizer, stencil, renderbuffer-storage,
// program-link/use, shader-source and texture-image calls do to the tracked
// ES2 state. The hooks read the call's own members; texture bindings are only
// read through the state's checked lookups, and image bytes are passed on with
// the length the record really holds.
#include <algorithm>
#include <cmath>

#include "gl/Es2Host.h"
#include "gles2/Es2Calls.h"
#include "model/UploadCheck.h"
#include "state/Es2AnalysisState.h"
#include "state/Es2StateSteps.h"

namespace {

// Stencil masks keep their low 8 bits, sign-extended: 0xF0 is kept as
// 0xFFFFFFF0. Only the 8 stencil bits reach the buffer, so a restore of
// either form writes the same.
u32 StencilMask(u32 mask) { return static_cast<u32>(static_cast<i32>(static_cast<i8>(mask & 0xFF))); }

// Calls f(0) for the front face and f(1) for the back face that "face" names.
template <typename F>
void ForFaces(u32 face, F f)
{
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK)
        f(0);
    if (face == GL_BACK || face == GL_FRONT_AND_BACK)
        f(1);
}

CEs2LevelMap* ImageLevels(CEs2AnalysisState* state, u32 target)
{
    CEs2FaceMap* faces = state->textures.GetOrInsert(Es2ImageTexture(state, target));
    return faces->GetOrInsert(CEs2AnalysisState::FaceIndex(target));
}

// The level-0 record of face 0, which carries a texture's parameters; null
// when the texture has none yet (its entries are made all the same).
CEs2TexImageRecord* ParameterRecord(CEs2AnalysisState* state, u32 texture)
{
    return state->textures.GetOrInsert(texture)->GetOrInsert(0)->Find(0);
}

// Sets the slot of pname to *value; a pname outside the table, a texture
// without a level-0 image or a missing value changes no slot.
bool SetParameter(CEs2AnalysisState* state, u32 texture, u32 pname, const u32* value)
{
    CEs2TexImageRecord* record = ParameterRecord(state, texture);
    const i32 slot = CEs2TexImageRecord::SamplerIndex(pname);
    if (record && slot >= 0 && value)
        record->sampler[slot] = *value;
    return true;
}

// A float parameter as the integer slot keeps it: truncated toward zero,
// saturated at the i32 range (NaN gives 0) instead of an undefined conversion.
u32 TruncatedParameter(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return 0x7FFFFFFFu;
    if (value <= -2147483648.0f)
        return 0x80000000u;
    return static_cast<u32>(static_cast<i32>(value));
}

// The first recorded value of a parameter array, or null when it holds none.
template <typename Array>
auto FirstItem(Array& params) -> decltype(params.m_items)
{
    return params.m_items && params.m_count != 0 ? params.m_items : nullptr;
}

}  // namespace

// ---- fixed-function values ----

bool CEs2_glHint_v1::UpdateState(CEs2AnalysisState* state)
{
    if (m_target.GetValue() == GL_GENERATE_MIPMAP_HINT)
        state->generateMipmapHint = m_mode.GetValue();
    return true;
}

bool CEs2_glPixelStorei_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 value = static_cast<u32>(m_param.GetValue());
    const i32 layout = SUnpackLayout::Index(m_pname.GetValue());
    if (m_pname.GetValue() == GL_PACK_ALIGNMENT)
        state->packAlignment = value;
    else if (m_pname.GetValue() == GL_UNPACK_ALIGNMENT)
        state->unpackAlignment = value;
    else if (layout >= 0)
        state->unpackLayout.values[layout] = value;
    else
        Es3PixelStore(state, m_pname.GetValue(), m_param.GetValue());
    return true;
}

bool CEs2_glPolygonOffset_v1::UpdateState(CEs2AnalysisState* state)
{
    state->polygonOffset[0] = m_factor.GetValue();
    state->polygonOffset[1] = m_units.GetValue();
    return true;
}

bool CEs2_glSampleCoverage_v1::UpdateState(CEs2AnalysisState* state)
{
    state->sampleCoverageValue = m_value.GetValue();
    state->sampleCoverageInvert = static_cast<u8>(m_invert.GetValue());
    return true;
}

bool CEs2_glScissor_v1::UpdateState(CEs2AnalysisState* state)
{
    state->scissor[0] = m_x.GetValue();
    state->scissor[1] = m_y.GetValue();
    state->scissor[2] = m_width.GetValue();
    state->scissor[3] = m_height.GetValue();
    return true;
}

bool CEs2_glViewport_v1::UpdateState(CEs2AnalysisState* state)
{
    state->viewport[0] = m_x.GetValue();
    state->viewport[1] = m_y.GetValue();
    state->viewport[2] = m_width.GetValue();
    state->viewport[3] = m_height.GetValue();
    return true;
}

bool CEs2_glReleaseShaderCompiler_v1::UpdateState(CEs2AnalysisState* state)
{
    state->compilerReleased = 1;
    return true;
}

// The size goes to the bound renderbuffer, also when that is 0; the target is
// not looked at.
bool CEs2_glRenderbufferStorage_v1::UpdateState(CEs2AnalysisState* state)
{
    CEs2RenderbufferRecord* record = state->renderbuffers.GetOrInsert(state->boundRenderbuffer);
    record->width = static_cast<u32>(m_width.GetValue());
    record->height = static_cast<u32>(m_height.GetValue());
    record->internalformat = m_internalformat.GetValue();
    record->samples = 0;
    return true;
}

// ---- stencil ----

bool CEs2_glStencilFunc_v1::UpdateState(CEs2AnalysisState* state)
{
    for (u32 face = 0; face < 2; ++face) {
        state->stencilFunc[face] = m_func.GetValue();
        state->stencilRef[face] = m_ref.GetValue();
        state->stencilValueMask[face] = StencilMask(m_mask.GetValue());
    }
    return true;
}

bool CEs2_glStencilFuncSeparate_v1::UpdateState(CEs2AnalysisState* state)
{
    ForFaces(m_face.GetValue(), [&](u32 face) {
        state->stencilFunc[face] = m_func.GetValue();
        state->stencilRef[face] = m_ref.GetValue();
        state->stencilValueMask[face] = StencilMask(m_mask.GetValue());
    });
    return true;
}

bool CEs2_glStencilMask_v1::UpdateState(CEs2AnalysisState* state)
{
    state->stencilWriteMask[0] = state->stencilWriteMask[1] = StencilMask(m_mask.GetValue());
    return true;
}

bool CEs2_glStencilMaskSeparate_v1::UpdateState(CEs2AnalysisState* state)
{
    ForFaces(m_face.GetValue(), [&](u32 face) { state->stencilWriteMask[face] = StencilMask(m_mask.GetValue()); });
    return true;
}

bool CEs2_glStencilOp_v1::UpdateState(CEs2AnalysisState* state)
{
    for (u32 face = 0; face < 2; ++face) {
        state->stencilFail[face] = m_fail.GetValue();
        state->stencilPassDepthFail[face] = m_zfail.GetValue();
        state->stencilPassDepthPass[face] = m_zpass.GetValue();
    }
    return true;
}

bool CEs2_glStencilOpSeparate_v1::UpdateState(CEs2AnalysisState* state)
{
    ForFaces(m_face.GetValue(), [&](u32 face) {
        state->stencilFail[face] = m_fail.GetValue();
        state->stencilPassDepthFail[face] = m_zfail.GetValue();
        state->stencilPassDepthPass[face] = m_zpass.GetValue();
    });
    return true;
}

// ---- programs and shaders ----

// Linked whatever the recorded outcome; the attribute bindings it linked with
// are kept for the restore's link (later bindings count only from a relink).
bool CEs2_glLinkProgram_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 program = m_program.GetValue();
    CEs2ProgramRecord* record = state->programs.GetOrInsert(program);
    record->program = program;
    record->linked = 1;
    *state->linkedBindings.GetOrInsert(program) = *state->attribBindings.GetOrInsert(program);
    // A link puts every uniform block back on binding point 0.
    state->es3.blockBindings.Erase(program);
    return true;
}

// The address of the first string's loaded text tells the restore whether a
// shader got a new source; it is kept at full width.
bool CEs2_glShaderSource_v1::UpdateState(CEs2AnalysisState* state)
{
    if (!Es2RecordedWithData(*this) || !m_string.m_items || m_string.m_count == 0)
        return true;
    const u32 shader = m_shader.GetValue();
    CEs2ShaderRecord* record = Es2ShaderEntry(state, shader);
    record->source.assign(m_source.m_text ? m_source.m_text : "");
    record->sourceAddress = m_string.m_items[0].GetDataValue();
    record->sourceCall = m_callIndex;
    return true;
}

// A program deleted while in use goes when another one is used.
bool CEs2_glUseProgram_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 program = m_program.GetValue();
    if (state->currentProgramDeletePending && state->currentProgram.program != program) {
        state->currentProgramDeletePending = 0;
        state->ReleaseProgram(state->currentProgram.program);
    }
    CEs2ProgramRecord* record = state->programs.GetOrInsert(program);
    record->program = program;
    state->currentProgram = *record;
    return true;
}

// ---- textures ----

// The new image borrows the call's pixels and keeps the parameters set on the
// level before, and whether mipmaps were generated from it.
bool CEs2_glTexImage2D_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 target = m_target.GetValue();
    const u32 level = static_cast<u32>(m_level.GetValue());
    const bool withData = Es2RecordedWithData(*this) && m_pixels.m_data;
    // A call the players refuse (too few bytes for its image) changes nothing.
    if (Es2RecordedWithData(*this) &&
        !ImageUploadPlays(m_pixels, m_format.GetValue(), m_type.GetValue(), m_width.GetValue(), m_height.GetValue(),
                          m_border.GetValue(), state->unpackAlignment, true))
        return true;
    const u32 texture = Es2ImageTexture(state, target);
    const u32 alignment = static_cast<u32>(m_alignment.GetValue());
    SEs2UploadPixels pixels;
    Es2TakeUploadPixels(pixels, state, false, m_format.GetValue(), m_type.GetValue(), m_width.GetValue(),
                        m_height.GetValue(), 1, alignment, withData ? m_pixels.m_data : nullptr,
                        withData ? m_pixels.m_size : 0);
    CEs2TexImageRecord image(target, texture, level, m_format.GetValue(), m_internalformat.GetValue(),
                             static_cast<u32>(m_width.GetValue()), static_cast<u32>(m_height.GetValue()),
                             static_cast<u32>(m_border.GetValue()), m_type.GetValue(), pixels.data, 0, 0,
                             pixels.borrowed, alignment, 0, pixels.length);
    CEs2LevelMap* levels = ImageLevels(state, target);
    if (const CEs2TexImageRecord* old = levels->Find(level)) {
        std::copy(old->sampler, old->sampler + CEs2TexImageRecord::kSamplerCount, image.sampler);
        image.mipmapped = old->mipmapped;
    }
    *levels->GetOrInsert(level) = image;
    return true;
}

// A region outside the image is reported by the record and changes nothing.
bool CEs2_glTexSubImage2D_v1::UpdateState(CEs2AnalysisState* state)
{
    if (!Es2RecordedWithData(*this) || !m_pixels.m_data || m_pixels.m_size == 0)
        return true;
    if (!ImageUploadPlays(m_pixels, m_format.GetValue(), m_type.GetValue(), m_width.GetValue(), m_height.GetValue(), 0,
                          state->unpackAlignment, false))
        return true;
    const u32 target = m_target.GetValue();
    const u32 alignment = static_cast<u32>(m_alignment.GetValue());
    SEs2UploadPixels pixels;
    Es2TakeUploadPixels(pixels, state, false, m_format.GetValue(), m_type.GetValue(), m_width.GetValue(),
                        m_height.GetValue(), 1, alignment, m_pixels.m_data, m_pixels.m_size);
    if (!pixels.data)
        return false;
    CEs2TexImageRecord* image = ImageLevels(state, target)->GetOrInsert(static_cast<u32>(m_level.GetValue()));
    image->SubImage(m_xoffset.GetValue(), m_yoffset.GetValue(), m_width.GetValue(), m_height.GetValue(),
                    m_format.GetValue(), m_type.GetValue(), pixels.data, alignment, pixels.length);
    return true;
}

bool CEs2_glGenerateMipmap_v1::UpdateState(CEs2AnalysisState* state)
{
    return Es2GenerateMipmap(state, m_target.GetValue());
}

bool CEs2_glTexParameterf_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 value = TruncatedParameter(m_param.GetValue());
    return SetParameter(state, Es2ActiveBinding(state, m_target.GetValue()), m_pname.GetValue(), &value);
}

bool CEs2_glTexParameterfv_v1::UpdateState(CEs2AnalysisState* state)
{
    const auto* first = FirstItem(m_params);
    const u32 value = first ? TruncatedParameter(first->GetValue()) : 0;
    const u32 texture = Es2ActiveBinding(state, m_target.GetValue());
    return SetParameter(state, texture, m_pname.GetValue(), first ? &value : nullptr);
}

// Unlike the other three, an unbound target is ignored.
bool CEs2_glTexParameteri_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 texture = Es2ActiveBinding(state, m_target.GetValue());
    if (texture == 0)
        return false;
    const u32 value = m_param.GetValue();
    return SetParameter(state, texture, m_pname.GetValue(), &value);
}

bool CEs2_glTexParameteriv_v1::UpdateState(CEs2AnalysisState* state)
{
    const auto* first = FirstItem(m_params);
    const u32 value = first ? first->GetValue() : 0;
    const u32 texture = Es2ActiveBinding(state, m_target.GetValue());
    return SetParameter(state, texture, m_pname.GetValue(), first ? &value : nullptr);
}
