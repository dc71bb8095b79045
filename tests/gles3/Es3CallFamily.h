#pragma once
// The ES3 family for the table-driven record tests of support/CallTableTest.h.

#include <vector>

#include "gles3/Es3CallTable.inc"
#include "gles3/Es3CallFactory.h"
#include "gles3/Es3Calls.h"
#include "support/CallTableTest.h"

// ES3 records begin with the recorded GL error (a GLenum).
inline const CallFamily kEs3Family = {
    "ES3",
    [](PayloadBuilder& p, u32 error) { p.U32(kTypeGLenum, error); },
    [](CApiCall* call, u32 error) {
        EXPECT_EQ(4, call->m_apiKind);
        EXPECT_EQ(error, call->m_glError->GetValue());
    },
    [](CApiCall* call) -> SApiTypeBase* { return call->m_glError; },
    CreateEs3Call,
    GetEs3CallName,
};

inline std::vector<CallDesc> AllEs3Calls()
{
    std::vector<CallDesc> calls;
#define GX_CALL(...) GX_DESCRIBE_CALL(calls, __VA_ARGS__)
#define GX_ITEM(...) GX_DESCRIBE_ITEM(calls, __VA_ARGS__)
#define GX_END(Cls)
#include "gles3/Es3CallTable.inc"
#undef GX_CALL
#undef GX_ITEM
#undef GX_END
    return calls;
}
