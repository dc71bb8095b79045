#pragma once
// The checks of recorded upload bytes that the ES2 and ES3 actions share, and
// the element-array bookkeeping of buffer writes.

#include <GLES2/gl2.h>

#include "core/Types.h"
#include "gles2/Es2ActionSupport.h"
#include "model/GlDataSize.h"

// The driver's row alignment for unpacking or packing pixels; GL's initial 4
// when it answers something that is none.
GLint Es2LiveAlignment(SEs2Host* host, GLenum pname);

// Without a pixel size the bytes the driver would touch are not known.
EEs2ActionResult Es2RefuseUnknownPixels(SEs2CallContext& call, u32 format, u32 type);

// A recorded size as the bytes the driver reads: none for a negative one,
// which the driver refuses.
inline u64 Es2SizeRead(i32 size) { return size > 0 ? static_cast<u64>(size) : 0; }

template <typename Block>
u32 Es2HeldBytes(Block& block)
{
    return block.GetData() ? block.m_size : 0;
}

// The bytes an upload hands the driver: null for a null recorded pointer when
// the call only allocates (mayAllocate), else the recorded bytes when there
// are at least `needed` of them. Sets `refused` when the call must not play.
template <typename Block>
const void* Es2UploadBytes(SEs2CallContext& call, Block& block, u64 needed, bool mayAllocate,
                           EEs2ActionResult& refused)
{
    refused = kEs2Continue;
    if (mayAllocate && block.m_pointer.GetValue() == 0)
        return nullptr;
    const u32 held = Es2HeldBytes(block);
    if (needed > held)
        refused = Es2RefuseShortData(call, held, needed);
    return block.GetData();
}

// The pixels of a texture upload of width x height x depth: null when the
// call only allocates, else the recorded bytes when they hold what the driver
// unpacks at its live alignment.
template <typename Block>
EEs2ActionResult Es2TexImageBytes(SEs2CallContext& call, Block& pixels, u32 format, u32 type, i32 width, i32 height,
                                  i32 depth, i32 border, bool mayAllocate, const void*& data)
{
    data = nullptr;
    if (mayAllocate && pixels.m_pointer.GetValue() == 0)
        return kEs2Continue;
    u64 needed = 0;
    if (!GetUploadSpan(format, type, width, height, depth, border, Es2LiveAlignment(call.host, GL_UNPACK_ALIGNMENT),
                       needed))
        return Es2RefuseUnknownPixels(call, format, type);
    EEs2ActionResult refused;
    data = Es2UploadBytes(call, pixels, needed, false, refused);
    return refused;
}

// The query that names the live buffer bound to a buffer target; 0 for a
// target the player does not know.
GLenum Es2BufferBindingQuery(GLenum target);

// Keeps the element-array stores in step with an upload just played: the bytes
// of an element-array buffer are kept, any other buffer written is forgotten.
void Es2NoteUpload(SEs2CallContext& call, GLenum target, bool whole, i64 offset, i64 size, const void* data);

// A write the player cannot follow into the buffer bound to target (a copy, a
// mapped range, transform feedback): its element-array bytes are forgotten.
void Es2ForgetBoundBuffer(SEs2CallContext& call, GLenum target);
