#pragma once
// The ES3 family for the table-driven record tests of support/CallTableTest.h.

#include <vector>

#include "gles3/Es3CallTable.inc"
#include "gles3/Es3CallFactory.h"
#include "gles3/Es3Calls.h"
#include "support/CallTableTest.h"

// ES3 records begin with the recorded GL error (a GLenum).
inline const CallFamily kEs3Family = {"ES3", WriteGlErrorHead, CheckGlErrorHead<4>, GlErrorOf, CreateEs3Call, GetEs3CallName};

inline std::vector<CallDesc> AllEs3Calls()
{
    std::vector<CallDesc> calls;
#define GX_DESCRIBED_TABLE "gles3/Es3CallTable.inc"
#include "support/DescribeCalls.inc"
    return calls;
}
