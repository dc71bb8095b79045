/*
 * Keeps the tracked pixels and parameters of texture images for ES2/ES3 and ES1 state, and applies
 * recorded partial uploads to them in memory. A constructor works out the image's byte size and
 * then hands the pixels to Take, which either points at the caller's memory or copies it. SubImage
 * writes a region into those pixels, first replacing borrowed memory with a block of its own, and
 * SubVolume sends each slice of a 3D update through SubImage. The fields data, dataLength,
 * dataSize and borrowed carry this state between the methods: dataSize is what the image needs,
 * dataLength what the block holds. UnpackTight stands apart and rewrites a source that uses row
 * length, image height or skips into consecutive rows.
 */
#include "state/TexImageRecord.h"

#include "core/Log.h"
#include "model/GlDataSize.h"
#include "state/ClientBlock.h"
#include "state/EnumTable.h"

#include <cstring>
#include <vector>

using clientblock::kMaxBlockSize;
using clientblock::Min;
using clientblock::NewBlock;
using enumtable::IndexIn;

namespace {

const u32 kTexture3D = 0x806F;
const u32 kTexture2DArray = 0x8C1A;
const u32 kTextureCubeMap = 0x8513;
const u32 kCubeFaceFirst = 0x8515;  // GL_TEXTURE_CUBE_MAP_POSITIVE_X
const u32 kCubeFaceLast = 0x851A;   // GL_TEXTURE_CUBE_MAP_NEGATIVE_Z

// Row pitch in bytes; alignment 0 leaves rows unpadded. Widths come from u32
// fields and pixels are at most 16 bytes, so 64 bits cannot overflow.
u64 RowPitch(u64 width, u64 pixel, u32 alignment) {
  const u64 row = width * pixel;
  if (alignment <= 1) return row;
  // Rounds up to the next multiple of the alignment: 5 pixels of 3 bytes make 15 bytes, and with
  // alignment 4 that gives (15 + 3) / 4 * 4 = 16.
  return (row + alignment - 1) / alignment * alignment;
}

// Bytes from the start of an image to the end of the last pixel of a region.
u64 RegionEnd(u64 x, u64 y, u64 w, u64 h, u64 pixel, u64 pitch) { return (y + h - 1) * pitch + (x + w) * pixel; }

// RowPitch treats 0 and 1 alike, so passing 1 to ConvertImage in place of 0 describes the same
// unpadded rows.
u32 ConvertAlignment(u32 alignment) { return alignment == 0 ? 1 : alignment; }

}  // namespace

// ---------------------------------------------------------------------------
// CImagePixels

void CImagePixels::Take(const void* pixels, u32 pixelsLength) {
  // With null pixels the record keeps its dataSize but no block, which is how an image specified
  // without contents looks to SubImage. A block already held is not freed here, so Take is for a
  // record that holds none.
  if (pixels == nullptr) return;
  // Borrowed pixels stay in the caller's memory, which must outlive this record and whatever
  // shares the pointer through assignment.
  if (borrowed) {
    data = static_cast<const u8*>(pixels);
    dataLength = pixelsLength;
  } else {
    // The copy stops at the shorter of the image's size and the given bytes, so a short source is
    // not read past its end.
    const u32 n = static_cast<u32>(Min(dataSize, pixelsLength));
    data = NewBlock(n, pixels, n);
    dataLength = n;
  }
}

// The borrowed flag decides whether the block is freed, so it must still describe the current data
// when this runs. dataSize is left as it was.
void CImagePixels::Release() {
  if (data != nullptr && !borrowed) clientblock::Free(data);
  data = nullptr;
  dataLength = 0;
}

// The count of bytes that may be read: dataSize alone can exceed the block, and dataLength alone
// can run past the image.
u32 CImagePixels::GetUsableSize() const { return data == nullptr ? 0 : static_cast<u32>(Min(dataSize, dataLength)); }

// The source's bytes are taken before the destination's own are released.
CImagePixels& CImagePixels::operator=(const CImagePixels& other) {
  if (this == &other) return *this;
  const u8* newData = nullptr;
  u32 newLength = 0;
  u8 newBorrowed = 1;
  if (other.dataSize != 0 && other.data != nullptr) {
    // deepCopy is the destination's own setting and is not assigned. Without it a borrowed pointer
    // is shared; with it, or when the source owns its block, the bytes are copied so that two
    // records do not free the same block.
    if (other.borrowed && !deepCopy) {
      newData = other.data;
      newLength = other.dataLength;
    } else {
      newLength = other.GetUsableSize();
      newData = NewBlock(newLength, other.data, newLength);
      newBorrowed = 0;
    }
  }
  // Must come before borrowed is overwritten below, since Release reads the old flag to tell
  // whether the old block is freed.
  Release();
  data = newData;
  dataLength = newLength;
  borrowed = newBorrowed;
  dataSize = other.dataSize;
  return *this;
}

// ---------------------------------------------------------------------------
// SUnpackLayout

const u32 SUnpackLayout::kParams[kCount] = {0x0CF2, 0x806E, 0x0CF4, 0x0CF3, 0x806D};

// The order of kParams matters: UnpackTight and Flat read values by position, with 0 the row
// length, 1 the image height, 2 the skipped pixels, 3 the skipped rows and 4 the skipped slices.
i32 SUnpackLayout::Index(u32 pname) { return IndexIn(kParams, pname); }

// Zero is the neutral value of each entry: no skips, and a row length or image height taken from
// the image itself.
bool SUnpackLayout::IsDefault() const {
  for (u32 v : values)
    if (v != 0) return false;
  return true;
}

// Drops the image height and the skipped slices, which have no meaning for a 2D upload, and keeps
// row length, skipped pixels and skipped rows.
SUnpackLayout SUnpackLayout::Flat() const {
  SUnpackLayout flat = *this;
  flat.values[1] = 0;
  flat.values[4] = 0;
  return flat;
}

bool UnpackTight(u32 format, u32 type, u32 width, u32 height, u32 depth, u32 alignment, const SUnpackLayout& layout,
                 const void* src, u32 srcLength, std::vector<u8>& dst) {
  // Cleared first, so a false return leaves dst empty. An image with a zero dimension also leaves
  // it empty but returns true.
  dst.clear();
  const u64 pixel = GetUploadPixelSize(format, type);
  if (pixel == 0 || src == nullptr) return false;
  if (width == 0 || height == 0 || depth == 0) return true;
  const u32 rowLength = layout.values[0], imageHeight = layout.values[1];
  // Trace values reach 2^32 each: every product and sum is checked, and any
  // past 64 bits reads past the source.
  const u64 srcPitch = RowPitch(rowLength ? rowLength : width, pixel, alignment);
  const u64 rowBytes = width * pixel;
  // Only the layout's gaps go away: output rows keep the padding of the same alignment, so dst
  // reads correctly with that alignment and a default layout.
  const u64 dstPitch = RowPitch(width, pixel, alignment);
  // first is the offset of the first pixel wanted and end the offset just past the last. For a 2x2
  // image of 4-byte pixels, alignment 4, row length 4, one skipped pixel and one skipped row:
  // srcPitch is 16, first is 16 + 4 = 20, end is 20 + 16 + 8 = 44 and dstSize is 16.
  u64 srcSlice = 0, first = 0, end = 0, term = 0, dstSize = 0;
  bool over = __builtin_mul_overflow(srcPitch, static_cast<u64>(imageHeight ? imageHeight : height), &srcSlice);
  over = over || __builtin_mul_overflow(static_cast<u64>(layout.values[4]), srcSlice, &first);
  over = over || __builtin_mul_overflow(static_cast<u64>(layout.values[3]), srcPitch, &term) ||
         __builtin_add_overflow(first, term, &first);
  over = over || __builtin_add_overflow(first, layout.values[2] * pixel, &first);
  over = over || __builtin_mul_overflow(static_cast<u64>(depth - 1), srcSlice, &term) ||
         __builtin_add_overflow(first, term, &end);
  // The last row counts only its pixels, not a full pitch, so a source that ends without trailing
  // padding is accepted.
  over = over || __builtin_mul_overflow(static_cast<u64>(height - 1), srcPitch, &term) ||
         __builtin_add_overflow(end, term, &end) || __builtin_add_overflow(end, rowBytes, &end);
  over = over || __builtin_mul_overflow(dstPitch, static_cast<u64>(height), &dstSize) ||
         __builtin_mul_overflow(dstSize, static_cast<u64>(depth), &dstSize);
  // Checked before anything is allocated, so sizes claimed by a trace cannot ask for more than
  // kMaxBlockSize.
  if (over || end > srcLength || dstSize > kMaxBlockSize) return false;
  // Zero filling gives the row padding a fixed value, as the loop below copies only pixel bytes.
  dst.assign(static_cast<std::size_t>(dstSize), 0);
  const u8* from = static_cast<const u8*>(src) + first;
  u8* to = dst.data();
  for (u64 z = 0; z < depth; ++z)
    for (u64 y = 0; y < height; ++y)
      std::memcpy(to + (z * height + y) * dstPitch, from + z * srcSlice + y * srcPitch,
                  static_cast<std::size_t>(rowBytes));
  return true;
}

// ---------------------------------------------------------------------------
// CEs2TexImageRecord

const u32 CEs2TexImageRecord::kSamplerParams[kSamplerCount] = {
    0x2801,  // GL_TEXTURE_MIN_FILTER
    0x2800,  // GL_TEXTURE_MAG_FILTER
    0x2802,  // GL_TEXTURE_WRAP_S
    0x2803,  // GL_TEXTURE_WRAP_T
    0x813C,  // GL_TEXTURE_BASE_LEVEL
    0x884D,  // GL_TEXTURE_COMPARE_FUNC
    0x884C,  // GL_TEXTURE_COMPARE_MODE
    0x813A,  // GL_TEXTURE_MIN_LOD
    0x813B,  // GL_TEXTURE_MAX_LOD
    0x813D,  // GL_TEXTURE_MAX_LEVEL
    0x8E42,  // GL_TEXTURE_SWIZZLE_R
    0x8E43,  // GL_TEXTURE_SWIZZLE_G
    0x8E44,  // GL_TEXTURE_SWIZZLE_B
    0x8E45,  // GL_TEXTURE_SWIZZLE_A
    0x8072,  // GL_TEXTURE_WRAP_R
};

// GL_ALWAYS for the compare function, as the tracked default has always been.
const u32 CEs2TexImageRecord::kSamplerDefaults[kSamplerCount] = {
    0x2702, 0x2601, 0x2901, 0x2901, 0, 0x207, 0, static_cast<u32>(-1000), 1000, 1000, 0x1903, 0x1904, 0x1905, 0x1906,
    0x2901,
};

// The index found here serves kSamplerParams, kSamplerDefaults and the sampler array alike, so a
// parameter added to one table needs its default at the same position in the other.
i32 CEs2TexImageRecord::SamplerIndex(u32 pname) { return IndexIn(kSamplerParams, pname); }

CEs2TexImageRecord::CEs2TexImageRecord()
    : target(0),
      bindTarget(0),
      texture(0),
      level(0),
      depth(0),
      format(0),
      internalformat(0),
      width(0),
      height(0),
      type(0),
      unpackAlignment(0),
      border(0),
      compressed(0),
      mipmapped(0) {
  std::memcpy(sampler, kSamplerDefaults, sizeof sampler);
}

CEs2TexImageRecord::CEs2TexImageRecord(u32 target_, u32 texture_, u32 level_, u32 format_, u32 internalformat_,
                                       u32 width_, u32 height_, u32 border_, u32 type_, const void* data_,
                                       u32 dataSize_, u8 compressed_, u8 borrowed_, u32 unpackAlignment_, u32 depth_,
                                       u32 dataLength_)
    : CEs2TexImageRecord() {
  target = target_;
  // A cube face can be specified but not bound, so the six faces map to the cube map target; other
  // targets bind as themselves.
  bindTarget = (target_ >= kCubeFaceFirst && target_ <= kCubeFaceLast) ? kTextureCubeMap : target_;
  texture = texture_;
  level = level_;
  depth = depth_;
  format = format_;
  internalformat = internalformat_;
  width = width_;
  height = height_;
  type = type_;
  unpackAlignment = unpackAlignment_;
  border = border_;
  dataSize = dataSize_;
  compressed = compressed_ ? 1 : 0;
  borrowed = borrowed_ ? 1 : 0;
  // A caller passing size 0 leaves it to be computed from format and type. When type is 0 as well,
  // the size stays 0.
  if (dataSize == 0 && type != 0) {
    const i32 w = static_cast<i32>(width), h = static_cast<i32>(height), a = static_cast<i32>(unpackAlignment),
              b = static_cast<i32>(border);
    // Only these two targets count depth as slices; the others are sized as a single slice
    // whatever depth says.
    const bool volume = target == kTexture3D || target == kTexture2DArray;
    dataSize = GetUploadImageSize(format, type, w, h, volume ? static_cast<i32>(depth) : 1, a, b);
  }
  // Given pixels, the record never claims more than their block holds.
  if (data_ != nullptr && dataSize > dataLength_) dataSize = dataLength_;
  // Comes last because Take depends on both borrowed and the final dataSize.
  Take(data_, dataLength_);
}

// Returns false when the update could not be applied. Every check and the conversion come before
// the block is replaced or written, so a refused update leaves the record unchanged.
bool CEs2TexImageRecord::SubImage(i32 xoffset, i32 yoffset, i32 width_, i32 height_, u32 format_, u32 type_,
                                  const void* pixels, u32 unpackAlignment_, u32 pixelsLength) {
  if (compressed) return false;
  if (xoffset < 0 || yoffset < 0 || width_ < 0 || height_ < 0 ||
      static_cast<i64>(xoffset) + width_ > static_cast<i64>(width) ||
      static_cast<i64>(yoffset) + height_ > static_cast<i64>(height)) {
    LogError("glTexSubImage2D: trying to update a texture out of limits.");
    return false;
  }
  // An empty region succeeds even with null pixels. It must also leave here because RegionEnd
  // computes h - 1 in unsigned arithmetic, which would wrap for a height of 0.
  if (width_ == 0 || height_ == 0) return true;
  if (pixels == nullptr) return false;

  const u64 x = static_cast<u64>(xoffset), y = static_cast<u64>(yoffset);
  const u64 w = static_cast<u64>(width_), h = static_cast<u64>(height_);
  // The bytes can be copied as they are when the formats and types match, or when the image has no
  // format to convert to.
  const bool direct = format == 0 || (format == format_ && type == type_);
  const u64 pixel = GetUploadPixelSize(format, type);

  // The block the region is written into: the owned pixels when they cover
  // the whole image, otherwise a private copy of dataSize bytes made below.
  const bool owned = data != nullptr && !borrowed;
  const bool keepBlock = owned && dataLength >= dataSize;
  const u64 blockSize = keepBlock ? dataLength : dataSize;
  if (!keepBlock && blockSize > kMaxBlockSize) return false;

  const bool whole = x == 0 && y == 0 && w == width && h == height;
  // An image specified without pixels gets a block of its own only from an
  // update of the whole image: the memory it takes is then what the trace
  // holds, never what its dimensions alone claim.
  if (data == nullptr && !whole) return false;
  u64 dstPitch = 0, srcPitch = 0, copyAll = 0;
  std::vector<u8> converted;
  const u8* src = static_cast<const u8*>(pixels);

  if (pixel == 0) {
    // Layout unknown (or no format): only a whole-image update can be placed,
    // as the recorded bytes themselves.
    if (!direct || !whole) return false;
    copyAll = Min(Min(dataSize, pixelsLength), blockSize);
  } else {
    // The image's rows follow the alignment it was specified with, while the update's rows follow
    // that of its own call, so the two pitches are computed separately.
    dstPitch = RowPitch(width, pixel, unpackAlignment);
    // For a 2x2 region at (1, 1) in a 4x4 image of 4-byte pixels, the pitch is 16 and the region
    // ends at 2 * 16 + 3 * 4 = 44, within the 64 bytes of the block.
    if (RegionEnd(x, y, w, h, pixel, dstPitch) > blockSize) return false;
    if (direct) {
      srcPitch = RowPitch(w, pixel, unpackAlignment_);
      if (RegionEnd(0, 0, w, h, pixel, srcPitch) > pixelsLength) return false;
    } else {
      // Convert into rows of the image's layout first. The region fits in the
      // block, so the scratch buffer is no larger than the image.
      const u32 dstAlign = ConvertAlignment(unpackAlignment);
      // Using the image's alignment here gives a full-width region the same pitch as the block, so
      // it can take the single copy below.
      srcPitch = RowPitch(w, pixel, dstAlign);
      converted.resize(static_cast<std::size_t>(srcPitch * h));
      if (!ConvertImage(width_, height_, 0, type_, format_, static_cast<i32>(ConvertAlignment(unpackAlignment_)),
                        pixels, pixelsLength, type, format, static_cast<i32>(dstAlign), converted.data(),
                        converted.size()))
        return false;
      src = converted.data();
    }
  }

  // Borrowed memory may be shared with other records, so it is never written: the update goes into
  // a new block that starts with the old pixels.
  if (!keepBlock) {
    const u8* old = data;
    const u64 keep = old ? Min(dataSize, dataLength) : 0;
    u8* block = NewBlock(blockSize, old, keep);
    // Freed only after NewBlock has copied from it. A borrowed block is not this record's to free.
    if (owned) clientblock::Free(old);
    data = block;
    dataLength = static_cast<u32>(blockSize);
    borrowed = 0;
  }

  // The cast is valid because data is by now a block this record owns, either kept or just made.
  u8* dst = const_cast<u8*>(data);
  if (pixel == 0) {
    std::memcpy(dst, src, static_cast<std::size_t>(copyAll));
  } else if (x == 0 && w == width && srcPitch == dstPitch) {
    // Full-width rows with equal pitches are contiguous on both sides, so one copy does. Its
    // length leaves out the padding after the last row, which the source may not have.
    std::memcpy(dst + y * dstPitch, src, static_cast<std::size_t>(RegionEnd(0, 0, w, h, pixel, srcPitch)));
  } else {
    const std::size_t rowBytes = static_cast<std::size_t>(w * pixel);
    for (u64 r = 0; r < h; ++r) std::memcpy(dst + (y + r) * dstPitch + x * pixel, src + r * srcPitch, rowBytes);
  }
  return true;
}

// The slices lie one after another, so slice z, row y of the image is row
// z * height + y of one tall 2D image: each slice is a SubImage there.
bool CEs2TexImageRecord::SubVolume(i32 xoffset, i32 yoffset, i32 zoffset, i32 width_, i32 height_, i32 depth_,
                                   u32 format_, u32 type_, const void* pixels, u32 unpackAlignment_,
                                   u32 pixelsLength) {
  // A depth of 0 marks an image without slices and counts as one.
  const u64 slices = depth == 0 ? 1 : depth;
  if (zoffset < 0 || depth_ < 0 || yoffset < 0 || height_ < 0 || static_cast<u64>(zoffset) + depth_ > slices ||
      static_cast<i64>(yoffset) + height_ > static_cast<i64>(height)) {
    LogError("glTexSubImage3D: trying to update a texture out of limits.");
    return false;
  }
  if (depth_ == 0 || width_ <= 0 || height_ == 0) return true;
  const u64 pixel = GetPixelSize(format_, type_);
  // SubImage takes row offsets as i32, so the height of the whole stack must fit in one.
  if (compressed || pixels == nullptr || pixel == 0 || height * slices > 0x7FFFFFFFu) return false;
  // SubImage refuses a partial update of an image without pixels, and one slice is only part of
  // the stack. The block for the whole volume is therefore made here, but only for updates that
  // fill whole slices and volumes up to kMaxSliceFilledVolume.
  if (data == nullptr) {
    const bool wholeSlices = xoffset == 0 && yoffset == 0 && static_cast<u32>(width_) == width &&
                             static_cast<u32>(height_) == height;
    if (!wholeSlices || dataSize == 0 || dataSize > kMaxSliceFilledVolume) return false;
    data = NewBlock(dataSize, nullptr, 0);
    dataLength = dataSize;
    borrowed = 0;
  }
  const u64 sourceSlice = RowPitch(static_cast<u64>(width_), pixel, unpackAlignment_) * static_cast<u64>(height_);
  const u32 sliceHeight = height;
  // The record poses as the tall image while the loop runs, so that SubImage's limits cover all
  // slices. With height 4, yoffset 1 and zoffset 2, the first slice starts at row 2 * 4 + 1 = 9.
  height = static_cast<u32>(sliceHeight * slices);
  bool written = true;
  for (i32 k = 0; k < depth_ && written; ++k) {
    const u64 at = sourceSlice * static_cast<u64>(k);
    // Testing the offset first keeps pixelsLength - at from wrapping. The loop ends at the first
    // slice that fails, and slices written before it stay written.
    written = at < pixelsLength &&
              SubImage(xoffset, static_cast<i32>((zoffset + k) * sliceHeight) + yoffset, width_, height_, format_,
                       type_, static_cast<const u8*>(pixels) + at, unpackAlignment_,
                       static_cast<u32>(pixelsLength - at));
  }
  // The real height must come back whether or not the slices were written, so the loop has no
  // return of its own.
  height = sliceHeight;
  return written;
}

// ---------------------------------------------------------------------------
// CEs1TexLevelRecord

const u32 CEs1TexLevelRecord::texParameterPnameTable[kSamplerCount] = {0x2801, 0x2800, 0x2802, 0x2803};

namespace {
const u32 kEs1SamplerDefaults[CEs1TexLevelRecord::kSamplerCount] = {0x2702, 0x2601, 0x2901, 0x2901};
}

// As in the ES2 record, the position in the parameter table is also the position in the defaults
// and in sampler.
i32 CEs1TexLevelRecord::SamplerIndex(u32 pname) { return IndexIn(texParameterPnameTable, pname); }

CEs1TexLevelRecord::CEs1TexLevelRecord()
    : texture(0),
      level(0),
      format(0),
      internalformat(0),
      width(0),
      height(0),
      type(0),
      unpackAlignment(0),
      border(0),
      compressed(0) {
  std::memcpy(sampler, kEs1SamplerDefaults, sizeof sampler);
}

CEs1TexLevelRecord::CEs1TexLevelRecord(u32 texture_, u32 level_, u32 format_, u32 internalformat_, u32 width_,
                                       u32 height_, u32 border_, u32 type_, const void* data_, u32 dataSize_,
                                       u8 compressed_, u8 borrowed_, u32 unpackAlignment_, u32 dataLength_)
    : CEs1TexLevelRecord() {
  texture = texture_;
  level = level_;
  format = format_;
  internalformat = internalformat_;
  width = width_;
  height = height_;
  type = type_;
  unpackAlignment = unpackAlignment_;
  border = border_;
  dataSize = dataSize_;
  compressed = compressed_ ? 1 : 0;
  borrowed = borrowed_ ? 1 : 0;
  // Here dataSize keeps the full image size even when fewer bytes are given, so readers need
  // GetUsableSize for the bytes present.
  if (dataSize == 0 && type != 0)
    dataSize = GetImageSize2D(format, type, static_cast<i32>(width), static_cast<i32>(height),
                              static_cast<i32>(unpackAlignment), static_cast<i32>(border));
  Take(data_, dataLength_);
}

