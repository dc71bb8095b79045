#pragma once

#include <memory>
#include <vector>

#include <EGL/eglplatform.h>

#include "core/DulmString.h"
#include "core/PlayerEngine.h"
#include "core/TraceModel.h"
#include "core/Types.h"

class CCallLogThread;
class CCallRecord;

// The playback engine: walks the frames of a loaded trace, logs one line per
// call and hands each call to the player of its family (core/CallFamily.h).
// The players see only its CPlayerEngine part.
class alignas(64) CPlayback : public CPlayerEngine
{
public:
    CPlayback();
    ~CPlayback();
    // The player's entry point: PlayAllFrames and PlayFirstFrame write their
    // call lines on a thread of their own (core/CallLog.h).
    static void UseLogThread(bool on);
    CPlayback(const CPlayback&) = delete;
    CPlayback& operator=(const CPlayback&) = delete;

    void SetTrace(CTraceModel* model);
    void Abort() { m_abort = 1; }
    void SetSync(bool on) { m_sync = on ? 1 : 0; }
    void SetSkipCallOnError(bool on) { m_skipCallOnError = on ? 1 : 0; }
    void SetFrameEndHook(bool on) { m_frameEndHook = on ? 1 : 0; }
    // A bound of -1 leaves that bound as it is; nothing is validated here.
    void SetSkipFrameRange(int start, int end);

    // Both false when the playback aborted ("Aborting Playback....").
    bool PlayAllFrames();
    // A streamed trace: the whole file arrives as frame 1.
    bool PlayFirstFrame();
    // False only when an exception stopped the frame. Takes the full frame
    // number: traces of more than 65535 frames are common.
    bool PlayFrame(u32 frame);
    void OnFrameEnd(u32 frame);
    // Before a frame's first call in memory: the window of the surface the
    // frame swaps takes the size its swap (the frame's last call) records. No
    // system call unless the size changes.
    void SizeWindowForFrame(u32 frame);

    EGLNativeWindowType GetNativeWindow();
    // First record, in frame and call order, with that call ID; moves the model's cursor.
    CCallRecord* FindCallById(u16 id, bool resetCursor);
    bool ProbeAndroid();

    u32 m_frame;
    u8 m_frameEndHook;
    u8 m_skipFrameRange;
    i32 m_skipFrameStart;
    i32 m_skipFrameEnd;
    u8 m_abort;
    u8 m_androidDetected;
    EGLNativeWindowType m_nativeWindow;

private:
    // The log thread of one playback, ended (everything written) when it ends.
    class CLogThreadScope
    {
    public:
        explicit CLogThreadScope(CPlayback& engine);
        ~CLogThreadScope();
        CLogThreadScope(const CLogThreadScope&) = delete;
        CLogThreadScope& operator=(const CLogThreadScope&) = delete;

    private:
        CPlayback& m_engine;
        bool m_owns;
    };

    // Logs one call: hands it to the log thread, or builds the line in m_line
    // and writes it with one call.
    void LogCall(CCallRecord* record);
    // Plays one logged call; throws what the player throws.
    void PlayLoggedCall(CCallRecord* record);

    std::unique_ptr<CCallLogThread> m_logThread;
    // Reused from call to call so that logging costs no allocation once warm.
    CDulmString m_value;
    std::vector<char> m_line;
    // The frame being played and its call range. Frames do not overlap, so a
    // call inside the range is in it.
    CFrameOfCall m_logFrame;
    // Calls played since the window's events were last looked at.
    static const u32 kCallsPerPump = 64;
    u32 m_callsSincePump;
};

// Plays one call record on the player of its API; false when no player took it
// or the player failed ("Error call:%s %d" is printed then).
bool PlayCall(CPlayback* engine, CCallRecord* record, bool checkErrors);
