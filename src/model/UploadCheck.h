#pragma once
// The checks of the recorded bytes that a played call hands the driver
// (buffer data, texture images, pixel reads), shared by the GL players: a call
// whose record holds less than the driver reads is not played.

#include "core/Types.h"
#include "model/GlDataSize.h"

enum class EUploadCheck
{
    kPlay,           // the bytes (or null, for a call that only allocates) go to the driver
    kShort,          // the record holds fewer bytes than the driver reads
    kUnknownPixels,  // no pixel size is known for the format and type
};

// What the check found: the bytes to hand on, and for a refusal what the
// record holds and the call reads.
struct SUploadBytes
{
    const void* data = nullptr;
    u64 held = 0;
    u64 needed = 0;
    EUploadCheck check = EUploadCheck::kPlay;
};

// Bytes a recorded block holds; 0 when it holds none.
template <typename Block>
u32 RecordedBytes(Block& block)
{
    return block.GetData() ? block.m_size : 0;
}

// The recorded bytes of an upload that reads `needed` of them; with
// mayAllocate a null recorded pointer goes on as null (the call only
// allocates).
template <typename Block>
SUploadBytes CheckUpload(Block& block, u64 needed, bool mayAllocate)
{
    SUploadBytes bytes;
    bytes.needed = needed;
    if (mayAllocate && block.m_pointer.GetValue() == 0)
        return bytes;
    bytes.held = RecordedBytes(block);
    bytes.data = block.GetData();
    if (needed > bytes.held)
        bytes.check = EUploadCheck::kShort;
    return bytes;
}

// The same for width x height (x depth slices) pixels of a format and type at
// a row alignment.
template <typename Block>
SUploadBytes CheckImageUpload(Block& pixels, u32 format, u32 type, i32 width, i32 height, i32 border, i32 alignment,
                              bool mayAllocate, i32 depth = 1)
{
    if (mayAllocate && pixels.m_pointer.GetValue() == 0)
        return SUploadBytes();
    u64 needed = 0;
    if (!GetUploadSpan(format, type, width, height, depth, border, alignment, needed)) {
        SUploadBytes bytes;
        bytes.check = EUploadCheck::kUnknownPixels;
        return bytes;
    }
    return CheckUpload(pixels, needed, false);
}

// Whether the players hand an image upload on (the check above finds nothing
// to refuse): what the tracked state takes of a call, so that it follows
// what was played. `alignment` is the tracked unpack alignment (0: GL's 4).
template <typename Block>
bool ImageUploadPlays(Block& pixels, u32 format, u32 type, i32 width, i32 height, i32 border, u32 alignment,
                      bool mayAllocate, i32 depth = 1)
{
    const i32 rows = (alignment == 1 || alignment == 2 || alignment == 4 || alignment == 8) ? static_cast<i32>(alignment) : 4;
    return CheckImageUpload(pixels, format, type, width, height, border, rows, mayAllocate, depth).check ==
           EUploadCheck::kPlay;
}

// The driver's row alignment for unpacking or packing pixels (pname
// GL_UNPACK_ALIGNMENT or GL_PACK_ALIGNMENT); GL's initial 4 when it answers
// something that is none.
template <typename Host>
i32 LiveAlignment(Host* host, unsigned int pname)
{
    int alignment = 4;
    if (host->glGetIntegerv)
        host->glGetIntegerv(pname, &alignment);
    return (alignment == 1 || alignment == 2 || alignment == 4 || alignment == 8) ? alignment : 4;
}

// The messages of a refused call.
void LogShortData(const char* callName, u64 held, u64 needed, const char* unit);
void LogUnknownPixels(const char* callName, u32 format, u32 type);
void LogMissingData(const char* callName, const char* what);
