#include "core/Playback.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/CallFamily.h"
#include "core/CallLog.h"
#include "core/Log.h"
#include "core/LogLine.h"
#include "core/Trace.h"
#include "core/TraceModel.h"
#include "core/UnbuiltCall.h"
#include "model/ApiCall.h"
#include "model/ApiTypeBase.h"
#include "model/CallInfo.h"

namespace {

// Every call the frame loop has logged since start-up; never reset.
u32 g_callCounter = 0;

// LogError("PlayCall Error: Unrecognized/Error call") in one write.
void LogPlayCallError()
{
    static const char kLine[] = "GANDOLEX(W) ERROR: PlayCall Error: Unrecognized/Error call\n";
    LogWrite(kLine, sizeof kLine - 1);
}

// Set by the player's entry point: its simple playback logs through a thread.
bool g_logThreadWanted = false;

} // namespace

CPlayback::CPlayback()
    : m_frame(0), m_frameEndHook(0), m_skipFrameRange(0), m_skipFrameStart(0), m_skipFrameEnd(0), m_abort(0),
      m_androidDetected(0), m_nativeWindow(0),
      m_callsSincePump(kCallsPerPump - 1)
{
    m_line.resize(1024);
    ForEachFamily(&SCallFamily::engineMade);
}

CPlayback::~CPlayback() {}

void CPlayback::SetTrace(CTraceModel* model)
{
    m_traceModel = model;
    m_nativeWindow = 0;
}

void CPlayback::SetSkipFrameRange(int start, int end)
{
    if (start != -1) {
        m_skipFrameStart = start;
        m_skipFrameRange = 1;
    }
    if (end != -1) {
        m_skipFrameEnd = end;
        m_skipFrameRange = 1;
    }
}

bool CPlayback::PlayAllFrames()
{
    ForEachFamily(&SCallFamily::startPlayback);
    CLogThreadScope logThread(*this);
    if (!m_traceModel)
        return true;
    u32 frameCount = m_traceModel->GetFrameCount();
    for (u32 frame = 1; frame <= frameCount; ++frame) {
        if (m_skipFrameRange) {
            bool invalid = static_cast<u32>(m_skipFrameEnd) > frameCount || m_skipFrameStart == -1 ||
                           m_skipFrameEnd == -1 || m_skipFrameEnd < m_skipFrameStart;
            if (invalid) {
                LogMessage("m_skipFrameRange....");
                LogMessage(FormatString("Disabling SkipFrameRange. Range is not valid.  %d-%d\n", m_skipFrameStart,
                                        m_skipFrameEnd)
                               .c_str());
                m_skipFrameRange = 0;
            }
        }
        if (m_skipFrameRange && static_cast<u32>(m_skipFrameStart) <= frame &&
            frame <= static_cast<u32>(m_skipFrameEnd))
            continue;
        if (!PlayFrame(frame)) {
            LogMessage("Aborting Playback....");
            return false;
        }
    }
    return true;
}

bool CPlayback::PlayFirstFrame()
{
    ForEachFamily(&SCallFamily::startPlayback);
    CLogThreadScope logThread(*this);
    if (!m_traceModel)
        return true;
    if (PlayFrame(1))
        return true;
    LogMessage("Aborting Playback....");
    return false;
}

bool CPlayback::PlayFrame(u32 frame)
{
    CTraceModel* model = m_traceModel;
    // A frame the model does not have plays nothing (the cursor would otherwise
    // run on from wherever it stands).
    if (!model || !model->SelectFrame(frame, true))
        return true;
    // The calls that follow are the selected frame's.
    const CTraceFrame* selected = model->GetFrame(frame);
    m_logFrame.Set(frame, selected->m_firstCall, selected->m_lastCall);
    SizeWindowForFrame(frame);
    try {
        while (CCallRecord* record = model->NextCall()) {
            if (IsUnbuiltCall(record->m_call))
                continue;
            LogCall(record);
            // The window's events (a close request) are looked at on the first
            // call and every few calls after: the pump costs more than a short call.
            if (++m_callsSincePump == kCallsPerPump) {
                m_callsSincePump = 0;
                if (!m_platform.PumpEvents()) {
                    LogMessage("User quit\n");
                    LogDrain();
                    exit(0);
                }
            }
            PlayLoggedCall(record);
        }
    } catch (...) {
        // Also what building or printing a call's field list throws: a damaged
        // record stops the playback instead of the process.
        LogError("Exception drawing call\n");
        return false;
    }
    // A frame's lines go out with it, whatever the batch holds.
    if (m_logThread)
        m_logThread->Flush();
    // A streamed trace whose next record could not be read ends like a failed call.
    if (model->StreamAborted())
        return false;
    if (m_frameEndHook)
        OnFrameEnd(frame);
    return true;
}

void CPlayback::SizeWindowForFrame(u32 frame)
{
    // Streamed, the whole file is one frame: its swaps and window creations
    // read ahead instead.
    CTraceModel* model = m_traceModel;
    const CTraceFrame* selected = model && !model->Streaming() ? model->GetFrame(frame) : nullptr;
    CCallRecord* last = selected && selected->m_lastCall != CTraceFrame::kNoCall
                            ? model->GetCall(selected->m_lastCall + 1)
                            : nullptr;
    const CApiCall* frameEnd = last ? last->m_call : nullptr;
    ForEachFamily(&SCallFamily::fitWindowToFrame, m_platform, frameEnd);
}

void CPlayback::LogCall(CCallRecord* record)
{
    CTraceModel* model = m_traceModel;
    const u32 number = g_callCounter + 1;
    // Streamed, the cursor stays on frame 1's first call: the whole file is frame 1.
    const u32 index = model->GetCurrentCallNumber() - 1;
    if (m_logThread && !model->Streaming()) {
        // The thread finds the call's record and frame itself.
        m_logThread->PostIndex(index, number);
        g_callCounter = number;
        return;
    }
    const u32 frame = m_logFrame.Of(*model, index);
    if (m_logThread) {
        u32 offset = 0;
        u32 size = 0;
        u32 callNumber = 0;
        if (model->HeldRecordPlace(offset, size, callNumber)) {
            m_logThread->PostRecord(offset, size, frame, number, callNumber);
            g_callCounter = number;
            return;
        }
        m_logThread->Drain();
    }
    // Counted once the line is built: a field list or a value that cannot be
    // built or printed stops the playback without counting its call.
    CGenCallInfo* info = record->GetCallInfo();
    WriteCallLine(frame, number, *record->m_call, *info, m_line, m_value);
    g_callCounter = number;
}

void CPlayback::UseLogThread(bool on) { g_logThreadWanted = on; }

// The simple playback's lines go through their own thread while it plays.
CPlayback::CLogThreadScope::CLogThreadScope(CPlayback& engine) : m_engine(engine), m_owns(false)
{
    CTraceModel* model = m_engine.m_traceModel;
    SRecordFormat format;
    if (g_logThreadWanted && !LogMuted() && !m_engine.m_logThread && model && model->GetRecordFormat(format)) {
        m_engine.m_logThread.reset(new CCallLogThread(format, model));
        m_owns = true;
    }
}

CPlayback::CLogThreadScope::~CLogThreadScope()
{
    if (m_owns)
        m_engine.m_logThread.reset();
}

void CPlayback::PlayLoggedCall(CCallRecord* record)
{
    if (!record->m_call->m_marked) {
        if (PlayCall(this, record, true))
            record->ReleaseCallInfo();
        else
            LogPlayCallError();
        return;
    }
    m_callIndex = m_traceModel->GetCurrentCallNumber();
    if (m_traceModel->GetRenderStateData()->IsOverridden(m_callIndex) == 1)
        return;
    if (!PlayCall(this, record, true))
        LogPlayCallError();
    record->ReleaseCallInfo();
}

void CPlayback::OnFrameEnd(u32) {}

EGLNativeWindowType CPlayback::GetNativeWindow()
{
    if (!m_nativeWindow)
        m_nativeWindow = m_platform.GetWindow(~static_cast<u64>(0));
    return m_nativeWindow;
}

CCallRecord* CPlayback::FindCallById(u16 id, bool resetCursor)
{
    CTraceModel* model = m_traceModel;
    if (!model)
        return nullptr;
    u32 frameCount = model->GetFrameCount();
    for (u32 frame = 1; frame <= frameCount; ++frame) {
        model->SelectFrame(frame, resetCursor);
        if (resetCursor)
            model->ResetCursor();
        while (CCallRecord* record = model->NextCall()) {
            if (record->m_call && record->m_call->m_id == id)
                return record;
        }
    }
    return nullptr;
}

bool CPlayback::ProbeAndroid()
{
    if (m_androidDetected)
        return true;
    if (FindCallById(kDisplayInitCallId, true))
        return false;
    m_androidDetected = 1;
    LogMessage("Android Java used. Searching for a compatible enviroment.");
    return true;
}

bool PlayCall(CPlayback* engine, CCallRecord* record, bool checkErrors)
{
    engine->m_checkErrors = checkErrors ? 1 : 0;
    if (!record || !record->m_call) {
        LogPlayCallError();
        return false;
    }
    CApiCall* call = record->m_call;
    u16 id = call->m_id;
    if (id == 2 || id == 3 || id == 4 || IsUnbuiltCall(call))
        return true;

    const SCallFamily* family = FamilyPlaying(id);
    const bool played = family && family->play(engine, record);

    if (!played && !LogMuted()) {
        // "Error call:%s %d" behind the message prefix, built like the call line:
        // with a player that fails a whole trace this runs once per call.
        const char* name = call->GetName();
        if (!name)
            name = "";
        char text[160];
        const int n = snprintf(text, sizeof text, "GANDOLEX(M) Error call:%s %d\n", name, id);
        if (n > 0 && static_cast<size_t>(n) < sizeof text)
            LogWrite(text, static_cast<size_t>(n));
        else {
            const CDulmString line = FormatString("GANDOLEX(M) Error call:%s %d\n", name, id);
            LogWrite(line.data(), line.length());
        }
    }
    return played;
}
