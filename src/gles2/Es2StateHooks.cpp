// What the ES2 calls of the binding, blend, buffer, framebuffer, program and
// shader groups do to the tracked ES2 state. The hooks read the call's own
// members; every name they store is the recorded one. Indices and counts from
// the trace only ever reach the state's tables through checked helpers.
#include <algorithm>

#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2Calls.h"
#include "model/CallInfo.h"
#include "model/UploadCheck.h"
#include "state/Es2AnalysisState.h"
#include "state/Es2StateSteps.h"

namespace {

// Not in the ES2 headers.
const u32 kGlTexture3D = 0x806F;
const u32 kGlTexture2DArray = 0x8C1A;

// The recorded names of a generate/delete call: no more than "n" and no more
// than the array holds.
template <typename Array>
u32 NameCount(i32 n, const Array& names)
{
    return GlBoundedCount(n, GlItemCount(names));
}

template <typename Array>
const u32* Names(Array& names)
{
    // Null goes with an item count of 0. The callers bound their loops by that same item count, so
    // the null pointer is never indexed.
    return GlItemCount(names) ? names.GetData() : nullptr;
}

// Generated names get fresh records, replacing what their names held.
template <typename Record, typename Array>
bool EnterFresh(CKeyedPtrMap<u32, Record>& table, i32 n, Array& names)
{
    const u32 count = NameCount(n, names);
    const u32* items = Names(names);
    for (u32 i = 0; i < count; ++i) {
        // The whole record is overwritten, so nothing but the name survives from an earlier object
        // under it. A name that occurs twice in the array just gets a fresh record twice.
        Record fresh;
        fresh.name = items[i];
        *table.GetOrInsert(items[i]) = fresh;
    }
    return true;
}


// Capabilities that have an index here go into `enabled`; a negative index means the ES2 table
// does not hold the capability, and it is passed to the ES3 side instead. The answer is true
// either way.
bool SetEnabled(CEs2AnalysisState* state, u32 cap, u8 value)
{
    const i32 i = CEs2AnalysisState::EnableIndex(cap);
    if (i >= 0)
        state->enabled[i] = value;
    else
        Es3SetEnabled(state, cap, value);
    return true;
}

}  // namespace


// ---- fixed-function values ----

bool CEs2_glBlendColor_v1::UpdateState(CEs2AnalysisState* state)
{
    // Kept in the order red, green, blue, alpha, as the call takes them.
    state->blendColor[0] = m_red.GetValue();
    state->blendColor[1] = m_green.GetValue();
    state->blendColor[2] = m_blue.GetValue();
    state->blendColor[3] = m_alpha.GetValue();
    return true;
}

// One equation for both: without this a restore would put GL_FUNC_ADD back.
bool CEs2_glBlendEquation_v1::UpdateState(CEs2AnalysisState* state)
{
    state->blendEquationRGB = m_mode.GetValue();
    state->blendEquationAlpha = m_mode.GetValue();
    return true;
}

bool CEs2_glBlendEquationSeparate_v1::UpdateState(CEs2AnalysisState* state)
{
    // Fills the same two fields as glBlendEquation, so whichever of the two calls came last
    // decides both values.
    state->blendEquationRGB = m_modeRGB.GetValue();
    state->blendEquationAlpha = m_modeAlpha.GetValue();
    return true;
}

bool CEs2_glBlendFunc_v1::UpdateState(CEs2AnalysisState* state)
{
    // The four slots are source RGB, destination RGB, source alpha and destination alpha.
    // glBlendFunc(GL_ONE, GL_ZERO) therefore leaves GL_ONE in slots 0 and 2 and GL_ZERO in slots 1
    // and 3.
    state->blendFunc[0] = state->blendFunc[2] = m_sfactor.GetValue();
    state->blendFunc[1] = state->blendFunc[3] = m_dfactor.GetValue();
    return true;
}

bool CEs2_glBlendFuncSeparate_v1::UpdateState(CEs2AnalysisState* state)
{
    // Same slot order as in glBlendFunc, so a later call of either kind replaces all four factors
    // and none is left over from the other.
    state->blendFunc[0] = m_srcRGB.GetValue();
    state->blendFunc[1] = m_dstRGB.GetValue();
    state->blendFunc[2] = m_srcAlpha.GetValue();
    state->blendFunc[3] = m_dstAlpha.GetValue();
    return true;
}

bool CEs2_glClearColor_v1::UpdateState(CEs2AnalysisState* state)
{
    state->clearColor[0] = m_red.GetValue();
    state->clearColor[1] = m_green.GetValue();
    state->clearColor[2] = m_blue.GetValue();
    state->clearColor[3] = m_alpha.GetValue();
    return true;
}

bool CEs2_glClearDepthf_v1::UpdateState(CEs2AnalysisState* state)
{
    state->clearDepth = m_depth.GetValue();
    return true;
}

bool CEs2_glClearStencil_v1::UpdateState(CEs2AnalysisState* state)
{
    state->clearStencil = m_s.GetValue();
    return true;
}

bool CEs2_glColorMask_v1::UpdateState(CEs2AnalysisState* state)
{
    // The flags are held as bytes, the size of a GLboolean, in the order red, green, blue, alpha.
    state->colorMask[0] = static_cast<u8>(m_red.GetValue());
    state->colorMask[1] = static_cast<u8>(m_green.GetValue());
    state->colorMask[2] = static_cast<u8>(m_blue.GetValue());
    state->colorMask[3] = static_cast<u8>(m_alpha.GetValue());
    return true;
}

bool CEs2_glCullFace_v1::UpdateState(CEs2AnalysisState* state)
{
    state->cullFace = m_mode.GetValue();
    return true;
}

bool CEs2_glDepthFunc_v1::UpdateState(CEs2AnalysisState* state)
{
    state->depthFunc = m_func.GetValue();
    return true;
}

bool CEs2_glDepthMask_v1::UpdateState(CEs2AnalysisState* state)
{
    state->depthMask = static_cast<u8>(m_flag.GetValue());
    return true;
}

bool CEs2_glDepthRangef_v1::UpdateState(CEs2AnalysisState* state)
{
    // Near comes first and the two are not sorted, because GL allows a near value greater than the
    // far one.
    state->depthRange[0] = m_zNear.GetValue();
    state->depthRange[1] = m_zFar.GetValue();
    return true;
}

bool CEs2_glFrontFace_v1::UpdateState(CEs2AnalysisState* state)
{
    state->frontFace = m_mode.GetValue();
    return true;
}

// Shares SetEnabled with glEnable, so both calls choose the same slot for a capability and differ
// only in the value written.
bool CEs2_glDisable_v1::UpdateState(CEs2AnalysisState* state) { return SetEnabled(state, m_cap.GetValue(), 0); }

bool CEs2_glEnable_v1::UpdateState(CEs2AnalysisState* state) { return SetEnabled(state, m_cap.GetValue(), 1); }

// ---- textures ----

// A unit beyond the 32 the tables hold changes nothing.
bool CEs2_glActiveTexture_v1::UpdateState(CEs2AnalysisState* state)
{
    return state->SetActiveTexture(m_texture.GetValue());
}

bool CEs2_glBindTexture_v1::UpdateState(CEs2AnalysisState* state)
{
    // The binding belongs to the active unit; when there is none the tables can hold, neither the
    // binding nor the texture record is touched.
    const i32 unit = state->ActiveUnit();
    if (unit < 0)
        return false;
    const u32 target = m_target.GetValue();
    const u32 texture = m_texture.GetValue();
    // A target without a slot in the tables gives null. The binding then goes untracked, but the
    // texture still gets its record below.
    if (u32* binding = state->GetTextureBinding(target, static_cast<u32>(unit)))
        *binding = texture;
    // GL creates a texture object at its first bind, so this is where its record starts, at face 0
    // and level 0, with the target it was bound to. A later bind finds level 0 present and leaves
    // it alone; otherwise each bind would wipe the image kept there. Name 0 is the default texture
    // and gets no record.
    if (texture != 0) {
        CEs2LevelMap* levels = state->textures.GetOrInsert(texture)->GetOrInsert(0);
        if (!levels->Find(0)) {
            CEs2TexImageRecord* record = levels->GetOrInsert(0);
            record->texture = texture;
            record->bindTarget = target;
        }
    }
    return true;
}

bool CEs2_glDeleteTextures_v1::UpdateState(CEs2AnalysisState* state)
{
    // Without the recorded data there is no name array to walk, so the state stays as it was.
    if (!Es2RecordedWithData(*this))
        return false;
    const u32 count = NameCount(m_n.GetValue(), m_textures);
    const u32* names = Names(m_textures);
    const u32 units = state->GetTextureUnitsUsed();
    for (u32 i = 0; i < count; ++i) {
        // Name 0 is the default texture, which a delete leaves alone.
        const u32 name = names[i];
        if (name == 0)
            continue;
        // GL resets a binding of the deleted texture to 0, whichever unit holds it. Each name is
        // therefore looked for in all units used, on four targets each: with 2 units, that is 8
        // bindings.
        for (u32 u = 0; u < units; ++u) {
            const u32 targets[] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, kGlTexture3D, kGlTexture2DArray};
            for (u32 target : targets) {
                u32* binding = state->GetTextureBinding(target, u);
                if (binding && *binding == name)
                    *binding = 0;
            }
        }
        // Erasing the texture's entry takes its faces and levels with it. The ES3 storage record
        // sits in a table of its own and has to go too, or a new texture under the same name would
        // inherit it.
        state->textures.Erase(name);
        state->es3.storages.Erase(name);
    }
    return true;
}

bool CEs2_glCompressedTexImage2D_v1::UpdateState(CEs2AnalysisState* state)
{
    // A call the players refuse (too few bytes for its size) changes nothing.
    if (Es2RecordedWithData(*this) &&
        CheckUpload(m_pixels, m_imageSize.GetValue() > 0 ? static_cast<u64>(m_imageSize.GetValue()) : 0, true).check !=
            EUploadCheck::kPlay)
        return true;
    const u32 target = m_target.GetValue();
    // The call names a target, not a texture, so the name has to be found through the state; for a
    // cube map the target also tells the face.
    const u32 texture = Es2ImageTexture(state, target);
    const u32 face = CEs2AnalysisState::FaceIndex(target);
    const u32 level = static_cast<u32>(m_level.GetValue());
    // A call without bytes is kept as an image with a null pointer and a byte size of 0, so its
    // dimensions and format are still recorded.
    const u8* pixels = m_pixels.m_size ? m_pixels.GetData() : nullptr;
    // glCompressedTexImage2D has no separate pixel format or type, which is why the internal
    // format is passed twice.
    CEs2TexImageRecord record(target, texture, level, m_internalformat.GetValue(), m_internalformat.GetValue(),
                              static_cast<u32>(m_width.GetValue()), static_cast<u32>(m_height.GetValue()),
                              static_cast<u32>(m_border.GetValue()), 0, pixels,
                              static_cast<u32>(m_imageSize.GetValue()), 1, 1, 0, 0, pixels ? m_pixels.m_size : 0);
    CEs2LevelMap* levels = state->textures.GetOrInsert(texture)->GetOrInsert(face);
    CEs2TexImageRecord* stored = levels->GetOrInsert(level);
    // Sampler values are not part of an upload. They are copied from the slot into the new record
    // first, because the assignment below replaces the whole slot and would otherwise reset them.
    std::copy(stored->sampler, stored->sampler + CEs2TexImageRecord::kSamplerCount, record.sampler);
    *stored = record;
    return true;
}

bool CEs2_glGenTextures_v1::UpdateState(CEs2AnalysisState* state)
{
    (void)state;
    // Generating only reserves names. The record of a texture is made when it is first bound, in
    // the glBindTexture hook.
    return true;
}

// ---- buffers and vertex arrays ----

// GL_ARRAY_BUFFER is context state; only the element-array binding belongs
// to the bound vertex array.
bool CEs2_glBindBuffer_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 target = m_target.GetValue();
    if (target == GL_ARRAY_BUFFER)
        state->arrayBuffer = m_buffer.GetValue();
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        Es2BoundVertexArray(state)->elementArrayBuffer = m_buffer.GetValue();
    else
        Es3BindBuffer(state, target, m_buffer.GetValue());
    return true;
}

// The tracked buffer shares the call's bytes. With bytes it holds no more than
// the block; without, it keeps the declared size, which only the driver
// allocates when the buffer is restored.
bool CEs2_glBufferData_v1::UpdateState(CEs2AnalysisState* state)
{
    u32 buffer = 0;
    // With no buffer to be found for the target there is nothing to fill, and the hook answers
    // false.
    if (!Es2TargetBuffer(state, m_target.GetValue(), &buffer))
        return false;
    const u8* bytes = m_data.GetSize() ? m_data.GetData() : nullptr;
    // A call that declares 1024 bytes but was recorded with 600 is kept as 600, so a restore
    // cannot read past the block. With no bytes at all, the 1024 stays.
    u32 size = static_cast<u32>(m_size.GetValue());
    if (bytes && m_data.GetSize() < size)
        size = m_data.GetSize();
    const CBufferRecord record(buffer, m_target.GetValue(), bytes, size, m_usage.GetValue(), true,
                               bytes ? m_data.GetSize() : 0);
    *state->buffers.GetOrInsert(buffer) = record;
    return true;
}

bool CEs2_glBufferSubData_v1::UpdateState(CEs2AnalysisState* state)
{
    // An update without bytes has nothing to copy, and the buffer keeps its contents.
    if (m_data.GetSize() == 0 || !m_data.GetData())
        return false;
    u32 buffer = 0;
    if (!Es2TargetBuffer(state, m_target.GetValue(), &buffer))
        return false;
    // Only a buffer that already has a record can be updated in part; the glBufferData hook is
    // what gives it one with a size.
    CBufferRecord* record = state->buffers.Find(buffer);
    if (!record)
        return false;
    const i32 offset = m_offset.GetValue(), size = m_size.GetValue();
    // Both are signed in the call. They are tested before the casts because an offset of -4 would
    // turn into 4294967292.
    if (offset < 0 || size < 0)
        return false;
    // Gets the size the call states as well as the number of bytes really held, as the two can
    // differ.
    record->SubData(static_cast<u32>(offset), static_cast<u32>(size), m_data.GetData(), m_data.GetSize());
    return true;
}

bool CEs2_glDeleteBuffers_v1::UpdateState(CEs2AnalysisState* state)
{
    if (!Es2RecordedWithData(*this))
        return true;
    const u32 count = NameCount(m_n.GetValue(), m_buffers);
    const u32* names = Names(m_buffers);
    // A deleted buffer that is bound leaves the binding at 0.
    for (u32 i = 0; i < count; ++i) {
        if (names[i] == state->arrayBuffer)
            state->arrayBuffer = 0;
        state->buffers.Erase(names[i]);
        // The ES3 side has to hear of the name too, because glBindBuffer hands the targets it does
        // not track itself to Es3BindBuffer.
        Es3ForgetBuffer(state, names[i]);
    }
    return true;
}

bool CEs2_glDisableVertexAttribArray_v1::UpdateState(CEs2AnalysisState* state)
{
    // The flag belongs to the bound vertex array, not to the context. The index is a key and not
    // an array position, and the record is made on demand because an array may be enabled or
    // disabled before its pointer is set.
    Es2BoundVertexArray(state)->attribs.GetOrInsert(m_index.GetValue())->enabled = 0;
    return true;
}

bool CEs2_glEnableVertexAttribArray_v1::UpdateState(CEs2AnalysisState* state)
{
    Es2BoundVertexArray(state)->attribs.GetOrInsert(m_index.GetValue())->enabled = 1;
    return true;
}

// ---- framebuffers and renderbuffers ----

// A framebuffer or renderbuffer bound without a generate call (allowed in
// ES2) enters under its name, so the restore finds it.
bool CEs2_glBindFramebuffer_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 name = m_framebuffer.GetValue();
    // Set for name 0 as well, which is the default framebuffer; that one has no record.
    state->boundFramebuffer = name;
    if (name != 0) {
        // Binding a known framebuffer again finds its record and keeps the attachments in it; only
        // a new name starts an empty one.
        CEs2FramebufferRecord* fb = state->framebuffers.GetOrInsert(name);
        fb->name = name;
        fb->bound = 1;
    }
    return true;
}

bool CEs2_glBindRenderbuffer_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 name = m_renderbuffer.GetValue();
    state->boundRenderbuffer = name;
    if (name != 0) {
        CEs2RenderbufferRecord* rb = state->renderbuffers.GetOrInsert(name);
        rb->name = name;
        rb->bound = 1;
        rb->samples = 0;
    }
    return true;
}

// The delete calls walk the array the record holds ("n" is not consulted).
bool CEs2_glDeleteFramebuffers_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 count = GlItemCount(m_framebuffers);
    const u32* names = Names(m_framebuffers);
    for (u32 i = 0; i < count; ++i) {
        // Deleting the bound framebuffer puts the binding back to 0, as GL does.
        if (names[i] == state->boundFramebuffer)
            state->boundFramebuffer = 0;
        state->framebuffers.Erase(names[i]);
        // Read buffers are kept by framebuffer name in a separate table; an entry left there would
        // pass to a later framebuffer that reuses the name.
        state->es3.readBuffers.Erase(names[i]);
    }
    return true;
}

bool CEs2_glDeleteRenderbuffers_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 count = GlItemCount(m_renderbuffers);
    const u32* names = Names(m_renderbuffers);
    for (u32 i = 0; i < count; ++i) {
        // As with framebuffers, the binding falls back to 0 when the bound renderbuffer is
        // deleted.
        if (names[i] == state->boundRenderbuffer)
            state->boundRenderbuffer = 0;
        state->renderbuffers.Erase(names[i]);
    }
    return true;
}

bool CEs2_glFramebufferRenderbuffer_v1::UpdateState(CEs2AnalysisState* state)
{
    return Es2AttachRenderbuffer(state, m_target.GetValue(), m_attachment.GetValue(), m_renderbuffer.GetValue());
}

bool CEs2_glFramebufferTexture2D_v1::UpdateState(CEs2AnalysisState* state)
{
    return Es2AttachTexture(state, m_target.GetValue(), m_attachment.GetValue(), m_textarget.GetValue(),
                            m_texture.GetValue(), m_level.GetValue(), 0);
}

bool CEs2_glGenFramebuffers_v1::UpdateState(CEs2AnalysisState* state)
{
    // The test comes first, so a call recorded without its data enters no names and answers false.
    return Es2RecordedWithData(*this) && EnterFresh(state->framebuffers, m_n.GetValue(), m_framebuffers);
}

bool CEs2_glGenRenderbuffers_v1::UpdateState(CEs2AnalysisState* state)
{
    return Es2RecordedWithData(*this) && EnterFresh(state->renderbuffers, m_n.GetValue(), m_renderbuffers);
}

// ---- programs and shaders ----

bool CEs2_glCreateProgram_v1::UpdateState(CEs2AnalysisState* state)
{
    // Stored under the name the recorded call returned; RestoreEs2Programs later pairs the
    // programs of two states by this key.
    state->programs.GetOrInsert(m_return.GetValue())->program = m_return.GetValue();
    return true;
}

bool CEs2_glCreateShader_v1::UpdateState(CEs2AnalysisState* state)
{
    // The type matters beyond this call: attach and detach use it to choose between the program's
    // vertex and fragment slot.
    Es2ShaderEntry(state, m_return.GetValue())->type = m_type.GetValue();
    return true;
}

bool CEs2_glAttachShader_v1::UpdateState(CEs2AnalysisState* state)
{
    CEs2ShaderRecord* shader = Es2ShaderEntry(state, m_shader.GetValue());
    // Without a known type there is no slot to fill, so neither the program nor the attach count
    // changes.
    if (shader->type != GL_VERTEX_SHADER && shader->type != GL_FRAGMENT_SHADER)
        return true;
    CEs2ProgramRecord* program = state->programs.GetOrInsert(m_program.GetValue());
    program->program = m_program.GetValue();
    (shader->type == GL_VERTEX_SHADER ? program->vertexShader : program->fragmentShader) = shader->shader;
    // Counts the attachments that keep the record alive after a glDeleteShader; each detach takes
    // one off again.
    ++shader->attachCount;
    return true;
}

// The program's slot of the shader's type is cleared whatever shader it held.
bool CEs2_glDetachShader_v1::UpdateState(CEs2AnalysisState* state)
{
    // Unlike attach, detach creates nothing: if the program or the shader has no record, it
    // answers false.
    CEs2ProgramRecord* program = state->programs.Find(m_program.GetValue());
    if (!program)
        return false;
    program->program = m_program.GetValue();
    CEs2ShaderRecord* shader = state->shaders.Find(m_shader.GetValue());
    if (!shader)
        return false;
    if (shader->type != GL_VERTEX_SHADER && shader->type != GL_FRAGMENT_SHADER)
        return true;
    (shader->type == GL_VERTEX_SHADER ? program->vertexShader : program->fragmentShader) = 0;
    // The test keeps the count from going below 0 when a detach comes without a counted attach.
    if (shader->attachCount > 0)
        --shader->attachCount;
    // The last detach completes an earlier delete. With a shader on two programs, the delete only
    // marks it, the first detach brings the count from 2 to 1 and the record stays, and the second
    // brings it to 0 and erases it.
    if (shader->deletePending && shader->attachCount == 0)
        state->shaders.Erase(m_shader.GetValue());
    return true;
}

bool CEs2_glCompileShader_v1::UpdateState(CEs2AnalysisState* state)
{
    // Notes that the call was made; whether the compile succeeded is not looked at here.
    Es2ShaderEntry(state, m_shader.GetValue())->compiled = 1;
    // A compile brings the shader compiler back after glReleaseShaderCompiler, so the released
    // mark no longer holds.
    state->compilerReleased = 0;
    return true;
}

bool CEs2_glDeleteShader_v1::UpdateState(CEs2AnalysisState* state)
{
    CEs2ShaderRecord* shader = state->shaders.Find(m_shader.GetValue());
    if (!shader)
        return false;
    // The mark is set even if the record is erased right below. It matters when the shader is
    // still attached: the detach hook reads it to finish the delete, and the program restore reads
    // it to flag the live shader again.
    shader->deletePending = 1;
    if (shader->attachCount == 0)
        state->shaders.Erase(m_shader.GetValue());
    return true;
}

// The program in use is only marked: glUseProgram of another one releases it.
// Program 0 is never deleted.
bool CEs2_glDeleteProgram_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 name = m_program.GetValue();
    if (name == 0)
        return true;
    if (name == state->currentProgram.program) {
        // The mark is kept twice because currentProgram is a separate record from the one in the
        // table, and the table may have none under this name.
        state->currentProgramDeletePending = 1;
        if (CEs2ProgramRecord* program = state->programs.Find(name))
            program->deletePending = 1;
        return true;
    }
    // A program that is not in use can go at once.
    state->ReleaseProgram(name);
    return true;
}

bool CEs2_glBindAttribLocation_v1::UpdateState(CEs2AnalysisState* state)
{
    CDulmString text;
    m_name.Print(text);
    // Filed by program and then by index. A binding counts only from the program's next link on,
    // so this table is separate from linkedBindings, which the restore applies before it links.
    CEs2AttribRecord* record =
        state->attribBindings.GetOrInsert(m_program.GetValue())->GetOrInsert(m_index.GetValue());
    record->program = m_program.GetValue();
    record->name = text;
    record->index = m_index.GetValue();
    // BindAttribLocations in the restore sends only records with this mark.
    record->bound = 1;
    return true;
}

bool CEs2_glGetUniformLocation_v1::UpdateState(CEs2AnalysisState* state)
{
    const i32 location = m_return.GetValue();
    // -1 means the program has no such active uniform, so there is no location to record.
    if (location == -1)
        return true;
    CDulmString text;
    m_name.Print(text);
    // Keyed by the recorded location, so asking for the same uniform again finds the same record
    // and any value already kept in it. The name is stored because the restored program may place
    // the uniform elsewhere, and the restore then looks up the new location by name.
    CEs2UniformRecord* record =
        state->uniforms.GetOrInsert(m_program.GetValue())->GetOrInsert(static_cast<u32>(location));
    record->name = text;
    record->location = static_cast<u32>(location);
    record->program = m_program.GetValue();
    return true;
}
