#pragma once

#include <EGL/egl.h>

#include "core/Types.h"

// The client API of the context the player last made current, so that a draw
// of one family never reaches a context of the other: the other family's
// client arrays would be read. Contexts are noted as the player creates them
// (from the attribute list it hands the driver); a context it did not note,
// or none current, is not known and refuses nothing.

// A context the player created with that attribute list (null: the defaults).
void NoteEglContextCreated(EGLContext context, const EGLint* attribs);
// After a make-current the driver accepted.
void NoteEglContextCurrent(EGLContext context);
// 0 when not known, 1 for OpenGL ES 1.x, 2 or more for OpenGL ES 2.0 and later.
u32 CurrentEglContextVersion();
// Whether a draw of OpenGL ES major version `family` (1, or 2 for 2.0 and
// later) may go to the current context; false after a message naming the call.
bool DrawFitsCurrentContext(u32 family, const char* callName);
// Changes whenever the current context may have: what is asked of one
// context (its limits) is asked again when it differs.
u32 EglContextSerial();
void ResetEglContextApi();
