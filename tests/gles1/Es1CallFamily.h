#pragma once
// The ES1 family for the table-driven record tests of support/CallTableTest.h.

#include <vector>

#include "gles1/Es1CallFactory.h"
#include "gles1/Es1CallTable.inc"
#include "gles1/Es1Calls.h"
#include "support/CallRecordReader.h"
#include "support/CallTableTest.h"

// ES1 records begin with the recorded GL error (a GLenum).
inline const CallFamily kEs1Family = {
    "ES1",
    [](PayloadBuilder& p, u32 error) { p.U32(kTypeGLenum, error); },
    [](CApiCall* call, u32 error) {
        EXPECT_EQ(2, call->m_apiKind);
        EXPECT_EQ(error, call->m_glError->GetValue());
    },
    [](CApiCall* call) -> SApiTypeBase* { return call->m_glError; },
    CreateEs1Call,
    GetEs1CallName,
};

inline std::vector<CallDesc> AllEs1Calls()
{
    std::vector<CallDesc> calls;
#define GX_CALL(...) GX_DESCRIBE_CALL(calls, __VA_ARGS__)
#define GX_ITEM(...) GX_DESCRIBE_ITEM(calls, __VA_ARGS__)
#define GX_END(Cls)
#include "gles1/Es1CallTable.inc"
#undef GX_CALL
#undef GX_ITEM
#undef GX_END
    return calls;
}

// Reads the records of a written trace one by one through the ES1 factory.
class Es1RecordReader : public CallRecordReader
{
public:
    explicit Es1RecordReader(const TraceWriter& writer) : CallRecordReader(writer, CreateEs1Call) {}
};
