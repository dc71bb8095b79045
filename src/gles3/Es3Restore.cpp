// The ES3 steps of the context-state restore: buffer binding points (generic
// and indexed) and sampler objects with their units.
#include "gles3/Es3Restore.h"

#include "gles2/Es2ObjectMaps.h"
#include "gles2/Es2RestoreSteps.h"
#include "state/Es2AnalysisState.h"

namespace {

const GLenum kPixelUnpackBuffer = 0x88EC;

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
        const GLuint live = b.buffer ? GetOrGenLiveBuffer(target, b.buffer) : 0;
        if (b.ranged && b.buffer)
            GX_RESTORE_CALL(h, glBindBufferRange, point, index, live, static_cast<GLintptr>(b.offset),
                            static_cast<GLsizeiptr>(b.size));
        else
            GX_RESTORE_CALL(h, glBindBufferBase, point, index, live);
    }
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
    for (u32 k = 0; k < CEs3State::kBufferTargetCount; ++k) {
        const u32 buffer = target.es3.buffers[k];
        GX_RESTORE_CALL(h, glBindBuffer, CEs3State::kBufferTargets[k], buffer ? GetOrGenLiveBuffer(target, buffer) : 0);
    }
    CheckContextStateError(target);
}

bool SameSampler(const CEs3SamplerRecord& a, const CEs3SamplerRecord& b)
{
    for (u32 k = 0; k < CEs3SamplerRecord::kParamCount; ++k) {
        if (a.kinds[k] != b.kinds[k] || (a.kinds[k] == CEs3SamplerRecord::kInt && a.ints[k] != b.ints[k]) ||
            (a.kinds[k] == CEs3SamplerRecord::kFloat && a.floats[k] != b.floats[k]))
            return false;
    }
    return true;
}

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
    for (i32 i = 0; i < current.es3.samplers.GetCount(); ++i)
        if (!target.es3.samplers.Find(current.es3.samplers.KeyAt(i)))
            DeleteLiveSampler(h, current.es3.samplers.KeyAt(i));
    for (i32 i = 0; i < target.es3.samplers.GetCount(); ++i) {
        const u32 name = target.es3.samplers.KeyAt(i);
        const CEs3SamplerRecord& sampler = *target.es3.samplers.ValueAt(i);
        const CEs3SamplerRecord* old = current.es3.samplers.Find(name);
        if (old && SameSampler(*old, sampler) && CEs2ObjectMaps::GetSampler(name) != 0)
            continue;
        DeleteLiveSampler(h, name);
        GLuint live = 0;
        GX_RESTORE_CALL(h, glGenSamplers, 1, &live);
        CEs2ObjectMaps::SetSampler(name, live);
        for (u32 k = 0; k < CEs3SamplerRecord::kParamCount; ++k) {
            if (sampler.kinds[k] == CEs3SamplerRecord::kInt)
                GX_RESTORE_CALL(h, glSamplerParameteri, live, CEs3SamplerRecord::kParams[k], sampler.ints[k]);
            else if (sampler.kinds[k] == CEs3SamplerRecord::kFloat)
                GX_RESTORE_CALL(h, glSamplerParameterf, live, CEs3SamplerRecord::kParams[k], sampler.floats[k]);
        }
        CheckContextStateError(target);
    }
    for (u32 u = 0; u < CEs3State::kSamplerUnits; ++u) {
        const u32 bound = target.es3.samplerUnits[u];
        if (bound != 0 || current.es3.samplerUnits[u] != 0)
            GX_RESTORE_CALL(h, glBindSampler, u, bound ? CEs2ObjectMaps::GetSampler(bound) : 0);
    }
    CheckContextStateError(target);
}

}  // namespace

void PrepareEs3Restore(const CEs2AnalysisState& target, const CEs2AnalysisState& current)
{
    if (!UsesEs3(target, current))
        return;
    GX_RESTORE_CALL(GetEs3Host(), glBindBuffer, kPixelUnpackBuffer, 0);
    CheckContextStateError(target);
}

void RestoreEs3State(CEs2AnalysisState& target, CEs2AnalysisState& current)
{
    if (!UsesEs3(target, current))
        return;
    RestoreBufferBindings(target, current);
    RestoreSamplers(target, current);
}
