#pragma once
// The extension family for the table-driven record tests of
// support/CallTableTest.h, once for records made on ES1 and once on ES2.

#include <memory>
#include <vector>

#include "ext/ExtCallFactory.h"
#include "ext/ExtCallTable.inc"
#include "ext/ExtCalls.h"
#include "support/CallRecordReader.h"
#include "support/CallTableTest.h"

// Extension records begin with the recorded GL error (a GLenum) and the API
// they were recorded on (a GLubyte). The error stays out of m_glError, so that
// the trace model applies the call whatever error it recorded.
template <u32 Api>
void WriteExtHead(PayloadBuilder& p, u32 error)
{
    p.U32(kTypeGLenum, error).U32(kTypeGLubyte, Api);
}

template <int Kind>
void CheckExtHead(CApiCall* call, u32 error)
{
    CExtCall* ext = dynamic_cast<CExtCall*>(call);
    ASSERT_NE(nullptr, ext);
    EXPECT_EQ(Kind, call->m_apiKind);
    EXPECT_EQ(error, ext->m_error.GetValue());
    EXPECT_EQ(0u, call->m_glError->GetValue());
}

inline SApiTypeBase* ExtError(CApiCall* call) { return &dynamic_cast<CExtCall*>(call)->m_error; }

inline const CallFamily kExtOnEs1 = {"ES1", WriteExtHead<1>, CheckExtHead<3>, ExtError, CreateExtCall, GetExtCallName};
inline const CallFamily kExtOnEs2 = {"ES2", WriteExtHead<2>, CheckExtHead<5>, ExtError, CreateExtCall, GetExtCallName};

inline std::vector<CallDesc> AllExtCalls()
{
    std::vector<CallDesc> calls;
#define GX_DESCRIBED_TABLE "ext/ExtCallTable.inc"
#include "support/DescribeCalls.inc"
    return calls;
}

// Reads the records of a written trace one by one through the extension factory.
class ExtRecordReader : public CallRecordReader
{
public:
    explicit ExtRecordReader(const TraceWriter& writer) : CallRecordReader(writer, CreateExtCall) {}
};

// One extension record of a version-8 trace with the default type sizes, read
// back: the call (null when none was built) and the bytes of the payload left
// unread. The trace stays open with the call.
struct ExtRecord
{
    std::unique_ptr<TraceWriter> writer;
    std::unique_ptr<ExtRecordReader> reader;
    std::unique_ptr<CApiCall> call;
    long unread = -1;

    CExtCall* Ext() const { return dynamic_cast<CExtCall*>(call.get()); }
    template <typename Leaf>
    Leaf* As() const { return dynamic_cast<Leaf*>(call.get()); }
};

inline ExtRecord ReadExtRecord(u16 id, const std::vector<u8>& payload, u32 version = 8)
{
    ExtRecord r;
    r.writer.reset(new TraceWriter(version));
    r.writer->Header().typeSizes = DefaultTypeSizes();
    r.writer->Call(id, payload);
    r.reader.reset(new ExtRecordReader(*r.writer));
    EXPECT_TRUE(r.reader->IsOpen());
    if (r.reader->IsOpen()) {
        r.call = r.reader->Read(0);
        r.unread = r.reader->Unread();
    }
    return r;
}

// A payload that starts with the common part: the recorded error and the API.
inline PayloadBuilder ExtPayload(u32 api, u32 error = 0)
{
    PayloadBuilder p;
    p.U32(kTypeGLenum, error).U32(kTypeGLubyte, api);
    return p;
}
