#pragma once
// The element-array and buffer-size bookkeeping of buffer writes, shared by
// the ES2 and ES3 actions.

#include <GLES2/gl2.h>

#include "gl/GlUploadActions.h"
#include "gles2/Es2Actions.h"

// The query that names the live buffer bound to a buffer target; 0 for a
// target the player does not know.
GLenum Es2BufferBindingQuery(GLenum target);

// Keeps the buffer sizes and the element-array stores in step with an upload
// just played: the bytes of an element-array buffer are kept, any other
// buffer written is forgotten there.
void Es2NoteUpload(SEs2CallContext& call, const SBufferUpload& upload);

// A write the player cannot follow into the buffer bound to target (a copy, a
// mapped range): its element-array bytes are forgotten. Its size stays.
void Es2ForgetBoundBuffer(SEs2CallContext& call, GLenum target);
