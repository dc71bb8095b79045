// The program step of the ES2 context-state restore: programs whose shaders
// changed, or that only `current` holds, are deleted; every program of
// `target` gets its shaders, attribute bindings, a new link, its uniform
// values and generic attribute values again; `target`'s current program is
// made current last.
#include <vector>

#include "core/Log.h"
#include "gl/Es2ObjectMaps.h"
#include "gl/GlBufferSizes.h"
#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2RestoreSteps.h"
#include "gles2/Es2Restore.h"
#include "state/Es2AnalysisState.h"

namespace {

// A map entry whose live name is this value has no driver object behind it, so the pass that
// deletes programs `target` lacks skips it and leaves the entry in the maps.
const u32 kNoName = 0xFFFFFFFFu;

// Asks the driver first, because glDeleteProgram on a name that is not a program raises a GL
// error. Nothing is deleted either when glIsProgram itself is not loaded.
void DeleteLiveProgram(SEs2Host* h, u32 live)
{
    if (h->glIsProgram && h->glIsProgram(live) == GL_TRUE)
        GX_RESTORE_CALL(h, glDeleteProgram, live);
}

// One uniform's value, never reading past the values kept: m items of c
// components each.
void SetUniformValue(SEs2Host* h, GLint loc, const CEs2UniformRecord& r)
{
    // The ES3 step gets the first try; when it answers true, the value has been dealt with and
    // nothing is sent here.
    if (g_es3RestoreSteps.uniformValue(loc, r))
        return;
    // Must not be 0, since both counts below are divided by it; the caller checks this before
    // calling.
    const u32 c = r.componentCount;
    if (r.kind == CEs2UniformRecord::kInts) {
        const u32 count = r.ints.GetCount();
        // Whole items only: 7 ints with c = 3 give m = 2, so six values are sent and the odd one
        // is left out. Fewer values than one item give m = 0 and no call at all.
        const u32 m = count / c;
        const GLint* v = r.ints.GetData();
        if (m == 0)
            return;
        // One item goes through the scalar calls, more than one through the array calls with the
        // item count.
        if (m < 2) {
            switch (c) {
            case 1: GX_RESTORE_CALL(h, glUniform1i, loc, v[0]); break;
            case 2: GX_RESTORE_CALL(h, glUniform2i, loc, v[0], v[1]); break;
            case 3: GX_RESTORE_CALL(h, glUniform3i, loc, v[0], v[1], v[2]); break;
            case 4: GX_RESTORE_CALL(h, glUniform4i, loc, v[0], v[1], v[2], v[3]); break;
            default: break;
            }
        } else {
            const GLsizei n = static_cast<GLsizei>(m);
            switch (c) {
            case 1: GX_RESTORE_CALL(h, glUniform1iv, loc, n, v); break;
            case 2: GX_RESTORE_CALL(h, glUniform2iv, loc, n, v); break;
            case 3: GX_RESTORE_CALL(h, glUniform3iv, loc, n, v); break;
            case 4: GX_RESTORE_CALL(h, glUniform4iv, loc, n, v); break;
            default: break;
            }
        }
        return;
    }
    // Any other kind has no call here, so the uniform keeps the value the link gave it.
    if (r.kind != CEs2UniformRecord::kFloats && r.kind != CEs2UniformRecord::kMatrix)
        return;
    const u32 count = r.floats.GetCount();
    const u32 m = count / c;
    const GLfloat* v = r.floats.GetData();
    if (m == 0)
        return;
    const GLsizei n = static_cast<GLsizei>(m);
    // For a matrix, c is the number of floats in the whole matrix, so 4, 9 and 16 select the 2x2,
    // 3x3 and 4x4 calls. 32 floats with c = 16 give n = 2 matrices. The transpose argument stays
    // GL_FALSE, the only value ES2 accepts.
    if (r.kind == CEs2UniformRecord::kMatrix) {
        switch (c) {
        case 4: GX_RESTORE_CALL(h, glUniformMatrix2fv, loc, n, GL_FALSE, v); break;
        case 9: GX_RESTORE_CALL(h, glUniformMatrix3fv, loc, n, GL_FALSE, v); break;
        case 16: GX_RESTORE_CALL(h, glUniformMatrix4fv, loc, n, GL_FALSE, v); break;
        default: break;
        }
        return;
    }
    if (m < 2) {
        switch (c) {
        case 1: GX_RESTORE_CALL(h, glUniform1f, loc, v[0]); break;
        case 2: GX_RESTORE_CALL(h, glUniform2f, loc, v[0], v[1]); break;
        case 3: GX_RESTORE_CALL(h, glUniform3f, loc, v[0], v[1], v[2]); break;
        case 4: GX_RESTORE_CALL(h, glUniform4f, loc, v[0], v[1], v[2], v[3]); break;
        default: break;
        }
    } else {
        switch (c) {
        case 1: GX_RESTORE_CALL(h, glUniform1fv, loc, n, v); break;
        case 2: GX_RESTORE_CALL(h, glUniform2fv, loc, n, v); break;
        case 3: GX_RESTORE_CALL(h, glUniform3fv, loc, n, v); break;
        case 4: GX_RESTORE_CALL(h, glUniform4fv, loc, n, v); break;
        default: break;
        }
    }
}

// A generic attribute value, from the values kept only.
// The recorded index through the program's attribute locations, as the
// player's glVertexAttrib* calls take it.
void SetAttribValue(SEs2Host* h, u32 recorded, const CEs2AttribRecord& a)
{
    const u32 n = a.componentCount;
    // Checked before any element is read: a record with three components but two kept values sends
    // nothing rather than reading v[2].
    if (n < 1 || n > 4 || a.values.GetCount() < n)
        return;
    const GLfloat* v = a.values.GetData();
    const GLuint index = Es2LiveAttrib(recorded);
    switch (n) {
    case 1: GX_RESTORE_CALL(h, glVertexAttrib1f, index, v[0]); break;
    case 2: GX_RESTORE_CALL(h, glVertexAttrib2f, index, v[0], v[1]); break;
    case 3: GX_RESTORE_CALL(h, glVertexAttrib3f, index, v[0], v[1], v[2]); break;
    default: GX_RESTORE_CALL(h, glVertexAttrib4f, index, v[0], v[1], v[2], v[3]); break;
    }
}

// GL reads these bindings only at the program's next link; locations already in effect do not move
// until then. A null map ends the loop at once, and records not marked as bound are passed over.
void BindAttribLocations(SEs2Host* h, u32 live, const CEs2AttribMap* attribs)
{
    for (i32 i = 0; attribs && i < attribs->GetCount(); ++i) {
        const CEs2AttribRecord& a = *attribs->ValueAt(i);
        if (a.bound)
            GX_RESTORE_CALL(h, glBindAttribLocation, live, a.index, a.name.c_str());
    }
}

// A null entry counts as not pending, so a shader the maps do not know is detached like an
// ordinary one.
bool IsDeletePending(const CEs2ShaderEntry* shader) { return shader && shader->deletePending; }

// Detaches what the live program holds, keeping delete-pending shaders where
// they are; answers how many shaders it held.
GLsizei DetachShaders(SEs2Host* h, u32 program, u32 live, const CEs2ProgramRecord& p, const CEs2ShaderEntry* vs,
                      const CEs2ShaderEntry* fs)
{
    GLsizei count = 0;
    // Two slots are enough, as an ES2 program holds at most one vertex and one fragment shader.
    GLuint shaders[2] = {0, 0};
    GX_RESTORE_CALL(h, glGetAttachedShaders, live, 2, &count, shaders);
    // A newly created program holds none and returns here with 0; a negative count is answered as
    // 0 too.
    if (count < 1 || count > 2)
        return count < 0 ? 0 : count;
    GLint type = 0;
    GX_RESTORE_CALL(h, glGetShaderiv, shaders[0], GL_SHADER_TYPE, &type);
    GLuint vertex = 0, fragment = 0;
    if (count == 2) {
        // The driver may list the two shaders in either order. Only the first one's type is asked
        // for, and the second must then be the other type.
        vertex = type == GL_VERTEX_SHADER ? shaders[0] : shaders[1];
        fragment = type == GL_VERTEX_SHADER ? shaders[1] : shaders[0];
    } else if (type == GL_VERTEX_SHADER) {
        vertex = shaders[0];
    } else {
        fragment = shaders[0];
    }
    // GL frees a shader flagged for deletion as soon as no program holds it, so detaching a
    // pending one could destroy the object that the rebuild still needs.
    if (vertex != 0 && !IsDeletePending(vs)) {
        GX_RESTORE_CALL(h, glDetachShader, live, vertex);
        CEs2ObjectMaps::DetachShader(program, p.vertexShader);
    }
    if (fragment != 0 && !IsDeletePending(fs)) {
        GX_RESTORE_CALL(h, glDetachShader, live, fragment);
        CEs2ObjectMaps::DetachShader(program, p.fragmentShader);
    }
    return count;
}

}  // namespace

// The shaders must be restored before this runs, because attaching takes their live names from
// CEs2ObjectMaps; a shader with no entry there is simply not attached. The early returns end the
// whole step, including the generic attribute values and deletion marks, and leave in place what
// has been done up to then.
void RestoreEs2Programs(CEs2AnalysisState& target, CEs2AnalysisState& current)
{
    SEs2Host* h = GetEs2Host();
    const i32 targetCount = target.programs.GetCount();
    // `keep` is indexed like target.programs and `matched` like current.programs. Together they
    // carry the result of the compare pass: a kept program is reused by the rebuild, and an
    // unmatched one is deleted.
    std::vector<u8> keep(static_cast<size_t>(targetCount), 0);
    std::vector<u8> matched(static_cast<size_t>(current.programs.GetCount()), 0);

    // Compare.
    for (i32 t = 0; t < targetCount; ++t) {
        const u32 name = target.programs.KeyAt(t);
        const CEs2ProgramRecord& p = *target.programs.ValueAt(t);
        if (name == 0)
            continue;
        for (i32 c = 0; c < current.programs.GetCount(); ++c) {
            if (current.programs.KeyAt(c) != name)
                continue;
            const CEs2ProgramRecord& old = *current.programs.ValueAt(c);
            // Only the two shader names decide whether the live program can stay; links, bindings
            // and uniforms are set again for kept programs as well.
            if (old.vertexShader == p.vertexShader && old.fragmentShader == p.fragmentShader) {
                // Each record of `current` may pair with one record of `target`; a second pairing
                // ends the step.
                if (matched[c])
                    return;
                matched[c] = 1;
                keep[t] = 1;
            } else {
                // GL only flags a program for deletion while it is in use, so the context lets go
                // of it before the delete.
                GX_RESTORE_CALL(h, glUseProgram, 0);
                CEs2ObjectMaps::UseProgram(0, 0);
                const CEs2ProgramEntry* entry = CEs2ObjectMaps::GetProgram(name);
                if (!entry)
                    return;
                DeleteLiveProgram(h, entry->liveName);
                // With the mapping gone and keep[t] still 0, the rebuild creates a new live
                // program under this name. matched[c] stays 0 as well, so the next pass comes
                // across this record again and looks its name up anew.
                CEs2ObjectMaps::RemoveProgram(name);
            }
            break;
        }
    }
    CheckContextStateError(target);

    // Delete what `target` lacks.
    for (i32 c = 0; c < current.programs.GetCount(); ++c) {
        if (matched[c])
            continue;
        GX_RESTORE_CALL(h, glUseProgram, 0);
        CEs2ObjectMaps::UseProgram(0, 0);
        const u32 name = current.programs.KeyAt(c);
        const CEs2ProgramEntry* entry = name != 0 ? CEs2ObjectMaps::GetProgram(name) : nullptr;
        if (entry && entry->liveName != kNoName) {
            DeleteLiveProgram(h, entry->liveName);
            CEs2ObjectMaps::RemoveProgram(name);
        }
    }
    CheckContextStateError(target);

    // Rebuild; the last pass is the program current in `target`.
    for (i32 k = 0; targetCount > 0 && k <= targetCount; ++k) {
        CheckContextStateError(target);
        // With three programs k runs from 0 to 3: passes 0 to 2 rebuild the table's programs in
        // order, and pass 3 handles the current one again so that it is the one left in use.
        const bool last = k == targetCount;
        const u32 name = last ? target.currentProgram.program : target.programs.KeyAt(k);
        const CEs2ProgramRecord* tracked = last ? target.programs.Find(name) : target.programs.ValueAt(k);
        // The table's record of the current program: the copy taken at its
        // glUseProgram misses a later link or attach.
        const CEs2ProgramRecord& p = tracked ? *tracked : target.currentProgram;
        // Name 0 stands for no program, so there is nothing to build and the context is only told
        // to use none.
        if (name == 0) {
            GX_RESTORE_CALL(h, glUseProgram, 0);
            CEs2ObjectMaps::UseProgram(0, 1);
            continue;
        }
        u32 live = 0;
        // `last` has to be tested first: on the last pass k equals targetCount, one past the end
        // of `keep`. That pass creates nothing, as it relies on the mapping kept or made by an
        // earlier pass.
        if (last || keep[k]) {
            const CEs2ProgramEntry* entry = CEs2ObjectMaps::GetProgram(name);
            if (!entry)
                return;
            live = entry->liveName;
        } else {
            live = h->glCreateProgram ? h->glCreateProgram() : 0;
            CEs2ObjectMaps::SetProgram(name, live);
        }
        const CEs2ShaderEntry* fs = p.fragmentShader ? CEs2ObjectMaps::GetShader(p.fragmentShader) : nullptr;
        const CEs2ShaderEntry* vs = p.vertexShader ? CEs2ObjectMaps::GetShader(p.vertexShader) : nullptr;
        const GLsizei attached = DetachShaders(h, name, live, p, vs, fs);
        CheckContextStateError(target);
        // The detach may have erased a delete-pending entry: look again.
        fs = p.fragmentShader ? CEs2ObjectMaps::GetShader(p.fragmentShader) : nullptr;
        vs = p.vertexShader ? CEs2ObjectMaps::GetShader(p.vertexShader) : nullptr;
        // After a program held both shaders, a delete-pending one is still attached, and attaching
        // it again would be a GL error. An ordinary shader was detached above and goes back on,
        // and a new program, with attached = 0, gets both of its shaders here.
        if (p.fragmentShader && fs && (!fs->deletePending || attached != 2)) {
            GX_RESTORE_CALL(h, glAttachShader, live, fs->liveName);
            CEs2ObjectMaps::AttachShader(name, p.fragmentShader);
        }
        if (p.vertexShader && vs && (!vs->deletePending || attached != 2)) {
            GX_RESTORE_CALL(h, glAttachShader, live, vs->liveName);
            CEs2ObjectMaps::AttachShader(name, p.vertexShader);
        }
        // A binding counts only from the next link on, so these have to be in place before
        // glLinkProgram below.
        if (!last)
            BindAttribLocations(h, live, target.linkedBindings.Find(name));
        LogMessage("\n");
        CheckContextStateError(target);
        GLuint failed = 0;
        // A program that was not linked in `target` is left unlinked. If an attached shader did
        // not compile, the link is reported instead of tried.
        if (p.linked && !Es2AttachedShadersCompiled(h, live, failed)) {
            Es2ReportUncompiledLink(h, live, failed);
        } else if (p.linked) {
            GX_RESTORE_CALL(h, glLinkProgram, live);
            // A link can change the program's active attributes and their locations, so anything
            // kept about its inputs from before no longer holds.
            CEs2ProgramInputs::Forget(live);
            CheckContextStateError(target);
        }
        BindAttribLocations(h, live, target.attribBindings.Find(name));
        CheckContextStateError(target);
        if (p.linked) {
            GX_RESTORE_CALL(h, glValidateProgram, live);
            CheckContextStateError(target);
            // The glUniform* calls write to the program in use, so each program has to be made
            // current before its values are sent.
            GX_RESTORE_CALL(h, glUseProgram, live);
            CEs2ObjectMaps::UseProgram(live, last ? 1 : 0);
            CheckContextStateError(target);
            // Uniform locations belong to one link of a program; the old pairs are dropped before
            // new ones are entered below.
            CEs2ObjectMaps::ClearUniformLocations(live);
            const CEs2LocationMap* uniforms = target.uniforms.Find(name);
            for (i32 u = 0; uniforms && u < uniforms->GetCount(); ++u) {
                const CEs2UniformRecord& r = *uniforms->ValueAt(u);
                // The recorded location cannot be used directly, so the driver is asked again by
                // name. If the recorded location was 3 and the driver now answers 5, the map gets
                // 3 to 5, and later calls that carry 3 can be translated. An answer of -1, for a
                // name that is not active in this link, skips the uniform.
                const GLint loc = h->glGetUniformLocation ? h->glGetUniformLocation(live, r.name.c_str()) : -1;
                if (loc == -1)
                    continue;
                CEs2ObjectMaps::SetUniformLocation(live, static_cast<i32>(r.location), loc);
                CheckContextStateError(target);
                CheckContextStateError(target);
                // A uniform with no components still gets its location mapped, but no value is
                // sent; this also keeps the division in SetUniformValue away from 0.
                if (r.componentCount != 0)
                    SetUniformValue(h, loc, r);
                CheckContextStateError(target);
                CheckContextStateError(target);
            }
        }
        CheckContextStateError(target);
    }
    // Generic values are context state: set once, whatever program is in use.
    for (i32 a = 0; a < target.attribValues.GetCount(); ++a) {
        SetAttribValue(h, target.attribValues.KeyAt(a), *target.attribValues.ValueAt(a));
        CheckContextStateError(target);
    }
    CheckContextStateError(target);

    // Deletion marks.
    for (i32 t = 0; t < targetCount; ++t) {
        const CEs2ProgramRecord& p = *target.programs.ValueAt(t);
        // This has to come after the attaching: glDeleteShader on an attached shader only flags
        // it, while on a shader no program holds it would free the object.
        for (u32 shaderName : {p.vertexShader, p.fragmentShader}) {
            const CEs2ShaderRecord* shader = shaderName ? target.shaders.Find(shaderName) : nullptr;
            if (!shader || !shader->deletePending)
                continue;
            const CEs2ShaderRecord* old = current.shaders.Find(shaderName);
            // The shader was already flagged in `current` and has the same source address, so the
            // delete is not repeated.
            if (old && old->deletePending && old->sourceAddress == shader->sourceAddress)
                continue;
            if (const CEs2ShaderEntry* entry = CEs2ObjectMaps::GetShader(shaderName))
                GX_RESTORE_CALL(h, glDeleteShader, entry->liveName);
        }
    }
    CheckContextStateError(target);
}
