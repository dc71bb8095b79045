#pragma once
// What the ES1 and ES2 context-state restores share: the test that an object
// of the target state is already what the live context holds (by data
// address: snapshots share the bytes of unchanged images and buffers), the
// pixels an image may hand the driver, and the re-upload of a buffer store.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "core/Types.h"
#include "gl/GlElementBuffers.h"
#include "model/GlDataSize.h"
#include "state/BufferRecord.h"

// Calls an entry point of a host table when the driver has it.
#define GX_RESTORE_CALL(host, fn, ...) \
    do {                               \
        if ((host)->fn)                \
            (host)->fn(__VA_ARGS__);   \
    } while (0)

// What the name maps answer for a buffer, framebuffer or renderbuffer they do
// not know.
const u32 kRestoreNoName = 0xFFFFFFFFu;

// The live name of a recorded one, generated and mapped when the map holds
// none (0 when the driver cannot generate one).
u32 GetOrGenLiveName(u32 recorded, u32 (*get)(u32), void (*set)(u32, u32),
                     void(GL_APIENTRYP gen)(GLsizei, GLuint*));

// Two records of one buffer hold the same store: the same bytes, or, without
// bytes, the same size and usage.
bool SameBufferStore(const CBufferRecord& a, const CBufferRecord& b);

// Two records of one image level hold the same image: the same block, or,
// without pixels, the same definition (a render target re-specified without
// data differs by its size, not by its block).
template <typename Image>
bool SameImageBlock(const Image& a, const Image& b)
{
    if (a.data != b.data)
        return false;
    if (a.data != nullptr)
        return true;
    return a.level == b.level && a.width == b.width && a.height == b.height && a.format == b.format &&
           a.type == b.type && a.compressed == b.compressed;
}

// The pixels of an uncompressed image when its record holds all the driver
// reads at the record's unpack alignment, else null (the image is then
// specified without contents). `depth` is 1 for a 2D image.
template <typename Image>
const void* RestorablePixels(const Image& r, i32 depth)
{
    // An image whose alignment is not known is checked against the most bytes
    // the driver could read.
    const i32 kMaxAlignment = 8;
    if (r.data == nullptr)
        return nullptr;
    const i32 alignment = r.unpackAlignment ? static_cast<i32>(r.unpackAlignment) : kMaxAlignment;
    u64 needed = 0;
    if (!GetUploadSpan(r.format, r.type, static_cast<i32>(r.width), static_cast<i32>(r.height), depth,
                       static_cast<i32>(r.border), alignment, needed))
        return nullptr;
    return r.GetUsableSize() >= needed ? r.data : nullptr;
}

// Specifies the store of `buffer` again on the live buffer `live`, bound to
// the record's target. The record may hold fewer bytes than the buffer's size
// (a buffer specified without data, then partly updated): the driver
// allocates the whole size and gets only the bytes held. The element-array
// bytes the draws read indices from follow. A mapped buffer is mapped again
// when the driver can. Answers the size given to the driver.
template <typename Host>
GLsizeiptr RestoreBufferStore(Host* h, const CBufferRecord& buffer, GLuint live)
{
    GX_RESTORE_CALL(h, glBindBuffer, buffer.target, live);
    const u32 usable = buffer.GetUsableSize();
    const GLsizeiptr size = buffer.size > 0 ? buffer.size : 0;
    const bool whole = buffer.data != nullptr && static_cast<GLsizeiptr>(usable) >= size;
    GX_RESTORE_CALL(h, glBufferData, buffer.target, size, whole ? buffer.data : nullptr, buffer.usage);
    if (!whole && usable != 0)
        GX_RESTORE_CALL(h, glBufferSubData, buffer.target, 0, static_cast<GLsizeiptr>(usable), buffer.data);
    if (buffer.target == GL_ELEMENT_ARRAY_BUFFER && !buffer.mapped) {
        CGlElementBuffers::Store(live, size, whole ? buffer.data : nullptr);
        if (!whole && usable != 0)
            CGlElementBuffers::Update(live, 0, static_cast<i64>(usable), buffer.data);
    } else {
        CGlElementBuffers::Forget(live);
    }
    if (buffer.mapped && h->glMapBufferOES)
        h->glMapBufferOES(buffer.target, GL_WRITE_ONLY_OES);
    return size;
}
