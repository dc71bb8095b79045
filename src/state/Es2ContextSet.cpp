/*
 * Swaps the per-context part of the ES2/ES3 state when the recorded current context changes.
 * Follow parks the working state's part under the previous handle, then loads the new context's
 * saved part or start values; TakeContextParts does each copy. Following 5, 7, 5 adopts the
 * tracked state for 5, starts 7 fresh, then restores 5.
 */
#include "state/Es2ContextSet.h"

void TakeContextParts(CEs2AnalysisState& into, const CEs2AnalysisState& from)
{
    // Fences belong to the share group.
    const u32 fences = into.unnamedFences;
    static_cast<CEs2FixedState&>(into) = from;
    into.unnamedFences = fences;
    into.framebuffers = from.framebuffers;
    into.vertexArrays = from.vertexArrays;
    into.attribValues = from.attribValues;
    CEs3State& e = into.es3;
    const CEs3State& f = from.es3;
    // The flag stays set once either side has it, since the ES3 objects kept in `into` do not
    // leave with the context.
    e.used = e.used | f.used;
    for (u32 i = 0; i < CEs3State::kBufferTargetCount; ++i)
        e.buffers[i] = f.buffers[i];
    e.uniformBindings = f.uniformBindings;
    e.feedbackBindings = f.feedbackBindings;
    for (u32 i = 0; i < CEs3State::kSamplerUnits; ++i)
        e.samplerUnits[i] = f.samplerUnits[i];
    e.intAttribValues = f.intAttribValues;
    e.readBuffers = f.readBuffers;
    for (u32 i = 0; i < CEs3State::kEnableCount; ++i)
        e.enabled[i] = f.enabled[i];
    for (u32 i = 0; i < CEs3State::kPackCount; ++i)
        e.packStore[i] = f.packStore[i];
}

bool CEs2ContextSet::Follow(u32 current, CEs2AnalysisState& working)
{
    if (current == 0 || current == context)
        return false;
    const u32 previous = context;
    context = current;
    // The first context made current takes what was tracked before it.
    if (previous == 0)
        return false;
    CEs2AnalysisState* kept = saved.GetOrInsert(previous);
    *kept = CEs2AnalysisState();
    // Saving must come first, as the next copy overwrites these parts of working.
    TakeContextParts(*kept, working);
    if (const CEs2AnalysisState* next = saved.Find(current)) {
        TakeContextParts(working, *next);
        // The working state now holds these parts, so a copy left in the table would go stale.
        saved.Erase(current);
    } else {
        TakeContextParts(working, CEs2AnalysisState());
    }
    return true;
}

bool CEs2ContextSet::Follow(const CEglAnalysisState& egl, CEs2AnalysisState& working)
{
    return Follow(egl.contexts.Find(egl.currentContext) ? egl.currentContext : 0, working);
}
