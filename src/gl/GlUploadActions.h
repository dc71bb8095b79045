#pragma once
// The buffer and texture uploads of the ES1 and ES2 players: the recorded
// bytes are checked against what the driver reads (a record that holds less
// refuses the call, with a message naming it), then the host call is made.
// Call is a family's call context (host, record); each family turns the
// result into its own action result. The recorded texture "alignment" is not
// used: the driver unpacks at its own.

#include "core/TraceModel.h"
#include "gl/GlImageLimits.h"
#include "model/ApiCall.h"
#include "model/DataBlocks.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"
#include "model/UploadCheck.h"

enum class EUploadResult
{
    kPlayed,   // the host call was made; the family's error check decides
    kRefused,  // not played: the record holds too little, or the entry point is missing
};

// A buffer upload just played, for the family to note.
struct SBufferUpload
{
    u32 target;
    bool whole;  // glBufferData (else glBufferSubData)
    i64 offset;
    i64 size;
    const void* data;
    u32 usage;
};

namespace gx_upload {

const u32 kUnpackAlignment = 0x0CF5;  // GL_UNPACK_ALIGNMENT

// A recorded size as the bytes the driver reads: none for a negative one,
// which the driver refuses.
inline u64 SizeRead(i64 size) { return size > 0 ? static_cast<u64>(size) : 0; }

template <typename Call>
bool Refused(Call& call, const SUploadBytes& bytes, u32 format = 0, u32 type = 0)
{
    switch (bytes.check) {
    case EUploadCheck::kPlay: return false;
    case EUploadCheck::kShort:
        LogShortData(call.record->m_call->GetName(), bytes.held, bytes.needed, "bytes");
        return true;
    case EUploadCheck::kUnknownPixels: break;
    }
    LogUnknownPixels(call.record->m_call->GetName(), format, type);
    return true;
}

// Whether a 2D image of the recorded target and extent (offset + size for a
// sub-image) fits the live limits.
template <typename Call>
bool Fits(Call& call, u32 target, i64 width, i64 height)
{
    return TextureFitsLimits(LimitQueriesOf(call), call.record->m_call->GetName(), target, width, height);
}

}  // namespace gx_upload

// Each takes the call's argument view (the fields by their names).

// glBufferData: target, size, data, usage; `note` gets the SBufferUpload.
template <typename Call, typename Args, typename Note>
EUploadResult PlayGlBufferData(Call& call, const Args& args, Note note)
{
    if (!call.host->glBufferData)
        return EUploadResult::kRefused;
    const i32 size = args.size();
    const SUploadBytes bytes = CheckUpload(args.data(), gx_upload::SizeRead(size), true);
    if (gx_upload::Refused(call, bytes))
        return EUploadResult::kRefused;
    const u32 target = args.target();
    const u32 usage = args.usage();
    call.host->glBufferData(target, size, bytes.data, usage);
    note(call, SBufferUpload{target, true, 0, size, bytes.data, usage});
    return EUploadResult::kPlayed;
}

// glBufferSubData: target, offset, size, data.
template <typename Call, typename Args, typename Note>
EUploadResult PlayGlBufferSubData(Call& call, const Args& args, Note note)
{
    if (!call.host->glBufferSubData)
        return EUploadResult::kRefused;
    const i32 size = args.size();
    const SUploadBytes bytes = CheckUpload(args.data(), gx_upload::SizeRead(size), false);
    if (gx_upload::Refused(call, bytes))
        return EUploadResult::kRefused;
    const u32 target = args.target();
    const i32 offset = args.offset();
    call.host->glBufferSubData(target, offset, size, bytes.data);
    note(call, SBufferUpload{target, false, offset, size, bytes.data, 0});
    return EUploadResult::kPlayed;
}

// glCompressedTexImage2D, with the image field of the family's table.
template <typename Call, typename Args>
EUploadResult PlayGlCompressedTexImage2D(Call& call, const Args& args, SImage2D& image)
{
    if (!call.host->glCompressedTexImage2D)
        return EUploadResult::kRefused;
    const i32 imageSize = args.imageSize();
    const SUploadBytes bytes = CheckUpload(image, gx_upload::SizeRead(imageSize), true);
    const i32 width = args.width(), height = args.height();
    if (gx_upload::Refused(call, bytes) || !gx_upload::Fits(call, args.target(), width, height))
        return EUploadResult::kRefused;
    call.host->glCompressedTexImage2D(args.target(), args.level(), static_cast<u32>(args.internalformat()), width,
                                      height, args.border(), imageSize, bytes.data);
    return EUploadResult::kPlayed;
}

template <typename Call, typename Args>
EUploadResult PlayGlCompressedTexSubImage2D(Call& call, const Args& args)
{
    if (!call.host->glCompressedTexSubImage2D)
        return EUploadResult::kRefused;
    const i32 imageSize = args.imageSize();
    const SUploadBytes bytes = CheckUpload(args.data(), gx_upload::SizeRead(imageSize), false);
    const i32 xoffset = args.xoffset(), yoffset = args.yoffset(), width = args.width(), height = args.height();
    if (gx_upload::Refused(call, bytes) ||
        !gx_upload::Fits(call, args.target(), i64(width) + xoffset, i64(height) + yoffset))
        return EUploadResult::kRefused;
    call.host->glCompressedTexSubImage2D(args.target(), args.level(), xoffset, yoffset, width, height, args.format(),
                                         imageSize, bytes.data);
    return EUploadResult::kPlayed;
}

// glTexImage2D; a null recorded pointer only allocates.
template <typename Call, typename Args>
EUploadResult PlayGlTexImage2D(Call& call, const Args& args)
{
    if (!call.host->glTexImage2D)
        return EUploadResult::kRefused;
    const i32 width = args.width();
    const i32 height = args.height();
    const i32 border = args.border();
    const u32 format = args.format();
    const u32 type = args.type();
    const SUploadBytes bytes = CheckImageUpload(args.pixels(), format, type, width, height, border,
                                                LiveAlignment(call.host, gx_upload::kUnpackAlignment), true);
    if (gx_upload::Refused(call, bytes, format, type) || !gx_upload::Fits(call, args.target(), width, height))
        return EUploadResult::kRefused;
    call.host->glTexImage2D(args.target(), args.level(), static_cast<i32>(args.internalformat()), width, height,
                            border, format, type, bytes.data);
    return EUploadResult::kPlayed;
}

template <typename Call, typename Args>
EUploadResult PlayGlTexSubImage2D(Call& call, const Args& args)
{
    if (!call.host->glTexSubImage2D)
        return EUploadResult::kRefused;
    const i32 width = args.width();
    const i32 height = args.height();
    const u32 format = args.format();
    const u32 type = args.type();
    const SUploadBytes bytes = CheckImageUpload(args.pixels(), format, type, width, height, 0,
                                                LiveAlignment(call.host, gx_upload::kUnpackAlignment), false);
    const i32 xoffset = args.xoffset(), yoffset = args.yoffset();
    if (gx_upload::Refused(call, bytes, format, type) ||
        !gx_upload::Fits(call, args.target(), i64(width) + xoffset, i64(height) + yoffset))
        return EUploadResult::kRefused;
    call.host->glTexSubImage2D(args.target(), args.level(), xoffset, yoffset, width, height, format, type,
                               bytes.data);
    return EUploadResult::kPlayed;
}
