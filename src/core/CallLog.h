#pragma once

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/DulmString.h"
#include "core/Log.h"
#include "core/Trace.h"
#include "core/Types.h"

class CApiCall;
class CGenCallInfo;
class CTraceModel;

// Writes the log line of one call, "GANDOLEX(M) Frame(P): <frame> Call:<number>
// <name>  (<fields> , ) => <return> :: Error: <error> \n", into stdout's buffer
// (or through `line` when it has no room). A value's text ends at its first zero
// byte, as "%s" prints it.
void WriteCallLine(u32 frame, u32 number, CApiCall& call, CGenCallInfo& info, std::vector<char>& line,
                   CDulmString& scratch);

// The call lines of a playback, built and written on a thread of their own:
// formatting and writing a million lines would take as long as the driver's
// own work. The playing thread hands over where each call's record lies and
// the call's number (runs of calls that follow one another as one entry), and
// any other text it prints in between; this thread builds the call again from
// the record and writes its line, in the order handed over. While it runs,
// only it writes to stdout (it is the log sink).
class CCallLogThread : public CLogSink
{
public:
    // model: the trace played; it must not change while the thread runs. In
    // memory the thread reads the calls' records where they lie, streamed it
    // reads the file again.
    CCallLogThread(const SRecordFormat& format, const CTraceModel* model);
    // Everything handed over is written first.
    ~CCallLogThread() override;
    CCallLogThread(const CCallLogThread&) = delete;
    CCallLogThread& operator=(const CCallLogThread&) = delete;

    // In memory: call `index` (0-based) logged as `number`.
    void PostIndex(u32 index, u32 number)
    {
        if (!ExtendRun(kCallsEntry, index, index + 1, 0, number, index))
            PostRun(kCallsEntry, index, index + 1, 0, number, index);
    }
    // Streamed: the call whose record of `size` bytes starts at `offset`, in
    // `frame`, logged as `number`; callNumber: what its reading saw of its
    // number. Runs of calls that follow one another go over as one entry.
    void PostRecord(u32 offset, u32 size, u32 frame, u32 number, u32 callNumber)
    {
        if (!ExtendRun(kRecordsEntry, offset, offset + size, frame, number, callNumber))
            PostRun(kRecordsEntry, offset, offset + size, frame, number, callNumber);
    }
    void Write(const char* text, size_t length) override;
    void Drain() override;
    // What was handed over goes to the thread now rather than with the next batch.
    void Flush();

    // From a signal handler of the playing thread: waits a bounded time, with
    // no lock, until what was handed over is in stdout's buffer.
    static void DrainForSignal();

private:
    struct SEntry;
    struct SWriter;

    u8* Reserve(u32 bytes);
    // The entry reserved last is complete; the thread sees it with its batch.
    void Commit();
    void WaitForRoom(u64 need);
    // The producer waits: a spin, then naps until the thread wakes it.
    template <typename Done>
    void WaitUntil(Done done);
    void Run();
    // Almost every call: one more in the run being handed over, which stays
    // short of its full length. False for any other.
    bool ExtendRun(u8 kind, u32 at, u32 next, u32 frame, u32 number, u32 callNumber)
    {
        if (m_runAt == kNoRun || kind != m_runKind || at != m_runNext || frame != m_runFrame ||
            number != m_runNumber || callNumber != m_runCallNumber || m_runCount + 1 >= kRunCalls)
            return false;
        ++m_runCount;
        // The ring holds the count at all times: a signal handler may publish the run.
        memcpy(m_runCountAt, &m_runCount, sizeof m_runCount);
        m_runNext = next;
        m_runNumber = number + 1;
        m_runCallNumber = callNumber + 1;
        return true;
    }
    void PostRun(u8 kind, u32 at, u32 next, u32 frame, u32 number, u32 callNumber);
    void WriteEntry(SWriter& writer, const SEntry& entry, const u8* body);
    // The line of the call whose record starts at `offset`; the record's payload length.
    static u32 WriteCall(SWriter& writer, u32 offset, u32 frame, u32 number, u32 callNumber);

    static const u64 kRingBytes = 1u << 20;
    // Entries reach the thread in batches of this many bytes: one by one, the
    // two sides would pass every cache line of the ring back and forth.
    static const u64 kBatchBytes = 4096;
    // A run of calls reaches the thread once it is this long.
    static const u32 kRunCalls = 128;
    static const u64 kNoRun = ~0ull;
    static const u8 kCallsEntry = 1;
    static const u8 kRecordsEntry = 2;

    std::unique_ptr<u8[]> m_ring;
    // Each side's own lines: the other side reads them only now and then.
    alignas(64) u64 m_reserved;  // the producer's end of what it reserved
    u64 m_tailSeen;     // its last look at m_tail
    u64 m_published;    // its last store to m_head
    u64 m_runAt;        // where the run of calls it may still extend lies, or kNoRun
    u8* m_runCountAt;   // where that run's count lies in the ring
    u8 m_runKind;
    u32 m_runNext;      // what the run's next call would be
    u32 m_runFrame;
    u32 m_runNumber;
    u32 m_runCallNumber;
    u32 m_runCount;
    std::atomic<u64> m_committed;  // the end of the complete entries (a signal handler publishes it)
    alignas(64) std::atomic<u64> m_head;  // what the thread may read
    alignas(64) std::atomic<u64> m_tail;  // what the thread has written
    alignas(64) std::atomic<bool> m_stop;
    // Who sleeps: the thread for data, the producer for room or a drain. A
    // sleep lasts a millisecond at most, so a wake-up the other side missed
    // costs no more than that.
    std::atomic<bool> m_threadSleeps;
    std::atomic<bool> m_producerSleeps;
    std::mutex m_mutex;
    std::condition_variable m_wakeThread;
    std::condition_variable m_wakeProducer;

    alignas(64) SRecordFormat m_format;
    const CTraceModel* m_model;
    std::thread m_thread;
};
