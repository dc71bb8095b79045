#pragma once
// The ES2 family for the table-driven record tests of support/CallTableTest.h.

#include "gles2/Es2CallTable.inc"
#include "gles2/Es2CallFactory.h"
#include "support/CallTableTest.h"

// ES2 records begin with the recorded GL error (a GLenum).
inline const CallFamily kEs2Family = {
    "ES2",
    [](PayloadBuilder& p, u32 error) { p.U32(kTypeGLenum, error); },
    [](CApiCall* call, u32 error) {
        EXPECT_EQ(4, call->m_apiKind);
        EXPECT_EQ(error, call->m_glError->GetValue());
    },
    [](CApiCall* call) -> SApiTypeBase* { return call->m_glError; },
    CreateEs2Call,
    GetEs2CallName,
};
