#pragma once

#include <GLES2/gl2.h>

#include "core/Types.h"

// The bytes the player put into live element-array buffers, so that an indexed
// draw from such a buffer beside client-side vertex arrays knows its largest
// index, and so how much of each recorded block the driver reads. Keyed by
// live buffer name, process-wide.
//
// Only writes the player makes through these calls are known. Any other write
// into a buffer (a mapped write, a copy, transform feedback, a restore) must
// Forget it, or Store what it wrote; a buffer nothing was stored for has no
// known indices and such draws are refused.
class CGlElementBuffers
{
public:
    // glBufferData into the buffer: its whole store, undefined where data is null.
    static void Store(GLuint buffer, i64 size, const void* data);
    // glBufferSubData; a range outside the store changes nothing (the driver refuses it).
    static void Update(GLuint buffer, i64 offset, i64 size, const void* data);
    static void Forget(GLuint buffer);
    static void ForgetAll();
    static bool Empty();

    // The largest of count indices of the type (GL_UNSIGNED_BYTE, _SHORT, _INT)
    // at offset in the buffer, whose live store is liveSize bytes. False when
    // any of them is not known: nothing stored, a store of another size, bytes
    // never written, or a range past the store.
    static bool LargestIndex(GLuint buffer, i64 liveSize, u64 offset, u32 type, u32 count, u32& largest);
};
