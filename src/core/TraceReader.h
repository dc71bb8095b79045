#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/DulmString.h"
#include "core/Types.h"

class CApiCall;
class CListener;
class CTrace;
class CTraceModel;
struct SRecordFormat;
class IOManager;

// What the reader tells its progress listeners (key 0, the reader as argument).
class CTraceProgress
{
public:
    CTraceProgress() : m_current(0), m_total(0) {}

    u32 m_current;  // 0, 100, or the file position of the last reported record
    u32 m_total;    // 100, or the file size while records are read
    CDulmString m_status;
    CDulmString m_message;
};

// The file of a trace held in memory, kept for the life of its model: the
// calls' data values and the tracked states point into its bytes, and a call
// is built again from its record whenever it is needed.
class CRecordBody
{
public:
    CRecordBody(std::unique_ptr<IOManager> io, u32 version, u8 recordedWithData, const std::vector<i8>& types);
    ~CRecordBody();
    CRecordBody(const CRecordBody&) = delete;
    CRecordBody& operator=(const CRecordBody&) = delete;

    // The call of the record at `offset`, as loading built it; `index` is its
    // 0-based call number. The caller owns it. Throws as the reading did.
    CApiCall* Build(u32 offset, u32 index);
    SRecordFormat Format() const;
    // The whole file's bytes.
    const u8* Whole(u32& size) const;

private:
    std::unique_ptr<IOManager> m_io;
    std::vector<i8> m_types;
    std::unique_ptr<CTrace> m_trace;
};

// Opens a trace file, checks its header and footer and turns its records into
// calls for the trace model: all at once in memory (with the state of every
// frame tracked), or one call per pass while streaming.
class CTraceReader : public CTraceProgress
{
public:
    // Open's results.
    enum
    {
        kLoaded = 0,
        kBadFile = 2,    // header or footer refused, a thrown text, a record past its phase before any call
        kTruncated = 3,  // a record past its phase after at least one call
        kNoCalls = 4,    // the file cannot be opened or holds no call
        kException = 5,  // any other exception
    };

    // Builds the call of one record in place of the API factories (test doubles).
    typedef CApiCall* (*CallFactory)(CTrace& trace, u16 id);

    static CTraceReader& Instance();

    CTraceReader();
    ~CTraceReader();
    CTraceReader(const CTraceReader&) = delete;
    CTraceReader& operator=(const CTraceReader&) = delete;

    // trackStates: in memory, the tracked states of every frame are kept for
    // seeking; a trace only played through needs none.
    int Open(const CDulmString& name, bool inMemory, bool trackStates = true);
    void Close();
    // The model, rewound, or null.
    CTraceModel* GetTrace();
    // One reading pass: the whole file in memory, or up to the next call while
    // streaming (a record that builds no call counts, as a CUnbuiltCall).
    // Returns 0, or 2/3 (no call / calls before it) when a record runs out of
    // its phase or cannot be read: the pass then warns with the record's number
    // and offset, keeps the calls before it and reads no further.
    int ReadRecords();
    // Whether the open file could not be read to its end: a record that ran
    // out of its phase or could not be read, in memory or while streaming.
    bool StoppedEarly() const { return m_stoppedEarly != 0; }
    // Streaming: the next eglSwapBuffers record, built (the caller owns it) when
    // it and every record before it lie in the bytes the read window holds now;
    // null otherwise. What the next pass reads is not changed.
    CApiCall* ReadAheadToSwap();
    bool ReadHeader();
    bool ReadFooter();
    static CApiCall* CreateCall(u16 id, CTrace& trace);
    // The call of the record at `offset` of what `trace` reads through `io`,
    // header included: CreateCall's, else for a family's ID a CUnbuiltCall;
    // null when the ID builds none. callNumber: what its reading sees of its number.
    static CApiCall* BuildRecordAt(IOManager& io, CTrace& trace, u32 offset, u32 callNumber);
    bool WriteHeader(IOManager& out);
    void AddListener(u32 key, CListener* listener);
    void RemoveListener(u32 key);

    // Null restores the API factories.
    static void SetCallFactory(CallFactory factory);

    // Reports the exception being handled the way a failed load does and
    // returns the status for it (2 for a thrown text, else 5). Call only from
    // inside a catch block.
    static int ReportException();

    // File position of the first body record, and of the render-state block
    // (all ones without a valid footer, 0 without a block).
    u32 GetBodyStart() const { return m_bodyStart; }
    u64 GetRenderStateOffset() const { return m_renderStateOffset; }
    u32 GetVersion() const { return m_version; }
    u8 IsOtherByteOrder() const { return m_otherByteOrder; }
    const std::vector<i8>& GetTypeSizeTable() const { return m_typeSizeTable; }
    // Streaming: the size of the record read last, at `start` (header
    // included), while the read window still holds its header.
    bool StreamedRecordSize(u64 start, u32& size) const;
    // What building a call from the open file's records takes.
    SRecordFormat FileFormat() const;

    u8 m_writeRenderState;  // the header writer adds the model's render-state lists

private:
    enum EPhase
    {
        kBlockPhase,
        kBodyPhase,
    };

    // One pass over the records (ReadRecords).
    int ReadRecordPass();
    // In memory without tracked states: the records are read without their
    // calls, which are then built on several threads to check them; false
    // when one does not build (the model must be read again).
    bool ReadRecordsUnbuilt(int& status);
    bool CheckUnbuiltCalls();
    void RestartLoad();
    // A loading message, held back while the calls are not built yet.
    void Say(void (*log)(const char*), const CDulmString& text);
    bool HasRenderStateBlock() const;
    // Where the body records end: at the render-state block, else at the footer.
    u64 BodyEnd() const;
    // Where the next record that ends is reported to the progress listeners.
    u64 ProgressStep();
    // The stream context of the open file, made on first use.
    CTrace& Trace();
    bool ReadRenderStateLists();
    void Notify(const char* text, u32 current, u32 total);
    void ReleaseFile();
    // Hands the open file to the model held in memory.
    void KeepBodyInModel();
    int StopAtRecord(u64 start, const char* reason);

    CTrace* m_trace;
    CTraceModel* m_model;
    u8 m_otherByteOrder;
    u32 m_version;
    u8 m_recordedWithData;
    u8 m_secondFlag;
    u32 m_typeTableRevision;
    std::vector<i8> m_typeSizeTable;
    u64 m_renderStateOffset;
    u32 m_bodyStart;
    CDulmString m_fileName;
    IOManager* m_io;
    u8 m_progressOn;
    // ProgressStep's bound, and the progress it was found for.
    u64 m_step;
    u32 m_stepCurrent;
    u32 m_stepTotal;
    u8 m_multiThreadWarned;
    u8 m_streaming;
    u8 m_trackStates;

    // Where the streamed reading stands between passes.
    EPhase m_streamPhase;
    u64 m_streamNext;
    u8 m_streamEnded;

    u32 m_recordNumber;  // 1-based number of the record being read, since Open
    u32 m_callsRead;     // calls built since Open
    u8 m_stoppedEarly;
    u8 m_unbuilt;  // ReadRecordsUnbuilt's pass
    std::vector<std::pair<void (*)(const char*), CDulmString>> m_deferred;

};
