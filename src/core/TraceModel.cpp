/*
 * Keeps a recorded trace of API calls as frames, each with the EGL, ES1 and ES2 state at its
 * start. Calls come in through AddCall or AddRecord, which count them, close a frame at each
 * frame-end call and snapshot the working states for the next frame. In memory, only a call's file
 * offset is kept and HeldCall builds the call again on demand; while streaming, NextCall has the
 * reader bring in one call at a time. Both modes share a single held call, so asking for another
 * one frees the last. Call numbers are 1-based in GetCall and MarkCall, while indexes are 0-based.
 */
#include "core/TraceModel.h"

#include <algorithm>
#include <memory>

#include "core/CallRanges.h"
#include "core/CallStates.h"
#include "core/Log.h"
#include "core/Trace.h"
#include "core/TraceReader.h"
#include "model/ApiCall.h"
#include "model/ApiTypeBase.h"
#include "model/CallInfo.h"
#include "state/EglAnalysisState.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"
#include "state/Es2ContextSet.h"
#include "state/RenderTargetHistory.h"

namespace {

// A call with no recorded error value counts as successful. Failed calls must stay out of the
// tracked states, because GL leaves its state unchanged for nearly all of them.
bool RecordedNoError(const CApiCall* call)
{
    return !call->m_glError || call->m_glError->GetValue() == 0;
}

template <typename State>
State* CopyOf(const State& source)
{
    State* copy = new State();
    *copy = source;
    return copy;
}

// Several frames can point at one snapshot, but only the frame whose flag is set deletes it.
// Pointer and flag are both cleared, so a second pass over the same frame does nothing.
template <typename State>
void DeleteOwned(State*& state, u8& owned)
{
    if (owned)
        delete state;
    state = nullptr;
    owned = 0;
}

} // namespace

// ---- CCallRecord -------------------------------------------------------------

CCallRecord::~CCallRecord()
{
    // The field list points into the call: it goes first.
    ReleaseCallInfo();
    delete m_call;
}

// Builds the field list on first use and keeps it until the held call changes. Returns null when
// there is no call. The list is stored in m_info only after Visit has finished, so a throwing
// Visit leaves the record as it was and the half-filled list is recycled.
CGenCallInfo* CCallRecord::GetCallInfo()
{
    if (!m_info && m_call) {
        CGenCallInfo* info = CGenCallInfo::Acquire();
        try {
            m_call->Visit(info, true);
        } catch (...) {
            CGenCallInfo::Recycle(info);
            throw;
        }
        m_info = info;
    }
    return m_info;
}

void CCallRecord::RecycleCallInfo()
{
    CGenCallInfo::Recycle(m_info);
    m_info = nullptr;
}

// Inline: every call played is held, and the one before it let go.
GX_HOT_INLINE void CCallRecord::Hold(CApiCall* call)
{
    // The field list points into the old call, so it has to go before that call is deleted. The
    // argument must not be the call already held: it would be deleted here and then stored.
    ReleaseCallInfo();
    delete m_call;
    m_call = call;
}

// Keeps the held call and its index in step: a null call always gives kNoCall, whatever index was
// passed. MarkCall relies on this when it dereferences the held call after comparing only the
// index. It is const because the held call is a mutable cache.
GX_HOT_INLINE void CTraceModel::HoldCall(CApiCall* call, u32 index) const
{
    m_held.Hold(call);
    m_heldCall = call ? index : CTraceFrame::kNoCall;
}

// ---- CTraceModel: construction ------------------------------------------------

CTraceModel::CTraceModel()
    : m_reader(nullptr),
      m_held(nullptr),
      m_heldCall(CTraceFrame::kNoCall),
      m_streamedStart(0),
      m_currentFrame(0),
      m_callCursor(0),
      m_nextCall(0),
      m_callCount(0),
      m_eglState(new CEglAnalysisState()),
      m_es1State(new CEs1AnalysisState()),
      m_es2State(new CEs2AnalysisState()),
      m_es2Contexts(new CEs2ContextSet()),
      m_renderTargets(new CRenderTargetHistory()),
      m_eglChanged(0),
      m_contextsChanged(0),
      m_es1Used(0),
      m_es2Used(0),
      m_recordedWithData(0),
      m_secondFlag(0),
      m_markerLatch(0),
      m_multiThread(0),
      m_streamAborted(0),
      m_version(0)
{
    // Reset copies the working states into frame 1, so they have to be allocated by now.
    Reset();
}

CTraceModel::~CTraceModel()
{
    // Clear still uses m_renderTargets, so it must run before the deletes below.
    Clear();
    delete m_eglState;
    delete m_es1State;
    delete m_es2State;
    delete m_es2Contexts;
    delete m_renderTargets;
}

// Empties the model and gives it an open frame 1 that owns copies of the working states. Later
// frames can then share the snapshots of the frame before them without checking for a first one.
void CTraceModel::Reset()
{
    Clear();

    std::unique_ptr<CTraceFrame> first(new CTraceFrame());
    first->m_index = 1;
    first->m_firstCall = 0;
    first->m_egl = CopyOf(*m_eglState);
    first->m_ownsEgl = 1;
    first->m_es1 = CopyOf(*m_es1State);
    first->m_ownsEs1 = 1;
    first->m_es2 = CopyOf(*m_es2State);
    first->m_ownsEs2 = 1;
    first->m_es2Contexts = std::make_shared<const CEs2ContextSet>(*m_es2Contexts);
    // m_frames holds raw pointers, so the unique_ptr lets go only after push_back has succeeded.
    m_frames.push_back(first.get());
    first.release();

    m_currentFrame = 0;
    m_callCursor = 0;
    m_nextCall = 0;
    m_callCount = 0;
    m_eglChanged = 0;
    m_contextsChanged = 0;
    m_es1Used = 0;
    m_es2Used = 0;
    m_markerLatch = 0;
    m_secondFlag = 0;
    m_streamAborted = 0;
}

void CTraceModel::Init(u32 fileSize, u8 recordedWithData, u8 secondFlag, u32 version, const CDulmString& fileName)
{
    (void)fileSize;
    m_recordedWithData = recordedWithData;
    m_secondFlag = secondFlag;
    m_version = version;
    m_fileName = fileName;
}

void CTraceModel::KeepBody(std::unique_ptr<CRecordBody> body)
{
    m_body = std::move(body);
}

// Frees the frame and the snapshots it owns. Any later frame sharing one of them must first have
// taken over its ownership, as RemoveFrame arranges, or be going away too. The ES2 context set is
// reference counted and needs no such care.
void CTraceModel::DeleteFrame(CTraceFrame* frame)
{
    DeleteOwned(frame->m_egl, frame->m_ownsEgl);
    DeleteOwned(frame->m_es1, frame->m_ownsEs1);
    DeleteOwned(frame->m_es2, frame->m_ownsEs2);
    delete frame;
}

// Leaves the model with no frames at all, so GetCurrentFrame returns null until Reset runs. The
// call count and the used flags are not touched here; Reset sets those. The lists are emptied
// outside the try block, so no freed frame stays listed even after an exception.
void CTraceModel::Clear()
{
    try {
        for (CTraceFrame* frame : m_frames)
            DeleteFrame(frame);
        HoldCall(nullptr, CTraceFrame::kNoCall);
    } catch (...) {
        LogMessage("Error releasing resources closing Trace");
    }
    m_frames.clear();
    m_calls.clear();
    // The snapshots and the call pointed into it.
    m_body.reset();
    m_currentFrame = 0;
    m_renderState.Clear();
    m_renderTargets->Clear();
}

// ---- loading ------------------------------------------------------------------

bool CTraceModel::OpenRecord(u64 recordStart, u8 marker)
{
    // Has to come before the count goes up, since Reset sets it to zero.
    if (m_frames.empty())
        Reset();
    m_callCount += 1;
    const u32 index = m_callCount - 1;
    // The latch stays set once a marked call was seen. If calls 0 to 4 are marked and call 5 is
    // not, call 5 gives split = true and becomes the first call of frame 2. After that the last
    // frame's index is no longer 1, so no further split happens.
    if (marker)
        m_markerLatch = 1;
    // The first call after the first marked region begins frame 2.
    const bool split = m_frames.back()->m_index == 1 && marker == 0 && m_markerLatch != 0;

    if (!Streaming())
        m_calls.push_back({static_cast<u32>(recordStart), 0});
    else
        m_streamedStart = recordStart;

    // A frame is created before its first call is known, so its file offset is filled in when that
    // call arrives.
    CTraceFrame* current = GetCurrentFrame();
    if (current && current->m_firstCall == index)
        current->m_fileOffset = recordStart;
    m_frames.back()->m_lastCall = index;
    return split;
}

// Takes the call over, counts it, applies it to the working states and closes the frame if the
// call ends it. The state update and the frame close swap order on a split, because a snapshot
// must hold exactly the calls before its frame.
void CTraceModel::AddCall(CApiCall* call, u64 recordStart, u64 threadId, u8 marker, bool trackState)
{
    (void)threadId;
    if (!call)
        return;
    // Owns the call while Reset and OpenRecord may still throw. From HoldCall on, m_held owns it,
    // and the raw pointer stays usable until another call is held.
    std::unique_ptr<CApiCall> owned(call);
    if (m_frames.empty())
        Reset();
    const u32 frame = GetCurrentFrameNumber();
    const bool split = OpenRecord(recordStart, marker);
    // A streamed call is held at index 0 whatever its place in the trace, which is why NextCall
    // asks for GetCall(1).
    HoldCall(owned.release(), Streaming() ? 0 : m_callCount - 1);

    // An ordinary call is applied before the frame closes, so that a frame-end call's own effect
    // is part of the next frame's starting state.
    if (trackState && !split && m_renderState.IsOverridden(m_callCount) != 1)
        UpdateState(call, frame);

    if (call->m_id != kFrameEndCallId && !split)
        return;
    CloseFrame(split);

    // The splitting call belongs to the new frame, so it is applied only after that frame's
    // snapshot was taken.
    if (trackState && split)
        UpdateState(call, frame);
}

void CTraceModel::AddRecord(u16 id, u64 recordStart, u8 marker)
{
    const bool split = OpenRecord(recordStart, marker);
    if (id == kFrameEndCallId || split)
        CloseFrame(split);
}

// Ends the last frame and opens the next one. With m_callCount at 10, an ordinary close ends the
// frame at index 9 and the next starts at 10, still empty. On a split the newest call moves over:
// the old frame ends at 8 and the new one starts at 9.
void CTraceModel::CloseFrame(bool split)
{
    CTraceFrame* last = m_frames.back();
    std::unique_ptr<CTraceFrame> next(new CTraceFrame());
    if (split) {
        last->m_lastCall = m_callCount - 2;
        next->m_firstCall = m_callCount - 1;
    } else {
        last->m_lastCall = m_callCount - 1;
        next->m_firstCall = m_callCount;
    }

    // The EGL flag is cleared with each snapshot, so a frame without EGL changes shares the
    // previous pointer and does not own it. The ES1 and ES2 flags below are not cleared here: once
    // either API was used, every later close makes a full copy of its state.
    if (m_eglChanged) {
        m_eglChanged = 0;
        next->m_egl = CopyOf(*m_eglState);
        next->m_ownsEgl = 1;
        *m_eglState = *next->m_egl;
    } else {
        next->m_egl = last->m_egl;
    }

    if (m_es1Used) {
        next->m_es1 = CopyOf(*m_es1State);
        next->m_ownsEs1 = 1;
        *m_es1State = *next->m_es1;
    } else {
        next->m_es1 = last->m_es1;
    }

    if (m_es2Used) {
        next->m_es2 = CopyOf(*m_es2State);
        next->m_ownsEs2 = 1;
        MarkEs2RecordsBorrowed();
    } else {
        next->m_es2 = last->m_es2;
    }
    if (m_contextsChanged) {
        m_contextsChanged = 0;
        next->m_es2Contexts = std::make_shared<const CEs2ContextSet>(*m_es2Contexts);
    } else {
        next->m_es2Contexts = last->m_es2Contexts;
    }

    // Numbered from the last frame and not from the list size, because streaming drops frames from
    // the middle of the list.
    next->m_index = last->m_index + 1;
    m_frames.push_back(next.get());
    next.release();
    m_currentFrame = m_frames.size() - 1;

    // A streamed trace is played as frame 1: of the frames after it only the
    // newest is kept, so memory stays bounded whatever the trace's length.
    if (Streaming() && m_frames.size() > 2) {
        CTraceFrame* closed = m_frames[m_frames.size() - 2];
        // A frame that owns a snapshot stays, since the newest frame may share it. With frames 1,
        // 2 and 3 and nothing owned by 2, frame 2 goes and frame 3 moves to position 1. Position 0
        // is never reached here, so frame 1 and its snapshots remain.
        if (!closed->m_ownsEgl && !closed->m_ownsEs1 && !closed->m_ownsEs2) {
            DeleteFrame(closed);
            m_frames.erase(m_frames.end() - 2);
            m_currentFrame = m_frames.size() - 1;
        }
    }
}

void CTraceModel::MarkEs2RecordsBorrowed()
{
    // The snapshot shares what the working records borrow and copied what
    // they own; a record that owns its bytes keeps owning them (marked
    // borrowed, they would never be freed).
    CKeyedPtrMap<u32, CBufferRecord>& buffers = m_es2State->buffers;
    for (i32 i = 0; i < buffers.GetCount(); ++i) {
        CBufferRecord* buffer = buffers.ValueAt(i);
        if (buffer && (buffer->borrowed || !buffer->data))
            buffer->borrowed = 1;
    }
    CEs2TextureMap& textures = m_es2State->textures;
    for (i32 t = 0; t < textures.GetCount(); ++t) {
        CEs2FaceMap* faces = textures.ValueAt(t);
        for (i32 f = 0; faces && f < faces->GetCount(); ++f) {
            CEs2LevelMap* levels = faces->ValueAt(f);
            for (i32 l = 0; levels && l < levels->GetCount(); ++l) {
                CEs2TexImageRecord* image = levels->ValueAt(l);
                if (image && (image->borrowed || !image->data))
                    image->borrowed = 1;
            }
        }
    }
}

// Observe runs after the call was applied and so sees the state the call left behind. It is also
// given calls with a recorded error, which ApplyToWorking leaves out.
void CTraceModel::UpdateState(CApiCall* call, u32 frame)
{
    (void)frame;
    ApplyToWorking(call);
    m_renderTargets->Observe(call, m_callCount - 1, *m_es1State, *m_es2State);
}

// Applies one successful call to the working states and notes which API it touched. The flags set
// here decide in CloseFrame and RetakeSnapshot whether a frame gets its own copy or shares the
// previous one.
void CTraceModel::ApplyToWorking(CApiCall* call)
{
    if (!call || !RecordedNoError(call))
        return;
    switch (ApplyCallToState(call, {m_eglState, m_es1State, m_es2State}, true)) {
    case kTrackedEgl: {
        m_eglChanged = 1;
        // A swap alone does not make the trace one of ES2: m_es2Used stays.
        const u32 before = m_es2Contexts->context;
        m_es2Contexts->Follow(*m_eglState, *m_es2State);
        // The context set is copied for a new frame only when the current context changed, so
        // other EGL calls cost no copy of it.
        if (m_es2Contexts->context != before)
            m_contextsChanged = 1;
        break;
    }
    case kTrackedEs1: m_es1Used = 1; break;
    case kTrackedEs2: m_es2Used = 1; break;
    case kTrackedNone: break;
    }
}

// ---- navigation -----------------------------------------------------------------

size_t CTraceModel::FramePosition(u32 frame) const
{
    if (frame == 0)
        return m_frames.size();
    if (!Streaming())
        return frame <= m_frames.size() ? frame - 1 : m_frames.size();
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i]->m_index == frame)
            return i;
    return m_frames.size();
}

// The frame opened after the last frame-end call may still be empty and is then not counted. With
// 10 calls and the tenth ending frame 2, frame 3 starts at index 10, equal to the call count, and
// the result is 2.
u32 CTraceModel::GetFrameCount() const
{
    if (m_frames.empty())
        return 0;
    const CTraceFrame* last = m_frames.back();
    if (last->m_index > 1)
        return last->m_firstCall == m_callCount ? last->m_index - 1 : last->m_index;
    return m_callCount != 0 ? 1 : 0;
}

CTraceFrame* CTraceModel::GetFrame(u32 frame) const
{
    const size_t pos = FramePosition(frame);
    return pos < m_frames.size() ? m_frames[pos] : nullptr;
}

u32 CTraceModel::GetCurrentFrameNumber() const
{
    const CTraceFrame* frame = GetCurrentFrame();
    return frame ? frame->m_index : 0;
}

u32 CTraceModel::CallsHeld() const
{
    if (Streaming())
        return m_heldCall == CTraceFrame::kNoCall ? 0 : 1;
    return static_cast<u32>(m_calls.size());
}

CCallRecord* CTraceModel::GetCall(u32 number) const
{
    if (number == 0 || number > CallsHeld())
        return nullptr;
    return HeldCall(number - 1);
}

// Returns the held record if it already has this call, else builds the call from the file bytes,
// which frees the one held before. If building fails, nothing is held and the result is null.
// Callers must not keep a record, its call or its fields across a request for a different call.
CCallRecord* CTraceModel::HeldCall(u32 index) const
{
    if (m_heldCall == index)
        return &m_held;
    // In memory (a streamed trace holds the only call it has).
    CApiCall* call = nullptr;
    if (m_body) {
        const SCallEntry& entry = m_calls[index];
        try {
            // A record that was read once reads again: only a lack of memory fails here.
            call = m_body->Build(entry.offset, index);
        } catch (...) {
        }
        // The bytes know nothing of the mark, so it is copied from the entry each time the call is
        // built.
        if (call)
            call->m_marked = entry.marked;
    }
    HoldCall(call, index);
    return call ? &m_held : nullptr;
}

bool CTraceModel::HeldRecordPlace(u32& offset, u32& size, u32& callNumber) const
{
    // The tests run in this order because m_reader is null in memory and must not be used until
    // Streaming has returned true.
    if (!Streaming() || m_heldCall == CTraceFrame::kNoCall || !m_held.m_call ||
        !m_reader->StreamedRecordSize(m_streamedStart, size))
        return false;
    offset = static_cast<u32>(m_streamedStart);
    // As the reader numbered it: the calls read before it, and it.
    callNumber = m_callCount;
    return true;
}

const u8* CTraceModel::FileBytes(u32& size) const
{
    size = 0;
    return m_body && !Streaming() ? m_body->Whole(size) : nullptr;
}

bool CTraceModel::GetRecordFormat(SRecordFormat& out) const
{
    if (Streaming())
        out = m_reader->FileFormat();
    else if (m_body)
        out = m_body->Format();
    else
        return false;
    return true;
}

CCallRecord* CTraceModel::GetCurrentCall() const
{
    return GetCall(m_callCursor + 1);
}

void CTraceModel::MarkCall(u32 number, u8 marked)
{
    if (number == 0 || number > m_calls.size())
        return;
    // The entry keeps the mark for later builds; a call that is built right now needs it set as
    // well.
    m_calls[number - 1].marked = marked;
    if (m_heldCall == number - 1)
        m_held.m_call->m_marked = marked;
}

// Returns true only when it did something: false means either an unknown frame or that the frame
// was already current and no cursor reset was asked for.
bool CTraceModel::SelectFrame(u32 frame, bool resetCursor)
{
    const size_t pos = FramePosition(frame);
    if (pos >= m_frames.size())
        return false;
    if (pos == m_currentFrame && !resetCursor)
        return false;
    m_currentFrame = pos;
    if (resetCursor)
        ResetCursor();
    return true;
}

void CTraceModel::ResetCursor()
{
    const CTraceFrame* frame = GetCurrentFrame();
    if (frame) {
        m_callCursor = frame->m_firstCall;
        m_nextCall = frame->m_firstCall;
    }
}

// In memory it walks the current frame and returns null at its end, so the caller selects the next
// frame to go on. Streaming ignores frames here and reads on until the reader brings no further
// call.
CCallRecord* CTraceModel::NextCall()
{
    if (!Streaming()) {
        const CTraceFrame* frame = GetCurrentFrame();
        // An open frame (lastCall all ones) runs to the last call.
        if (!frame || m_nextCall >= m_calls.size() || m_nextCall == frame->m_lastCall + 1)
            return nullptr;
        m_callCursor = m_nextCall;
        m_nextCall += 1;
        return HeldCall(m_callCursor);
    }

    // Frees the played call before the next one is read. It also makes GetCall(1) below return
    // null if the read adds no call, where the old call would otherwise be returned again.
    HoldCall(nullptr, CTraceFrame::kNoCall);
    if (m_streamAborted)
        return nullptr;
    try {
        m_reader->ReadRecords();
    } catch (...) {
        CTraceReader::ReportException();
        // Latched until Reset, so later requests return null without touching the reader again.
        m_streamAborted = 1;
        HoldCall(nullptr, CTraceFrame::kNoCall);
        return nullptr;
    }
    return GetCall(1);
}

CApiCall* CTraceModel::ReadAheadToSwap()
{
    return Streaming() ? m_reader->ReadAheadToSwap() : nullptr;
}

void CTraceModel::Rewind()
{
    if (m_frames.empty())
        return;
    m_currentFrame = 0;
    m_callCursor = 0;
    m_nextCall = 0;
}

// Remembers the range of the frame it found, so that the following calls of that frame skip the
// search. An index in no frame gives 0 and leaves the remembered range alone.
u32 CFrameOfCall::Find(const CTraceModel& model, u32 index)
{
    const u32 number = model.GetFrameOfCall(index);
    if (const CTraceFrame* frame = model.GetFrame(number))
        Set(number, frame->m_firstCall, frame->m_lastCall);
    return number;
}

// With frames starting at 0, 5 and 12, index 7 makes upper_bound stop at the frame starting at 12,
// and the one before it is checked. An empty last frame has kNoCall as its end, so it also matches
// indexes past the last call; callers that care have to compare with the number of calls, as
// StateAtCall does.
u32 CTraceModel::GetFrameOfCall(u32 index) const
{
    // Frames are in call order: the last one starting at or before the call
    // holds it, unless frames without calls stand in the way.
    auto after = std::upper_bound(m_frames.begin(), m_frames.end(), index,
                                  [](u32 call, const CTraceFrame* frame) { return call < frame->m_firstCall; });
    if (after != m_frames.begin()) {
        const CTraceFrame* frame = *(after - 1);
        if (frame->m_firstCall <= index && index <= frame->m_lastCall)
            return frame->m_index;
    }
    for (const CTraceFrame* frame : m_frames)
        if (frame->m_firstCall <= index && index <= frame->m_lastCall)
            return frame->m_index;
    return 0;
}

namespace {

u32 CallsOf(const CTraceFrame* frame, size_t callsHeld)
{
    if (frame->m_lastCall != CTraceFrame::kNoCall)
        return frame->m_lastCall - frame->m_firstCall + 1;
    // An open frame reaches to the last call held; one starting at or past that point has none,
    // and the comparison keeps the subtraction from wrapping.
    return callsHeld > frame->m_firstCall ? static_cast<u32>(callsHeld - frame->m_firstCall) : 0;
}

} // namespace

u32 CTraceModel::CallsInFrame(u32 frame) const
{
    const CTraceFrame* f = GetFrame(frame);
    return f ? CallsOf(f, CallsHeld()) : 0;
}

u32 CTraceModel::CallsInCurrentFrame() const
{
    const CTraceFrame* f = GetCurrentFrame();
    return f ? CallsOf(f, CallsHeld()) : 0;
}

// ---- state snapshots ------------------------------------------------------------

bool CTraceModel::GetFrameEglState(u32 frame, CEglAnalysisState& out) const
{
    const CTraceFrame* f = GetFrame(frame);
    if (!f || !f->m_egl)
        return false;
    out = *f->m_egl;
    return true;
}

bool CTraceModel::GetFrameEs1State(u32 frame, CEs1AnalysisState& out) const
{
    if (!m_es1Used)
        return false;
    const CTraceFrame* f = GetFrame(frame);
    if (!f || !f->m_es1)
        return false;
    out = *f->m_es1;
    return true;
}

bool CTraceModel::GetFrameEs2State(u32 frame, CEs2AnalysisState& out) const
{
    if (!m_es2Used)
        return false;
    const CTraceFrame* f = GetFrame(frame);
    if (!f || !f->m_es2)
        return false;
    out = *f->m_es2;
    return true;
}

const CEs2ContextSet* CTraceModel::GetFrameEs2Contexts(u32 frame) const
{
    const CTraceFrame* f = GetFrame(frame);
    return f ? f->m_es2Contexts.get() : nullptr;
}

namespace {

// Replays the calls of [first, index) of one API kind onto a frame's snapshot.
template <typename State, typename Apply>
bool StateAtCall(CTraceModel& model, u32 held, u32 index, State& out, State* CTraceFrame::*snapshot, Apply apply)
{
    const u32 frameNumber = model.GetFrameOfCall(index);
    CTraceFrame* frame = model.GetFrame(frameNumber);
    // The index is compared with the held count because GetFrameOfCall may return the empty last
    // frame for an index past the end.
    if (!frame || !(frame->*snapshot) || index >= held)
        return false;
    out = *(frame->*snapshot);
    // The result is the state just before call index, which is not applied itself. For a frame
    // starting at 20 and index 23, calls 20, 21 and 22 are replayed. Each GetCall here replaces
    // the held call, so records the caller got earlier are no longer valid.
    for (u32 i = frame->m_firstCall; i < index; ++i) {
        const CCallRecord* record = model.GetCall(i + 1);
        CApiCall* call = record ? record->m_call : nullptr;
        if (call && RecordedNoError(call))
            apply(call, &out);
    }
    return true;
}

} // namespace

bool CTraceModel::GetEglStateAtCall(u32 index, CEglAnalysisState& out)
{
    // Only the EGL state is passed and the others are null, so calls of other APIs are filtered
    // out before ApplyCallToState. The ES1 and ES2 versions below work the same way.
    return StateAtCall(*this, CallsHeld(), index, out, &CTraceFrame::m_egl, [](CApiCall* call, CEglAnalysisState* s) {
        if (TrackedApiOf(call, false) == kTrackedEgl)
            ApplyCallToState(call, {s, nullptr, nullptr}, false);
    });
}

bool CTraceModel::GetEs1StateAtCall(u32 index, CEs1AnalysisState& out)
{
    if (!m_es1Used)
        return false;
    return StateAtCall(*this, CallsHeld(), index, out, &CTraceFrame::m_es1, [](CApiCall* call, CEs1AnalysisState* s) {
        if (TrackedApiOf(call, false) == kTrackedEs1)
            ApplyCallToState(call, {nullptr, s, nullptr}, false);
    });
}

bool CTraceModel::GetEs2StateAtCall(u32 index, CEs2AnalysisState& out)
{
    if (!m_es2Used)
        return false;
    return StateAtCall(*this, CallsHeld(), index, out, &CTraceFrame::m_es2, [](CApiCall* call, CEs2AnalysisState* s) {
        if (TrackedApiOf(call, false) == kTrackedEs2)
            ApplyCallToState(call, {nullptr, nullptr, s}, false);
    });
}

// ---- the operations nothing in the player calls -----------------------------------

u32 CTraceModel::FindCall(CCallRecord* record) const
{
    return record == &m_held && m_heldCall != CTraceFrame::kNoCall ? m_heldCall + 1 : 0;
}

// Removes a frame with its calls and renumbers what follows, so frame numbers and call indexes
// obtained earlier no longer fit. Returns false for an unknown frame, for the only frame left and
// while streaming.
bool CTraceModel::RemoveFrame(u32 frame)
{
    const size_t pos = FramePosition(frame);
    // The model always keeps a frame; a streamed trace holds no frame's calls.
    if (pos >= m_frames.size() || m_frames.size() == 1 || Streaming())
        return false;
    CTraceFrame* removed = m_frames[pos];

    // Both ends are clamped to the calls present, so an empty or open last frame gives a valid,
    // possibly empty range to erase.
    const size_t first = removed->m_firstCall < m_calls.size() ? removed->m_firstCall : m_calls.size();
    size_t end = removed->m_lastCall == CTraceFrame::kNoCall ? m_calls.size()
                                                              : static_cast<size_t>(removed->m_lastCall) + 1;
    if (end > m_calls.size())
        end = m_calls.size();
    if (end < first)
        end = first;
    const u32 count = static_cast<u32>(end - first);
    // The held call is cached by index, and the indexes are about to shift.
    HoldCall(nullptr, CTraceFrame::kNoCall);
    m_calls.erase(m_calls.begin() + first, m_calls.begin() + end);

    // A snapshot that later frames share passes to the first of them.
    auto handOver = [&](auto CTraceFrame::*snapshot, u8 CTraceFrame::*owns) {
        if (!(removed->*owns))
            return;
        for (size_t i = pos + 1; i < m_frames.size(); ++i) {
            if (m_frames[i]->*snapshot == removed->*snapshot && !(m_frames[i]->*owns)) {
                m_frames[i]->*owns = 1;
                removed->*owns = 0;
                return;
            }
        }
    };
    // Must come before DeleteFrame, which would otherwise free a state that later frames still
    // point to. If no later frame shares the snapshot, the flag stays set and it is deleted with
    // the frame.
    handOver(&CTraceFrame::m_egl, &CTraceFrame::m_ownsEgl);
    handOver(&CTraceFrame::m_es1, &CTraceFrame::m_ownsEs1);
    handOver(&CTraceFrame::m_es2, &CTraceFrame::m_ownsEs2);
    DeleteFrame(removed);
    m_frames.erase(m_frames.begin() + pos);

    // The frames after it move up, and so do their calls.
    for (size_t i = pos; i < m_frames.size(); ++i) {
        CTraceFrame* f = m_frames[i];
        f->m_index -= 1;
        f->m_firstCall -= count;
        if (f->m_lastCall != CTraceFrame::kNoCall)
            f->m_lastCall -= count;
    }
    m_callCount -= count;

    // A current frame behind the removed one moves down with it. If the current frame itself was
    // removed, its position now names the frame that followed, or the previous one when it was the
    // last.
    if (m_currentFrame > pos || m_currentFrame >= m_frames.size())
        m_currentFrame = m_currentFrame > 0 ? m_currentFrame - 1 : 0;
    ResetCursor();
    return true;
}

// Replaces the source text of the shaders whose source came from this call (0-based index). The
// blob's size sets the length, so its bytes need no terminator.
void CTraceModel::ApplyBlobToShaders(u32 index, const CRenderStateBlob& blob)
{
    CKeyedPtrMap<u32, CEs2ShaderRecord>& shaders = m_es2State->shaders;
    for (i32 i = 0; i < shaders.GetCount(); ++i) {
        CEs2ShaderRecord* shader = shaders.ValueAt(i);
        if (shader && shader->sourceCall == index)
            shader->source.assign(reinterpret_cast<const char*>(blob.data), blob.size);
    }
}

namespace {

// A frame's snapshot of one API during a rebuild: a copy of the working state
// when the API changed since the previous frame, else the previous frame's.
template <typename State>
void RetakeSnapshot(State*& snapshot, u8& owns, State* previous, const State& working, u8& changed)
{
    if (changed) {
        changed = 0;
        if (owns) {
            *snapshot = working;
        } else {
            snapshot = CopyOf(working);
            owns = 1;
        }
        return;
    }
    // Later frames may still point at the snapshot deleted here. RebuildStatesFrom goes through
    // the frames in order up to the last and gives each a new pointer before reading the old one,
    // so the walk must not stop early.
    if (owns)
        delete snapshot;
    snapshot = previous;
    owns = 0;
}

} // namespace

// Recomputes the snapshots of all frames after the given one by replaying calls from its starting
// state, so that marks and render-state data take effect. It does nothing while streaming, where
// past calls are gone. The replay uses ApplyToWorking and not UpdateState, which keeps the render
// target history from seeing calls twice.
void CTraceModel::RebuildStatesFrom(u32 frame)
{
    const size_t from = FramePosition(frame);
    if (from >= m_frames.size() || Streaming())
        return;
    const CTraceFrame* start = m_frames[from];
    *m_eglState = *start->m_egl;
    *m_es1State = *start->m_es1;
    *m_es2State = *start->m_es2;
    *m_es2Contexts = start->m_es2Contexts ? *start->m_es2Contexts : CEs2ContextSet();
    m_contextsChanged = 0;
    m_eglChanged = 0;
    m_es1Used = 0;
    m_es2Used = 0;

    for (size_t p = from; p < m_frames.size(); ++p) {
        CTraceFrame* f = m_frames[p];
        // The first frame of the rebuild is its source and keeps its snapshots.
        if (p != from && f->m_index != 1) {
            const CTraceFrame* prev = m_frames[p - 1];
            RetakeSnapshot(f->m_egl, f->m_ownsEgl, prev->m_egl, *m_eglState, m_eglChanged);
            RetakeSnapshot(f->m_es1, f->m_ownsEs1, prev->m_es1, *m_es1State, m_es1Used);
            RetakeSnapshot(f->m_es2, f->m_ownsEs2, prev->m_es2, *m_es2State, m_es2Used);
            if (m_contextsChanged)
                f->m_es2Contexts = std::make_shared<const CEs2ContextSet>(*m_es2Contexts);
            else
                f->m_es2Contexts = prev->m_es2Contexts;
            m_contextsChanged = 0;
        }
        // A frame that starts at the call count is the empty one at the end: it has its snapshots
        // and no calls to replay.
        if (f->m_firstCall == m_callCount)
            continue;
        const size_t end = f->m_lastCall == CTraceFrame::kNoCall ? m_calls.size()
                                                                  : static_cast<size_t>(f->m_lastCall) + 1;
        for (size_t i = f->m_firstCall; i < end && i < m_calls.size(); ++i) {
            const u32 number = static_cast<u32>(i + 1);
            const CCallRecord* record = GetCall(number);
            if (!record)
                continue;
            CApiCall* call = record->m_call;
            // A marked call that the render-state data overrides must leave no trace in the state.
            // The render-state data is looked up by 1-based number, while ApplyBlobToShaders takes
            // the 0-based index.
            if (call->m_marked && m_renderState.IsOverridden(number))
                continue;
            // Applied before the blob, so that the blob's text is what remains as the shader
            // source.
            ApplyToWorking(call);
            if (call->m_marked) {
                const CRenderStateBlob* blob = m_renderState.GetBlobEntry(number);
                if (blob->flag)
                    ApplyBlobToShaders(static_cast<u32>(i), *blob);
            }
        }
    }
}

void CTraceModel::PrintCall(CCallRecord* record) const
{
    if (!record || !record->m_call)
        return;
    // Uses a field list of its own, so printing neither builds nor disturbs the one cached in the
    // record. Without fields the text stays empty and only the name is logged.
    CGenCallInfo info;
    record->m_call->Visit(&info, true);
    CDulmString text;
    if (const std::vector<SApiTypeBase*>* fields = info.GetFields()) {
        text = " (";
        CDulmString value;
        for (size_t i = 0; i < fields->size(); ++i) {
            if (i)
                text += ", ";
            (*fields)[i]->Print(value, nullptr);
            text += value;
        }
        text += ")";
    }
    const u32 frames = m_frames.empty() ? 0 : m_frames.back()->m_index;
    LogMessage(FormatString("Frame: %d Call:%d %s %s\n", frames, m_callCount, record->m_call->GetName(), text.c_str())
                   .c_str());
}
