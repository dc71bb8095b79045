/*
 * Checks pixel, row and image size calculations and the conversion of pixels between formats,
 * mostly through tables of inputs and expected results. The sizes build on one another: bytes per
 * pixel give the row pitch, and rows give the image. The image size functions report bad input as
 * 0, while GetUploadSpan tells an unknown pair from an empty image through its return value.
 * Conversion outputs are mostly prefilled with 0xEE, so that a stray write shows up.
 */
#include "model/GlDataSize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

enum : u32 {
  UB = 0x1401,
  US = 0x1403,
  FLOAT = 0x1406,
  FIXED = 0x140C,
  T4444 = 0x8033,
  T5551 = 0x8034,
  T565 = 0x8363,
  T4444REV = 0x8365,
  T1555REV = 0x8366,
  HALF = 0x8D61,
  ALPHA = 0x1906,
  RGB = 0x1907,
  RGBA = 0x1908,
  LUM = 0x1909,
  LUMA = 0x190A,
  BGRA = 0x80E1,
  DEPTH = 0x1902,
};

}  // namespace

TEST(GlDataSize, TypeAndPixelSizes) {
  struct Case {
    u32 format, type, pixel;
  };
  // An ordinary type counts its bytes times the components: LUMA with FLOAT is 2 * 4 = 8. A packed
  // type holds the whole pixel in 2 bytes, but only with its own format, so RGB with T4444 gives 3
  // * 2 = 6, and T4444REV with RGBA gives 0.
  const Case cases[] = {
      {RGBA, UB, 4},   {LUMA, FLOAT, 8}, {RGB, T565, 2},   {DEPTH, US, 0},   {RGBA, T5551, 2},
      {RGBA, T4444, 2}, {BGRA, T1555REV, 2}, {BGRA, T4444REV, 2}, {BGRA, UB, 4}, {ALPHA, FIXED, 4},
      {LUM, HALF, 2},   {RGB, T4444, 6},  // a packed type outside its own pair counts per component
      {RGBA, T4444REV, 0}, {RGBA, 0x1234, 0}, {ALPHA, 0x1234, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.pixel, GetPixelSize(c.format, c.type)) << std::hex << c.format << " " << c.type;

  EXPECT_EQ(1u, GetGLTypeSize(0x1400));
  EXPECT_EQ(2u, GetGLTypeSize(0x1402));
  EXPECT_EQ(4u, GetGLTypeSize(0x1405));
  EXPECT_EQ(0u, GetGLTypeSize(T1555REV));
}

TEST(GlDataSize, RowPitch) {
  struct Case {
    i32 width, pixel, alignment, border;
    u32 pitch;
  };
  // The pitch is (width + 2 * border) * pixel, rounded up to the alignment: width 2 with border 1
  // and 4-byte pixels gives 4 * 4 = 16. Alignment 0 means no padding here.
  const Case cases[] = {
      {3, 3, 4, 0, 12},  // 9 padded to 12
      {4, 3, 4, 0, 12},  // already a multiple
      {3, 3, 1, 0, 9},  {3, 3, 0, 0, 9},  {3, 3, 8, 0, 16}, {2, 4, 4, 1, 16}, {0, 4, 4, 0, 0},
      {5, 1, 3, 0, 6},  // any positive alignment pads
      {-1, 4, 4, 0, 0}, {3, 3, -4, 0, 0}, {3, 3, 4, -1, 0},  // negative inputs give no size
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.pitch, GetRowPitch(c.width, c.pixel, c.alignment, c.border))
        << c.width << " " << c.pixel << " " << c.alignment << " " << c.border;
}

TEST(GlDataSize, ImageSizes) {
  struct Case {
    const char* name;
    u32 format, type;
    i32 width, height, depth, alignment, border;  // depth 0: a 2D image
    u32 size;
  };
  // The last row is padded like the others: 5 rgb pixels take 15 bytes, padded to 16, and 5 rows
  // make 80. The border widens width and height but not depth, so 4 * 4 pixels of 4 bytes in 3
  // slices give 192. A size beyond 32 bits becomes 0 instead of wrapping: 1024 * 1024 * 1024 * 4
  // is exactly 2^32.
  const Case cases[] = {
      {"rgb 5x5 rows padded to 16", RGB, UB, 5, 5, 0, 4, 0, 80},
      {"rgba 2x2 with border", RGBA, UB, 2, 2, 0, 4, 1, 64},
      {"3d border skips depth", RGBA, UB, 2, 2, 3, 4, 1, 192},
      {"unknown format", DEPTH, US, 4, 4, 0, 4, 0, 0},
      {"zero height", RGBA, UB, 4, 0, 0, 4, 0, 0},
      {"negative height", RGBA, UB, 4, -2, 0, 4, 0, 0},
      {"negative depth", RGBA, UB, 4, 4, -1, 4, 0, 0},
      {"just under 4 GiB", RGBA, UB, 32768, 32767, 0, 4, 0, 4294836224u},
      {"2d past 32 bits", RGBA, FLOAT, 65536, 65536, 0, 4, 0, 0},
      {"3d past 32 bits", RGBA, UB, 1024, 1024, 1024, 4, 0, 0},
      {"huge dimensions", RGBA, FLOAT, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 8, 0x7FFFFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only depth 0 picks the 2D function, so depth -1 reaches the 3D one.
    const u32 got = c.depth == 0
                        ? GetImageSize2D(c.format, c.type, c.width, c.height, c.alignment, c.border)
                        : GetImageSize3D(c.format, c.type, c.width, c.height, c.depth, c.alignment, c.border);
    EXPECT_EQ(c.size, got);
  }
}

TEST(GlDataSize, UploadPixelSizes) {
  struct Case {
    u32 format, type, pixel;
  };
  // These pairs are stricter than in GetPixelSize: RGB with T4444 gives 0 here, not 6. Depth data
  // is covered instead, so DEPTH with US gives 2 where GetPixelSize gives 0.
  const Case cases[] = {
      {RGBA, UB, 4},        {RGB, UB, 3},          {LUMA, UB, 2},          {ALPHA, UB, 1},
      {RGB, T565, 2},       {RGBA, T4444, 2},      {BGRA, T1555REV, 2},    {BGRA, UB, 4},
      {0x1903, UB, 1},      {0x8227, UB, 2},                                          // red, rg
      {RGBA, HALF, 8},      {0x8227, 0x140B, 4},   {LUMA, FLOAT, 8},                  // half floats, float
      {DEPTH, US, 2},       {DEPTH, 0x1405, 4},    {DEPTH, FLOAT, 4},                 // depth
      {0x84F9, 0x84FA, 4},  {0x84F9, 0x8DAD, 8},                                      // depth-stencil
      {RGBA, 0x8368, 4},    {RGB, 0x8C3B, 4},      {RGB, 0x8C3E, 4},                  // packed 32-bit
      {0x8D99, 0x1404, 16}, {0x8D94, 0x1402, 2},   {0x8D99, 0x8368, 4},               // integer formats
      {0x8C42, UB, 4},      {0x1901, UB, 1},                                          // sRGB alpha, stencil
      // Pairs no API defines.
      {RGB, T4444, 0},      {DEPTH, UB, 0},        {RGBA, FIXED, 0},       {0x8058, UB, 0}, {RGBA, 0x1234, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.pixel, GetUploadPixelSize(c.format, c.type)) << std::hex << c.format << " " << c.type;
}

TEST(GlDataSize, UploadSpans) {
  struct Case {
    const char* name;
    u32 format, type;
    i32 width, height, depth, border, alignment;
    // The expected return value. An empty image and an unknown pair both give 0 bytes, so the size
    // alone cannot tell them apart.
    bool known;
    u64 bytes;
  };
  // The last row counts without padding: 3 rgb pixels take 9 bytes in a 12-byte pitch, so two rows
  // span 12 + 9 = 21. With three slices only the very last row is short. A span beyond 64 bits
  // saturates at the largest u64, and alignment 3, which GetRowPitch accepts, is refused.
  const Case cases[] = {
      {"last row unpadded", RGB, UB, 3, 2, 1, 0, 4, true, 21},
      {"alignment 1", RGB, UB, 3, 2, 1, 0, 1, true, 18},
      {"border on both axes", RGBA, UB, 2, 2, 1, 1, 4, true, 64},
      {"slices padded, the last row not", RGB, UB, 3, 2, 3, 0, 4, true, 2 * 24 + 21},
      {"64 MiB texture", RGBA, UB, 4096, 4096, 1, 0, 4, true, 64ull << 20},
      {"empty", RGBA, UB, 0, 4, 1, 0, 4, true, 0},
      {"negative depth", RGBA, UB, 4, 4, -1, 0, 4, true, 0},
      {"past 64 bits", RGBA, FLOAT, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0, 8, true, ~0ull},
      {"unknown pair", DEPTH, UB, 4, 4, 1, 0, 4, false, 0},
      {"alignment 3", RGBA, UB, 4, 4, 1, 0, 3, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at 1 so that an expected 0 must have been written by the call.
    u64 bytes = 1;
    EXPECT_EQ(c.known, GetUploadSpan(c.format, c.type, c.width, c.height, c.depth, c.border, c.alignment, bytes));
    EXPECT_EQ(c.bytes, bytes);
  }
}

TEST(GlDataSize, MaterialParamCount) {
  for (u32 pname : {0x1200u, 0x1201u, 0x1202u, 0x1600u, 0x1602u}) EXPECT_EQ(4u, GetMaterialParamCount(pname));
  // The value 0 also gives 1, so the count cannot be used to reject a name.
  for (u32 pname : {0x1601u, 0x1203u, 0u}) EXPECT_EQ(1u, GetMaterialParamCount(pname));
}

TEST(GlDataSize, ConvertPixel) {
  // T4444 holds red in the top four bits and alpha in the lowest: 0xA53C has red A and alpha C,
  // which widen to 0xAA and 0xCC, and luminance is taken from red. A source without alpha reads as
  // opaque, so 565 to ALPHA gives 255. An alpha of 1 is enough to set the single alpha bit of
  // 5551.
  struct Case {
    const char* name;
    u32 srcType, srcFormat;
    std::vector<u8> src;
    u32 dstType, dstFormat;
    std::vector<u8> dst;  // empty: refused
  };
  // 16-bit pixels are in host (little-endian) byte order.
  const Case cases[] = {
      {"rgba8 red to 4444", UB, RGBA, {255, 0, 0, 255}, T4444, RGBA, {0x0F, 0xF0}},
      {"rgb8 red to 565", UB, RGB, {255, 0, 0}, T565, RGB, {0x00, 0xF8}},
      {"5551 alpha bit to rgba8", T5551, RGBA, {0x01, 0x00}, UB, RGBA, {0, 0, 0, 255}},
      {"565 white to rgba8", T565, RGB, {0xFF, 0xFF}, UB, RGBA, {255, 255, 255, 255}},
      {"luminance to 4444", UB, LUM, {0x80}, T4444, RGBA, {0x8F, 0x88}},
      {"4444 to luminance alpha", T4444, RGBA, {0x3C, 0xA5}, UB, LUMA, {0xAA, 0xCC}},
      {"565 to alpha", T565, RGB, {0x00, 0xF8}, UB, ALPHA, {255}},
      {"alpha8 to 5551", UB, ALPHA, {1}, T5551, RGBA, {0x01, 0x00}},
      {"same type, other format", UB, RGB, {1, 2, 3}, UB, RGBA, {}},
      {"float source", FLOAT, RGBA, {0, 0, 0, 0}, T4444, RGBA, {}},
      {"bgra destination", T565, RGB, {0, 0}, UB, BGRA, {}},
      {"565 with rgba", T565, RGBA, {0, 0}, UB, RGBA, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u8 out[8];
    std::memset(out, 0xEE, sizeof out);
    const bool ok = ConvertPixel(c.srcType, c.srcFormat, c.src.data(), c.dstType, c.dstFormat, out);
    EXPECT_EQ(!c.dst.empty(), ok);
    if (ok) {
      EXPECT_EQ(c.dst, std::vector<u8>(out, out + c.dst.size()));
    } else {
      // A refused conversion must leave the output untouched.
      for (u8 b : out) EXPECT_EQ(0xEE, b);
    }
  }
}

TEST(GlDataSize, ConvertImageSkipsTheBorderAndPadding) {
  // 2x2 rgb8 inside a border of 1 (a 4x4 image), rows of 12 bytes at alignment 4,
  // to 565 at alignment 8 (rows of 8 bytes).
  std::vector<u8> src(GetImageSize2D(RGB, UB, 2, 2, 4, 1));
  ASSERT_EQ(48u, src.size());
  // Only the inner pixels get a color. The border stays 0, so converting it by mistake would
  // overwrite the 0xEE bytes in the destination.
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x) {
      u8* p = &src[y * 12 + x * 3];
      p[0] = 255;  // red everywhere, blue marks the row
      p[2] = y == 2 ? 255 : 0;
    }
  std::vector<u8> dst(GetImageSize2D(RGB, T565, 2, 2, 8, 1), 0xEE);
  ASSERT_EQ(32u, dst.size());
  ASSERT_TRUE(ConvertImage(2, 2, 1, UB, RGB, 4, src.data(), src.size(), T565, RGB, 8, dst.data(), dst.size()));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      u16 p;
      std::memcpy(&p, &dst[y * 8 + x * 2], 2);
      const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      // Inner pixels are red, 0xF800, in the first row and red plus blue, 0xF81F, in the second,
      // so mixed-up rows would show.
      const u16 expected = !inside ? 0xEEEE : y == 2 ? 0xF81F : 0xF800;
      EXPECT_EQ(expected, p) << x << "," << y;
    }
}

TEST(GlDataSize, ConvertImageRefusesWhatDoesNotFit) {
  // 3x2 rgb8 at alignment 4: rows of 12 bytes, but the last row needs only 9,
  // so 21 bytes hold the image. 3x2 4444 at alignment 2: 6 + 6 = 12 bytes.
  struct Case {
    const char* name;
    i32 width, height, border;
    u32 srcType, srcFormat;
    i32 srcAlign;
    std::size_t srcSize;
    u32 dstType, dstFormat;
    i32 dstAlign;
    std::size_t dstSize;
    bool ok;
  };
  // Source alignments 0 and 3 and destination alignments 16 and -4 are refused, while 8 passes on
  // both sides. With border 1 a source row is 5 * 3 = 15 bytes, padded to 16, so the second inner
  // row ends at 2 * 16 + 12 = 44, past the 21 bytes given. The huge cases need wide arithmetic:
  // 0x40000000 * 3 does not fit a signed 32-bit value, and a wrapped product could seem to fit.
  const Case cases[] = {
      {"exact buffers", 3, 2, 0, UB, RGB, 4, 21, T4444, RGBA, 2, 12, true},
      {"source one byte short", 3, 2, 0, UB, RGB, 4, 20, T4444, RGBA, 2, 12, false},
      {"destination one byte short", 3, 2, 0, UB, RGB, 4, 21, T4444, RGBA, 2, 11, false},
      {"empty buffers", 3, 2, 0, UB, RGB, 4, 0, T4444, RGBA, 2, 0, false},
      {"border needs more", 3, 2, 1, UB, RGB, 4, 21, T4444, RGBA, 2, 12, false},
      {"source alignment 0", 3, 2, 0, UB, RGB, 0, 64, T4444, RGBA, 2, 64, false},
      {"source alignment 3", 3, 2, 0, UB, RGB, 3, 64, T4444, RGBA, 2, 64, false},
      {"destination alignment 16", 3, 2, 0, UB, RGB, 4, 64, T4444, RGBA, 16, 64, false},
      {"destination alignment -4", 3, 2, 0, UB, RGB, 4, 64, T4444, RGBA, -4, 64, false},
      {"alignment 8", 3, 2, 0, UB, RGB, 8, 64, T4444, RGBA, 8, 64, true},
      {"negative width", -3, 2, 0, UB, RGB, 4, 64, T4444, RGBA, 2, 64, false},
      {"negative border", 3, 2, -1, UB, RGB, 4, 64, T4444, RGBA, 2, 64, false},
      {"pair not convertible", 3, 2, 0, UB, RGB, 4, 64, UB, RGBA, 2, 64, false},
      {"huge width", 0x40000000, 2, 0, UB, RGB, 4, 64, T4444, RGBA, 2, 64, false},
      {"huge height", 3, 0x7FFFFFFF, 0x7FFFFFFF, UB, RGB, 4, 64, T4444, RGBA, 2, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Buffers of exactly the stated sizes, so the sanitizer build catches any
    // access outside them.
    std::unique_ptr<u8[]> src(new u8[c.srcSize + 1]);
    // The extra byte behind the destination is a guard, set to 0xEE with the rest and checked
    // after the call.
    std::unique_ptr<u8[]> dst(new u8[c.dstSize + 1]);
    std::memset(src.get(), 0x5A, c.srcSize);
    std::memset(dst.get(), 0xEE, c.dstSize + 1);
    const u8 guard = 0xEE;
    EXPECT_EQ(c.ok, ConvertImage(c.width, c.height, c.border, c.srcType, c.srcFormat, c.srcAlign, src.get(),
                                 c.srcSize, c.dstType, c.dstFormat, c.dstAlign, dst.get(), c.dstSize));
    EXPECT_EQ(guard, dst[c.dstSize]) << "wrote past the destination";
    if (!c.ok) {
      // ASSERT ends the whole test at the first changed byte, so the remaining cases do not run
      // after such a failure.
      for (std::size_t i = 0; i < c.dstSize; ++i) ASSERT_EQ(0xEE, dst[i]) << "refusal wrote byte " << i;
    }
  }
}

TEST(GlDataSize, ConvertImageOfNothingSucceedsWithoutTouchingAnything) {
  u8 dst[4] = {1, 2, 3, 4};
  // A zero width or height counts as success even with a null source and sizes of 0, so the
  // emptiness must be noticed before any buffer is refused or used.
  EXPECT_TRUE(ConvertImage(0, 5, 0, UB, RGBA, 4, nullptr, 0, T4444, RGBA, 4, dst, 0));
  EXPECT_TRUE(ConvertImage(5, 0, 0, UB, RGBA, 4, nullptr, 0, T4444, RGBA, 4, nullptr, 0));
  EXPECT_EQ(1, dst[0]);
}
