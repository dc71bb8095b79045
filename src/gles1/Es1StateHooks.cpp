// What the ES1 buffer, client-array, current-value and texture calls do to the
// tracked ES1 state (the other groups: Es1PipelineHooks.cpp, Es1LightingHooks.cpp,
// Es1MatrixHooks.cpp). The hooks read the call's own members; every name they
// store is the recorded one. Units and counts from the trace reach the state's
// arrays only through checked lookups: a value outside its range changes nothing.
#include "gles1/Es1StateHooks.h"

#include <cstring>

#include "core/Trace.h"
#include "gles1/Es1Calls.h"
#include "model/GlDataSize.h"
#include "model/UploadCheck.h"
#include "state/Es1AnalysisState.h"

using namespace es1hooks;

namespace {

// A call with no trace attached counts as not recorded with data, so the image hooks skip their
// byte-count checks for it and go on to store the level.
bool RecordedWithData(const CApiCall& call) { return call.m_trace && call.m_trace->IsRecordedWithData(); }

const u32 kGlArrayBuffer = 0x8892;
const u32 kGlElementArrayBuffer = 0x8893;
const u32 kGlTexture2D = 0x0DE1;
const u32 kGlTextureCoordArray = 0x8078;
const u32 kGlTextureEnv = 0x2300;
const u32 kGlTextureEnvColor = 0x2201;
const u32 kGlRgbScale = 0x8573;
const u32 kGlAlphaScale = 0x0D1C;
const u32 kGlPointSprite = 0x8861;
const u32 kGlCoordReplace = 0x8862;

// The client-state record of the bound vertex array object, made on first use.
CEs1ClientStateRecord* BoundClientState(CEs1AnalysisState* state)
{
    // The name of the bound vertex array is the key even when it is 0, so the default object has a
    // record of its own beside the generated ones.
    return state->clientStates.GetOrInsert(state->boundVertexArray);
}

// The recorded buffer name bound to a buffer target; false for other targets.
bool BoundBuffer(CEs1AnalysisState* state, u32 target, u32* name)
{
    // The array-buffer binding belongs to the context, but the element-array binding belongs to
    // the vertex array object. The same glBufferData target can therefore reach another buffer
    // once a different vertex array is bound.
    if (target == kGlArrayBuffer)
        *name = state->arrayBuffer;
    else if (target == kGlElementArrayBuffer)
        *name = BoundClientState(state)->elementArrayBuffer;
    else
        return false;
    return true;
}

// Latches the array buffer bound at the moment of the pointer call, as GL does: a later
// glBindBuffer leaves the array on its old buffer. With a nonzero buffer the pointer is a byte
// offset into it, so buffer and pointer must be stored together.
void SetClientArray(CEs1ClientArrayRecord* array, u32 buffer, i32 size, u32 type, i32 stride, const TPointer& pointer)
{
    array->buffer = buffer;
    array->size = static_cast<u32>(size);
    array->type = type;
    array->stride = static_cast<u32>(stride);
    array->pointer = pointer.GetValue();
}

// Flags live in the bound vertex array's record, so enabling an array under one object leaves the
// others alone. A cap that matches neither lookup is ignored, and the result is still true.
bool SetClientStateEnabled(CEs1AnalysisState* state, u32 cap, u8 on)
{
    CEs1ClientStateRecord* record = BoundClientState(state);
    const i32 i = CEs1ClientStateRecord::ClientStateIndex(cap);
    if (i >= 0)
        record->enabled[i] = on;
    // The texture-coordinate array has one flag per unit, chosen by glClientActiveTexture and not
    // by glActiveTexture. The sign test must come before the cast, since -1 would turn into
    // 4294967295; the lookup can still answer null for a unit it does not hold.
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
    // On failure the output is left unwritten, so callers must test the result first. True with a
    // texture of 0 is a valid answer and means the default texture is bound.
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
    // The new record replaces the old one whole, so format, dimensions and bytes all come from the
    // latest upload. Sampler words are the exception: they are set by glTexParameter, not by an
    // upload, and must be copied out before the assignment overwrites them. A filter set before
    // glTexImage2D on level 0 thus survives it.
    CEs1LevelMap* levels = state->textures.GetOrInsert(record.texture);
    if (const CEs1TexLevelRecord* old = levels->Find(record.level))
        std::memcpy(record.sampler, old->sampler, sizeof record.sampler);
    *levels->GetOrInsert(record.level) = record;
    return true;
}

// Shared by the six glTexEnv hooks. False means there was no tracked active unit or no value to
// store; an unknown target or parameter name changes nothing but still gives true.
bool TexEnv(CEs1AnalysisState* state, u32 target, u32 pname, const ParamValues& v)
{
    const i32 unit = state->ActiveUnit();
    if (unit < 0 || v.count == 0)
        return false;
    // Coordinate replacement is set through the point-sprite target, so it has to be handled
    // before the test below turns away everything but GL_TEXTURE_ENV.
    if (target == kGlPointSprite && pname == kGlCoordReplace) {
        state->coordReplace[unit] = static_cast<u32>(v.ints[0]);
        return true;
    }
    if (target != kGlTextureEnv)
        return true;
    // Parameters with an index are kept as integer words, while the two scales are kept as numbers
    // in a pair: RGB in slot 0, alpha in slot 1. The colour needs four components, so it is taken
    // only from the array forms of the call.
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
    // The single-value forms stop here when texture 0 is bound. The array forms go on, and find a
    // level-0 record for it only if an image was stored there earlier.
    if (!v.isArray && texture == 0)
        return false;
    // Binding a nonzero name creates its level-0 record, so the lookup normally succeeds after
    // glBindTexture. Without that record the parameter is dropped and the result is still true;
    // none is created here.
    CEs1TexLevelRecord* record = state->textures.GetOrInsert(texture)->Find(0);
    if (!record || v.count == 0)
        return true;
    // Only the first value is used, as an integer word. A parameter name without a sampler index
    // leaves the record as it was.
    const i32 k = CEs1TexLevelRecord::SamplerIndex(pname);
    if (k >= 0)
        record->sampler[k] = static_cast<u32>(v.ints[0]);
    return true;
}

// One body serves the float and the fixed-point call, because F yields a float for the members of
// either; the state holds floats only.
template <typename Call>
bool SetNormal(const Call& c, CEs1AnalysisState* state)
{
    const float n[3] = {F(c.m_nx), F(c.m_ny), F(c.m_nz)};
    std::memcpy(state->normal, n, sizeof n);
    return true;
}

// The unit comes from the call's own target and not from the active unit: a call for GL_TEXTURE1
// sets that unit's coordinates even while GL_TEXTURE0 is active.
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

} // namespace

// ---- buffers and vertex attributes ----

bool CEs1_glBindBuffer_v1::UpdateState(CEs1AnalysisState* state)
{
    // Only the binding changes here; the buffer's own record is made when data is first given to
    // it. The element-array name goes into the bound vertex array's record, where BoundBuffer
    // later looks for it. Other targets are ignored.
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
    // A call without data still sets the buffer's size. For a size of 64 and no bytes, the record
    // gets a null pointer, a declared size of 64 and a byte count of 0.
    const u8* bytes = m_data.GetSize() ? m_data.GetData() : nullptr;
    // Assigning a fresh record drops the buffer's former contents, size and usage together, as a
    // new glBufferData does in GL.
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
    // Negative values must be turned away before the casts below: an offset of -4 would otherwise
    // become 4294967292.
    if (offset < 0 || size < 0)
        return false;
    // The declared size and the number of bytes really recorded are passed separately, since the
    // two need not agree.
    record->SubData(static_cast<u32>(offset), static_cast<u32>(size), m_data.GetData(), m_data.GetSize());
    return true;
}

bool CEs1_glColor4f_v1::UpdateState(CEs1AnalysisState* state)
{
    return SetColor(*this, state->color);
}

bool CEs1_glColor4ub_v1::UpdateState(CEs1AnalysisState* state)
{
    // Bytes are scaled to the same 0 to 1 range that the float colour call uses: 255 gives 1.0, 51
    // gives 0.2 and 0 gives 0.0. Later readers need not know which call set the colour.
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
    // The array lands in the record of the vertex array bound now, along with the current array
    // buffer, so both bindings must be up to date before this hook runs.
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
    // glNormalPointer has no size argument, as normals always have three components; the stored
    // size is 0.
    SetClientArray(&BoundClientState(state)->arrays[CEs1ClientStateRecord::kNormal], state->arrayBuffer, 0,
                   m_type.GetValue(), m_stride.GetValue(), m_pointerPlayback);
    return true;
}

bool CEs1_glPointSizePointerOES_v1::UpdateState(CEs1AnalysisState* state)
{
    // A point size is a single value and the call carries no component count, so 0 is stored here
    // as well.
    SetClientArray(&BoundClientState(state)->arrays[CEs1ClientStateRecord::kPointSize], state->arrayBuffer, 0,
                   m_type.GetValue(), m_stride.GetValue(), m_pointerPlayback);
    return true;
}

bool CEs1_glTexCoordPointer_v1::UpdateState(CEs1AnalysisState* state)
{
    // The client-side unit selects the array. A negative unit skips the lookup altogether, and a
    // unit the record does not hold gives null; both end in false with nothing stored.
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
    // Selects the unit that texture binds, image uploads, texture parameters and texture
    // environment calls work on.
    return state->SetActiveTexture(m_texture.GetValue());
}

bool CEs1_glClientActiveTexture_v1::UpdateState(CEs1AnalysisState* state)
{
    // This selector is separate from the one above: it steers glTexCoordPointer and the
    // texture-coordinate flag of the client-state calls, and has no effect on binds or uploads.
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
    // Binding 0 only clears the unit's binding; no level record is made for it.
    if (texture == 0)
        return true;
    CEs1LevelMap* levels = state->textures.GetOrInsert(texture);
    // A name bound before keeps its level-0 record, so rebinding loses neither its image nor its
    // sampler words.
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
    // An upload without pixels still defines the level: its dimensions and format are stored with
    // a null pointer and a byte count of 0.
    const u8* bytes = m_pixels.m_size ? m_pixels.GetData() : nullptr;
    // The stored alignment is the call's own member, whereas the size check above works with the
    // alignment tracked in the state.
    CEs1TexLevelRecord record(texture, static_cast<u32>(m_level.GetValue()), m_format.GetValue(),
                              static_cast<u32>(m_internalformat.GetValue()), static_cast<u32>(m_width.GetValue()),
                              static_cast<u32>(m_height.GetValue()), static_cast<u32>(m_border.GetValue()),
                              m_type.GetValue(), bytes, 0, 0, 1, static_cast<u32>(m_alignment.GetValue()),
                              bytes ? m_pixels.m_size : 0);
    return StoreLevel(state, record);
}

bool CEs1_glCompressedTexImage2D_v1::UpdateState(CEs1AnalysisState* state)
{
    // A zero or negative image size is checked as 0, because widening -1 to 64 unsigned bits would
    // ask for an enormous upload. Any verdict other than kPlay leaves the state untouched and
    // returns true.
    if (RecordedWithData(*this) &&
        CheckUpload(m_data, m_imageSize.GetValue() > 0 ? static_cast<u64>(m_imageSize.GetValue()) : 0, true).check !=
            EUploadCheck::kPlay)
        return true;
    u32 texture = 0;
    if (!BoundTexture(state, &texture))
        return false;
    const u8* bytes = m_data.m_size ? m_data.GetData() : nullptr;
    // A compressed upload names just one format, so it fills both the format and the internal
    // format of the record. The call has no pixel type either, and 0 is stored for that.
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
    // Since nothing is removed, a later bind of the same name finds its old level-0 record and
    // does not make a new one.
    return true;
}

bool CEs1_glTexEnvf_v1::UpdateState(CEs1AnalysisState* state)
{
    // The texture environment belongs to the unit, not to the bound texture, so these values stay
    // in place when another texture is bound.
    return TexEnv(state, m_target.GetValue(), m_pname.GetValue(), One(m_param));
}

bool CEs1_glTexEnvfv_v1::UpdateState(CEs1AnalysisState* state)
{
    // The array forms are the ones that can set GL_TEXTURE_ENV_COLOR; TexEnv tells them apart by
    // isArray.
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
    // Unlike the environment calls, this changes the texture bound to the active unit, so the
    // setting follows that texture to whichever unit it is bound to later.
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
    // An array without values is handled differently from glTexEnvxv: TexParameter returns true
    // for it once the texture tests pass, where TexEnv returns false.
    return TexParameter(state, m_target.GetValue(), m_pname.GetValue(), Many(m_params));
}
