#pragma once

#include <utility>
#include <vector>

#include "core/Playback.h"
#include "core/Types.h"
#include "state/EglAnalysisState.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"
#include "state/Es2ContextSet.h"

class CCallRecord;

// Frame seeking: plays one frame of a trace held in memory, out of order,
// after bringing the live EGL objects and GL state to what the trace recorded
// for the frame's start. The calls of the frame play without log lines and
// are applied to the player's own copies of the tracked states, so that the
// next restore starts from what the host now holds. Large (three states by
// value): create it on the heap.
class CAnalysisPlayback : public CPlayback
{
public:
    CAnalysisPlayback();
    ~CAnalysisPlayback();

    // False for a frame outside 1 to the frame count, a frame that ran out of
    // calls before its eglSwapBuffers, or a call that threw; a user abort
    // counts as success.
    bool Analyse(int frame);
    bool RestoreFrameState(u32 frame);
    // The ES2 restore of every context: those not current at the frame's
    // start first, each made current in turn, then the current one.
    void RestoreEs2Contexts(const CEglAnalysisState& egl, CEs2AnalysisState& target, u16 frame);
    // After the restore: the contents earlier frames drew into the render
    // targets, by their recorded calls played again, then the frame's state.
    void RestoreRenderTargets(u32 frame);
    // Before the restore: the images calls played since the last one drew
    // into are specified again by it.
    void ForgetDrawnTargets();
    // Plays a call of the frame and applies it to the player's states; a call
    // that fails is reported, not tracked, and answers true all the same.
    // False only for an exception.
    bool PlayAndTrackCall(CCallRecord* record, bool isDraw);
    // The frame's end without its swap, said with the frame and the reason; false.
    bool StopFrame(CCallRecord* record, const char* why);
    bool SwapFailed();
    bool FindSwapCall();
    bool CallSwap();
    bool CheckUserAbort();
    // The draws the families' tables count against the draw limit.
    static bool IsDrawCall(u16 id);
    // Every call that writes the framebuffer, by the families' tables: clears,
    // draws of any kind and blits. A frame without one gets a clear before its swap.
    static bool WritesFramebuffer(u16 id);

    u8 m_eglDirty;
    u8 m_es1Dirty;
    u8 m_es2Dirty;
    u8 m_trackCheckErrors;
    CCallRecord* m_swapRecord;  // borrowed from the model
    CEglAnalysisState m_eglState;
    CEs1AnalysisState m_es1State;
    CEs2AnalysisState m_es2State;
    CEs2ContextSet m_es2Contexts;  // what the other live contexts hold
    // Calls played on the host since the last restore, as first and last
    // 0-based indexes: a frame's own, and the ranges that drew its targets.
    std::vector<std::pair<u32, u32>> m_drawnSpans;
};
