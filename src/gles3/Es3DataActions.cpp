// The ES3 texture uploads: 3D and array images and their compressed forms,
// each checked against the bytes the record holds, as the other GL players
// check theirs.

#include "gl/GlImageLimits.h"
#include "gl/GlUploadActions.h"
#include "gles3/Es3PlayActions.h"
#include "model/DataBlocks.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"
#include "model/UploadCheck.h"

namespace {

template <typename Block>
SUploadBytes VolumePixels(SEs3CallContext& call, Block& pixels, u32 format, u32 type, i32 width, i32 height,
                          i32 depth, i32 border, bool mayAllocate)
{
    return CheckImageUpload(pixels, format, type, width, height, border,
                            LiveAlignment(call.host, gx_upload::kUnpackAlignment), mayAllocate, depth);
}

// Whether a volume of the recorded target and sizes (argument positions; for a
// sub-image also its offsets, at offsets - 3) fits the live limits.
bool VolumeFits(SEs3CallContext& call, const CEs3Args& args, size_t width, bool withOffsets)
{
    i64 extent[3];
    for (size_t i = 0; i < 3; ++i) {
        extent[i] = args.Get<TintType<18>>(width + i).GetValue();
        if (withOffsets)
            extent[i] += args.Get<TintType<17>>(width + i - 3).GetValue();
    }
    return TextureFitsLimits(LimitQueriesOf(call), call.record->m_call->GetName(), args.Get<TGLenum>(0).GetValue(),
                             extent[0], extent[1], extent[2]);
}

}  // namespace

EEs3ActionResult PlayEs3TexImage3D(SEs3CallContext& call)
{
    if (!call.host->glTexImage3D)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const i32 width = args.Get<TintType<18>>(3).GetValue();
    const i32 height = args.Get<TintType<18>>(4).GetValue();
    const i32 depth = args.Get<TintType<18>>(5).GetValue();
    const i32 border = args.Get<TintType<17>>(6).GetValue();
    const GLenum format = args.Get<TGLenum>(7).GetValue();
    const GLenum type = args.Get<TGLenum>(8).GetValue();
    const SUploadBytes bytes =
        VolumePixels(call, args.Get<SImage3D>(9), format, type, width, height, depth, border, true);
    if (gx_upload::Refused(call, bytes, format, type) || !VolumeFits(call, args, 3, false))
        return kEs3ReturnFalse;
    call.host->glTexImage3D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                            args.Get<TintType<17>>(2).GetValue(), width, height, depth, border, format, type,
                            bytes.data);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3TexSubImage3D(SEs3CallContext& call)
{
    if (!call.host->glTexSubImage3D)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const i32 width = args.Get<TintType<18>>(5).GetValue();
    const i32 height = args.Get<TintType<18>>(6).GetValue();
    const i32 depth = args.Get<TintType<18>>(7).GetValue();
    const GLenum format = args.Get<TGLenum>(8).GetValue();
    const GLenum type = args.Get<TGLenum>(9).GetValue();
    const SUploadBytes bytes =
        VolumePixels(call, args.Get<SImage2D>(10), format, type, width, height, depth, 0, false);
    if (gx_upload::Refused(call, bytes, format, type) || !VolumeFits(call, args, 5, true))
        return kEs3ReturnFalse;
    call.host->glTexSubImage3D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                               args.Get<TintType<17>>(2).GetValue(), args.Get<TintType<17>>(3).GetValue(),
                               args.Get<TintType<17>>(4).GetValue(), width, height, depth, format, type, bytes.data);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3CompressedTexImage3D(SEs3CallContext& call)
{
    if (!call.host->glCompressedTexImage3D)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const GLsizei imageSize = args.Get<TintType<18>>(7).GetValue();
    const SUploadBytes bytes = CheckUpload(args.Get<SImage2D>(8), gx_upload::SizeRead(imageSize), true);
    if (gx_upload::Refused(call, bytes) || !VolumeFits(call, args, 3, false))
        return kEs3ReturnFalse;
    call.host->glCompressedTexImage3D(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(),
                                      args.Get<TGLenum>(2).GetValue(), args.Get<TintType<18>>(3).GetValue(),
                                      args.Get<TintType<18>>(4).GetValue(), args.Get<TintType<18>>(5).GetValue(),
                                      args.Get<TintType<17>>(6).GetValue(), imageSize, bytes.data);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3CompressedTexSubImage3D(SEs3CallContext& call)
{
    if (!call.host->glCompressedTexSubImage3D)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const GLsizei imageSize = args.Get<TintType<18>>(9).GetValue();
    const SUploadBytes bytes = CheckUpload(args.Get<SImage2D>(10), gx_upload::SizeRead(imageSize), false);
    if (gx_upload::Refused(call, bytes) || !VolumeFits(call, args, 5, true))
        return kEs3ReturnFalse;
    call.host->glCompressedTexSubImage3D(
        args.Get<TGLenum>(0).GetValue(), args.Get<TintType<17>>(1).GetValue(), args.Get<TintType<17>>(2).GetValue(),
        args.Get<TintType<17>>(3).GetValue(), args.Get<TintType<17>>(4).GetValue(),
        args.Get<TintType<18>>(5).GetValue(), args.Get<TintType<18>>(6).GetValue(),
        args.Get<TintType<18>>(7).GetValue(), args.Get<TGLenum>(8).GetValue(), imageSize, bytes.data);
    return kEs3Continue;
}
