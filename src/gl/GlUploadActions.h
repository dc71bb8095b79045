#pragma once
// The buffer and texture uploads of the ES1 and ES2 players: the recorded
// bytes are checked against what the driver reads (a record that holds less
// refuses the call, with a message naming it), then the host call is made.
// Call is a family's call context (host, record, info, fields); each family
// turns the result into its own action result. The recorded texture
// "alignment" is not used: the driver unpacks at its own.

#include "core/TraceModel.h"
#include "gl/GlImageLimits.h"
#include "model/ApiCall.h"
#include "model/CallArgs.h"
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

// Whether a 2D image of the recorded target and sizes (argument positions;
// for a sub-image also its offsets) fits the live limits.
template <typename Call>
bool Fits(Call& call, const CCallArgs& args, size_t target, size_t width, size_t height, int xoffset = -1,
          int yoffset = -1)
{
    i64 w = args.Get<TintType<18>>(width).GetValue();
    i64 h = args.Get<TintType<18>>(height).GetValue();
    if (xoffset >= 0) {
        w += args.Get<TintType<17>>(static_cast<size_t>(xoffset)).GetValue();
        h += args.Get<TintType<17>>(static_cast<size_t>(yoffset)).GetValue();
    }
    return TextureFitsLimits(LimitQueriesOf(call), call.record->m_call->GetName(),
                             args.Get<TGLenum>(target).GetValue(), w, h);
}

}  // namespace gx_upload

// glBufferData: target, size, data, usage; `note` gets the SBufferUpload.
template <typename Call, typename Note>
EUploadResult PlayGlBufferData(Call& call, Note note)
{
    if (!call.host->glBufferData)
        return EUploadResult::kRefused;
    const CCallArgs args(call.fields, call.info);
    const i32 size = args.Get<TintType<26>>(1).GetValue();
    const SUploadBytes bytes = CheckUpload(args.Get<SDataPtr>(2), gx_upload::SizeRead(size), true);
    if (gx_upload::Refused(call, bytes))
        return EUploadResult::kRefused;
    const u32 target = args.Get<TGLenum>(0).GetValue();
    const u32 usage = args.Get<TGLenum>(3).GetValue();
    call.host->glBufferData(target, size, bytes.data, usage);
    note(call, SBufferUpload{target, true, 0, size, bytes.data, usage});
    return EUploadResult::kPlayed;
}

// glBufferSubData: target, offset, size, data.
template <typename Call, typename Note>
EUploadResult PlayGlBufferSubData(Call& call, Note note)
{
    if (!call.host->glBufferSubData)
        return EUploadResult::kRefused;
    const CCallArgs args(call.fields, call.info);
    const i32 size = args.Get<TintType<26>>(2).GetValue();
    const SUploadBytes bytes = CheckUpload(args.Get<SDataPtr>(3), gx_upload::SizeRead(size), false);
    if (gx_upload::Refused(call, bytes))
        return EUploadResult::kRefused;
    const u32 target = args.Get<TGLenum>(0).GetValue();
    const i32 offset = args.Get<TintType<25>>(1).GetValue();
    call.host->glBufferSubData(target, offset, size, bytes.data);
    note(call, SBufferUpload{target, false, offset, size, bytes.data, 0});
    return EUploadResult::kPlayed;
}

// glCompressedTexImage2D; the internal format is recorded as InternalFormat.
template <typename InternalFormat, typename Call>
EUploadResult PlayGlCompressedTexImage2D(Call& call)
{
    if (!call.host->glCompressedTexImage2D)
        return EUploadResult::kRefused;
    const CCallArgs args(call.fields, call.info);
    const i32 imageSize = args.Get<TintType<18>>(6).GetValue();
    const SUploadBytes bytes = CheckUpload(args.Get<SImage2D>(7), gx_upload::SizeRead(imageSize), true);
    if (gx_upload::Refused(call, bytes) || !gx_upload::Fits(call, args, 0, 3, 4))
        return EUploadResult::kRefused;
    call.host->glCompressedTexImage2D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                                      static_cast<u32>(args.Get<InternalFormat>(2).GetValue()),
                                      args.Get<TintType<18>>(3).GetValue(), args.Get<TintType<18>>(4).GetValue(),
                                      args.Get<TintType<17>>(5).GetValue(), imageSize, bytes.data);
    return EUploadResult::kPlayed;
}

template <typename Call>
EUploadResult PlayGlCompressedTexSubImage2D(Call& call)
{
    if (!call.host->glCompressedTexSubImage2D)
        return EUploadResult::kRefused;
    const CCallArgs args(call.fields, call.info);
    const i32 imageSize = args.Get<TintType<18>>(7).GetValue();
    const SUploadBytes bytes = CheckUpload(args.Get<SImage2D>(8), gx_upload::SizeRead(imageSize), false);
    if (gx_upload::Refused(call, bytes) || !gx_upload::Fits(call, args, 0, 4, 5, 2, 3))
        return EUploadResult::kRefused;
    call.host->glCompressedTexSubImage2D(
        args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(), args.Get<TintType<17>>(2).GetValue(),
        args.Get<TintType<17>>(3).GetValue(), args.Get<TintType<18>>(4).GetValue(),
        args.Get<TintType<18>>(5).GetValue(), args.Get<TGLenum>(6).GetValue(), imageSize, bytes.data);
    return EUploadResult::kPlayed;
}

// glTexImage2D; a null recorded pointer only allocates.
template <typename InternalFormat, typename Call>
EUploadResult PlayGlTexImage2D(Call& call)
{
    if (!call.host->glTexImage2D)
        return EUploadResult::kRefused;
    const CCallArgs args(call.fields, call.info);
    const i32 width = args.Get<TintType<18>>(3).GetValue();
    const i32 height = args.Get<TintType<18>>(4).GetValue();
    const i32 border = args.Get<TintType<17>>(5).GetValue();
    const u32 format = args.Get<TGLenum>(6).GetValue();
    const u32 type = args.Get<TGLenum>(7).GetValue();
    const SUploadBytes bytes = CheckImageUpload(args.Get<SImage2D>(8), format, type, width, height, border,
                                                LiveAlignment(call.host, gx_upload::kUnpackAlignment), true);
    if (gx_upload::Refused(call, bytes, format, type) || !gx_upload::Fits(call, args, 0, 3, 4))
        return EUploadResult::kRefused;
    call.host->glTexImage2D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                            static_cast<i32>(args.Get<InternalFormat>(2).GetValue()), width, height, border, format,
                            type, bytes.data);
    return EUploadResult::kPlayed;
}

template <typename Call>
EUploadResult PlayGlTexSubImage2D(Call& call)
{
    if (!call.host->glTexSubImage2D)
        return EUploadResult::kRefused;
    const CCallArgs args(call.fields, call.info);
    const i32 width = args.Get<TintType<18>>(4).GetValue();
    const i32 height = args.Get<TintType<18>>(5).GetValue();
    const u32 format = args.Get<TGLenum>(6).GetValue();
    const u32 type = args.Get<TGLenum>(7).GetValue();
    const SUploadBytes bytes = CheckImageUpload(args.Get<SImage2D>(8), format, type, width, height, 0,
                                                LiveAlignment(call.host, gx_upload::kUnpackAlignment), false);
    if (gx_upload::Refused(call, bytes, format, type) || !gx_upload::Fits(call, args, 0, 4, 5, 2, 3))
        return EUploadResult::kRefused;
    call.host->glTexSubImage2D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                               args.Get<TintType<17>>(2).GetValue(), args.Get<TintType<17>>(3).GetValue(), width,
                               height, format, type, bytes.data);
    return EUploadResult::kPlayed;
}
