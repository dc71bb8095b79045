// The ES3 steps of the context-state restore: buffer binding points (generic
// and indexed), sampler objects with their units, uniform block bindings,
// integer attribute values and arrays, divisors, immutable textures, the
// unsigned and non-square matrix uniforms, read buffers, the ES3
// capabilities and pack words.
#include "gles3/Es3Restore.h"

#include "gl/Es2Host.h"
#include "gl/Es2ObjectMaps.h"
#include "gl/GlImageLimits.h"
#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2RestoreSteps.h"
#include "state/Es2AnalysisState.h"

namespace {

// While a buffer is bound at this target, GL reads the pixel pointer of a texture upload as an
// offset into that buffer, so PrepareEs3Restore empties it before client memory is uploaded.
const GLenum kPixelUnpackBuffer = 0x88EC;

// Either state is enough: when only `current` saw ES3 calls, its leftovers still have to be undone
// although `target` has no ES3 values of its own.
bool UsesEs3(const CEs2AnalysisState& target, const CEs2AnalysisState& current)
{
    return target.es3.used || current.es3.used;
}

// Indexed bindings of `target` as recorded, those only `current` holds
// emptied. Each bind sets the generic binding too: the generic ones follow.
void RestoreIndexedBindings(const CEs2AnalysisState& target, GLenum point, const CEs3IndexedBindings& wanted,
                            const CEs3IndexedBindings& held)
{
    SEs3Host* h = GetEs3Host();
    for (i32 i = 0; i < wanted.GetCount(); ++i) {
        const CEs3IndexedBinding& b = *wanted.ValueAt(i);
        const GLuint index = wanted.KeyAt(i);
        // A recorded buffer of 0 stays 0 and empties the index. Such an entry goes through
        // glBindBufferBase even when it was recorded as a range, so its offset and size are
        // dropped.
        const GLuint live = b.buffer ? GetOrGenLiveBuffer(target, b.buffer) : 0;
        if (b.ranged && b.buffer)
            GX_RESTORE_CALL(h, glBindBufferRange, point, index, live, static_cast<GLintptr>(b.offset),
                            static_cast<GLsizeiptr>(b.size));
        else
            GX_RESTORE_CALL(h, glBindBufferBase, point, index, live);
    }
    // Indices present in both lists were overwritten by the loop above. Left over are those
    // `wanted` lacks, which would otherwise keep a buffer of the previous state bound.
    for (i32 i = 0; i < held.GetCount(); ++i)
        if (!wanted.Find(held.KeyAt(i)))
            GX_RESTORE_CALL(h, glBindBufferBase, point, held.KeyAt(i), 0);
    CheckContextStateError(target);
}

void RestoreBufferBindings(const CEs2AnalysisState& target, const CEs2AnalysisState& current)
{
    RestoreIndexedBindings(target, GL_UNIFORM_BUFFER, target.es3.uniformBindings, current.es3.uniformBindings);
    RestoreIndexedBindings(target, GL_TRANSFORM_FEEDBACK_BUFFER, target.es3.feedbackBindings,
                           current.es3.feedbackBindings);
    SEs3Host* h = GetEs3Host();
    // Each slot is written, zeros included, because the indexed binds above have changed the
    // generic uniform and transform-feedback bindings. Running this loop first would leave the
    // buffer of the last indexed bind in those slots.
    for (u32 k = 0; k < CEs3State::kBufferTargetCount; ++k) {
        const u32 buffer = target.es3.buffers[k];
        GX_RESTORE_CALL(h, glBindBuffer, CEs3State::kBufferTargets[k], buffer ? GetOrGenLiveBuffer(target, buffer) : 0);
    }
    CheckContextStateError(target);
}

// Two samplers are the same when each parameter was set by the same kind of call to the same
// value. For a parameter unset on both sides the kinds match and the stored numbers are not looked
// at.
bool SameSampler(const CEs3SamplerRecord& a, const CEs3SamplerRecord& b)
{
    for (u32 k = 0; k < CEs3SamplerRecord::kParamCount; ++k) {
        if (a.kinds[k] != b.kinds[k] || (a.kinds[k] == CEs3SamplerRecord::kInt && a.ints[k] != b.ints[k]) ||
            (a.kinds[k] == CEs3SamplerRecord::kFloat && a.floats[k] != b.floats[k]))
            return false;
    }
    return true;
}

// Deletes the live object if there is one and clears the mapping in either case, so a later
// GetSampler does not hand out a deleted name. RestoreSamplers can therefore call it for a sampler
// that was never made live.
void DeleteLiveSampler(SEs3Host* h, u32 recorded)
{
    const GLuint live = CEs2ObjectMaps::GetSampler(recorded);
    if (live != 0)
        GX_RESTORE_CALL(h, glDeleteSamplers, 1, &live);
    CEs2ObjectMaps::SetSampler(recorded, 0);
}

// A sampler whose parameters differ from the live one's is made anew: a
// fresh object holds the defaults that unset parameters stand for.
void RestoreSamplers(const CEs2AnalysisState& target, const CEs2AnalysisState& current)
{
    SEs3Host* h = GetEs3Host();
    // Samplers that `target` does not know go first. The loop after this one runs over target's
    // samplers and would not meet them.
    for (i32 i = 0; i < current.es3.samplers.GetCount(); ++i)
        if (!target.es3.samplers.Find(current.es3.samplers.KeyAt(i)))
            DeleteLiveSampler(h, current.es3.samplers.KeyAt(i));
    for (i32 i = 0; i < target.es3.samplers.GetCount(); ++i) {
        const u32 name = target.es3.samplers.KeyAt(i);
        const CEs3SamplerRecord& sampler = *target.es3.samplers.ValueAt(i);
        const CEs3SamplerRecord* old = current.es3.samplers.Find(name);
        // Equal records are not enough to keep a sampler: without a live object behind the name it
        // must still be generated, or the unit loop below would bind 0.
        if (old && SameSampler(*old, sampler) && CEs2ObjectMaps::GetSampler(name) != 0)
            continue;
        DeleteLiveSampler(h, name);
        GLuint live = 0;
        GX_RESTORE_CALL(h, glGenSamplers, 1, &live);
        CEs2ObjectMaps::SetSampler(name, live);
        // A parameter of neither kind gets no call and keeps the GL default of the fresh object.
        for (u32 k = 0; k < CEs3SamplerRecord::kParamCount; ++k) {
            if (sampler.kinds[k] == CEs3SamplerRecord::kInt)
                GX_RESTORE_CALL(h, glSamplerParameteri, live, CEs3SamplerRecord::kParams[k], sampler.ints[k]);
            else if (sampler.kinds[k] == CEs3SamplerRecord::kFloat)
                GX_RESTORE_CALL(h, glSamplerParameterf, live, CEs3SamplerRecord::kParams[k], sampler.floats[k]);
        }
        CheckContextStateError(target);
    }
    // Units come after the objects, since deleting a sampler unbinds it and a remade one has a new
    // live name. A unit is therefore bound again even when both states record the same sampler for
    // it; it is skipped when both record 0.
    for (u32 u = 0; u < CEs3State::kSamplerUnits; ++u) {
        const u32 bound = target.es3.samplerUnits[u];
        if (bound != 0 || current.es3.samplerUnits[u] != 0)
            GX_RESTORE_CALL(h, glBindSampler, u, bound ? CEs2ObjectMaps::GetSampler(bound) : 0);
    }
    CheckContextStateError(target);
}

// The program step linked every program again, which put their blocks on
// binding point 0.
void RestoreBlockBindings(const CEs2AnalysisState& target)
{
    SEs3Host* h = GetEs3Host();
    for (i32 p = 0; p < target.es3.blockBindings.GetCount(); ++p) {
        const CEs2ProgramEntry* program = CEs2ObjectMaps::GetProgram(target.es3.blockBindings.KeyAt(p));
        const CEs3BlockBindings& blocks = *target.es3.blockBindings.ValueAt(p);
        // A program without a live entry has nothing to set its blocks on. For the others the
        // program name is translated to the live one, while block indices and binding points go
        // out as recorded.
        if (!program)
            continue;
        for (i32 b = 0; b < blocks.GetCount(); ++b)
            GX_RESTORE_CALL(h, glUniformBlockBinding, program->liveName, blocks.KeyAt(b), *blocks.ValueAt(b));
    }
    CheckContextStateError(target);
}

// After the program step, whose float values these replace where the
// trace set an integer value last.
void RestoreIntAttribValues(const CEs2AnalysisState& target)
{
    SEs3Host* h = GetEs3Host();
    for (i32 i = 0; i < target.es3.intAttribValues.GetCount(); ++i) {
        const CEs3IntAttribValue& a = *target.es3.intAttribValues.ValueAt(i);
        const GLuint index = Es2LiveAttrib(target.es3.intAttribValues.KeyAt(i));
        const u32* v = a.values;
        // The values are kept as raw 32-bit words, and the flag picks the call that reads them
        // with the right sign.
        if (a.isUnsigned)
            GX_RESTORE_CALL(h, glVertexAttribI4ui, index, v[0], v[1], v[2], v[3]);
        else
            GX_RESTORE_CALL(h, glVertexAttribI4i, index, static_cast<GLint>(v[0]), static_cast<GLint>(v[1]),
                            static_cast<GLint>(v[2]), static_cast<GLint>(v[3]));
    }
    CheckContextStateError(target);
}

// Read buffers of framebuffers `target` holds (and of the window's); one that
// only `current` set goes back to the default.
void RestoreReadBuffers(const CEs2AnalysisState& target, const CEs2AnalysisState& current)
{
    SEs3Host* h = GetEs3Host();
    bool rebound = false;
    // Sets one framebuffer's read buffer. It skips a framebuffer with no live counterpart or one
    // `target` does not hold; name 0, the window's, is exempt from the second test because it
    // needs no record.
    auto set = [&](u32 framebuffer, GLenum mode) {
        const u32 live = CEs2ObjectMaps::GetFramebuffer(framebuffer);
        if (live == kRestoreNoName || (framebuffer != 0 && !target.framebuffers.Find(framebuffer)))
            return;
        // glReadBuffer acts on the framebuffer bound for reading, so the bind has to come first.
        // It also disturbs the read binding, which `rebound` remembers for the end of the
        // function.
        GX_RESTORE_CALL(h, glBindFramebuffer, GL_READ_FRAMEBUFFER, live);
        GX_RESTORE_CALL(h, glReadBuffer, mode);
        rebound = true;
    };
    for (i32 i = 0; i < target.es3.readBuffers.GetCount(); ++i)
        set(target.es3.readBuffers.KeyAt(i), *target.es3.readBuffers.ValueAt(i));
    for (i32 i = 0; i < current.es3.readBuffers.GetCount(); ++i) {
        const u32 framebuffer = current.es3.readBuffers.KeyAt(i);
        // These are GL's initial read buffers: the back buffer for the window and color attachment
        // 0 for a framebuffer object.
        if (!target.es3.readBuffers.Find(framebuffer))
            set(framebuffer, framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    }
    // Puts the read binding back on target's bound framebuffer. Without this, later reads and
    // copies would come from whichever framebuffer was handled last.
    if (rebound)
        GX_RESTORE_CALL(h, glBindFramebuffer, GL_READ_FRAMEBUFFER,
                        CEs2ObjectMaps::GetFramebuffer(target.boundFramebuffer));
    CheckContextStateError(target);
}

void RestoreContextWords(const CEs2AnalysisState& target)
{
    SEs3Host* h = GetEs3Host();
    // Capabilities and pack words are written without comparing them with the previous state, so
    // nothing here depends on what `current` held.
    for (u32 k = 0; k < CEs3State::kEnableCount; ++k) {
        if (target.es3.enabled[k])
            GX_RESTORE_CALL(h, glEnable, CEs3State::kEnableTable[k]);
        else
            GX_RESTORE_CALL(h, glDisable, CEs3State::kEnableTable[k]);
    }
    for (u32 k = 0; k < CEs3State::kPackCount; ++k)
        GX_RESTORE_CALL(h, glPixelStorei, CEs3State::kPackTable[k], target.es3.packStore[k]);
    CheckContextStateError(target);
}

}  // namespace

bool RestoreEs3AttribArray(const CEs2AnalysisState& target, const CEs2AnalysisState& current, u32 index,
                           const CEs2VertexAttribRecord& attrib, const void* pointer)
{
    if (!UsesEs3(target, current))
        return false;
    SEs3Host* h = GetEs3Host();
    // The divisor is set before the early return, so float attributes get theirs too. For those
    // the false result leaves the pointer to the caller.
    GX_RESTORE_CALL(h, glVertexAttribDivisor, index, attrib.divisor);
    // Size and type both 0 mean that no pointer was recorded for the attribute, for example when a
    // divisor was all the trace set; there is no layout to pass on.
    if (!attrib.integer || (attrib.size == 0 && attrib.type == 0))
        return false;
    // The integer form is needed because glVertexAttribPointer would have the shader receive the
    // values converted to float.
    GX_RESTORE_CALL(h, glVertexAttribIPointer, index, static_cast<GLint>(attrib.size), attrib.type,
                    static_cast<GLsizei>(attrib.stride), pointer);
    CheckContextStateError(target);
    return true;
}

void PrepareEs3Restore(const CEs2AnalysisState& target, const CEs2AnalysisState& current)
{
    if (!UsesEs3(target, current))
        return;
    GX_RESTORE_CALL(GetEs3Host(), glBindBuffer, kPixelUnpackBuffer, 0);
    CheckContextStateError(target);
}

// The three steps that take both states also undo what only `current` holds; the other three just
// write target's values. The state must be restored after the program step, which relinks programs
// and sets float attribute values.
void RestoreEs3State(CEs2AnalysisState& target, CEs2AnalysisState& current)
{
    if (!UsesEs3(target, current))
        return;
    RestoreBufferBindings(target, current);
    RestoreSamplers(target, current);
    RestoreBlockBindings(target);
    RestoreIntAttribValues(target);
    RestoreReadBuffers(target, current);
    RestoreContextWords(target);
}

bool RestoreEs3Storage(const CEs2AnalysisState& target, const CEs2AnalysisState& current, u32 texture)
{
    const CEs3StorageRecord* storage = target.es3.storages.Find(texture);
    if (!storage)
        return false;
    const CEs3StorageRecord* old = current.es3.storages.Find(texture);
    GLuint live = CEs2ObjectMaps::GetTexture(texture);
    // The live texture already has this storage, so it is kept, and false tells the caller that no
    // new texture was made.
    if (old && *old == *storage && live != 0)
        return false;
    // Immutable storage cannot be specified again: the live texture is replaced.
    SEs3Host* h = GetEs3Host();
    if (live != 0)
        GX_RESTORE_CALL(h, glDeleteTextures, 1, &live);
    live = 0;
    GX_RESTORE_CALL(h, glGenTextures, 1, &live);
    // The new name is mapped before the size check, so the recorded texture does not point at the
    // deleted object even if no storage follows.
    CEs2ObjectMaps::SetTexture(texture, live);
    // The new texture stays bound to its target on the active unit. The storage call below needs
    // that binding, and so does UploadEs3StorageImage.
    GX_RESTORE_CALL(h, glBindTexture, storage->target, live);
    const GLsizei levels = static_cast<GLsizei>(storage->levels), w = static_cast<GLsizei>(storage->width),
                  ht = static_cast<GLsizei>(storage->height);
    // The limits playback applies: the driver never sees sizes above them.
    const bool volume = storage->target == GL_TEXTURE_3D || storage->target == GL_TEXTURE_2D_ARRAY;
    // Storage without a depth of its own is checked with depth 1. When a size is over the limits
    // the texture is left without storage, and true still reports that it was replaced.
    if (!TextureFitsLimits(HostLimitQueries(GetEs2Host()), "restored storage", storage->target, w, ht,
                           volume ? static_cast<GLsizei>(storage->depth) : 1))
        return true;
    if (storage->target == GL_TEXTURE_3D || storage->target == GL_TEXTURE_2D_ARRAY)
        GX_RESTORE_CALL(h, glTexStorage3D, storage->target, levels, storage->internalformat, w, ht,
                        static_cast<GLsizei>(storage->depth));
    else
        GX_RESTORE_CALL(h, glTexStorage2D, storage->target, levels, storage->internalformat, w, ht);
    CheckContextStateError(target);
    return true;
}

bool UploadEs3StorageImage(const CEs2AnalysisState& target, const CEs2TexImageRecord& r)
{
    if (!target.es3.storages.Find(r.texture))
        return false;
    const bool volume = r.target == GL_TEXTURE_3D || r.target == GL_TEXTURE_2D_ARRAY;
    // Compressed images and those without restorable pixels give null and end in true without an
    // upload. False would send the caller to the path for textures without storage, and glTexImage
    // is an error on an immutable texture.
    const void* pixels = r.compressed ? nullptr : RestorablePixels(r, volume ? static_cast<i32>(r.depth) : 1);
    if (!pixels)
        return true;
    SEs3Host* h = GetEs3Host();
    // A recorded alignment of 0 is no legal value for GL, so 1 is used, meaning tightly packed
    // rows.
    GX_RESTORE_CALL(h, glPixelStorei, GL_UNPACK_ALIGNMENT, static_cast<GLint>(r.unpackAlignment ? r.unpackAlignment : 1));
    const GLint level = static_cast<GLint>(r.level);
    const GLsizei w = static_cast<GLsizei>(r.width), ht = static_cast<GLsizei>(r.height);
    if (volume)
        GX_RESTORE_CALL(h, glTexSubImage3D, r.target, level, 0, 0, 0, w, ht, static_cast<GLsizei>(r.depth), r.format,
                        r.type, pixels);
    else
        GX_RESTORE_CALL(h, glTexSubImage2D, r.target, level, 0, 0, w, ht, r.format, r.type, pixels);
    CheckContextStateError(target);
    return true;
}

bool SetEs3UniformValue(i32 location, const CEs2UniformRecord& r)
{
    // The range test relies on the ES3 kinds being numbered in one run from kEs3Uints to
    // kEs3Matrix4x3. The default case of the matrix switch relies on it as well, since it stands
    // for the last of them.
    if (r.kind < kEs3Uints || r.kind > kEs3Matrix4x3)
        return false;
    SEs3Host* h = GetEs3Host();
    const u32 c = r.componentCount;
    if (r.kind == kEs3Uints) {
        // The array count is derived from the stored values: 8 ints with 4 components give 2
        // elements. A component count of 0 gives 0 instead of a division by zero.
        const GLsizei n = static_cast<GLsizei>(c ? r.ints.GetCount() / c : 0);
        const GLuint* v = reinterpret_cast<const GLuint*>(r.ints.GetData());
        // An empty record counts as handled although no GL call is made, because its kind belongs
        // here.
        if (n == 0)
            return true;
        switch (c) {
        case 1: GX_RESTORE_CALL(h, glUniform1uiv, location, n, v); break;
        case 2: GX_RESTORE_CALL(h, glUniform2uiv, location, n, v); break;
        case 3: GX_RESTORE_CALL(h, glUniform3uiv, location, n, v); break;
        case 4: GX_RESTORE_CALL(h, glUniform4uiv, location, n, v); break;
        default: break;
        }
        return true;
    }
    // For matrices the component count is columns times rows: a 2x3 matrix has 6, so 12 floats are
    // 2 matrices.
    const GLsizei n = static_cast<GLsizei>(c ? r.floats.GetCount() / c : 0);
    const GLfloat* v = r.floats.GetData();
    if (n == 0)
        return true;
    // GL_FALSE is right whatever the trace passed, because NonSquareMatrixUniform has already
    // stored the values column by column.
    switch (r.kind) {
    case kEs3Matrix2x3: GX_RESTORE_CALL(h, glUniformMatrix2x3fv, location, n, GL_FALSE, v); break;
    case kEs3Matrix3x2: GX_RESTORE_CALL(h, glUniformMatrix3x2fv, location, n, GL_FALSE, v); break;
    case kEs3Matrix2x4: GX_RESTORE_CALL(h, glUniformMatrix2x4fv, location, n, GL_FALSE, v); break;
    case kEs3Matrix4x2: GX_RESTORE_CALL(h, glUniformMatrix4x2fv, location, n, GL_FALSE, v); break;
    case kEs3Matrix3x4: GX_RESTORE_CALL(h, glUniformMatrix3x4fv, location, n, GL_FALSE, v); break;
    default: GX_RESTORE_CALL(h, glUniformMatrix4x3fv, location, n, GL_FALSE, v); break;
    }
    return true;
}
