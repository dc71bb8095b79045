#include "core/CallLog.h"

#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/IOManager.h"
#include "core/LogLine.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "model/ApiCall.h"
#include "model/ApiTypeBase.h"
#include "model/CallArena.h"
#include "model/CallInfo.h"

namespace {

// The text before the first zero byte of a printed value, as "%s" prints it.
size_t TextBeforeZero(const CDulmString& text)
{
    const void* zero = memchr(text.data(), 0, text.length());
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text.data()) : text.length();
}

// AddValue for the texts that print only through Print, via scratch.
bool AddPrinted(CLineWriter& line, SApiTypeBase& value, CDulmString& scratch)
{
    value.Print(scratch, nullptr);
    const size_t n = TextBeforeZero(scratch);
    line.Add(scratch.data(), n);
    return n == scratch.length();
}

// Adds a value's text as "%s" prints it, up to its first zero byte; false
// when it was cut there. Inline: nearly every value is written in place.
inline bool AddValue(CLineWriter& line, SApiTypeBase& value, CDulmString& scratch)
{
    line.Room(SApiTypeBase::kPrintRoom);
    return line.PutValue(value) || AddPrinted(line, value, scratch);
}

// The log thread while one runs, for a signal handler.
std::atomic<CCallLogThread*> g_running{nullptr};
thread_local bool t_onLogThread = false;

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins this long for the other side before sleeping: a call line takes well
// under a microsecond, and a sleep and wake-up cost several.
const int kSpins = 20000;
const std::chrono::milliseconds kNap(1);

// exit() from inside a playback (a host library that failed to load) writes
// the lines handed over first: stdout is flushed after this.
void DrainAtExit()
{
    if (CCallLogThread* running = g_running.load())
        running->Drain();
}

}  // namespace

void WriteCallLine(u32 frame, u32 number, CApiCall& call, CGenCallInfo& info, std::vector<char>& buffer,
                   CDulmString& scratch)
{
    const char* name = call.GetName();
    if (!name)
        name = "";
    const size_t nameLength = strlen(name);
    static const char kPrefix[] = "GANDOLEX(M) Frame(P): ";
    const size_t head = sizeof kPrefix + 11 + 6 + 11 + 1 + nameLength + 1 + 2;
    // Every value written in place, with what follows it.
    std::vector<SApiTypeBase*>* fields = info.GetFields();
    const size_t values = (fields ? fields->size() : 0) + 2;
    CLineWriter line(buffer, head + values * (SApiTypeBase::kPrintRoom + 11) + 2);
    line.Room(head);
    line.Put(kPrefix);
    line.PutInt(static_cast<i32>(frame));
    line.Put(" Call:");
    line.PutInt(static_cast<i32>(number));
    line.Put(" ");
    line.Put(name, nameLength);
    line.Put(" ");
    if (fields) {
        // The argument text is printed as "%s" would: it ends at its first zero byte.
        bool cut = false;
        line.Put(" (");
        for (SApiTypeBase* value : *fields) {
            if (!AddValue(line, *value, scratch)) {
                cut = true;
                break;
            }
            line.Add(" , ", 3);
        }
        if (!cut)
            line.Add(")", 1);
    }
    line.Add(" => ", 4);
    if (SApiTypeBase* ret = info.GetReturn())
        AddValue(line, *ret, scratch);
    line.Add(" :: Error: ", 11);
    if (SApiTypeBase* error = info.GetError())
        AddValue(line, *error, scratch);
    line.Add(" \n", 2);
    line.Write();
}

// ---- the thread ------------------------------------------------------------------

// One piece handed over, 8-byte aligned, its body (record or text) after it.
struct CCallLogThread::SEntry
{
    enum : u8
    {
        kSkip,  // the rest of the ring before it wraps
        kCalls = kCallsEntry,  // `size` calls from call `at` (0-based) of a trace held in memory
        kRecords = kRecordsEntry,  // `size` calls whose records follow one another from file offset `at`
        kText,   // `size` bytes of text follow
    };
    u32 bytes;  // the whole entry, header included
    u8 kind;
    u32 at;
    u32 frame;       // streamed: the calls' frame
    u32 number;      // the first call's line number
    u32 callNumber;  // what the first call's reading saw of its number
    u32 size;
};

namespace {

const u32 kEntryHeader = 32;

u32 EntryBytes(u32 body) { return (kEntryHeader + body + 7) & ~7u; }

}  // namespace

CCallLogThread::CCallLogThread(const SRecordFormat& format, const CTraceModel* model)
    : m_ring(new u8[kRingBytes]),
      m_reserved(0),
      m_tailSeen(0),
      m_published(0),
      m_runAt(kNoRun),
      m_runCountAt(nullptr),
      m_runKind(0),
      m_runNext(0),
      m_runFrame(0),
      m_runNumber(0),
      m_runCallNumber(0),
      m_runCount(0),
      m_committed(0),
      m_head(0),
      m_tail(0),
      m_stop(false),
      m_threadSleeps(false),
      m_producerSleeps(false),
      m_format(format),
      m_model(model)
{
    static_assert(sizeof(SEntry) <= kEntryHeader, "entry header");
    m_thread = std::thread([this] { Run(); });
    static const bool s_drainsAtExit = atexit(DrainAtExit) == 0;
    (void)s_drainsAtExit;
    g_running.store(this);
    SetLogSink(this);
}

CCallLogThread::~CCallLogThread()
{
    SetLogSink(nullptr);
    g_running.store(nullptr);
    Drain();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.store(true);
    }
    m_wakeThread.notify_one();
    m_thread.join();
}

u8* CCallLogThread::Reserve(u32 bytes)
{
    // What follows a run ends it: its calls come before.
    m_runAt = kNoRun;
    u64 at = m_reserved;
    const u64 toEnd = kRingBytes - (at & (kRingBytes - 1));
    const bool wrap = bytes > toEnd;
    WaitForRoom((wrap ? toEnd : 0) + bytes);
    if (wrap) {
        // Too short for a header, the end is skipped without one (Run does the same).
        if (toEnd >= kEntryHeader) {
            SEntry skip = {};
            skip.bytes = static_cast<u32>(toEnd);
            skip.kind = SEntry::kSkip;
            memcpy(m_ring.get() + (at & (kRingBytes - 1)), &skip, sizeof skip);
        }
        at += toEnd;
    }
    m_reserved = at + bytes;
    return m_ring.get() + (at & (kRingBytes - 1));
}

void CCallLogThread::WaitForRoom(u64 need)
{
    const u64 head = m_reserved;
    if (kRingBytes - (head - m_tailSeen) >= need)
        return;
    // The thread frees room only from what it sees.
    Flush();
    WaitUntil([&] {
        m_tailSeen = m_tail.load(std::memory_order_acquire);
        return kRingBytes - (head - m_tailSeen) >= need;
    });
}

template <typename Done>
void CCallLogThread::WaitUntil(Done done)
{
    for (int i = 0; i < kSpins; ++i) {
        if (done())
            return;
        Pause();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_producerSleeps.store(true);
    m_wakeThread.notify_one();
    while (!done())
        m_wakeProducer.wait_for(lock, kNap);
    m_producerSleeps.store(false);
}

void CCallLogThread::Commit()
{
    m_committed.store(m_reserved, std::memory_order_release);
    if (m_reserved - m_published >= kBatchBytes)
        Flush();
}

void CCallLogThread::Flush()
{
    // Once the thread may read it, a run is not extended.
    m_runAt = kNoRun;
    if (m_published == m_reserved)
        return;
    m_published = m_reserved;
    m_head.store(m_published, std::memory_order_release);
    if (m_threadSleeps.load(std::memory_order_relaxed)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakeThread.notify_one();
    }
}

void CCallLogThread::PostRun(u8 kind, u32 at, u32 next, u32 frame, u32 number, u32 callNumber)
{
    if (m_runAt != kNoRun && kind == m_runKind && at == m_runNext && frame == m_runFrame &&
        number == m_runNumber && callNumber == m_runCallNumber) {
        ++m_runCount;
        memcpy(m_runCountAt, &m_runCount, sizeof m_runCount);
    } else {
        const u32 bytes = EntryBytes(0);
        u8* to = Reserve(bytes);
        SEntry entry = {};
        entry.bytes = bytes;
        entry.kind = kind;
        entry.at = at;
        entry.frame = frame;
        entry.number = number;
        entry.callNumber = callNumber;
        entry.size = 1;
        memcpy(to, &entry, sizeof entry);
        m_runAt = m_reserved - bytes;
        m_runCountAt = to + offsetof(SEntry, size);
        m_runKind = kind;
        m_runFrame = frame;
        m_runCount = 1;
    }
    m_runNext = next;
    m_runNumber = number + 1;
    m_runCallNumber = callNumber + 1;
    Commit();
    if (m_runCount == kRunCalls)
        Flush();
}

void CCallLogThread::Write(const char* text, size_t length)
{
    if (t_onLogThread) {
        fwrite(text, 1, length, stdout);
        return;
    }
    // A long text goes out from here, once the lines before it have.
    if (length > kRingBytes / 4) {
        Drain();
        fwrite(text, 1, length, stdout);
        return;
    }
    const u32 size = static_cast<u32>(length);
    const u32 bytes = EntryBytes(size);
    u8* at = Reserve(bytes);
    SEntry entry = {};
    entry.bytes = bytes;
    entry.kind = SEntry::kText;
    entry.size = size;
    memcpy(at, &entry, sizeof entry);
    memcpy(at + kEntryHeader, text, size);
    Commit();
}

void CCallLogThread::Drain()
{
    if (t_onLogThread)
        return;
    Flush();
    const u64 head = m_published;
    WaitUntil([&] { return m_tail.load(std::memory_order_acquire) == head; });
}

void CCallLogThread::DrainForSignal()
{
    CCallLogThread* self = g_running.load();
    if (!self || t_onLogThread)
        return;
    const u64 head = self->m_committed.load();
    self->m_head.store(head);
    // At most two seconds: the thread may be the one that faulted.
    for (int i = 0; i < 2000 && self->m_tail.load() != head; ++i) {
        const struct timespec wait = {0, 1000000};
        nanosleep(&wait, nullptr);
    }
}

// What the thread writes as it builds the lines. Made by the thread itself,
// so that its memory lies apart from the playing thread's: two threads
// writing one cache line pass it back and forth on every write.
struct CCallLogThread::SWriter
{
    // In memory the file's bytes are read where they lie; streamed the file is
    // read again through a window of this thread's own.
    SWriter(const SRecordFormat& format, const CTraceModel& model)
    {
        u32 size = 0;
        const u8* file = model.FileBytes(size);
        io.View(file, size);
        // A file that cannot be opened again (gone since) leaves nothing to
        // read: its calls' lines are missing, and nothing else goes wrong.
        try {
            if (!file)
                io.OpenOwnWindow(model.GetFileName());
        } catch (...) {
        }
        io.SwapFlag() = format.swap;
        trace.reset(new CTrace(&io, format));
        line.resize(1024);
    }

    IOManager io;
    std::unique_ptr<CTrace> trace;
    std::vector<char> line;
    CDulmString value;
    CFrameOfCall frames;
};

void CCallLogThread::Run()
{
    t_onLogThread = true;
    std::unique_ptr<SWriter> writer(new SWriter(m_format, *m_model));
    u64 tail = m_tail.load(std::memory_order_relaxed);
    for (;;) {
        u64 head = m_head.load(std::memory_order_acquire);
        for (int i = 0; head == tail && i < kSpins; ++i) {
            Pause();
            head = m_head.load(std::memory_order_acquire);
        }
        if (head == tail) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_threadSleeps.store(true);
            while ((head = m_head.load(std::memory_order_acquire)) == tail && !m_stop.load())
                m_wakeThread.wait_for(lock, kNap);
            m_threadSleeps.store(false);
            if (head == tail)
                break;  // stopped, with nothing left
        }
        while (tail != head) {
            const u64 toEnd = kRingBytes - (tail & (kRingBytes - 1));
            if (toEnd < kEntryHeader) {
                tail += toEnd;
                continue;
            }
            const u8* at = m_ring.get() + (tail & (kRingBytes - 1));
            SEntry entry;
            memcpy(&entry, at, sizeof entry);
            WriteEntry(*writer, entry, at + kEntryHeader);
            tail += entry.bytes;
            m_tail.store(tail, std::memory_order_release);
            if (m_producerSleeps.load(std::memory_order_relaxed)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_wakeProducer.notify_one();
            }
        }
    }
    writer.reset();
    CGenCallInfo::ReleaseSpares();
    CallArenaReleaseThread();
    ReleaseFormatScratch();
}

void CCallLogThread::WriteEntry(SWriter& writer, const SEntry& entry, const u8* body)
{
    switch (entry.kind) {
    case SEntry::kCalls:
        for (u32 k = 0; k < entry.size; ++k) {
            const u32 index = entry.at + k;
            WriteCall(writer, m_model->CallOffset(index), writer.frames.Of(*m_model, index), entry.number + k, index);
        }
        break;
    case SEntry::kRecords: {
        u32 offset = entry.at;
        for (u32 k = 0; k < entry.size; ++k) {
            const u32 length = WriteCall(writer, offset, entry.frame, entry.number + k, entry.callNumber + k);
            offset += 6 + length;
        }
        break;
    }
    case SEntry::kText: fwrite_unlocked(body, 1, entry.size, stdout); break;
    default: break;
    }
}

u32 CCallLogThread::WriteCall(SWriter& writer, u32 offset, u32 frame, u32 number, u32 callNumber)
{
    // The record built again as the playing thread built it; it read the same
    // bytes a moment ago, so only a lack of memory fails here.
    CApiCall* call = nullptr;
    CGenCallInfo* info = nullptr;
    try {
        call = CTraceReader::BuildRecordAt(writer.io, *writer.trace, offset, callNumber);
        if (call) {
            info = CGenCallInfo::Acquire();
            call->Visit(info, true);
            WriteCallLine(frame, number, *call, *info, writer.line, writer.value);
        }
    } catch (...) {
    }
    CGenCallInfo::Recycle(info);
    delete call;
    return writer.trace->GetBlockSize();
}
