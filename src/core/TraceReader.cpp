#include "core/TraceReader.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/CallFamily.h"
#include "core/IOManager.h"
#include "core/ListenerRegistry.h"
#include "core/MemoryManager.h"
#include "core/Log.h"
#include "core/Trace.h"
#include "core/TraceModel.h"
#include "core/UnbuiltCall.h"
#include "model/ApiCall.h"
#include "model/CallArena.h"

namespace {

const char kMagic[8] = {'G', 'a', 'n', 'd', 'o', 'l', 'e', 'x'};
const u32 kByteOrderMark = 0xFFFE0100u;
const u32 kOtherByteOrderMark = 0x0001FEFFu;
const u32 kOldestVersion = 7;
const u32 kFooterSize = 10;
const u64 kNoFooter = ~0ull;

// The widths the header writer records, by type index.
const i8 kWrittenTypeSizes[33] = {4, -4, 4,  4,  4,  4, 4, 4, 4, 4,  4,  4,  4,  1, 4,  -1, -2,
                                  -4, -4, 1, 2, 4, 4, 4, -4, -4, -4, -4, 0, -4, -4, -8, -8};

u64 BytesLeft(IOManager& io)
{
    const u32 size = io.Size();
    const u32 at = io.Tell();
    return at < size ? size - at : 0;
}

// The record loop seeks to every record it reads; a seek to the end of the
// file itself would throw, so positions there are left for the loop to refuse.
void SeekIfInside(IOManager& io, u64 position)
{
    if (position < io.Size())
        io.Seek(static_cast<u32>(position), 0);
}

// Read for every call built, by the log thread too: a line of its own, so
// that the playing thread's writes next to it do not pass it back and forth.
struct alignas(64) SFactorySlot
{
    CTraceReader::CallFactory factory;
};
SFactorySlot g_factory = {nullptr};

// CreateCall, and the call BuildRecordAt builds: inline where every call played is built.
GX_HOT_INLINE CApiCall* CreateFamilyCall(u16 id, CTrace& trace)
{
    CApiCall* call = nullptr;
    if (CTraceReader::CallFactory factory = g_factory.factory) {
        call = factory(trace, id);
    } else if (const SCallFamily* family = FamilyReading(id)) {
        call = family->create(trace, id);
    }
    if (call)
        call->m_id = id;
    return call;
}

GX_HOT_INLINE CApiCall* BuildFamilyCall(u16 id, CTrace& trace)
{
    CApiCall* call = CreateFamilyCall(id, trace);
    // A family's record that builds no call still holds its call number.
    if (!call && FamilyReading(id))
        call = new CUnbuiltCall(trace, id);
    return call;
}

}  // namespace

// ---- CRecordBody --------------------------------------------------------------

CRecordBody::CRecordBody(std::unique_ptr<IOManager> io, u32 version, u8 recordedWithData, const std::vector<i8>& types)
    : m_io(std::move(io)), m_types(types)
{
    m_trace.reset(new CTrace(m_io.get(), version, recordedWithData, m_types.data(), static_cast<i8>(m_types.size())));
}

CRecordBody::~CRecordBody()
{
    // The stream context goes before the file it reads.
    m_trace.reset();
}

CApiCall* CRecordBody::Build(u32 offset, u32 index)
{
    return CTraceReader::BuildRecordAt(*m_io, *m_trace, offset, index);
}

const u8* CRecordBody::Whole(u32& size) const
{
    size = m_io->Size();
    return size ? m_io->BytesAt(0, size) : nullptr;
}

SRecordFormat CRecordBody::Format() const
{
    return {m_trace->m_version, m_trace->m_recordedWithData, m_io->SwapFlag(), m_types};
}

bool CTraceReader::StreamedRecordSize(u64 start, u32& size) const
{
    const u8* header = m_io->BytesAt(start, 6);
    if (!header)
        return false;
    u32 length = 0;
    memcpy(&length, header, 4);
    size = 6 + length;
    return length <= 0xFFFFFFFFu - 6;
}

SRecordFormat CTraceReader::FileFormat() const
{
    return {m_version, m_recordedWithData, m_io->SwapFlag(), m_typeSizeTable};
}

CTraceReader& CTraceReader::Instance()
{
    static CTraceReader instance;
    return instance;
}

CTraceReader::CTraceReader()
    : m_writeRenderState(0),
      m_trace(nullptr),
      m_model(nullptr),
      m_otherByteOrder(0),
      m_version(0),
      m_recordedWithData(0),
      m_secondFlag(0),
      m_typeTableRevision(0),
      m_renderStateOffset(kNoFooter),
      m_bodyStart(0),
      m_io(new IOManager()),
      m_progressOn(0),
      m_step(0),
      m_stepCurrent(0),
      m_stepTotal(0),
      m_multiThreadWarned(0),
      m_streaming(0),
      m_trackStates(0),
      m_streamPhase(kBodyPhase),
      m_streamNext(0),
      m_streamEnded(0),
      m_recordNumber(0),
      m_callsRead(0),
      m_stoppedEarly(0),
      m_unbuilt(0)
{
}

CTraceReader::~CTraceReader()
{
    Close();
    delete m_io;
}

void CTraceReader::SetCallFactory(CallFactory factory)
{
    g_factory.factory = factory;
}

int CTraceReader::ReportException()
{
    // A streamed read fails while lines are handed to the log thread.
    LogDrain();
    try {
        throw;
    } catch (const char* text) {
        std::cout << "Exception: " << text << std::endl;
        std::cerr << text << std::endl;
        return kBadFile;
    } catch (...) {
        std::cerr << "An exception occurred" << std::endl;
        return kException;
    }
}

void CTraceReader::Notify(const char* text, u32 current, u32 total)
{
    m_message = text;
    m_status = text;
    m_current = current;
    m_total = total;
    CListenerRegistry::Instance()->Notify(0, static_cast<CTraceProgress*>(this));
}

void CTraceReader::ReleaseFile()
{
    m_io->Close();
}

void CTraceReader::KeepBodyInModel()
{
    // The model reads its calls from the file's window from now on; the reader
    // opens its next file with a manager of its own.
    std::unique_ptr<IOManager> io(m_io);
    m_io = new IOManager();
    delete m_trace;
    m_trace = nullptr;
    m_model->KeepBody(std::unique_ptr<CRecordBody>(
        new CRecordBody(std::move(io), m_version, m_recordedWithData, m_typeSizeTable)));
}

int CTraceReader::Open(const CDulmString& name, bool inMemory, bool trackStates)
{
    if (m_model || m_trace)
        Close();

    m_otherByteOrder = 0;
    m_version = 0;
    m_recordedWithData = 0;
    m_secondFlag = 0;
    m_typeTableRevision = 0;
    m_typeSizeTable.clear();
    m_multiThreadWarned = 0;
    m_progressOn = 1;
    m_streaming = inMemory ? 0 : 1;
    m_trackStates = inMemory && trackStates ? 1 : 0;
    m_streamEnded = 0;
    m_recordNumber = 0;
    m_callsRead = 0;
    m_stoppedEarly = 0;

    m_message = "Reading File";
    m_status = "Reading File";
    m_total = 100;
    m_current = 0;
    m_fileName = name;

    LogMessage(FormatString(m_streaming ? "Opening Trace file (noMemory): %s" : "Opening Trace file: %s", name.c_str())
                   .c_str());
    try {
        bool opened = false;
        try {
            opened = m_io->Open(name, true, !m_streaming);
        } catch (const IOManagerException& e) {
            // An empty file has no header to read; larger than 4 GiB it cannot be addressed.
            if (e.m_code != 3)
                throw;
            ReleaseFile();
            LogError("Unrecognized file type.\n");
            return kBadFile;
        }
        if (!opened) {
            LogError(FormatString("Cannot open trace file: %s", name.c_str()).c_str());
            return kNoCalls;
        }
        LogMessage(FormatString("Trace file open : %s", name.c_str()).c_str());
        Notify("File Read", 100, 100);
        m_current = 0;

        m_model = new CTraceModel();
        m_model->Reset();
        bool header = false;
        try {
            header = ReadFooter();
        } catch (...) {
            // The file ends inside its header (or the header is not one).
            LogError("Unrecognized file type.\n");
        }
        if (!header) {
            ReleaseFile();
            delete m_model;
            m_model = nullptr;
            return kBadFile;
        }
        LogMessage("Processing File....");

        if (m_streaming) {
            m_model->SetReader(this);
            m_model->Init(m_io->Size(), m_recordedWithData, m_secondFlag, m_version, m_fileName);
            const bool block = HasRenderStateBlock();
            m_streamPhase = block ? kBlockPhase : kBodyPhase;
            m_streamNext = block ? m_renderStateOffset : m_bodyStart;
            return kLoaded;
        }

        m_model->Init(m_io->Size(), m_recordedWithData, m_secondFlag, m_version, m_fileName);
        const int status = ReadRecords();
        KeepBodyInModel();
        m_model->GetRenderStateData()->MarkCalls(m_model);
        if (status != 0)
            LogMessage(FormatString("Processing File... Done with Errors:%d", status).c_str());
        else
            LogMessage("Processing File... Done");
        ReleaseFile();

        if (status != 0) {
            Notify("Trace Error", 100, 100);
            return status;
        }
        Notify("Trace Processed", 100, 100);
        return m_model->GetCallCount() != 0 ? kLoaded : kNoCalls;
    } catch (...) {
        ReleaseFile();
        m_stoppedEarly = 1;
        return ReportException();
    }
}

void CTraceReader::Close()
{
    ReleaseFile();
    // The calls ask their stream context for the trace's flags until they go.
    delete m_model;
    m_model = nullptr;
    delete m_trace;
    m_trace = nullptr;
    m_typeSizeTable.clear();
    m_streamEnded = 0;
}

CTraceModel* CTraceReader::GetTrace()
{
    if (!m_model)
        return nullptr;
    m_model->Rewind();
    return m_model;
}

bool CTraceReader::ReadHeader()
{
    IOManager& io = *m_io;

    char magic[sizeof(kMagic)] = {};
    io.Read(magic, sizeof(magic), 1);
    if (memcmp(magic, kMagic, sizeof(kMagic)) != 0) {
        LogError("Unrecognized file type.\n");
        return false;
    }

    const u32 mark = ReadSized<u32>(io, 0, 1);
    if (mark == kOtherByteOrderMark) {
        m_otherByteOrder = 1;
    } else if (mark != kByteOrderMark) {
        LogError("Unsupported trace endianness.\n");
        return false;
    }

    m_version = ReadSized<u32>(io, 0, 1);
    if (m_version < kOldestVersion) {
        LogError("Unsupported file format version...\n");
        return false;
    }

    m_recordedWithData = ReadU8(io, 1, 1);
    if (m_recordedWithData != 1) {
        LogError("Trace file was recorded with no data, unable to replay.\n");
        return false;
    }
    if (m_version >= 11)
        m_secondFlag = ReadU8(io, 1, 1);

    m_typeTableRevision = ReadSized<u32>(io, 0, 1);
    int count;
    if (m_version >= 8) {
        count = ReadI8(io, 0, 1);
        if (count <= 0) {
            LogError(FormatString("Corrupt trace header: type count %d.", count).c_str());
            return false;
        }
    } else {
        count = m_typeTableRevision == 1 ? 28 : 27;
    }
    m_typeSizeTable.assign(static_cast<size_t>(count), 0);
    io.Read(m_typeSizeTable.data(), static_cast<u32>(count), 1);

    if (m_version >= 13)
        return ReadRenderStateLists();
    return true;
}

bool CTraceReader::ReadRenderStateLists()
{
    IOManager& io = *m_io;
    CRenderStateData* data = m_model ? m_model->GetRenderStateData() : nullptr;

    // Counts of 2^31 and more read no entry; any other is held against the file
    // before a byte is read or allocated for it.
    const u32 overrides = ReadSized<u32>(io, 0, 1);
    if (static_cast<i32>(overrides) > 0) {
        if (static_cast<u64>(overrides) * 4 > BytesLeft(io)) {
            LogError(FormatString("Corrupt trace header: override count %u is larger than the file.", overrides)
                         .c_str());
            return false;
        }
        for (u32 i = 0; i < overrides; ++i) {
            const u32 number = ReadSized<u32>(io, 0, 1);
            if (data)
                data->AddOverride(number, 1);
        }
    }

    const u32 blobs = ReadSized<u32>(io, 0, 1);
    if (static_cast<i32>(blobs) > 0) {
        if (static_cast<u64>(blobs) * 8 > BytesLeft(io)) {
            LogError(FormatString("Corrupt trace header: blob count %u is larger than the file.", blobs).c_str());
            return false;
        }
        for (u32 i = 0; i < blobs; ++i) {
            const u32 number = ReadSized<u32>(io, 0, 1);
            const u32 size = ReadSized<u32>(io, 0, 1);
            if (size > BytesLeft(io)) {
                LogError(FormatString("Corrupt trace header: blob of call %u has size %u, larger than the file.",
                                      number, size)
                             .c_str());
                return false;
            }
            // Kept with a terminating zero: blobs are shader sources.
            std::unique_ptr<u8[]> bytes(new u8[static_cast<size_t>(size) + 1]);
            io.Read(bytes.get(), size, 1);
            bytes[size] = 0;
            if (data)
                data->AddBlob(number, bytes.release(), size, 1);
        }
    }
    return true;
}

bool CTraceReader::ReadFooter()
{
    if (!ReadHeader())
        return false;

    IOManager& io = *m_io;
    m_renderStateOffset = kNoFooter;
    m_bodyStart = io.Tell();
    if (m_version < 12)
        return true;

    // The header is longer than the footer, so this lies inside the file.
    const u32 size = io.Size();
    io.Seek(size - kFooterSize, 0);
    if (ReadI8(io, 0, 1) != 19) {
        LogMessage("The footer is currupted, no valid Render State Data.");
        SeekIfInside(io, m_bodyStart);
        return true;
    }
    if (ReadI8(io, 0, 1) != 16) {
        LogMessage("The footer is currupted (Check 2), no valid Render State Data.");
        SeekIfInside(io, m_bodyStart);
        return true;
    }

    const u64 offset = ReadU64(io, 0, 1);
    // A block must lie between the body start and the footer; any other offset
    // (all ones included) leaves a valid footer without a block.
    if (offset == 0 || offset == kNoFooter || offset < m_bodyStart || offset > size - kFooterSize) {
        m_renderStateOffset = 0;
        SeekIfInside(io, m_bodyStart);
    } else {
        m_renderStateOffset = offset;
        SeekIfInside(io, offset);
    }
    return true;
}

void CTraceReader::Say(void (*log)(const char*), const CDulmString& text)
{
    if (m_unbuilt)
        m_deferred.emplace_back(log, text);
    else
        log(text.c_str());
}

bool CTraceReader::ReadRecordsUnbuilt(int& status)
{
    m_unbuilt = 1;
    m_deferred.clear();
    status = ReadRecordPass();
    m_unbuilt = 0;
    if (!CheckUnbuiltCalls())
        return false;
    // Nothing else is printed while the records are read: the messages are as
    // early as they would have been.
    for (const auto& said : m_deferred)
        said.first(said.second.c_str());
    m_deferred.clear();
    return true;
}

void CTraceReader::RestartLoad()
{
    m_deferred.clear();
    m_recordNumber = 0;
    m_callsRead = 0;
    m_stoppedEarly = 0;
    m_multiThreadWarned = 0;
    m_model->Reset();
    m_model->Init(m_io->Size(), m_recordedWithData, m_secondFlag, m_version, m_fileName);
    m_model->GetMultiThreadFlag() = 0;
}

namespace {

// Builds the calls of records [first, last) of the model as loading builds
// them, each again from its bytes, and gives the first that does not build
// (last when all do). `failed` is the first failure any checker found yet:
// past it, nothing needs checking.
u32 FirstUnbuilt(const CTraceModel& model, const u8* file, u32 fileSize, const SRecordFormat& format, u32 first,
                 u32 last, std::atomic<u32>& failed)
{
    IOManager io;
    io.View(file, fileSize);
    io.SwapFlag() = format.swap;
    CTrace trace(&io, format);
    u32 index = first;
    for (; index < last && index < failed.load(std::memory_order_relaxed); ++index) {
        try {
            // Numbered as loading numbers it: the calls before it, and it.
            delete CTraceReader::BuildRecordAt(io, trace, model.CallOffset(index), index + 1);
        } catch (...) {
            break;
        }
    }
    CallArenaReleaseThread();
    ReleaseFormatScratch();
    return index;
}

}  // namespace

bool CTraceReader::CheckUnbuiltCalls()
{
    const u32 calls = m_model->GetCallCount();
    const u32 size = m_io->Size();
    const u8* file = size ? m_io->BytesAt(0, size) : nullptr;
    if (!calls)
        return true;
    if (!file)
        return false;
    const SRecordFormat format = FileFormat();
    std::atomic<u32> failed(calls);
    // A slice a thread: the checks do not depend on one another.
    const u32 kFewest = 4096;
    const u32 threads = std::max(1u, std::min({std::thread::hardware_concurrency(), 8u, calls / kFewest}));
    const u32 slice = (calls + threads - 1) / threads;
    auto check = [&](u32 t) {
        const u32 first = t * slice;
        const u32 last = std::min(calls, first + slice);
        const u32 bad = FirstUnbuilt(*m_model, file, size, format, first, last, failed);
        if (bad < last) {
            u32 seen = failed.load();
            while (bad < seen && !failed.compare_exchange_weak(seen, bad)) {
            }
        }
    };
    std::vector<std::thread> workers;
    for (u32 t = 1; t < threads; ++t)
        workers.emplace_back(check, t);
    check(0);
    for (std::thread& worker : workers)
        worker.join();
    return failed.load() == calls;
}

int CTraceReader::StopAtRecord(u64 start, const char* reason)
{
    m_stoppedEarly = 1;
    Say(LogWarning, FormatString("Record %u at file offset %llu cannot be read (%s). Loading stops there and keeps the "
                            "calls read before it (%u).",
                            m_recordNumber, static_cast<unsigned long long>(start), reason, m_callsRead));
    return m_callsRead != 0 ? kTruncated : kBadFile;
}

bool CTraceReader::HasRenderStateBlock() const
{
    return m_renderStateOffset != 0 && m_renderStateOffset != kNoFooter;
}

// Inline where every streamed call is read.
GX_HOT_INLINE CTrace& CTraceReader::Trace()
{
    if (!m_trace)
        m_trace = new CTrace(m_io, m_version, m_recordedWithData, m_typeSizeTable.data(),
                             static_cast<i8>(m_typeSizeTable.size()));
    return *m_trace;
}

GX_HOT_INLINE u64 CTraceReader::BodyEnd() const
{
    const u64 size = m_io->Size();
    const u64 footerStart = size >= kFooterSize ? size - kFooterSize : 0;
    return HasRenderStateBlock() ? m_renderStateOffset : (m_renderStateOffset == 0 ? footerStart : size);
}

CApiCall* CTraceReader::ReadAheadToSwap()
{
    if (!m_model || !m_streaming || m_streamEnded)
        return nullptr;
    const MemoryManager& window = MemoryManager::Instance();
    IOManager& io = *m_io;
    const u64 end = BodyEnd();
    // The stream and its context are left as they stood for the next pass.
    CTrace& trace = Trace();
    const u32 at = io.Tell();
    const u32 blockSize = trace.GetBlockSize();
    const u32 payloadStart = trace.GetPayloadStart();
    CApiCall* swap = nullptr;
    u64 position = m_streamPhase == kBodyPhase ? m_streamNext : m_bodyStart;
    try {
        while (position + 6 <= end) {
            // Looked at where the window holds it: the stream does not move.
            const u8* header = window.BytesAt(position, 6);
            if (!header)
                break;
            u32 length;
            u16 type;
            memcpy(&length, header, 4);
            memcpy(&type, header + 4, 2);
            const u64 next = position + 6 + length;
            if (next > end || !window.Holds(position, 6 + static_cast<u64>(length)))
                break;
            if (type == kFrameEndCallId) {
                io.Seek(static_cast<u32>(position + 6), 0);
                trace.SetBlockSize(length);
                swap = CreateCall(type, trace);
                break;
            }
            position = next;
        }
    } catch (...) {
        // A damaged record is the next pass's to report.
    }
    trace.m_blockSize = blockSize;
    trace.SetPayloadStart(payloadStart);
    // Inside the window that was not moved: no refill, nothing to throw.
    if (at < io.Size() && window.Holds(at, 0))
        io.Seek(at, 0);
    return swap;
}

int CTraceReader::ReadRecords()
{
    if (!m_model)
        return 0;
    if (!m_streaming && !m_trackStates && !g_factory.factory && !CListenerRegistry::Instance()->Listens(0)) {
        int status = 0;
        if (ReadRecordsUnbuilt(status))
            return status;
        // A record whose call does not build: read again call by call, so that
        // loading stops there as it always does.
        RestartLoad();
    }
    return ReadRecordPass();
}

int CTraceReader::ReadRecordPass()
{
    IOManager& io = *m_io;
    const u64 size = io.Size();
    m_total = static_cast<u32>(size);

    // One context for the life of the open file: streamed calls keep asking it
    // for the trace's flags. Each pass starts it afresh.
    Trace();
    m_trace->m_blockSize = 0;
    m_trace->m_callIndex = 0;

    u8 marker = 0;
    u32 lastThread = 0;

    const bool block = HasRenderStateBlock();
    const u64 footerStart = size >= kFooterSize ? size - kFooterSize : 0;
    const u64 bodyEnd = BodyEnd();

    EPhase phase;
    u64 position;
    if (m_streaming) {
        if (m_streamEnded)
            return 0;
        phase = m_streamPhase;
        position = m_streamNext;
    } else {
        phase = block ? kBlockPhase : kBodyPhase;
        position = block ? m_renderStateOffset : m_bodyStart;
    }

    int status = 0;
    u64 start = position;
    try {
        for (;;) {
            u64 end;
            if (phase == kBlockPhase) {
                end = footerStart;
                if (position >= end) {
                    phase = kBodyPhase;
                    position = m_bodyStart;
                    continue;
                }
            } else {
                end = bodyEnd;
                if (position >= end)
                    break;
            }

            // Positions are 64-bit, so no length wraps; a record must end inside
            // its phase (no body record runs into the block or the footer).
            start = position;
            ++m_recordNumber;
            if (start + 6 > end) {
                status = StopAtRecord(start, "it runs past the end of the file");
                break;
            }
            if (start > 0xFFFFFFFFu)
                throw 4;
            u32 length;
            u16 type;
            io.ReadRecordHeader(static_cast<u32>(start), length, type);
            const u64 next = start + 6 + length;
            if (next > end) {
                status = StopAtRecord(start, "it runs past the end of the file");
                break;
            }

            if (type == 1) {
                // The identifier is read inside the record whatever its length says.
                const int width = length >= 8 ? 0 : static_cast<int>(length);
                const u32 thread = length == 0 ? 0 : static_cast<u32>(ReadU64(io, width, 1));
                if (lastThread != 0 && thread != lastThread) {
                    if (!m_multiThreadWarned)
                        Say(LogMessage,
                            "Multiple Thread detected. Gandolex doesn't support Multi-Context trace in playback.");
                    m_multiThreadWarned = 1;
                    m_model->GetMultiThreadFlag() = 1;
                }
                lastThread = thread;
            } else if (type >= 2 && type <= 5) {
                marker ^= 1;
            } else if (m_unbuilt) {
                // Built afterwards, on several threads (CheckUnbuiltCalls).
                if (FamilyReading(type)) {
                    ++m_callsRead;
                    m_model->AddRecord(type, start, marker);
                }
            } else {
                m_trace->SetBlockSize(length);
                CApiCall* call = BuildFamilyCall(type, *m_trace);
                if (call) {
                    ++m_callsRead;
                    m_trace->CurrentCallNumber() = m_model->GetCallCount() + 1;
                    m_model->AddCall(call, start, lastThread, marker, m_trackStates != 0);

                    if (m_progressOn && m_total != 0 && next >= ProgressStep()) {
                        m_message = FormatString("Frame: %d  @ ", m_model->GetCurrentFrameNumber());
                        m_message += call->GetName();
                        m_message += " ";
                        m_status = m_message;
                        m_current = static_cast<u32>(next);
                        CListenerRegistry::Instance()->Notify(0, static_cast<CTraceProgress*>(this));
                    }

                    if (m_streaming) {
                        m_streamPhase = phase;
                        m_streamNext = next;
                        return 0;
                    }
                }
            }
            position = next;
        }
    } catch (const char* text) {
        status = StopAtRecord(start, text);
    } catch (...) {
        // What the value readers, the window and the seek throw for a damaged record.
        status = StopAtRecord(start, "its bytes do not hold what its call reads");
    }

    if (m_streaming) {
        m_streamEnded = 1;
        if (status != 0)
            LogMessage(FormatString("Processing File... Done with Errors:%d", status).c_str());
    }
    return status;
}

u64 CTraceReader::ProgressStep()
{
    if (m_stepCurrent != m_current || m_stepTotal != m_total) {
        // A record ending at n is reported once n / total > current / total
        // + 1% in float: both sides grow with n, so the first such n is a bound
        // found once a report instead of two divisions every call.
        const float total = static_cast<float>(m_total);
        const float bar = static_cast<float>(m_current) / total + 0.01f;
        u64 low = 0;
        u64 high = u64(1) << 40;  // past every file position
        while (low < high) {
            const u64 middle = low + (high - low) / 2;
            if (static_cast<float>(middle) / total > bar)
                high = middle;
            else
                low = middle + 1;
        }
        m_step = low;
        m_stepCurrent = m_current;
        m_stepTotal = m_total;
    }
    return m_step;
}

CApiCall* CTraceReader::BuildRecordAt(IOManager& io, CTrace& trace, u32 offset, u32 callNumber)
{
    // The record's header, read as loading read it (length, then ID).
    u32 length;
    u16 type;
    io.ReadRecordHeader(offset, length, type);
    trace.SetBlockSize(length);
    // What the call's reading sees of its number.
    trace.CurrentCallNumber() = callNumber;
    return BuildFamilyCall(type, trace);
}

CApiCall* CTraceReader::CreateCall(u16 id, CTrace& trace)
{
    return CreateFamilyCall(id, trace);
}

bool CTraceReader::WriteHeader(IOManager& out)
{
    bool ok = out.Write(kMagic, sizeof(kMagic));
    ok = WriteU32(out, kByteOrderMark) && ok;
    ok = WriteU32(out, 14) && ok;
    ok = WriteU8(out, m_recordedWithData) && ok;
    ok = WriteU8(out, m_secondFlag) && ok;
    ok = WriteU32(out, 2) && ok;
    ok = WriteI8(out, static_cast<i8>(sizeof(kWrittenTypeSizes))) && ok;
    for (i8 width : kWrittenTypeSizes)
        ok = WriteI8(out, width) && ok;

    if (m_writeRenderState == 1 && m_model) {
        const CRenderStateData& data = *m_model->GetRenderStateData();
        ok = WriteU32(out, static_cast<u32>(data.Overrides().size())) && ok;
        for (const auto& entry : data.Overrides())
            ok = WriteU32(out, entry.first) && ok;
        ok = WriteU32(out, static_cast<u32>(data.Blobs().size())) && ok;
        for (const auto& entry : data.Blobs()) {
            ok = WriteU32(out, entry.first) && ok;
            ok = WriteU32(out, entry.second->size) && ok;
            ok = out.Write(entry.second->data, entry.second->size) && ok;
        }
    } else {
        ok = WriteU32(out, 0) && ok;
        ok = WriteU32(out, 0) && ok;
    }
    fflush(nullptr);
    return ok;
}

void CTraceReader::AddListener(u32 key, CListener* listener)
{
    CListenerRegistry::Instance()->Register(key, listener);
}

void CTraceReader::RemoveListener(u32 key)
{
    CListenerRegistry::Instance()->Unregister(key);
}
