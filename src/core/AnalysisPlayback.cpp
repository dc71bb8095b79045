/*
 * Plays one chosen frame of a loaded trace, in whatever order frames are asked for. Analyse brings
 * the host to the state recorded for the frame's start, EGL before ES1 and ES2, then plays the
 * frame's calls in turn and finishes with its swap. Each call that succeeds is applied to the
 * player's copies of the tracked states, which the next restore receives as the host's present
 * state. A user abort, a missing swap record or a call that throws ends the frame without a swap.
 */
#include "core/AnalysisPlayback.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/CallFamily.h"
#include "core/CallStates.h"
#include "core/Log.h"
#include "core/TraceModel.h"
#include "core/UnbuiltCall.h"
#include "gl/Es2Host.h"
#include "model/ApiCall.h"

namespace {

// The most draws one frame may play. The draw that brings the count to zero is still played; the
// loop then ends and Analyse goes straight to the swap.
const u32 kDrawLimit = 65535;

// A frame that drew nothing still shows a defined picture.
void ClearScreen()
{
    SEs2Host* host = GetEs2Host();
    if (host->glClearColor)
        host->glClearColor(0, 0, 0, 0);
    if (host->glClear)
        host->glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

CAnalysisPlayback::CAnalysisPlayback()
    : m_eglDirty(0), m_es1Dirty(0), m_es2Dirty(0), m_trackCheckErrors(1), m_swapRecord(nullptr)
{
    // The player's own states start out empty, so the families must begin without live objects
    // too.
    ForEachFamily(&SCallFamily::forgetLiveObjects);
    m_eglDirty = m_es1Dirty = m_es2Dirty = 0;
    m_sync = 1;
}

CAnalysisPlayback::~CAnalysisPlayback() {}

bool CAnalysisPlayback::IsDrawCall(u16 id) { return (CallTraits(id) & kCallDraws) != 0; }

bool CAnalysisPlayback::WritesFramebuffer(u16 id) { return (CallTraits(id) & kCallWritesFramebuffer) != 0; }

bool CAnalysisPlayback::Analyse(int frame)
{
    if (!m_traceModel) {
        LogError("No trace data!");
        return false;
    }
    // The count is widened to a signed 64-bit value so that a large one cannot turn negative in
    // the comparison. The -1 that AnalyseFrame passes for a number beyond int range fails the
    // first test.
    if (frame < 1 || frame > static_cast<i64>(m_traceModel->GetFrameCount())) {
        LogMessage(FormatString("Frame %d is not played: the trace has frames 1 to %u.", frame,
                                m_traceModel->GetFrameCount())
                       .c_str());
        return false;
    }

    m_frame = static_cast<u32>(frame);
    // Raising all three flags makes RestoreFrameState restore every state, even when the same
    // frame is asked for twice.
    m_eglDirty = m_es1Dirty = m_es2Dirty = 1;
    // Windows made by the restore already take the frame's size.
    SizeWindowForFrame(m_frame);
    ForgetDrawnTargets();
    RestoreFrameState(m_frame);
    RestoreRenderTargets(m_frame);

    const CTraceFrame* record = m_traceModel->GetFrame(m_frame);
    if (!record)
        return false;
    const u32 first = record->m_firstCall;
    // Noted before any call plays, so a frame cut short by an abort or an exception is still
    // covered when ForgetDrawnTargets next runs.
    if (record->m_lastCall != CTraceFrame::kNoCall)
        m_drawnSpans.push_back({first, record->m_lastCall});
    // The 1-based number of the frame's last call; an empty frame has none.
    const u64 end = record->m_lastCall == CTraceFrame::kNoCall ? first : static_cast<u64>(record->m_lastCall) + 1;
    // Cleared right before the loop, so a request left over from an earlier frame does not stop
    // this one.
    m_abort = 0;
    bool drew = false;
    u32 remainingDraws = kDrawLimit;

    // Indexes are 0-based but GetCall takes 1-based numbers. With first 10 and last 14, end is 15
    // and k runs from 1 to 5, giving numbers 11 to 15. An empty frame has end equal to first, so k
    // = 1 is already past it and no call is found.
    for (u64 k = 1; remainingDraws != 0; ++k) {
        if (!CheckUserAbort() || m_abort)
            return true;
        const u64 number = first + k;
        CCallRecord* call = number <= end ? m_traceModel->GetCall(static_cast<u32>(number)) : nullptr;
        if (!call) {
            LogMessage(FormatString("Frame %u ends without an eglSwapBuffers record: nothing is swapped.", m_frame)
                           .c_str());
            return false;
        }
        if (IsUnbuiltCall(call->m_call))
            continue;
        m_callIndex = static_cast<u32>(number);
        const u16 id = call->m_call->m_id;
        const bool isDraw = IsDrawCall(id);
        if (isDraw)
            --remainingDraws;
        // The swap is not played through PlayAndTrackCall: CallSwap looks its record up again and
        // plays it.
        if (id == kFrameEndCallId) {
            if (!drew) {
                try {
                    ClearScreen();
                } catch (const CHostLibException&) {
                    // No ES2 library: the swap still plays.
                }
            }
            return CallSwap() || SwapFailed();
        }
        if (WritesFramebuffer(id))
            drew = true;
        try {
            if (!PlayAndTrackCall(call, isDraw))
                return StopFrame(call, "threw an exception");
        } catch (const CHostLibException& e) {
            if (e.GetCode() == 1)
                return StopFrame(call, "could not reach its library");
        } catch (...) {
            LogError("Exception playing call.\n");
            return StopFrame(call, "threw an exception");
        }
    }
    // The draw limit: the rest of the frame is dropped.
    return CallSwap() || SwapFailed();
}

bool CAnalysisPlayback::StopFrame(CCallRecord* record, const char* why)
{
    const char* name = record->m_call->GetName();
    LogMessage(FormatString("Frame %u stops at call %u (%s), which %s: the frame is not swapped.", m_frame, m_callIndex,
                            name ? name : "", why)
                   .c_str());
    return false;
}

bool CAnalysisPlayback::SwapFailed()
{
    LogMessage(FormatString("Frame %u is not swapped: its eglSwapBuffers did not play.", m_frame).c_str());
    return false;
}

bool CAnalysisPlayback::RestoreFrameState(u32 frame)
{
    // The restores are handed the frame number but do not use it.
    const u16 frame16 = static_cast<u16>(frame);
    try {
        // The states are large, so they live on the heap rather than the stack.
        std::unique_ptr<CEglAnalysisState> egl(new CEglAnalysisState());
        std::unique_ptr<CEs1AnalysisState> es1(new CEs1AnalysisState());
        std::unique_ptr<CEs2AnalysisState> es2(new CEs2AnalysisState());

        // EGL goes first because the ES1 and ES2 steps below read the display from the state
        // fetched here. A flag is lowered only once the model has supplied the state.
        if (m_eglDirty) {
            if (m_traceModel->GetFrameEglState(frame, *egl)) {
                // The next frame's start is where this one ends.
                std::unique_ptr<CEglAnalysisState> end(new CEglAnalysisState());
                const bool endKnown = m_traceModel->GetFrameEglState(frame + 1, *end);
                // The restore gets the player's copy as the current state, so the copy may take
                // the target's value only afterwards.
                g_stateRestore.egl(*egl, frame16, m_eglState, endKnown ? end.get() : nullptr);
                m_eglState = *egl;
                m_eglDirty = 0;
            }
            // No current display at the frame's start: no GL object of the
            // recorded application survives.
            if (egl->currentDisplay == 0) {
                ForEachFamily(&SCallFamily::forgetLiveObjects);
            }
        }
        if (m_es1Dirty && m_traceModel->GetFrameEs1State(frame, *es1)) {
            // Without a current display no GL restore runs, yet the copy still takes the recorded
            // state.
            if (egl->currentDisplay != 0)
                g_stateRestore.es1(*es1, frame16, m_es1State);
            m_es1State = *es1;
            m_es1Dirty = 0;
        }
        if (m_es2Dirty && m_traceModel->GetFrameEs2State(frame, *es2)) {
            if (egl->currentDisplay != 0)
                RestoreEs2Contexts(*egl, *es2, frame16);
            m_es2State = *es2;
            m_es2Dirty = 0;
        }
    } catch (...) {
        LogMessage("Render Failed. Critical error");
        return false;
    }
    return true;
}

// Contexts share objects, but each has parts of its own. A context's target is therefore the
// frame's state with that context's saved parts put in, or default parts when none were saved. The
// caller replaces m_es2State only after this returns, because liveOf still reads it for the
// context the player last had current.
void CAnalysisPlayback::RestoreEs2Contexts(const CEglAnalysisState& egl, CEs2AnalysisState& target, u16 frame)
{
    const CEs2ContextSet* recorded = m_traceModel->GetFrameEs2Contexts(frame);
    const CEs2ContextSet none;
    const CEs2ContextSet& others = recorded ? *recorded : none;
    const u32 current = others.context;
    // The live state of a context: the objects restored last with what that
    // context holds of its own.
    CEs2AnalysisState objects = m_es2State;
    auto liveOf = [&](u32 context) {
        CEs2AnalysisState live = objects;
        const CEs2AnalysisState* own =
            context == m_es2Contexts.context ? &m_es2State : m_es2Contexts.saved.Find(context);
        TakeContextParts(live, own ? *own : CEs2AnalysisState());
        return live;
    };
    // Every context the frame or this player saw current, but the frame's.
    std::vector<u32> contexts;
    // Keeps contexts that exist in the EGL state, once each. If the frame's current context is 2,
    // its saved ones are 1 and 3, and the player last had 3 current, the list becomes 1, 3.
    auto note = [&](u32 context) {
        if (context != 0 && context != current && egl.contexts.Find(context) &&
            std::find(contexts.begin(), contexts.end(), context) == contexts.end())
            contexts.push_back(context);
    };
    for (i32 i = 0; i < others.saved.GetCount(); ++i)
        note(static_cast<u32>(others.saved.KeyAt(i)));
    for (i32 i = 0; i < m_es2Contexts.saved.GetCount(); ++i)
        note(static_cast<u32>(m_es2Contexts.saved.KeyAt(i)));
    note(m_es2Contexts.context);

    CEs2ContextSet restored;
    restored.context = current;
    // With no other context, or when the recorded set disagrees with EGL about the current one,
    // only the target is restored and no context is switched.
    const bool single = contexts.empty() || current != egl.currentContext;
    for (u32 context : single ? std::vector<u32>() : contexts) {
        if (!g_stateRestore.makeContextCurrent(egl, context))
            continue;
        CEs2AnalysisState state = target;
        const CEs2AnalysisState* own = others.saved.Find(context);
        TakeContextParts(state, own ? *own : CEs2AnalysisState());
        CEs2AnalysisState live = liveOf(context);
        g_stateRestore.es2(state, frame, live);
        // The shared objects on the host now match this state. liveOf captures the variable by
        // reference, so the next context is compared with them and not with the older objects.
        objects = state;
        TakeContextParts(*restored.saved.GetOrInsert(context), state);
    }
    if (!single)
        g_stateRestore.makeContextCurrent(egl, current);
    CEs2AnalysisState live = single ? m_es2State : liveOf(current);
    g_stateRestore.es2(target, frame, live);
    m_es2Contexts = restored;
}

bool CAnalysisPlayback::PlayAndTrackCall(CCallRecord* record, bool isDraw)
{
    (void)isDraw;
    bool ok = false;
    try {
        ok = PlayCall(this, record, m_trackCheckErrors != 0);
        record->ReleaseCallInfo();
    } catch (...) {
        return false;
    }
    // As in the full playback, a call that fails is reported and the frame
    // goes on; what it did not do to the host is not tracked.
    if (!ok) {
        const char* name = record->m_call->GetName();
        LogMessage(FormatString("Frame %u: call %u (%s) failed; the frame goes on.", m_frame, m_callIndex,
                                name ? name : "")
                       .c_str());
        return true;
    }
    // Extension calls are not tracked here.
    switch (ApplyCallToState(record->m_call, {&m_eglState, &m_es1State, &m_es2State}, false)) {
    case kTrackedEgl:
        m_eglDirty = 1;
        // An EGL call can change which context is current, so the ES2 state may need restoring
        // although no ES2 call was played.
        if (m_es2Contexts.Follow(m_eglState, m_es2State))
            m_es2Dirty = 1;
        break;
    case kTrackedEs1: m_es1Dirty = 1; break;
    case kTrackedEs2: m_es2Dirty = 1; break;
    case kTrackedNone: break;
    }
    return true;
}

bool CAnalysisPlayback::FindSwapCall()
{
    const CTraceFrame* frame = m_traceModel ? m_traceModel->GetFrame(m_frame) : nullptr;
    CCallRecord* record = nullptr;
    // The last call's index is 0-based, hence the added one: index 14 is call number 15.
    if (frame && frame->m_lastCall != CTraceFrame::kNoCall)
        record = m_traceModel->GetCall(frame->m_lastCall + 1);
    if (record && record->m_call->m_id == kFrameEndCallId) {
        m_swapRecord = record;
        return true;
    }
    LogError("Exception <expented SwapBuffer call\n");
    m_swapRecord = nullptr;
    return false;
}

// Finds the swap from the frame's end and not from the loop's position, so it also works after the
// draw limit has dropped the remaining calls. Errors are checked whatever m_trackCheckErrors says.
bool CAnalysisPlayback::CallSwap()
{
    bool played = false;
    try {
        FindSwapCall();
        played = PlayCall(this, m_swapRecord, true);
        if (!played)
            LogError("Failed to call swap buffer function.");
    } catch (...) {
        LogError("Exception calling swap buffer.");
        return false;
    }
    return played;
}

bool CAnalysisPlayback::CheckUserAbort()
{
    try {
        // Events are pumped first, so the window is served even when an abort is already set.
        if (m_platform.PumpEvents() && !m_abort)
            return true;
    } catch (...) {
        LogError("Failed to process OS Environment event handler");
        return false;
    }
    LogMessage("CAnalysisPlayback::Analyse: USER_ABORTED");
    return false;
}
