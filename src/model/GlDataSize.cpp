/*
 * Computes how many bytes OpenGL ES pixel data takes and converts pixels between a few formats.
 * The size functions look up the bytes per pixel and pass them through overflow-checked 64-bit
 * helpers for row pitch and image size. Image sizes are then narrowed to 32 bits, with 0 for
 * failure, except in GetUploadSpan, which keeps 64 bits and saturates. Conversion goes through
 * four RGBA bytes: Unpack widens the source, Pack narrows it to the destination. Both rely on pair
 * checks made before them, and ConvertImage also checks both buffer extents before it touches the
 * first pixel.
 */
#include "model/GlDataSize.h"

#include <cstring>

namespace {

// No GL header is included, so the values are spelled out; they must equal the ones the API passes
// in.
enum : u32 {
  kByte = 0x1400,
  kUnsignedByte = 0x1401,
  kShort = 0x1402,
  kUnsignedShort = 0x1403,
  kInt = 0x1404,
  kUnsignedInt = 0x1405,
  kFloat = 0x1406,
  kFixed = 0x140C,
  kUnsignedShort4444 = 0x8033,
  kUnsignedShort5551 = 0x8034,
  kUnsignedShort565 = 0x8363,
  kUnsignedShort4444Rev = 0x8365,
  kUnsignedShort1555Rev = 0x8366,
  kHalfFloatOes = 0x8D61,

  kAlpha = 0x1906,
  kRgb = 0x1907,
  kRgba = 0x1908,
  kLuminance = 0x1909,
  kLuminanceAlpha = 0x190A,
  kBgraExt = 0x80E1,
};

// On overflow the builtin still stores the wrapped low 64 bits, so *out may be used only after a
// true result. The same goes for Add.
bool Mul(u64 a, u64 b, u64* out) { return !__builtin_mul_overflow(a, b, out); }
bool Add(u64 a, u64 b, u64* out) { return !__builtin_add_overflow(a, b, out); }

// Row pitch in 64 bits; false for negative inputs or a pitch past 64 bits.
bool RowPitch64(i64 width, i64 pixelSize, i64 alignment, i64 border, u64* pitch) {
  // The signs come first because the casts below would turn a negative value into a huge unsigned
  // one.
  if (width < 0 || pixelSize < 0 || alignment < 0 || border < 0) return false;
  u64 p;
  if (!Mul(static_cast<u64>(pixelSize), static_cast<u64>(width + 2 * border), &p)) return false;
  const u64 a = static_cast<u64>(alignment);
  // Rounds up to the next multiple: 3 pixels of 3 bytes at alignment 4 give p = 9, then 9 / 4 + 1
  // = 3 and a pitch of 12. The test for 0 must stay in front of the modulo, which would divide by
  // zero.
  if (a != 0 && p % a != 0 && !Mul(a, p / a + 1, &p)) return false;
  *pitch = p;
  return true;
}

// UINT32_MAX itself still passes; one byte more gives 0, which a caller cannot tell from an empty
// image.
u32 Narrow(u64 size, bool ok) { return ok && size <= UINT32_MAX ? static_cast<u32>(size) : 0; }

// Every row counts with its padding, the last one too. RowPitch64 has to run before the row count
// is cast, as it is what rejects a negative border. A failed step may leave a partial or wrapped
// product in the result, so *ok decides whether it means anything.
u64 ImageSize64(u32 pixel, i32 width, i32 height, i64 depth, i32 alignment, i32 border, bool* ok) {
  u64 pitch = 0, size = 0;
  *ok = height >= 0 && depth >= 0 && RowPitch64(width, pixel, alignment, border, &pitch) &&
        Mul(pitch, static_cast<u64>(static_cast<i64>(height) + 2 * static_cast<i64>(border)), &size) &&
        Mul(size, static_cast<u64>(depth), &size);
  return size;
}

// Alignment 0, which RowPitch64 takes as unpadded, is refused here.
bool IsAlignment(i32 a) { return a == 1 || a == 2 || a == 4 || a == 8; }

// Repeats the high bits in the low ones so that the full range is reached: 0xF gives 0xFF and 0x8
// gives 0x88. The argument must already be masked to its width, here and in the two below.
u8 Widen4(u32 v) { return static_cast<u8>((v << 4) | v); }
// 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
u8 Widen5(u32 v) { return static_cast<u8>((v << 3) | (v >> 2)); }
// 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
u8 Widen6(u32 v) { return static_cast<u8>((v << 2) | (v >> 4)); }

// Both pairs must already have passed IsConvertiblePixelType.
void Unpack(u32 type, u32 format, const u8* src, u8 rgba[4]) {
  // All four channels are filled in each case: missing colour becomes 0, missing alpha 255, and
  // luminance is repeated in red, green and blue.
  if (type == kUnsignedByte) {
    switch (format) {
      case kAlpha: rgba[0] = rgba[1] = rgba[2] = 0; rgba[3] = src[0]; break;
      case kRgb: rgba[0] = src[0]; rgba[1] = src[1]; rgba[2] = src[2]; rgba[3] = 255; break;
      case kRgba: std::memcpy(rgba, src, 4); break;
      case kLuminance: rgba[0] = rgba[1] = rgba[2] = src[0]; rgba[3] = 255; break;
      default: rgba[0] = rgba[1] = rgba[2] = src[0]; rgba[3] = src[1]; break;  // luminance alpha
    }
    return;
  }
  // The copy allows an odd source address, since no caller demands an aligned buffer, and takes
  // the 16 bits in host byte order. As 5_6_5, 0x8410 holds 16, 32 and 16, which widen to 132, 130
  // and 132.
  u16 p;
  std::memcpy(&p, src, 2);
  switch (type) {
    case kUnsignedShort4444:
      rgba[0] = Widen4((p >> 12) & 0xF); rgba[1] = Widen4((p >> 8) & 0xF);
      rgba[2] = Widen4((p >> 4) & 0xF); rgba[3] = Widen4(p & 0xF);
      break;
    case kUnsignedShort5551:
      rgba[0] = Widen5((p >> 11) & 0x1F); rgba[1] = Widen5((p >> 6) & 0x1F);
      rgba[2] = Widen5((p >> 1) & 0x1F); rgba[3] = (p & 1) ? 255 : 0;
      break;
    default:  // 5_6_5
      rgba[0] = Widen5((p >> 11) & 0x1F); rgba[1] = Widen6((p >> 5) & 0x3F);
      rgba[2] = Widen5(p & 0x1F); rgba[3] = 255;
      break;
  }
}

// Needs a pair that IsConvertiblePixelType accepts, like Unpack. Low bits are cut off, not
// rounded, and luminance is taken from red alone.
void Pack(u32 type, u32 format, const u8 rgba[4], u8* dst) {
  const u32 r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
  if (type == kUnsignedByte) {
    switch (format) {
      case kAlpha: dst[0] = rgba[3]; break;
      case kRgb: std::memcpy(dst, rgba, 3); break;
      case kRgba: std::memcpy(dst, rgba, 4); break;
      case kLuminance: dst[0] = rgba[0]; break;
      default: dst[0] = rgba[0]; dst[1] = rgba[3]; break;  // luminance alpha
    }
    return;
  }
  u16 p;
  switch (type) {
    case kUnsignedShort4444: p = static_cast<u16>(((r & 0xF0) << 8) | ((g & 0xF0) << 4) | (b & 0xF0) | (a >> 4)); break;
    case kUnsignedShort5551:
      // Any nonzero alpha sets the single alpha bit: 255, 0, 0, 1 packs to 0xF800 | 1 = 0xF801.
      p = static_cast<u16>(((r & 0xF8) << 8) | ((g & 0xF8) << 3) | ((b & 0xF8) >> 2) | (a != 0 ? 1 : 0));
      break;
    default: p = static_cast<u16>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); break;  // 5_6_5
  }
  std::memcpy(dst, &p, 2);
}

// Equal types are refused even when the formats differ, such as kRgb to kRgba in unsigned bytes.
bool IsConvertiblePair(u32 srcType, u32 srcFormat, u32 dstType, u32 dstFormat) {
  return srcType != dstType && IsConvertiblePixelType(srcType, srcFormat) && IsConvertiblePixelType(dstType, dstFormat);
}

// Bytes from the start of the buffer to the end of the last pixel read or
// written; false when that does not fit in 64 bits.
bool ImageExtent(i64 width, i64 height, i64 border, u64 pixelSize, u64 pitch, u64* extent) {
  // Needs a height of at least 1, or with border 0 the row count would wrap; ConvertImage returns
  // early for empty images. Stopping at the last pixel accepts a buffer without trailing padding:
  // 3 x 2 pixels of 3 bytes with pitch 12 need 12 + 9 = 21 bytes. The border after the last pixel
  // is not counted, as it is not touched.
  u64 rows, cols;
  return Mul(static_cast<u64>(border + height - 1), pitch, &rows) &&
         Mul(static_cast<u64>(border + width), pixelSize, &cols) && Add(rows, cols, extent);
}

}  // namespace

u32 GetGLTypeSize(u32 type) {
  switch (type) {
    case kByte:
    case kUnsignedByte: return 1;
    case kShort:
    case kUnsignedShort:
    case kUnsignedShort4444:
    case kUnsignedShort5551:
    case kUnsignedShort565:
    case kHalfFloatOes: return 2;
    case kInt:
    case kUnsignedInt:
    case kFloat:
    case kFixed: return 4;
    default: return 0;
  }
}

u32 GetPixelSize(u32 format, u32 type) {
  // These types hold a whole pixel in 16 bits. Without this test kRgb with kUnsignedShort565 would
  // count 3 x 2 = 6 bytes, and the two Rev types, which GetGLTypeSize does not know, would give 0.
  if ((format == kRgb && type == kUnsignedShort565) || (format == kRgba && type == kUnsignedShort5551) ||
      (format == kBgraExt && type == kUnsignedShort1555Rev) || (format == kBgraExt && type == kUnsignedShort4444Rev) ||
      (format == kRgba && type == kUnsignedShort4444))
    return 2;
  // An unknown type gives 0 here, and the products below keep it 0.
  const u32 s = GetGLTypeSize(type);
  switch (format) {
    case kAlpha:
    case kLuminance: return s;
    case kLuminanceAlpha: return 2 * s;
    case kRgb: return 3 * s;
    case kRgba:
    case kBgraExt: return 4 * s;
    default: return 0;
  }
}

namespace {

// Used by the upload table alone. GetGLTypeSize does not know kHalfFloat, so for kRgba
// GetPixelSize gives 0 where GetUploadPixelSize gives 8.
enum : u32 {
  kHalfFloat = 0x140B,
  kUnsignedInt2101010Rev = 0x8368,
  kUnsignedInt10f11f11fRev = 0x8C3B,
  kUnsignedInt5999Rev = 0x8C3E,
  kUnsignedInt248 = 0x84FA,
  kFloat32UnsignedInt248Rev = 0x8DAD,

  kStencilIndex = 0x1901,
  kDepthComponent = 0x1902,
  kRed = 0x1903,
  kRg = 0x8227,
  kRgInteger = 0x8228,
  kRedInteger = 0x8D94,
  kRgbInteger = 0x8D98,
  kRgbaInteger = 0x8D99,
  kDepthStencil = 0x84F9,
  kSrgbExt = 0x8C40,
  kSrgbAlphaExt = 0x8C42,
};

// The size is that of a whole pixel, so packed types need no case of their own.
struct SUploadPixel {
  u32 format, type, bytes;
};

// Every pair an upload may name, with its pixel size. The 16-bit normalized
// and signed rows come from the norm16 and snorm extensions.
const SUploadPixel kUploadPixels[] = {
    {kRgba, kUnsignedByte, 4},
    {kRgba, kByte, 4},
    {kRgba, kUnsignedShort, 8},
    {kRgba, kShort, 8},
    {kRgba, kHalfFloat, 8},
    {kRgba, kHalfFloatOes, 8},
    {kRgba, kFloat, 16},
    {kRgba, kUnsignedShort4444, 2},
    {kRgba, kUnsignedShort5551, 2},
    {kRgba, kUnsignedInt2101010Rev, 4},
    {kRgb, kUnsignedByte, 3},
    {kRgb, kByte, 3},
    {kRgb, kUnsignedShort, 6},
    {kRgb, kShort, 6},
    {kRgb, kHalfFloat, 6},
    {kRgb, kHalfFloatOes, 6},
    {kRgb, kFloat, 12},
    {kRgb, kUnsignedShort565, 2},
    {kRgb, kUnsignedInt10f11f11fRev, 4},
    {kRgb, kUnsignedInt5999Rev, 4},
    {kRg, kUnsignedByte, 2},
    {kRg, kByte, 2},
    {kRg, kUnsignedShort, 4},
    {kRg, kShort, 4},
    {kRg, kHalfFloat, 4},
    {kRg, kHalfFloatOes, 4},
    {kRg, kFloat, 8},
    {kRed, kUnsignedByte, 1},
    {kRed, kByte, 1},
    {kRed, kUnsignedShort, 2},
    {kRed, kShort, 2},
    {kRed, kHalfFloat, 2},
    {kRed, kHalfFloatOes, 2},
    {kRed, kFloat, 4},
    {kLuminanceAlpha, kUnsignedByte, 2},
    {kLuminanceAlpha, kHalfFloat, 4},
    {kLuminanceAlpha, kHalfFloatOes, 4},
    {kLuminanceAlpha, kFloat, 8},
    {kLuminance, kUnsignedByte, 1},
    {kLuminance, kHalfFloat, 2},
    {kLuminance, kHalfFloatOes, 2},
    {kLuminance, kFloat, 4},
    {kAlpha, kUnsignedByte, 1},
    {kAlpha, kHalfFloat, 2},
    {kAlpha, kHalfFloatOes, 2},
    {kAlpha, kFloat, 4},
    {kBgraExt, kUnsignedByte, 4},
    {kBgraExt, kUnsignedShort4444Rev, 2},
    {kBgraExt, kUnsignedShort1555Rev, 2},
    {kSrgbExt, kUnsignedByte, 3},
    {kSrgbAlphaExt, kUnsignedByte, 4},
    {kRgbaInteger, kUnsignedByte, 4},
    {kRgbaInteger, kByte, 4},
    {kRgbaInteger, kUnsignedShort, 8},
    {kRgbaInteger, kShort, 8},
    {kRgbaInteger, kUnsignedInt, 16},
    {kRgbaInteger, kInt, 16},
    {kRgbaInteger, kUnsignedInt2101010Rev, 4},
    {kRgbInteger, kUnsignedByte, 3},
    {kRgbInteger, kByte, 3},
    {kRgbInteger, kUnsignedShort, 6},
    {kRgbInteger, kShort, 6},
    {kRgbInteger, kUnsignedInt, 12},
    {kRgbInteger, kInt, 12},
    {kRgInteger, kUnsignedByte, 2},
    {kRgInteger, kByte, 2},
    {kRgInteger, kUnsignedShort, 4},
    {kRgInteger, kShort, 4},
    {kRgInteger, kUnsignedInt, 8},
    {kRgInteger, kInt, 8},
    {kRedInteger, kUnsignedByte, 1},
    {kRedInteger, kByte, 1},
    {kRedInteger, kUnsignedShort, 2},
    {kRedInteger, kShort, 2},
    {kRedInteger, kUnsignedInt, 4},
    {kRedInteger, kInt, 4},
    {kDepthComponent, kUnsignedShort, 2},
    {kDepthComponent, kUnsignedInt, 4},
    {kDepthComponent, kFloat, 4},
    {kDepthStencil, kUnsignedInt248, 4},
    {kDepthStencil, kFloat32UnsignedInt248Rev, 8},
    {kStencilIndex, kUnsignedByte, 1},
};

}  // namespace

// Searches for the exact pair and never derives a size from the components: kDepthComponent with
// kUnsignedByte has no row and gives 0.
u32 GetUploadPixelSize(u32 format, u32 type) {
  for (const SUploadPixel& pixel : kUploadPixels)
    if (pixel.format == format && pixel.type == type) return pixel.bytes;
  return 0;
}

bool GetUploadSpan(u32 format, u32 type, i32 width, i32 height, i32 depth, i32 border, i32 alignment, u64& bytes) {
  bytes = 0;
  const u64 pixel = GetUploadPixelSize(format, type);
  // Tested before the dimensions, so an unknown pair fails even for an empty image.
  if (pixel == 0 || !IsAlignment(alignment)) return false;
  // Negative values count as empty here, whereas ConvertImage fails on them.
  if (width <= 0 || height <= 0 || depth <= 0 || border < 0) return true;
  // Each at most 2^33: the products below with an 8-bit pixel size or a
  // 3-bit alignment cannot overflow.
  const u64 columns = static_cast<u64>(width) + 2 * static_cast<u64>(border);
  const u64 rows = static_cast<u64>(height) + 2 * static_cast<u64>(border);
  u64 pitch = pixel * columns;
  if (pitch % static_cast<u64>(alignment)) pitch += static_cast<u64>(alignment) - pitch % static_cast<u64>(alignment);
  u64 slice = 0, body = 0, last = 0;
  // Body holds the full slices before the last one, and last the final slice up to its last pixel.
  // For 3 x 2 x 2 pixels of 3 bytes at alignment 4, pitch is 12, body 24, last 12 + 9 = 21 and
  // bytes 45. On overflow the largest value makes a comparison with a buffer size come out as too
  // large, where a wrapped one could pass.
  if (!Mul(pitch, rows, &slice) || !Mul(slice, static_cast<u64>(depth) - 1, &body) ||
      !Mul(pitch, rows - 1, &last) || !Add(last, pixel * columns, &last) || !Add(body, last, &bytes))
    bytes = ~0ull;
  return true;
}

u32 GetRowPitch(i32 width, i32 pixelSize, i32 alignment, i32 border) {
  u64 pitch = 0;
  const bool ok = RowPitch64(width, pixelSize, alignment, border, &pitch);
  return Narrow(pitch, ok);
}

u32 GetImageSize2D(u32 format, u32 type, i32 width, i32 height, i32 alignment, i32 border) {
  bool ok;
  // Kept as a statement of its own: nested in the Narrow call, ok could be read before it is set,
  // since the order of argument evaluation is unspecified.
  const u64 size = ImageSize64(GetPixelSize(format, type), width, height, 1, alignment, border, &ok);
  return Narrow(size, ok);
}

u32 GetImageSize3D(u32 format, u32 type, i32 width, i32 height, i32 depth, i32 alignment, i32 border) {
  bool ok;
  const u64 size = ImageSize64(GetPixelSize(format, type), width, height, depth, alignment, border, &ok);
  return Narrow(size, ok);
}

// Includes the padding of the last row, unlike GetUploadSpan: 3 x 2 x 1 pixels of 3 bytes at
// alignment 4 give 24 here and 21 there.
u32 GetUploadImageSize(u32 format, u32 type, i32 width, i32 height, i32 depth, i32 alignment, i32 border) {
  bool ok;
  const u64 size = ImageSize64(GetUploadPixelSize(format, type), width, height, depth, alignment, border, &ok);
  return Narrow(size, ok);
}

// Unpack and Pack treat their last case as the default. A pair added here without a case there
// would be converted as luminance alpha or 5_6_5.
bool IsConvertiblePixelType(u32 type, u32 format) {
  switch (type) {
    case kUnsignedByte:
      return format == kAlpha || format == kRgb || format == kRgba || format == kLuminance || format == kLuminanceAlpha;
    case kUnsignedShort4444:
    case kUnsignedShort5551: return format == kRgba;
    case kUnsignedShort565: return format == kRgb;
    default: return false;
  }
}

bool ConvertPixel(u32 srcType, u32 srcFormat, const void* src, u32 dstType, u32 dstFormat, void* dst) {
  if (!IsConvertiblePair(srcType, srcFormat, dstType, dstFormat) || src == nullptr || dst == nullptr) return false;
  u8 rgba[4];
  // The source pixel is read in full before the destination is written, so both may be the same
  // memory.
  Unpack(srcType, srcFormat, static_cast<const u8*>(src), rgba);
  Pack(dstType, dstFormat, rgba, static_cast<u8*>(dst));
  return true;
}

bool ConvertImage(i32 width, i32 height, i32 border, u32 srcType, u32 srcFormat, i32 srcAlignment, const void* src,
                  std::size_t srcSize, u32 dstType, u32 dstFormat, i32 dstAlignment, void* dst, std::size_t dstSize) {
  if (!IsAlignment(srcAlignment) || !IsAlignment(dstAlignment)) return false;
  if (width < 0 || height < 0 || border < 0) return false;
  // Comes before the pair and pointer checks, so an empty image succeeds even with null buffers.
  if (width == 0 || height == 0) return true;
  if (!IsConvertiblePair(srcType, srcFormat, dstType, dstFormat) || src == nullptr || dst == nullptr) return false;

  const u64 srcPixel = GetPixelSize(srcFormat, srcType);
  const u64 dstPixel = GetPixelSize(dstFormat, dstType);
  u64 srcPitch, dstPitch, srcExtent, dstExtent;
  if (!RowPitch64(width, static_cast<i64>(srcPixel), srcAlignment, border, &srcPitch) ||
      !RowPitch64(width, static_cast<i64>(dstPixel), dstAlignment, border, &dstPitch) ||
      !ImageExtent(width, height, border, srcPixel, srcPitch, &srcExtent) ||
      !ImageExtent(width, height, border, dstPixel, dstPitch, &dstExtent) || srcExtent > srcSize ||
      dstExtent > dstSize)
    return false;

  // Every offset below is under the extents just checked.
  const u8* in = static_cast<const u8*>(src);
  u8* out = static_cast<u8*>(dst);
  // Positions count from the outer corner of the border. With border 1 and width 4, x runs from 1
  // to 4, and border pixels in dst keep their old contents.
  const std::size_t first = static_cast<std::size_t>(border);
  const std::size_t lastRow = first + static_cast<std::size_t>(height);
  const std::size_t lastCol = first + static_cast<std::size_t>(width);
  for (std::size_t y = first; y < lastRow; ++y) {
    // Each row starts again from its pitch, because the pixel steps stop short of the padding,
    // which can differ between the two sides.
    const u8* s = in + y * srcPitch + first * srcPixel;
    u8* d = out + y * dstPitch + first * dstPixel;
    for (std::size_t x = first; x < lastCol; ++x, s += srcPixel, d += dstPixel) {
      u8 rgba[4];
      Unpack(srcType, srcFormat, s, rgba);
      Pack(dstType, dstFormat, rgba, d);
    }
  }
  return true;
}

// A pname that is not listed gives 1, even an unknown one, so the result does not validate it.
u32 GetMaterialParamCount(u32 pname) {
  switch (pname) {
    case 0x1200:  // GL_AMBIENT
    case 0x1201:  // GL_DIFFUSE
    case 0x1202:  // GL_SPECULAR
    case 0x1600:  // GL_EMISSION
    case 0x1602:  // GL_AMBIENT_AND_DIFFUSE
      return 4;
    default: return 1;
  }
}
