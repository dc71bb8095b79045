#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "core/DulmString.h"
#include "core/RenderStateData.h"
#include "core/Types.h"
#include "model/CallArena.h"

class CApiCall;
class CGenCallInfo;
class CRecordBody;
class CTraceReader;
struct SRecordFormat;
class CEglAnalysisState;
class CEs1AnalysisState;
class CEs2AnalysisState;
class CEs2ContextSet;
class CRenderTargetHistory;

// One recorded call and its field list, built on first use.
class CCallRecord
{
public:
    explicit CCallRecord(CApiCall* call) : m_call(call), m_info(nullptr) {}
    ~CCallRecord();
    CCallRecord(const CCallRecord&) = delete;
    CCallRecord& operator=(const CCallRecord&) = delete;
    GX_CALL_ARENA_OPERATORS

    CGenCallInfo* GetCallInfo();
    void ReleaseCallInfo()
    {
        // Most calls play without one.
        if (m_info)
            RecycleCallInfo();
    }

    CApiCall* m_call;
    CGenCallInfo* m_info;

private:
    friend class CTraceModel;

    void RecycleCallInfo();
    // Takes call (may be null) in place of the one held, which is deleted.
    inline void Hold(CApiCall* call);
};

// A frame: a run of calls and the tracked states at its start. A snapshot the
// frame does not own is the previous frame's, shared.
struct CTraceFrame
{
    static const u32 kNoCall = 0xFFFFFFFFu;

    CTraceFrame()
        : m_index(0), m_fileOffset(0), m_firstCall(0), m_lastCall(kNoCall), m_egl(nullptr), m_es1(nullptr),
          m_es2(nullptr), m_ownsEgl(0), m_ownsEs1(0), m_ownsEs2(0)
    {
    }

    u32 m_index;       // 1-based
    u64 m_fileOffset;  // record of the frame's first call
    u32 m_firstCall;   // 0-based call indexes
    u32 m_lastCall;    // kNoCall while the frame holds none
    CEglAnalysisState* m_egl;
    CEs1AnalysisState* m_es1;
    CEs2AnalysisState* m_es2;
    u8 m_ownsEgl;
    u8 m_ownsEs1;
    u8 m_ownsEs2;
    // The ES2 states of the contexts not current at the frame's start.
    std::shared_ptr<const CEs2ContextSet> m_es2Contexts;
};

// Where a call of a trace held in memory lies in its file, and what the
// render-state data says of it.
struct SCallEntry
{
    u32 offset;  // of its record
    u8 marked;
};

// The frame of a call, remembered for the calls of one frame: looking each
// call up in the model searches its frames, which costs more than a short
// call takes to log.
class CFrameOfCall
{
public:
    // Calls first to last (0-based) are of `frame` from now on.
    void Set(u32 frame, u32 first, u32 last)
    {
        m_frame = frame;
        m_first = first;
        m_last = last;
    }
    // CTraceModel::GetFrameOfCall.
    u32 Of(const CTraceModel& model, u32 index)
    {
        return m_first <= index && index <= m_last ? m_frame : Find(model, index);
    }

private:
    u32 Find(const CTraceModel& model, u32 index);

    u32 m_frame = 0;
    u32 m_first = 1;
    u32 m_last = 0;
};

// The loaded trace: its calls in reading order, their frames with state
// snapshots, and the render-state data. Loading in memory tracks the state of
// every call and keeps the file's bytes, with every call's place in them;
// streaming pulls the next call through the reader. Either way one call is
// held built at a time: GetCall and NextCall return the same record, valid
// until they are asked for another call.
class CTraceModel
{
public:
    CTraceModel();
    ~CTraceModel();
    CTraceModel(const CTraceModel&) = delete;
    CTraceModel& operator=(const CTraceModel&) = delete;

    void Reset();
    void Init(u32 fileSize, u8 recordedWithData, u8 secondFlag, u32 version, const CDulmString& fileName);
    void SetReader(CTraceReader* reader) { m_reader = reader; }
    // In memory: the file the calls are built from again once loaded.
    void KeepBody(std::unique_ptr<CRecordBody> body);
    // Takes ownership of call; trackState: the call is applied to the tracked states.
    void AddCall(CApiCall* call, u64 recordStart, u64 threadId, u8 marker, bool trackState);
    // A call's record added without its call: no state tracked, none held.
    void AddRecord(u16 id, u64 recordStart, u8 marker);
    // In memory: where the record of call `index` (0-based) starts, and the
    // file's bytes (null streamed).
    u32 CallOffset(u32 index) const { return m_calls[index].offset; }
    const u8* FileBytes(u32& size) const;
    void UpdateState(CApiCall* call, u32 frame);

    u32 GetFrameCount() const;
    CTraceFrame* GetFrame(u32 frame) const;
    CTraceFrame* GetCurrentFrame() const
    {
        return m_currentFrame < m_frames.size() ? m_frames[m_currentFrame] : nullptr;
    }
    u32 GetCurrentFrameNumber() const;
    CCallRecord* GetCall(u32 number) const;
    CCallRecord* GetCurrentCall() const;
    u32 GetCurrentCallNumber() const { return m_callCursor + 1; }
    bool SelectFrame(u32 frame, bool resetCursor);
    void ResetCursor();
    CCallRecord* NextCall();
    void Rewind();
    u32 GetFrameOfCall(u32 index) const;
    u32 CallsInFrame(u32 frame) const;
    u32 CallsInCurrentFrame() const;

    bool GetFrameEglState(u32 frame, CEglAnalysisState& out) const;
    bool GetFrameEs1State(u32 frame, CEs1AnalysisState& out) const;
    bool GetFrameEs2State(u32 frame, CEs2AnalysisState& out) const;
    bool GetEglStateAtCall(u32 index, CEglAnalysisState& out);
    bool GetEs1StateAtCall(u32 index, CEs1AnalysisState& out);
    bool GetEs2StateAtCall(u32 index, CEs2AnalysisState& out);

    CRenderStateData* GetRenderStateData() { return &m_renderState; }
    // What drew every render target's contents, learnt while loading in memory.
    const CRenderTargetHistory& GetRenderTargets() const { return *m_renderTargets; }
    u8 IsRecordedWithData() const { return m_recordedWithData; }
    u8& GetMultiThreadFlag() { return m_multiThread; }
    // True once reading the next streamed call failed with an exception: the
    // stream has ended and the playback is to stop as after a failed call.
    bool StreamAborted() const { return m_streamAborted != 0; }

    // Sets the marked flag of call `number` (1-based), built or not.
    void MarkCall(u32 number, u8 marked);

    u32 FindCall(CCallRecord* record) const;
    bool RemoveFrame(u32 frame);
    void RebuildStatesFrom(u32 frame);
    void PrintCall(CCallRecord* record) const;
    void Clear();

    // Played from a bounded window ("--noMemory"): a call is freed once it played.
    bool Streaming() const { return m_reader != nullptr; }
    // Streaming: the next eglSwapBuffers record when the read window holds it
    // (CTraceReader::ReadAheadToSwap); null in memory. The caller owns it.
    CApiCall* ReadAheadToSwap();
    u32 GetCallCount() const { return m_callCount; }
    u32 GetVersion() const { return m_version; }
    u8 GetSecondFlag() const { return m_secondFlag; }
    const CDulmString& GetFileName() const { return m_fileName; }
    // Streaming: where the held call's record starts and its size (header
    // included), and what the call's reading saw of its number; false when
    // the read window no longer holds its header.
    bool HeldRecordPlace(u32& offset, u32& size, u32& callNumber) const;
    // What building a call again from those bytes takes; false before a load.
    bool GetRecordFormat(SRecordFormat& out) const;
    // The working states, changed call by call while a trace loads.
    const CEglAnalysisState& WorkingEglState() const { return *m_eglState; }
    const CEs1AnalysisState& WorkingEs1State() const { return *m_es1State; }
    const CEs2AnalysisState& WorkingEs2State() const { return *m_es2State; }
    // The ES2 states a frame starts with of the contexts its ES2 snapshot is
    // not of; null when none was made current.
    const CEs2ContextSet* GetFrameEs2Contexts(u32 frame) const;

private:
    friend class CTraceReader;

    size_t FramePosition(u32 frame) const;
    // Calls GetCall reaches: every call in memory, the one read while streaming.
    u32 CallsHeld() const;
    inline void HoldCall(CApiCall* call, u32 index) const;
    // GetCall of a call the model holds (index < CallsHeld()).
    CCallRecord* HeldCall(u32 index) const;
    // AddCall's and AddRecord's bookkeeping of a call's record; true when the
    // record splits the first frame.
    bool OpenRecord(u64 recordStart, u8 marker);
    void CloseFrame(bool split);
    void ApplyToWorking(CApiCall* call);
    void MarkEs2RecordsBorrowed();
    void ApplyBlobToShaders(u32 index, const CRenderStateBlob& blob);
    void DeleteFrame(CTraceFrame* frame);

    CTraceReader* m_reader;
    std::vector<CTraceFrame*> m_frames;
    // In blocks: growing never copies it, so loading peaks at its size.
    std::deque<SCallEntry> m_calls;
    std::unique_ptr<CRecordBody> m_body;
    // The one call built: a cache of its record's bytes.
    mutable CCallRecord m_held;
    mutable u32 m_heldCall;  // its 0-based index (streaming: 0), or CTraceFrame::kNoCall
    u64 m_streamedStart;     // streaming: where the record of the call read last starts
    CRenderStateData m_renderState;
    size_t m_currentFrame;  // position in m_frames; m_frames.size() when none
    u32 m_callCursor;
    u32 m_nextCall;
    u32 m_callCount;
    CEglAnalysisState* m_eglState;
    CEs1AnalysisState* m_es1State;
    CEs2AnalysisState* m_es2State;
    CEs2ContextSet* m_es2Contexts;
    CRenderTargetHistory* m_renderTargets;
    u8 m_eglChanged;
    u8 m_contextsChanged;
    u8 m_es1Used;
    u8 m_es2Used;
    u8 m_recordedWithData;
    u8 m_secondFlag;
    u8 m_markerLatch;
    u8 m_multiThread;
    u8 m_streamAborted;
    u32 m_version;
    CDulmString m_fileName;
};
