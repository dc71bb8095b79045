#pragma once
// What core knows of a call family: one description per family, registered in
// one list above the families (the families are named nowhere in core). The
// reader, the frame loop, the call names, the tracked states and the frame
// seeking look a call up here by its ID or API kind.

#include "core/CallRanges.h"
#include "core/CallStates.h"
#include "core/Types.h"

class CApiCall;
class CCallRecord;
class CEglAnalysisState;
class CEs1AnalysisState;
class CEs2AnalysisState;
class CNativePlatform;
class CPlayerEngine;
class CRenderTargetHistory;
class CTrace;

// What a call does to the picture, from the family's table (draws, writes).
enum ECallTrait : u8
{
    kCallDraws = 1,              // a draw the frame seeking counts against its draw limit
    kCallWritesFramebuffer = 2,  // clears, draws and blits
};

// A tracked state the calls of one API kind update.
struct SCallStateRoute
{
    u8 apiKind;           // 0: no route
    ETrackedApi api;
    bool extensionsOnly;  // updated only when extension calls are tracked
    // Casts the call to the family's base and runs its state hook on the state.
    void (*apply)(CApiCall* call, const STrackedStates& states);
    // Tells the history what the call did to the render targets (null: nothing
    // any of the family's calls does matters there), after `apply`.
    void (*observeTargets)(CRenderTargetHistory& history, const CApiCall* call, u32 index,
                           const CEs1AnalysisState& es1, const CEs2AnalysisState& es2);
};

struct SCallFamily
{
    // The records the reader hands to the factory, and the calls the player takes:
    // a family may read more records than its player knows.
    SCallIdRange read;
    SCallIdRange played;
    // Builds the call of this ID from the record (null when no layout fits).
    CApiCall* (*create)(CTrace& trace, u16 id);
    // Plays one call of the played range; true when played or skipped by rule.
    bool (*play)(CPlayerEngine* engine, CCallRecord* record);
    // The function name of an ID, null outside the family's name ranges.
    const char* (*name)(u32 id);
    // The ECallTrait bits of an ID of the read range.
    u8 (*traits)(u32 id);
    SCallStateRoute states[2];
    // Each may be null. When a playback engine is made:
    void (*engineMade)();
    // Before a whole playback starts:
    void (*startPlayback)();
    // When no live object of the recorded application survives (frame seeking):
    void (*forgetLiveObjects)();
    // Before a frame plays, with the frame's last call (null when not known).
    void (*fitWindowToFrame)(CNativePlatform& platform, const CApiCall* frameEnd);
};

// A call as the class its family's factory built for its ID.
template <typename Call>
const Call& CallAs(const CApiCall* call)
{
    return *static_cast<const Call*>(call);
}

// The registered families, ending with null.
extern const SCallFamily* const g_callFamilies[];

// The family one of whose ranges holds the ID, or null. The last answer is
// kept (a thread each): a trace's calls come in runs of one ID, and every
// record read and call played is looked up.
template <SCallIdRange SCallFamily::*Range>
inline const SCallFamily* FamilyHolding(u32 id)
{
    thread_local u32 t_id = ~0u;
    thread_local const SCallFamily* t_family = nullptr;
    if (id == t_id)
        return t_family;
    const SCallFamily* found = nullptr;
    for (const SCallFamily* const* f = g_callFamilies; *f; ++f) {
        if (((*f)->*Range).Holds(id)) {
            found = *f;
            break;
        }
    }
    t_id = id;
    t_family = found;
    return found;
}

// The family whose reader range holds the ID, or null.
inline const SCallFamily* FamilyReading(u32 id) { return FamilyHolding<&SCallFamily::read>(id); }

// The family whose player takes the ID, or null.
inline const SCallFamily* FamilyPlaying(u32 id) { return FamilyHolding<&SCallFamily::played>(id); }

// Runs a hook of every family that has it, in the families' order.
template <typename... Params, typename... Args>
void ForEachFamily(void (*SCallFamily::*hook)(Params...), Args&&... args)
{
    for (const SCallFamily* const* f = g_callFamilies; *f; ++f) {
        if ((*f)->*hook)
            ((*f)->*hook)(args...);
    }
}

// The ECallTrait bits of any call ID (0 outside the families).
inline u8 CallTraits(u32 id)
{
    const SCallFamily* family = FamilyReading(id);
    return family ? family->traits(id) : 0;
}

// The state route of a call's API kind (see TrackedApiOf), or null.
const SCallStateRoute* StateRouteOf(const CApiCall* call, bool withExtensions);

// The restore steps of the tracked states, registered with the families.
struct SStateRestore
{
    void (*egl)(CEglAnalysisState& target, u16 frame, CEglAnalysisState& current, const CEglAnalysisState* frameEnd);
    bool (*makeContextCurrent)(const CEglAnalysisState& state, u32 context);
    void (*es1)(CEs1AnalysisState& target, u16 frame, const CEs1AnalysisState& current);
    void (*es2)(CEs2AnalysisState& target, u16 frame, CEs2AnalysisState& current);
};
extern const SStateRestore g_stateRestore;
