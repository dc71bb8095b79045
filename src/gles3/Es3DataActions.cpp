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

// Checks the record's block against the size that format, type and all three extents call for. The
// unpack alignment comes from the live context because it changes the bytes a row takes: an RGB
// row of unsigned bytes 3 texels wide is 9 bytes, but 12 at an alignment of 4. mayAllocate says
// whether a call without pixels may go on, to allocate the storage alone.
template <typename Block>
SUploadBytes VolumePixels(SEs3CallContext& call, Block& pixels, u32 format, u32 type, i32 width, i32 height,
                          i32 depth, i32 border, bool mayAllocate)
{
    return CheckImageUpload(pixels, format, type, width, height, border,
                            LiveAlignment(call.host, gx_upload::kUnpackAlignment), mayAllocate, depth);
}

// Whether a volume of the recorded target and sizes fits the live limits.
template <typename Args>
bool VolumeFits(SEs3CallContext& call, const Args& args)
{
    return TextureFitsLimits(LimitQueriesOf(call), call.record->m_call->GetName(), args.target(), args.width(),
                             args.height(), args.depth());
}

// The same for a sub-image, whose extent starts at its offsets.
template <typename Args>
bool SubVolumeFits(SEs3CallContext& call, const Args& args)
{
    // The limits apply to where the box ends, so an xoffset of 16 with a width of 32 is checked as
    // 48. The offset is widened before the addition: 2147483647 + 1 would overflow in 32 bits, but
    // stays 2147483648 in 64.
    return TextureFitsLimits(LimitQueriesOf(call), call.record->m_call->GetName(), args.target(),
                             i64(args.xoffset()) + args.width(), i64(args.yoffset()) + args.height(),
                             i64(args.zoffset()) + args.depth());
}

}  // namespace

EEs3ActionResult PlayEs3TexImage3D(SEs3CallContext& call, const SEs3Args_glTexImage3D& args)
{
    if (!call.host->glTexImage3D)
        return kEs3ReturnFalse;
    const i32 width = args.width(), height = args.height(), depth = args.depth(), border = args.border();
    const GLenum format = args.format(), type = args.type();
    const SUploadBytes bytes = VolumePixels(call, args.pixels(), format, type, width, height, depth, border, true);
    // The bytes are judged first, and the limits are checked only when those pass. Either refusal
    // returns before the upload reaches the driver, so the texture keeps what it had.
    if (gx_upload::Refused(call, bytes, format, type) || !VolumeFits(call, args))
        return kEs3ReturnFalse;
    call.host->glTexImage3D(args.target(), args.level(), args.internalformat(), width, height, depth, border, format,
                            type, bytes.data);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3TexSubImage3D(SEs3CallContext& call, const SEs3Args_glTexSubImage3D& args)
{
    if (!call.host->glTexSubImage3D)
        return kEs3ReturnFalse;
    const i32 width = args.width(), height = args.height(), depth = args.depth();
    const GLenum format = args.format(), type = args.type();
    // A sub-image has no border and writes into storage that exists already, so the border goes in
    // as 0 and missing pixels are no request to allocate.
    const SUploadBytes bytes = VolumePixels(call, args.pixels(), format, type, width, height, depth, 0, false);
    if (gx_upload::Refused(call, bytes, format, type) || !SubVolumeFits(call, args))
        return kEs3ReturnFalse;
    call.host->glTexSubImage3D(args.target(), args.level(), args.xoffset(), args.yoffset(), args.zoffset(), width,
                               height, depth, format, type, bytes.data);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3CompressedTexImage3D(SEs3CallContext& call, const SEs3Args_glCompressedTexImage3D& args)
{
    if (!call.host->glCompressedTexImage3D)
        return kEs3ReturnFalse;
    const GLsizei imageSize = args.imageSize();
    // No size is worked out from the extents here: the recorded imageSize tells the driver how
    // many bytes to read, so the block is checked against it. As in glTexImage3D, a call without
    // data may still allocate.
    const SUploadBytes bytes = CheckUpload(args.data(), gx_upload::SizeRead(imageSize), true);
    if (gx_upload::Refused(call, bytes) || !VolumeFits(call, args))
        return kEs3ReturnFalse;
    call.host->glCompressedTexImage3D(args.target(), args.level(), args.internalformat(), args.width(), args.height(),
                                      args.depth(), args.border(), imageSize, bytes.data);
    return kEs3Continue;
}

EEs3ActionResult PlayEs3CompressedTexSubImage3D(SEs3CallContext& call,
                                                const SEs3Args_glCompressedTexSubImage3D& args)
{
    if (!call.host->glCompressedTexSubImage3D)
        return kEs3ReturnFalse;
    const GLsizei imageSize = args.imageSize();
    const SUploadBytes bytes = CheckUpload(args.data(), gx_upload::SizeRead(imageSize), false);
    // For an array texture, zoffset 2 and depth 3 reach layer 4, so 5 goes to the limit check as
    // the depth.
    if (gx_upload::Refused(call, bytes) || !SubVolumeFits(call, args))
        return kEs3ReturnFalse;
    call.host->glCompressedTexSubImage3D(args.target(), args.level(), args.xoffset(), args.yoffset(), args.zoffset(),
                                         args.width(), args.height(), args.depth(), args.format(), imageSize,
                                         bytes.data);
    return kEs3Continue;
}
