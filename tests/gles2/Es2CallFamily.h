#pragma once
// The ES2 family for the table-driven record tests of support/CallTableTest.h.

#include "gles2/Es2CallTable.inc"
#include "gles2/Es2CallFactory.h"
#include "support/CallTableTest.h"

// ES2 records begin with the recorded GL error (a GLenum).
inline const CallFamily kEs2Family = {"ES2", WriteGlErrorHead, CheckGlErrorHead<4>, GlErrorOf, CreateEs2Call, GetEs2CallName};
