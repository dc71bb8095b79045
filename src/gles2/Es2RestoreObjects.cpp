// The object steps of the ES2 context-state restore: shaders, textures,
// buffers, renderbuffers and framebuffers, vertex arrays. `target` is the
// state to push, `current` the one applied last; the object-name maps hold
// the live names of `current`'s objects.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gl/Es2ObjectMaps.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlElementBuffers.h"
#include "gl/GlImageLimits.h"
#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2RestoreSteps.h"
#include "gles2/Es2Restore.h"
#include "state/Es2AnalysisState.h"

namespace {

// What the name maps for buffers, renderbuffers, framebuffers and vertex arrays answer for a
// recorded name they do not hold. Texture lookups are tested against 0 instead.
const u32 kNoName = kRestoreNoName;

bool Contains(const std::vector<u32>& names, u32 name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Texture name 0 is the default texture: it is never generated or mapped.
u32 LiveTexture(u32 recorded) { return recorded == 0 ? 0 : CEs2ObjectMaps::GetTexture(recorded); }

// ---- shaders ----

void ReleaseTrackedShader(CEs2AnalysisState& current, u32 name)
{
    // Takes one attachment off the tracked shader. With a count of 2 it drops to 1 and the shader
    // stays; with 1 or 0 the record and the map entry both go. No GL call is made here: the caller
    // deletes the program that holds the shader.
    CEs2ShaderRecord* shader = current.shaders.Find(name);
    if (!shader)
        return;
    if (shader->attachCount <= 1) {
        current.shaders.Erase(name);
        CEs2ObjectMaps::RemoveShader(name);
    } else {
        --shader->attachCount;
    }
}

// A shader `current` marks delete-pending but `target` does not: the first
// program holding it is dropped with it, and the shader step makes it anew.
void DropPendingShader(CEs2AnalysisState& target, CEs2AnalysisState& current, u32 name)
{
    SEs2Host* h = GetEs2Host();
    CheckContextStateError(target);
    // GL only flags a program for deletion while it is in use, so none may be current when
    // glDeleteProgram comes. The map's note of the current program is reset with it.
    GX_RESTORE_CALL(h, glUseProgram, 0);
    CEs2ObjectMaps::UseProgram(0, 0);
    for (i32 p = 0; p < current.programs.GetCount(); ++p) {
        const u32 programName = current.programs.KeyAt(p);
        // A copy, so that the fields read below do not depend on the record while `current` is
        // being changed.
        const CEs2ProgramRecord program = *current.programs.ValueAt(p);
        if (program.vertexShader != name && program.fragmentShader != name)
            continue;
        ReleaseTrackedShader(current, name);
        // The shader on the program's other side, which loses this attachment too. With vertex
        // shader 3 and fragment shader 4, dropping 4 gives 3 here, and dropping 3 gives 4; 0 means
        // that side is empty.
        const u32 other = program.fragmentShader == name ? program.vertexShader : program.fragmentShader;
        if (other != 0)
            ReleaseTrackedShader(current, other);
        // A program already marked for deletion gets no second glDeleteProgram: GL lets it go once
        // it is no longer in use.
        if (!program.deletePending) {
            if (const CEs2ProgramEntry* entry = CEs2ObjectMaps::GetProgram(programName))
                GX_RESTORE_CALL(h, glDeleteProgram, entry->liveName);
            CEs2ObjectMaps::RemoveProgram(programName);
        }
        // Erasing shifts what the index `p` refers to, so the loop has to end right after it.
        current.programs.Erase(programName);
        CheckContextStateError(target);
        break;
    }
    CheckContextStateError(target);
}

// A null length array tells GL that the source ends at its NUL, which `c_str()` provides. The
// string belongs to the record, and GL copies it during the call.
void SourceAndCompile(SEs2Host* h, u32 live, const CEs2ShaderRecord& shader)
{
    const GLchar* text = shader.source.c_str();
    GX_RESTORE_CALL(h, glShaderSource, live, 1, &text, nullptr);
    GX_RESTORE_CALL(h, glCompileShader, live);
}

// ---- textures ----

// Two image records hold the same image; without pixels, of the same target
// and depth too.
bool SameImage(const CEs2TexImageRecord& a, const CEs2TexImageRecord& b)
{
    return SameImageBlock(a, b) && (a.data != nullptr || (a.target == b.target && a.depth == b.depth));
}

// Makes sure the texture has a live name, binds it and specifies one image level. The texture
// stays bound and the unpack alignment stays changed afterwards; the end of the texture step and
// the fixed-function step put both right.
void UploadImage(const CEs2AnalysisState& target, const CEs2TexImageRecord& r)
{
    SEs2Host* h = GetEs2Host();
    u32 live = LiveTexture(r.texture);
    // A live name of 0 for a recorded name other than 0 means the texture is not mapped yet. It is
    // generated once and filed, so the texture's further levels land in the same object.
    if (live == 0 && r.texture != 0) {
        if (h->glGenTextures)
            h->glGenTextures(1, &live);
        CEs2ObjectMaps::SetTexture(r.texture, live);
    }
    GX_RESTORE_CALL(h, glBindTexture, r.bindTarget, live);
    // A record without width and height still gets its texture generated and bound, but no
    // storage.
    if (static_cast<i32>(r.width) <= 0 && static_cast<i32>(r.height) <= 0)
        return;
    // The limits playback applies: the driver never sees sizes above them.
    if (!TextureFitsLimits(HostLimitQueries(h), "restored image", r.target, static_cast<i32>(r.width),
                           static_cast<i32>(r.height), r.depth ? static_cast<i32>(r.depth) : 1) ||
        g_es3RestoreSteps.uploadStorageImage(target, r))
        return;
    // The recorded pixels are laid out with the alignment of their own upload, which need not be
    // the one now set in the context. 0 means none was recorded.
    if (r.unpackAlignment != 0)
        GX_RESTORE_CALL(h, glPixelStorei, GL_UNPACK_ALIGNMENT, static_cast<GLint>(r.unpackAlignment));
    const GLsizei w = static_cast<GLsizei>(r.width), ht = static_cast<GLsizei>(r.height);
    const GLint level = static_cast<GLint>(r.level), border = static_cast<GLint>(r.border);
    // The internal format the image was specified with: a sized one (a render
    // target of GL_RGBA16F, a GL_R8 plane) differs from its format word.
    const GLint internalformat = static_cast<GLint>(r.internalformat ? r.internalformat : r.format);
    if (!r.compressed) {
        // The cube map faces are consecutive values above GL_TEXTURE_CUBE_MAP, so one range test
        // covers them.
        if (r.target == GL_TEXTURE_2D || (r.target >= GL_TEXTURE_CUBE_MAP && r.target <= 0x851A)) {
            GX_RESTORE_CALL(h, glTexImage2D, r.target, level, internalformat, w, ht, border, r.format, r.type,
                            RestorablePixels(r, 1));
        } else if (r.target == GL_TEXTURE_3D || r.target == GL_TEXTURE_2D_ARRAY) {
            SEs3Host* es3 = GetEs3Host();
            GX_RESTORE_CALL(es3, glTexImage3D, r.target, level, internalformat, w, ht, static_cast<GLsizei>(r.depth),
                            border, r.format, r.type, RestorablePixels(r, static_cast<i32>(r.depth)));
        }
        CheckContextStateError(target);
    } else if (r.data != nullptr && r.GetUsableSize() != 0) {
        GX_RESTORE_CALL(h, glCompressedTexImage2D, r.target, level, r.format, w, ht, border,
                        static_cast<GLsizei>(r.GetUsableSize()), r.data);
        CheckContextStateError(target);
    }
}

// After the levels of a texture that had mipmaps generated: the chain again,
// from the level 0 the restore left.
void RegenerateMipmaps(const CEs2AnalysisState& target, const CEs2FaceMap& faces)
{
    // Looks for face 0 and level 0 by key, so a texture without a base level is left alone. This
    // must come after the uploads, because glGenerateMipmap builds the higher levels from level 0.
    const CEs2LevelMap* levels = faces.Find(0);
    const CEs2TexImageRecord* first = levels ? levels->Find(0) : nullptr;
    if (!first || !first->mipmapped || first->bindTarget == 0)
        return;
    SEs2Host* h = GetEs2Host();
    GX_RESTORE_CALL(h, glBindTexture, first->bindTarget, LiveTexture(first->texture));
    GX_RESTORE_CALL(h, glGenerateMipmap, first->bindTarget);
    CheckContextStateError(target);
}

// The unpack layout of ES3 the live context holds is none of the records':
// their pixels are tight. Set only where one of the two states knows one, so
// that an ES2-only context never sees the ES3 names.
void SetUnpackLayout(const CEs2AnalysisState& target, const CEs2AnalysisState& current, const SUnpackLayout& layout)
{
    // The texture step calls this twice: with the defaults before the uploads, and with the
    // target's own layout after them.
    if (target.unpackLayout.IsDefault() && current.unpackLayout.IsDefault())
        return;
    SEs2Host* h = GetEs2Host();
    for (u32 k = 0; k < SUnpackLayout::kCount; ++k)
        GX_RESTORE_CALL(h, glPixelStorei, SUnpackLayout::kParams[k], static_cast<GLint>(layout.values[k]));
    CheckContextStateError(target);
}

void RestoreSamplerWords(const CEs2AnalysisState& target, const CEs2FaceMap& faces)
{
    // Takes the first record by position, not by key, and gives up unless it is level 0, the
    // record whose sampler words are used for the whole texture.
    const CEs2LevelMap* levels = faces.ValueAt(0);
    const CEs2TexImageRecord* first = levels ? levels->ValueAt(0) : nullptr;
    if (!first || first->level != 0)
        return;
    SEs2Host* h = GetEs2Host();
    GX_RESTORE_CALL(h, glBindTexture, first->bindTarget, LiveTexture(first->texture));
    // An ES2 context gets just the first four parameters, so those entries of `kSamplerParams`
    // have to be names ES2 accepts. New ones belong after them.
    const u32 count = target.contextVersion == 3 ? CEs2TexImageRecord::kSamplerCount : 4;
    for (u32 k = 0; k < count; ++k) {
        GX_RESTORE_CALL(h, glTexParameteri, first->bindTarget, CEs2TexImageRecord::kSamplerParams[k],
                        static_cast<GLint>(first->sampler[k]));
        CheckContextStateError(target);
    }
}

// Whether an image of `current` named like r holds r's image; notes the
// textures of `current` that `target` still names.
bool FindImage(const CEs2AnalysisState& current, const CEs2TexImageRecord& r, std::vector<u32>& kept)
{
    // The search does not end at the first match: `break` leaves the level loop alone, and the
    // other textures and faces are still visited. The caller needs `kept` filled as well as the
    // answer, since textures missing from it are deleted.
    bool found = false;
    for (i32 t = 0; t < current.textures.GetCount(); ++t) {
        const u32 name = current.textures.KeyAt(t);
        const CEs2FaceMap* faces = current.textures.ValueAt(t);
        if (name == 0 || !faces)
            continue;
        for (i32 f = 0; f < faces->GetCount(); ++f) {
            const CEs2LevelMap* levels = faces->ValueAt(f);
            for (i32 l = 0; levels && l < levels->GetCount(); ++l) {
                const CEs2TexImageRecord* c = levels->ValueAt(l);
                if (c->texture != r.texture)
                    continue;
                if (!Contains(kept, name))
                    kept.push_back(name);
                if (SameImage(*c, r)) {
                    found = true;
                    break;
                }
            }
        }
    }
    return found;
}

// ---- framebuffers ----

bool RestoreAttachment(GLenum point, const CEs2AttachmentRecord& a, u32 samples)
{
    // Answers whether the record named an attachment at all, not whether GL accepted it. An empty
    // record gives false and leaves the point untouched, which lets the caller try the combined
    // depth-stencil point first.
    SEs2Host* h = GetEs2Host();
    // Layered attachments are taken first because they share the object type GL_TEXTURE with the
    // plain ones below but need the ES3 call that takes a layer.
    if (a.objectType == GL_TEXTURE && a.layered) {
        GX_RESTORE_CALL(GetEs3Host(), glFramebufferTextureLayer, GL_FRAMEBUFFER, point, LiveTexture(a.object),
                        static_cast<GLint>(a.level), static_cast<GLint>(a.layer));
        return true;
    }
    if (a.objectType == GL_TEXTURE) {
        const GLuint live = LiveTexture(a.object);
        // A record without a texture target is treated as a plain 2D texture.
        const GLenum textarget = a.textarget ? a.textarget : GL_TEXTURE_2D;
        // Samples are honoured only where the host has the multisample entry point. Otherwise the
        // same texture level is attached without them, so the framebuffer is still given its
        // image.
        if (samples != 0 && h->glFramebufferTexture2DMultisampleHUX)
            h->glFramebufferTexture2DMultisampleHUX(GL_FRAMEBUFFER, point, textarget, live,
                                                    static_cast<GLint>(a.level), static_cast<GLsizei>(samples));
        else
            GX_RESTORE_CALL(h, glFramebufferTexture2D, GL_FRAMEBUFFER, point, textarget, live,
                            static_cast<GLint>(a.level));
        return true;
    }
    if (a.objectType == GL_RENDERBUFFER) {
        GX_RESTORE_CALL(h, glFramebufferRenderbuffer, GL_FRAMEBUFFER, point, GL_RENDERBUFFER,
                        CEs2ObjectMaps::GetRenderbuffer(a.object));
        return true;
    }
    return false;
}

bool HasFramebufferRecord(const CEs2AnalysisState& state, u32 name)
{
    return state.framebuffers.Find(name) != nullptr;
}

void BindVertexArray(const CEs2AnalysisState& state, u32 live)
{
    // The context version decides between the ES3 call and the vertex-array extension of ES2.
    // GetOrGenLiveVertexArray makes the same choice, so a name is bound by the interface that
    // generated it.
    if (state.contextVersion == 3)
        GX_RESTORE_CALL(GetEs3Host(), glBindVertexArray, live);
    else
        GX_RESTORE_CALL(GetEs2Host(), glBindVertexArrayOES, live);
}

}  // namespace

// ---- name lookups ----

u32 GetOrGenLiveBuffer(const CEs2AnalysisState&, u32 recorded)
{
    // The map's lookup and store are handed over as functions together with the GL generator, so
    // the buffer, renderbuffer and framebuffer versions differ only in these three arguments.
    return GetOrGenLiveName(recorded, CEs2ObjectMaps::GetBuffer, CEs2ObjectMaps::SetBuffer, GetEs2Host()->glGenBuffers);
}

u32 GetOrGenLiveRenderbuffer(const CEs2AnalysisState&, u32 recorded)
{
    return GetOrGenLiveName(recorded, CEs2ObjectMaps::GetRenderbuffer, CEs2ObjectMaps::SetRenderbuffer,
                    GetEs2Host()->glGenRenderbuffers);
}

u32 GetOrGenLiveFramebuffer(const CEs2AnalysisState&, u32 recorded)
{
    return GetOrGenLiveName(recorded, CEs2ObjectMaps::GetFramebuffer, CEs2ObjectMaps::SetFramebuffer,
                    GetEs2Host()->glGenFramebuffers);
}

// Without a way to generate one (no ES3 entry point, no vertex-array
// extension) the name stays unmapped and 0 is answered: nothing is bound.
u32 GetOrGenLiveVertexArray(const CEs2AnalysisState& state, u32 recorded)
{
    u32 live = CEs2ObjectMaps::GetVertexArray(recorded);
    if (live != kNoName)
        return live;
    // `live` holds the no-name marker at this point and is cleared, so the marker is not filed as
    // a live name if the driver writes nothing.
    live = 0;
    if (state.contextVersion == 3) {
        SEs3Host* es3 = GetEs3Host();
        if (!es3->glGenVertexArrays)
            return 0;
        es3->glGenVertexArrays(1, &live);
    } else {
        SEs2Host* h = GetEs2Host();
        if (!h->glGenVertexArraysOES)
            return 0;
        h->glGenVertexArraysOES(1, &live);
    }
    // Filed right away, so the next lookup of this recorded name returns the same array instead of
    // generating another.
    CEs2ObjectMaps::SetVertexArray(recorded, live);
    return live;
}

// ---- steps ----

// Two shaders are the same when name and source identity agree; the text
// itself is not compared.
void RestoreEs2Shaders(CEs2AnalysisState& target, CEs2AnalysisState& current)
{
    SEs2Host* h = GetEs2Host();
    CheckContextStateError(target);
    // Recorded names of `current`'s shaders kept as they are, and of those
    // re-sourced (or dropped and made anew) here.
    std::vector<u32> matched, handled;
    for (i32 t = 0; t < target.shaders.GetCount(); ++t) {
        const u32 name = target.shaders.KeyAt(t);
        const CEs2ShaderRecord& shader = *target.shaders.ValueAt(t);
        // `found` means the live shader can stay; `changed` means the same name now has another
        // source and its live object is used again. With both false the shader is created.
        bool found = false, changed = false;
        for (i32 c = 0; c < current.shaders.GetCount(); ++c) {
            if (current.shaders.KeyAt(c) != name)
                continue;
            const CEs2ShaderRecord& old = *current.shaders.ValueAt(c);
            if (old.sourceAddress == shader.sourceAddress) {
                // Only one combination fails: pending in `current` but not in the target, which GL
                // cannot undo. A shader that becomes pending in the target, 0 -> 1, is kept as it
                // is.
                if (old.deletePending == shader.deletePending || !old.deletePending) {
                    if (Contains(matched, name))
                        return;
                    matched.push_back(name);
                    found = true;
                } else {
                    DropPendingShader(target, current, name);
                    // Leaves `found` and `changed` false, so the shader is created anew below. The
                    // name goes into `handled` because its record may survive in `current` with a
                    // lower attach count, and the last loop would then delete the new shader.
                    handled.push_back(name);
                }
            } else {
                handled.push_back(name);
                changed = true;
            }
            break;
        }
        if (found) {
            const CEs2ShaderEntry* entry = CEs2ObjectMaps::GetShader(name);
            if (!shader.deletePending && entry) {
                // A shader with the same source may still be uncompiled in the live context, for
                // instance when the seek goes from before its glCompileShader to after it. It is
                // compiled only if the target has it compiled and the driver says it is not.
                GLint compiled = 0;
                CheckContextStateError(target);
                GX_RESTORE_CALL(h, glGetShaderiv, entry->liveName, GL_COMPILE_STATUS, &compiled);
                CheckContextStateError(target);
                if (shader.compiled && !compiled)
                    SourceAndCompile(h, entry->liveName, shader);
            }
        } else {
            u32 live = 0;
            // New source goes into the existing live object, so programs that have it attached
            // keep their attachment.
            if (changed) {
                const CEs2ShaderEntry* entry = CEs2ObjectMaps::GetShader(name);
                if (!entry)
                    continue;
                live = entry->liveName;
            } else {
                // A shader known only from an attach or a compile has no type to create it with.
                if (shader.type != GL_VERTEX_SHADER && shader.type != GL_FRAGMENT_SHADER)
                    continue;
                live = h->glCreateShader ? h->glCreateShader(shader.type) : 0;
                // A new entry starts with no attachments counted, but takes over the target's
                // delete-pending mark.
                CEs2ObjectMaps::SetShader(name, live, 0, shader.deletePending, shader.type);
            }
            CheckContextStateError(target);
            // A shader that was created but never given a source stays empty and is not compiled.
            if (shader.source.length() != 0)
                SourceAndCompile(h, live, shader);
        }
        CheckContextStateError(target);
    }
    // What is left was neither kept nor reworked above, so the target does not know it or could
    // not use it. Its live object and its map entry go together, which frees the recorded name for
    // a later creation.
    for (i32 c = 0; c < current.shaders.GetCount(); ++c) {
        const u32 name = current.shaders.KeyAt(c);
        if (Contains(matched, name) || Contains(handled, name))
            continue;
        if (const CEs2ShaderEntry* entry = CEs2ObjectMaps::GetShader(name)) {
            GX_RESTORE_CALL(h, glDeleteShader, entry->liveName);
            CEs2ObjectMaps::RemoveShader(name);
        }
        CheckContextStateError(target);
    }
}

void RestoreEs2Textures(CEs2AnalysisState& target, CEs2AnalysisState& current)
{
    SEs2Host* h = GetEs2Host();
    CheckContextStateError(target);
    // The records' pixels are tightly packed, so the row and skip settings must be at their
    // defaults during the uploads.
    SetUnpackLayout(target, current, SUnpackLayout());
    std::vector<u32> kept;
    for (i32 t = 0; t < target.textures.GetCount(); ++t) {
        const CEs2FaceMap* faces = target.textures.ValueAt(t);
        // Asked once per texture, before its images. A true answer means the storage is new, so
        // the old contents are gone and the images are uploaded even where both states agree.
        const bool newStorage = g_es3RestoreSteps.storage(target, current, target.textures.KeyAt(t));
        for (i32 f = 0; faces && f < faces->GetCount(); ++f) {
            const CEs2LevelMap* levels = faces->ValueAt(f);
            for (i32 l = 0; levels && l < levels->GetCount(); ++l) {
                const CEs2TexImageRecord& image = *levels->ValueAt(l);
                // FindImage has to stay the left operand: it also notes the texture in `kept`, and
                // testing `newStorage` first would skip that and let the loop below delete the
                // texture.
                if (!FindImage(current, image, kept) || newStorage)
                    UploadImage(target, image);
                CheckContextStateError(target);
            }
        }
        if (faces) {
            // The mipmap chain and the sampler words belong to the whole texture, so they follow
            // once its levels are in place.
            RegenerateMipmaps(target, *faces);
            RestoreSamplerWords(target, *faces);
        }
    }
    SetUnpackLayout(target, current, target.unpackLayout);
    // Removes the textures of `current` that no target image named. This comes before the units
    // are bound, because GL sets a binding back to 0 when its texture is deleted.
    for (i32 t = 0; t < current.textures.GetCount(); ++t) {
        const u32 name = current.textures.KeyAt(t);
        if (name == 0 || Contains(kept, name))
            continue;
        GLuint live = CEs2ObjectMaps::GetTexture(name);
        if (live != 0) {
            GX_RESTORE_CALL(h, glDeleteTextures, 1, &live);
            CEs2ObjectMaps::RemoveTexture(name);
        }
    }
    // The uploads, mipmaps and sampler words above bound textures on whatever unit was active, so
    // the bindings of the units the target uses are set again here.
    const u32 units = target.GetTextureUnitsUsed();
    for (u32 u = 0; u < units; ++u) {
        GX_RESTORE_CALL(h, glActiveTexture, GL_TEXTURE0 + u);
        GX_RESTORE_CALL(h, glBindTexture, GL_TEXTURE_2D, LiveTexture(target.texture2D[u]));
        GX_RESTORE_CALL(h, glBindTexture, GL_TEXTURE_CUBE_MAP, LiveTexture(target.textureCube[u]));
        // The ES3 targets only where something was bound to them, as above.
        for (const GLenum volume : {GL_TEXTURE_3D, GL_TEXTURE_2D_ARRAY}) {
            const u32* bound = target.GetTextureBinding(volume, u);
            const u32* live = current.GetTextureBinding(volume, u);
            // A binding only `current` has must be cleared as well: with 0 in the target and 5 in
            // `current`, texture 0 is bound. With 0 in both, an ES2-only context is not given the
            // ES3 target.
            if (*bound != 0 || *live != 0)
                GX_RESTORE_CALL(h, glBindTexture, volume, LiveTexture(*bound));
        }
    }
    // The tracked value is already a GL_TEXTURE0-based enum, unlike the loop index above. It is
    // set last because the loop moves the active unit.
    GX_RESTORE_CALL(h, glActiveTexture, target.activeTexture);
    CheckContextStateError(target);
}

// Buffers only `current` holds stay alive; the buffer bound last stays bound
// (the vertex-array step binds what the target binds).
void RestoreEs2Buffers(CEs2AnalysisState& target, CEs2AnalysisState& current)
{
    SEs2Host* h = GetEs2Host();
    CheckContextStateError(target);
    for (i32 b = 0; b < target.buffers.GetCount(); ++b) {
        const u32 name = target.buffers.KeyAt(b);
        const CBufferRecord& buffer = *target.buffers.ValueAt(b);
        // Buffer 0 is no object the driver could hold.
        if (name == 0)
            continue;
        const CBufferRecord* old = current.buffers.Find(name);
        // A store that both states describe alike is not uploaded again; the live buffer is taken
        // to hold it still.
        if (old && SameBufferStore(*old, buffer))
            continue;
        const u32 live = GetOrGenLiveBuffer(target, name);
        const GLsizeiptr size = RestoreBufferStore(h, buffer, live);
        // The size table is kept by live name. It has to hear of stores made here as well, or its
        // size for this buffer would be the one from before the seek.
        Es2BufferSizes().NoteBufferData(live, size, buffer.usage);
    }
    CheckContextStateError(target);
}

void RestoreEs2Framebuffers(CEs2AnalysisState& target, CEs2AnalysisState& current)
{
    SEs2Host* h = GetEs2Host();
    CheckContextStateError(target);
    for (i32 r = 0; r < target.renderbuffers.GetCount(); ++r) {
        const CEs2RenderbufferRecord& rb = *target.renderbuffers.ValueAt(r);
        const u32 name = target.renderbuffers.KeyAt(r);
        // Read before the next line, which maps the name if it was not. A renderbuffer generated
        // just now has no storage, even when both records agree.
        const bool mapped = CEs2ObjectMaps::GetRenderbuffer(name) != kNoName;
        const u32 live = GetOrGenLiveRenderbuffer(target, name);
        // A renderbuffer that was never bound has a name but no storage to give, so generating the
        // name is enough.
        if (!rb.bound)
            continue;
        GX_RESTORE_CALL(h, glBindRenderbuffer, GL_RENDERBUFFER, live);
        // Storage given again would drop what was drawn into it.
        const CEs2RenderbufferRecord* old = current.renderbuffers.Find(name);
        // Storage is left alone only if the live object existed already and size, format and
        // samples agree. A 1024x768 buffer that stays 1024x768 with the same format keeps its
        // contents; a change in one of these specifies it again.
        if (mapped && old && old->bound && old->width == rb.width && old->height == rb.height &&
            old->internalformat == rb.internalformat && old->samples == rb.samples)
            continue;
        const GLsizei w = static_cast<GLsizei>(rb.width), ht = static_cast<GLsizei>(rb.height);
        // Sizes above the host's limits are kept from the driver, and the renderbuffer is then
        // left without new storage.
        if (!RenderbufferFitsLimits(HostLimitQueries(h), "restored renderbuffer", w, ht))
            continue;
        // The extension is preferred for multisampled storage, then the ES3 call. Without samples
        // the plain call is used, and a format of 0 means no storage was ever specified.
        if (rb.samples != 0 && h->glRenderbufferStorageMultisampleHUX)
            h->glRenderbufferStorageMultisampleHUX(GL_RENDERBUFFER, static_cast<GLsizei>(rb.samples),
                                                   rb.internalformat, w, ht);
        else if (rb.samples != 0)
            GX_RESTORE_CALL(GetEs3Host(), glRenderbufferStorageMultisample, GL_RENDERBUFFER,
                            static_cast<GLsizei>(rb.samples), rb.internalformat, w, ht);
        else if (rb.internalformat != 0)
            GX_RESTORE_CALL(h, glRenderbufferStorage, GL_RENDERBUFFER, rb.internalformat, w, ht);
    }
    CheckContextStateError(target);
    for (i32 f = 0; f < target.framebuffers.GetCount(); ++f) {
        const u32 name = target.framebuffers.KeyAt(f);
        CEs2FramebufferRecord& fb = *target.framebuffers.ValueAt(f);
        const u32 live = GetOrGenLiveFramebuffer(target, name);
        CheckContextStateError(target);
        if (name == 0)
            continue;
        if (fb.bound) {
            // Attachments go to the framebuffer that is bound, so it is bound before them. The
            // textures and renderbuffers they name were given live names in earlier steps.
            GX_RESTORE_CALL(h, glBindFramebuffer, GL_FRAMEBUFFER, live);
            CheckContextStateError(target);
            for (i32 c = 0; c < fb.GetColorAttachmentCount(); ++c)
                RestoreAttachment(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(c), fb.colors[c], fb.samples);
            // The combined point comes first. Only if the record has nothing there are depth and
            // stencil attached one by one, because the combined point sets both and would
            // otherwise be overwritten.
            if (!RestoreAttachment(GL_DEPTH_STENCIL_ATTACHMENT, fb.depthStencil, fb.samples)) {
                RestoreAttachment(GL_DEPTH_ATTACHMENT, fb.depth, fb.samples);
                RestoreAttachment(GL_STENCIL_ATTACHMENT, fb.stencil, fb.samples);
            }
        }
        if (fb.GetDrawBufferCount() > 0)
            GX_RESTORE_CALL(GetEs3Host(), glDrawBuffers, static_cast<GLsizei>(fb.GetDrawBufferCount()),
                            fb.GetDrawBuffers());
    }
    CheckContextStateError(target);
    for (i32 f = 0; f < current.framebuffers.GetCount(); ++f) {
        const u32 name = current.framebuffers.KeyAt(f);
        // The window's framebuffer, recorded as 0, is no object to delete, and those the target
        // still describes stay.
        if (name == 0 || HasFramebufferRecord(target, name))
            continue;
        GLuint live = CEs2ObjectMaps::GetFramebuffer(name);
        GX_RESTORE_CALL(h, glDeleteFramebuffers, 1, &live);
        // The target must not ask for a framebuffer that was just deleted, so its own record is
        // changed to the default one before the bind below reads it.
        if (name == target.boundFramebuffer)
            target.boundFramebuffer = 0;
    }
    // The loop above leaves its last framebuffer bound, so the target's binding is set once the
    // attachments are done.
    GX_RESTORE_CALL(h, glBindFramebuffer, GL_FRAMEBUFFER, CEs2ObjectMaps::GetFramebuffer(target.boundFramebuffer));
    if (target.boundFramebuffer != 0)
        GX_RESTORE_CALL(h, glBindRenderbuffer, GL_RENDERBUFFER,
                        CEs2ObjectMaps::GetRenderbuffer(target.boundRenderbuffer));
    CheckContextStateError(target);
}

// Attributes are restored by their recorded index, through the current
// program's attribute locations like the players'. An attribute without an
// array buffer gets its recorded pointer, as the full playback gives it: every
// draw kind then points it at its recorded block (or keeps it from the draw),
// whatever layout the draw's blocks have.
void RestoreEs2VertexArrays(CEs2AnalysisState& target, CEs2AnalysisState& current)
{
    SEs2Host* h = GetEs2Host();
    for (i32 v = 0; v < target.vertexArrays.GetCount(); ++v) {
        const CEs2VertexArrayRecord& array = *target.vertexArrays.ValueAt(v);
        // Attribute pointers, their enables and the element buffer are state of the bound vertex
        // array, so it has to be bound before they are set.
        BindVertexArray(target, GetOrGenLiveVertexArray(target, target.vertexArrays.KeyAt(v)));
        for (i32 a = 0; a < array.attribs.GetCount(); ++a) {
            const CEs2VertexAttribRecord& attrib = *array.attribs.ValueAt(a);
            // The record is keyed by the recorded index, while the GL calls below take the live
            // one.
            const GLuint index = Es2LiveAttrib(array.attribs.KeyAt(a));
            // glVertexAttribPointer takes over the buffer bound to GL_ARRAY_BUFFER at that moment,
            // so the attribute's own buffer is bound first. With a buffer the pointer is an offset
            // into it.
            GX_RESTORE_CALL(h, glBindBuffer, GL_ARRAY_BUFFER, GetOrGenLiveBuffer(target, attrib.buffer));
            CheckContextStateError(target);
            const void* pointer = Es2RecordedPointer(attrib.pointer);
            // The ES3 step is asked first and answers true when it has set the attribute itself.
            // Otherwise the plain call is made, unless size and type are both 0, which marks an
            // attribute whose pointer was never given.
            if (!g_es3RestoreSteps.attribArray(target, current, index, attrib, pointer) &&
                (attrib.size != 0 || attrib.type != 0)) {
                GX_RESTORE_CALL(h, glVertexAttribPointer, index, static_cast<GLint>(attrib.size), attrib.type,
                                static_cast<GLboolean>(attrib.normalized & 0xFF), static_cast<GLsizei>(attrib.stride),
                                pointer);
                CheckContextStateError(target);
            }
            // Set both ways, so an attribute left enabled in the live array is switched off if the
            // target has it disabled.
            if (attrib.enabled)
                GX_RESTORE_CALL(h, glEnableVertexAttribArray, index);
            else
                GX_RESTORE_CALL(h, glDisableVertexAttribArray, index);
        }
        // The element buffer is stored in the vertex array, so it is bound inside the loop while
        // this array is still the current one.
        GX_RESTORE_CALL(h, glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, GetOrGenLiveBuffer(target, array.elementArrayBuffer));
    }
    // The loop leaves its last array bound, so the target's own choice is bound after it. The
    // element buffer binding then comes from that array.
    BindVertexArray(target, GetOrGenLiveVertexArray(target, target.boundVertexArray));
    // A bound array with no record yet holds the defaults.
    if (!target.vertexArrays.Find(target.boundVertexArray))
        GX_RESTORE_CALL(h, glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, 0);
    // GL_ARRAY_BUFFER is the context's: bound last, as the target has it,
    // whatever the pointers and the uploads bound before.
    GX_RESTORE_CALL(h, glBindBuffer, GL_ARRAY_BUFFER, GetOrGenLiveBuffer(target, target.arrayBuffer));
}
