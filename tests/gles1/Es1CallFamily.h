#pragma once
// The ES1 family for the table-driven record tests of support/CallTableTest.h.

#include <vector>

#include "gles1/Es1CallFactory.h"
#include "gles1/Es1CallTable.inc"
#include "gles1/Es1Calls.h"
#include "support/CallRecordReader.h"
#include "support/CallTableTest.h"

// ES1 records begin with the recorded GL error (a GLenum).
inline const CallFamily kEs1Family = {"ES1", WriteGlErrorHead, CheckGlErrorHead<2>, GlErrorOf, CreateEs1Call, GetEs1CallName};

inline std::vector<CallDesc> AllEs1Calls()
{
    std::vector<CallDesc> calls;
#define GX_DESCRIBED_TABLE "gles1/Es1CallTable.inc"
#include "support/DescribeCalls.inc"
    return calls;
}

// Reads the records of a written trace one by one through the ES1 factory.
class Es1RecordReader : public CallRecordReader
{
public:
    explicit Es1RecordReader(const TraceWriter& writer) : CallRecordReader(writer, CreateEs1Call) {}
};
