#pragma once
// What the ES2 actions share: the name and location mappings of the argument
// rules, the checks of recorded blocks and the actions the call table names for
// whole groups of calls.

#include <cstdint>
#include <vector>

#include "core/Types.h"
#include "gl/Es2Host.h"
#include "gl/GlRecordedCounts.h"
#include "gles2/Es2Actions.h"
#include "model/ApiTypeBase.h"
#include "model/ArrayPtr.h"
#include "model/CallInfo.h"

// The live attribute index of a recorded one in the current program; the
// recorded index itself when the program maps none.
GLuint Es2LiveAttrib(u32 recorded);
// The live uniform location in the current program; -1 (ignored by the
// driver) when the program maps none.
GLint Es2LiveUniform(i32 recorded);
// A recorded pointer value as the driver gets it: a buffer offset as it was,
// a client address as the player's stand-in until a draw gives the attribute
// its recorded block.
const void* Es2RecordedPointer(u32 recorded);

// Whether every shader attached to the live program compiled; when one did
// not, `failed` names it. Such a program is never handed to the driver's
// linker: the link would fail anyway, and a linker may not survive a shader
// that failed (a vertex shader given fragment-shader text).
bool Es2AttachedShadersCompiled(SEs2Host* host, GLuint program, GLuint& failed);
// The failed-link report for a program kept from the linker, with the log of
// the shader that failed.
void Es2ReportUncompiledLink(SEs2Host* host, GLuint program, GLuint failed);
// The failed-link report: the status, the program, its first two shaders, the log.
void Es2ReportFailedLink(SEs2Host* host, GLuint program, GLint status, const char* log);

// Refuse a call whose record holds less than the driver would read: the
// message names the call, and the call fails without reaching the driver.
EEs2ActionResult Es2RefuseShortData(SEs2CallContext& call, u64 held, u64 needed, const char* unit = "bytes");
EEs2ActionResult Es2RefuseMissingData(SEs2CallContext& call, const char* what);

