#include "model/GlDataSize.h"
#include "state/TexImageRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const u32 kTex2D = 0x0DE1;
const u32 kRgb = 0x1907, kRgba = 0x1908;
const u32 kUByte = 0x1401, k565 = 0x8363;
const char kOutOfLimits[] = "GANDOLEX(W) ERROR: glTexSubImage2D: trying to update a texture out of limits.\n";

std::vector<u8> Pattern(u32 n, u8 first) {
  std::vector<u8> v(n);
  for (u32 i = 0; i < n; ++i) v[i] = static_cast<u8>(first + i * 7);
  return v;
}

// A tracked 2D image over call bytes, borrowed as the hooks store it.
CEs2TexImageRecord Image(const std::vector<u8>& call, u32 w, u32 h, u32 format, u32 type, u32 alignment) {
  return CEs2TexImageRecord(kTex2D, 1, 0, format, format, w, h, 0, type, call.data(), 0, 0, 1, alignment, 0,
                            static_cast<u32>(call.size()));
}

// Reference update: rows of both images padded to their own alignment.
std::vector<u8> Reference(std::vector<u8> image, u32 imageW, u32 imageAlign, const std::vector<u8>& src, u32 srcAlign,
                          u32 x, u32 y, u32 w, u32 h, u32 pixel) {
  const u32 dstPitch = GetRowPitch(imageW, pixel, imageAlign, 0), srcPitch = GetRowPitch(w, pixel, srcAlign, 0);
  for (u32 r = 0; r < h; ++r)
    std::memcpy(&image[(y + r) * dstPitch + x * pixel], &src[r * srcPitch], w * pixel);
  return image;
}

std::vector<u8> Pixels(const CEs2TexImageRecord& r) { return std::vector<u8>(r.data, r.data + r.GetUsableSize()); }

TEST(Es2TexImageRecord, DefaultsAndBindTarget) {
  CEs2TexImageRecord r;
  EXPECT_EQ(0x2702u, r.sampler[0]);
  EXPECT_EQ(0x207u, r.sampler[CEs2TexImageRecord::SamplerIndex(0x884D)]);  // compare func GL_ALWAYS
  EXPECT_EQ(-1000, static_cast<i32>(r.sampler[CEs2TexImageRecord::SamplerIndex(0x813A)]));
  EXPECT_EQ(0x2901u, r.sampler[14]);
  EXPECT_EQ(-1, CEs2TexImageRecord::SamplerIndex(0x1234));

  CEs2TexImageRecord face(0x851A, 1, 0, kRgba, kRgba, 2, 2, 0, kUByte, nullptr, 0, 0, 1, 4, 0, 0);
  EXPECT_EQ(0x8513u, face.bindTarget);
  EXPECT_EQ(16u, face.dataSize);
  CEs2TexImageRecord volume(0x806F, 1, 0, kRgb, kRgb, 3, 2, 0, kUByte, nullptr, 0, 0, 1, 4, 5, 0);
  EXPECT_EQ(0x806Fu, volume.bindTarget);
  EXPECT_EQ(12u * 2 * 5, volume.dataSize);
}

TEST(Es2TexImageRecord, CopiesShareBorrowedPixelsAndDuplicateOwnedOnes) {
  std::vector<u8> call = Pattern(16, 1);
  CEs2TexImageRecord borrowed = Image(call, 2, 2, kRgba, kUByte, 4);
  CEs2TexImageRecord copy;
  copy = borrowed;
  EXPECT_EQ(call.data(), copy.data);
  EXPECT_EQ(1, copy.borrowed);

  CEs2TexImageRecord* owned =
      new CEs2TexImageRecord(kTex2D, 1, 0, kRgba, kRgba, 2, 2, 0, kUByte, call.data(), 0, 0, 0, 4, 0, 16);
  EXPECT_NE(call.data(), owned->data);
  CEs2TexImageRecord ownedCopy;
  ownedCopy = *owned;
  EXPECT_NE(owned->data, ownedCopy.data);
  EXPECT_EQ(0, ownedCopy.borrowed);
  delete owned;
  EXPECT_EQ(call, Pixels(ownedCopy));

  CEs2TexImageRecord empty;
  ownedCopy = empty;  // frees the owned pixels; no data means borrowed
  EXPECT_EQ(nullptr, ownedCopy.data);
  EXPECT_EQ(1, ownedCopy.borrowed);
}

TEST(Es2TexImageRecord, SubImageOutOfLimitsIsReportedAndChangesNothing) {
  std::vector<u8> call = Pattern(8 * 8 * 4, 0), src = Pattern(8 * 8 * 4, 3);
  struct {
    i32 x, y, w, h;
  } cases[] = {{4, 4, 8, 8}, {-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, -2, 2}, {0, 0, 2, 9}, {0x7FFFFFFF, 0, 2, 2}};
  for (const auto& c : cases) {
    CEs2TexImageRecord r = Image(call, 8, 8, kRgba, kUByte, 4);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(r.SubImage(c.x, c.y, c.w, c.h, kRgba, kUByte, src.data(), 4, static_cast<u32>(src.size())));
    EXPECT_EQ(kOutOfLimits, testing::internal::GetCapturedStdout()) << c.x << "," << c.y;
    EXPECT_EQ(call.data(), r.data);
    EXPECT_EQ(1, r.borrowed);
  }
  // An image that was never specified has no room at all.
  CEs2TexImageRecord unspecified;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(unspecified.SubImage(0, 0, 1, 1, kRgba, kUByte, src.data(), 4, 4));
  EXPECT_EQ(kOutOfLimits, testing::internal::GetCapturedStdout());
}

TEST(Es2TexImageRecord, WholeImageUpdateCopiesIntoAPrivateBlock) {
  std::vector<u8> call = Pattern(8 * 8 * 4, 0), src = Pattern(8 * 8 * 4, 5);
  CEs2TexImageRecord r = Image(call, 8, 8, kRgba, kUByte, 4);
  EXPECT_TRUE(r.SubImage(0, 0, 8, 8, kRgba, kUByte, src.data(), 4, static_cast<u32>(src.size())));
  EXPECT_EQ(0, r.borrowed);
  EXPECT_EQ(src, Pixels(r));
  EXPECT_EQ(Pattern(8 * 8 * 4, 0), call);  // the call's pixels are never written
}

// Tightly packed source rows into a padded image, and the other way round.
TEST(Es2TexImageRecord, SubImageHonoursBothRowAlignments) {
  struct {
    u32 imageAlign, srcAlign;
  } cases[] = {{4, 4}, {4, 1}, {1, 4}, {8, 2}, {4, 0}};
  for (const auto& c : cases) {
    const u32 size = GetImageSize2D(kRgb, kUByte, 5, 5, static_cast<i32>(c.imageAlign), 0);
    std::vector<u8> call = Pattern(size, 0);
    std::vector<u8> src = Pattern(GetImageSize2D(kRgb, kUByte, 2, 2, static_cast<i32>(c.srcAlign), 0), 90);
    CEs2TexImageRecord r = Image(call, 5, 5, kRgb, kUByte, c.imageAlign);
    ASSERT_EQ(size, r.dataSize);
    EXPECT_TRUE(r.SubImage(1, 1, 2, 2, kRgb, kUByte, src.data(), c.srcAlign, static_cast<u32>(src.size())));
    EXPECT_EQ(Reference(call, 5, c.imageAlign, src, c.srcAlign, 1, 1, 2, 2, 3), Pixels(r))
        << c.imageAlign << "/" << c.srcAlign;
    if (c.imageAlign == 4 && c.srcAlign == 4) {
      // Image rows of 15 bytes padded to 16, source rows of 6 padded to 8.
      EXPECT_EQ(0, std::memcmp(r.data + 16 + 3, &src[0], 6));
      EXPECT_EQ(0, std::memcmp(r.data + 32 + 3, &src[8], 6));
      EXPECT_EQ(call[16 + 9], r.data[16 + 9]);
    }
  }
}

TEST(Es2TexImageRecord, SubImageConvertsIntoTheImagesFormat) {
  // A 565 image with rows padded to 4 (3 pixels = 6 bytes -> 8) takes an RGB
  // byte region of 2 x 2 at (1, 1) given with alignment 1.
  std::vector<u8> call(8 * 3, 0);
  CEs2TexImageRecord r = Image(call, 3, 3, kRgb, k565, 4);
  ASSERT_EQ(24u, r.dataSize);
  const std::vector<u8> src = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  EXPECT_TRUE(r.SubImage(1, 1, 2, 2, kRgb, kUByte, src.data(), 1, static_cast<u32>(src.size())));
  auto at = [&](u32 x, u32 y) {
    u16 p;
    std::memcpy(&p, r.data + y * 8 + x * 2, 2);
    return p;
  };
  EXPECT_EQ(0xF800, at(1, 1));
  EXPECT_EQ(0x07E0, at(2, 1));
  EXPECT_EQ(0x001F, at(1, 2));
  EXPECT_EQ(0xFFFF, at(2, 2));
  EXPECT_EQ(0, at(0, 1));
  EXPECT_EQ(0, at(0, 0));
  // A pair the converter does not know is refused and leaves the image alone.
  CEs2TexImageRecord other = Image(call, 3, 3, kRgb, k565, 4);
  EXPECT_FALSE(other.SubImage(0, 0, 1, 1, kRgba, 0x1406, src.data(), 1, static_cast<u32>(src.size())));
  EXPECT_EQ(call.data(), other.data);
}

TEST(Es2TexImageRecord, SubImageNeverReadsOrWritesPastEitherBlock) {
  std::vector<u8> call = Pattern(4 * 4 * 4, 0), src = Pattern(4 * 4 * 4, 1);
  {
    // Source shorter than the region it claims.
    CEs2TexImageRecord r = Image(call, 4, 4, kRgba, kUByte, 4);
    EXPECT_FALSE(r.SubImage(0, 0, 4, 4, kRgba, kUByte, src.data(), 4, 63));
    EXPECT_EQ(call.data(), r.data);
    EXPECT_FALSE(r.SubImage(0, 0, 2, 2, kRgba, kUByte, nullptr, 4, 0));
  }
  {
    // A recorded image block shorter than its dimensions: the record claims
    // no more than the block, and an update past it is refused.
    std::vector<u8> shortCall = Pattern(8, 0);
    CEs2TexImageRecord r(kTex2D, 1, 0, kRgba, kRgba, 4, 4, 0, kUByte, shortCall.data(), 0, 0, 1, 4, 0, 8);
    EXPECT_EQ(8u, r.dataSize);
    EXPECT_EQ(8u, r.GetUsableSize());
    EXPECT_FALSE(r.SubImage(3, 3, 1, 1, kRgba, kUByte, src.data(), 4, 4));
    EXPECT_TRUE(r.SubImage(1, 0, 1, 1, kRgba, kUByte, src.data(), 4, 4));
    EXPECT_EQ(8u, r.GetUsableSize());
    EXPECT_EQ(0, std::memcmp(r.data + 4, src.data(), 4));
  }
  {
    // Dimensions far larger than the pixels the record could ever hold.
    CEs2TexImageRecord r(kTex2D, 1, 0, kRgba, kRgba, 0x40000000u, 0x40000000u, 0, kUByte, call.data(), 64, 0, 1, 4,
                         0, 64);
    EXPECT_FALSE(r.SubImage(0x3FFFFFF0, 0x3FFFFFF0, 4, 4, kRgba, kUByte, src.data(), 4, 64));
    EXPECT_FALSE(r.SubImage(0, 1, 4, 1, kRgba, kUByte, src.data(), 4, 64));
    EXPECT_EQ(call.data(), r.data);
  }
  {
    // A compressed image is never updated.
    CEs2TexImageRecord r(kTex2D, 1, 0, 0x8D64, 0x8D64, 4, 4, 0, 0, call.data(), 8, 1, 1, 4, 0, 8);
    EXPECT_FALSE(r.SubImage(0, 0, 4, 4, 0x8D64, 0, src.data(), 4, 8));
  }
}

// glTexImage2D with no pixels: a whole-image update gives the record its
// pixels; a partial one would need a block the trace never held.
TEST(Es2TexImageRecord, UnfilledImageTakesOnlyWholeUpdates) {
  std::vector<u8> src = Pattern(16, 40);
  for (u8 borrowed : {0, 1}) {
    CEs2TexImageRecord r(kTex2D, 1, 0, kRgba, kRgba, 2, 2, 0, kUByte, nullptr, 0, 0, borrowed, 4, 0, 0);
    EXPECT_FALSE(r.SubImage(0, 1, 2, 1, kRgba, kUByte, src.data(), 4, 8));
    EXPECT_EQ(nullptr, r.data);
    EXPECT_TRUE(r.SubImage(0, 0, 2, 2, kRgba, kUByte, src.data(), 4, 16));
    EXPECT_EQ(src, Pixels(r));
  }
  // Huge dimensions without pixels allocate nothing for a small update.
  CEs2TexImageRecord huge(kTex2D, 1, 0, kRgba, kRgba, 16384, 16384, 0, kUByte, nullptr, 0, 0, 1, 4, 0, 0);
  EXPECT_FALSE(huge.SubImage(0, 0, 2, 2, kRgba, kUByte, src.data(), 4, 16));
  EXPECT_EQ(nullptr, huge.data);
}

// Images of every upload pair keep their pixels: the size comes from the same
// table as the uploads, GL_RED and GL_RG included.
TEST(Es2TexImageRecord, ImagesOfEveryUploadPairKeepTheirPixels) {
  struct Case {
    const char* what;
    u32 format, type, width, height, alignment, size;
  };
  const Case cases[] = {
      {"GL_RED bytes", 0x1903, kUByte, 3, 2, 1, 6},
      {"GL_RED bytes, rows padded", 0x1903, kUByte, 3, 2, 4, 8},
      {"GL_RG bytes", 0x8227, kUByte, 2, 2, 4, 8},
      {"GL_RGBA half floats", kRgba, 0x140B, 2, 1, 4, 16},
      {"GL_RGBA GL_UNSIGNED_INT_2_10_10_10_REV", kRgba, 0x8368, 2, 2, 4, 16},
      {"GL_DEPTH_COMPONENT GL_UNSIGNED_INT", 0x1902, 0x1405, 2, 2, 4, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<u8> call = Pattern(64, 1);
    const CEs2TexImageRecord r = Image(call, c.width, c.height, c.format, c.type, c.alignment);
    EXPECT_EQ(c.size, r.dataSize);
    EXPECT_EQ(c.size, r.GetUsableSize());
  }
  // A GL_RED update of one texel lands where the image's rows put it.
  std::vector<u8> call = Pattern(8, 1);
  CEs2TexImageRecord red = Image(call, 3, 2, 0x1903, kUByte, 4);
  const std::vector<u8> one = {200};
  ASSERT_TRUE(red.SubImage(2, 1, 1, 1, 0x1903, kUByte, one.data(), 1, 1));
  EXPECT_EQ(200, Pixels(red)[4 + 2]);
  EXPECT_EQ(Pattern(8, 1), call);  // the recorded bytes stay as they were
}

// The unpack layout of ES3 is taken out of the pixels; a source that does not
// hold what the layout reads, or values that would reach past 64 bits, give
// no pixels at all.
TEST(UnpackTight, TakesTheLayoutOutOrRefuses) {
  auto layout = [](u32 rowLength, u32 imageHeight, u32 skipPixels, u32 skipRows, u32 skipImages) {
    SUnpackLayout l = {{rowLength, imageHeight, skipPixels, skipRows, skipImages}};
    return l;
  };
  struct Case {
    const char* what;
    SUnpackLayout layout;
    u32 width, height, depth, alignment, srcLength;
    bool held;
    std::vector<u8> expected;  // pixels of one byte: GL_RED
  };
  // Source byte i holds i.
  const Case cases[] = {
      {"default", layout(0, 0, 0, 0, 0), 2, 2, 1, 1, 4, true, {0, 1, 2, 3}},
      {"row length", layout(3, 0, 0, 0, 0), 2, 2, 1, 1, 5, true, {0, 1, 3, 4}},
      {"skipped pixels and rows", layout(3, 0, 1, 1, 0), 2, 2, 1, 1, 9, true, {4, 5, 7, 8}},
      {"rows padded on both sides", layout(3, 0, 0, 0, 0), 2, 2, 1, 4, 6, true, {0, 1, 0, 0, 4, 5, 0, 0}},
      {"image height and skipped images", layout(0, 3, 0, 0, 1), 1, 2, 2, 1, 8, true, {3, 4, 6, 7}},
      {"one byte short", layout(3, 0, 1, 1, 0), 2, 2, 1, 1, 8, false, {}},
      {"rows past 64 bits", layout(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0xFFFFFFFFu), 2, 2, 2, 8, 64, false,
       {}},
  };
  std::vector<u8> src(64);
  for (u32 i = 0; i < src.size(); ++i) src[i] = static_cast<u8>(i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> dst = {99};
    EXPECT_EQ(c.held, UnpackTight(0x1903, kUByte, c.width, c.height, c.depth, c.alignment, c.layout, src.data(),
                                  c.srcLength, dst));
    EXPECT_EQ(c.expected, dst);
  }
  std::vector<u8> dst;
  EXPECT_FALSE(UnpackTight(0x1234, kUByte, 1, 1, 1, 1, layout(0, 0, 0, 0, 0), src.data(), 64, dst));
  EXPECT_TRUE(layout(0, 0, 0, 0, 0).IsDefault());
  EXPECT_TRUE(layout(0, 4, 0, 0, 2).Flat().IsDefault());  // a 2D upload reads no images
  EXPECT_FALSE(layout(0, 0, 1, 0, 0).IsDefault());
}

// A volume without pixels is filled slice by slice; a part of a slice cannot
// start it, nor can a volume larger than the bound, and slices outside it
// are an error.
TEST(Es2TexImageRecord, SubVolumeWritesEachSliceWhereItLies) {
  const u32 kArray = 0x8C1A;
  CEs2TexImageRecord volume(kArray, 1, 0, kRgba, kRgba, 2, 1, 0, kUByte, nullptr, 0, 0, 1, 1, 3, 0);
  EXPECT_FALSE(volume.SubVolume(1, 0, 0, 1, 1, 1, kRgba, kUByte, Pattern(4, 1).data(), 0, 4));
  EXPECT_EQ(nullptr, volume.data);
  EXPECT_TRUE(volume.SubVolume(0, 0, 2, 2, 1, 1, kRgba, kUByte, Pattern(8, 1).data(), 0, 8));
  EXPECT_TRUE(volume.SubVolume(1, 0, 0, 1, 1, 2, kRgba, kUByte, Pattern(8, 50).data(), 0, 8));
  std::vector<u8> expected(24, 0);
  const std::vector<u8> last = Pattern(8, 1), texels = Pattern(8, 50);
  std::copy(last.begin(), last.end(), expected.begin() + 16);
  std::copy(texels.begin(), texels.begin() + 4, expected.begin() + 4);
  std::copy(texels.begin() + 4, texels.end(), expected.begin() + 12);
  EXPECT_EQ(expected, Pixels(volume));
  EXPECT_EQ(1u, volume.height);
  // Source bytes for fewer slices than asked: the slices they hold are written.
  EXPECT_FALSE(volume.SubVolume(0, 0, 0, 2, 1, 2, kRgba, kUByte, Pattern(8, 90).data(), 0, 8));
  EXPECT_EQ(Pattern(8, 90), std::vector<u8>(volume.data, volume.data + 8));

  testing::internal::CaptureStdout();
  EXPECT_FALSE(volume.SubVolume(0, 0, 2, 2, 1, 2, kRgba, kUByte, Pattern(16, 1).data(), 0, 16));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("glTexSubImage3D: trying to update"));

  CEs2TexImageRecord huge(kArray, 1, 0, kRgba, kRgba, 4096, 4096, 0, kUByte, nullptr, 0, 0, 1, 1, 8, 0);
  EXPECT_FALSE(huge.SubVolume(0, 0, 0, 4096, 4096, 1, kRgba, kUByte, Pattern(4, 1).data(), 0, 4));
  EXPECT_EQ(nullptr, huge.data);
}

TEST(Es1TexLevelRecord, DefaultsSizeAndOwnership) {
  CEs1TexLevelRecord d;
  EXPECT_EQ(0x2702u, d.sampler[0]);
  EXPECT_EQ(0x2601u, d.sampler[1]);
  EXPECT_EQ(0x2901u, d.sampler[2]);
  EXPECT_EQ(0x2901u, d.sampler[3]);
  EXPECT_EQ(3, CEs1TexLevelRecord::SamplerIndex(0x2803));

  std::vector<u8> call = Pattern(16, 2);
  CEs1TexLevelRecord b(1, 0, kRgb, kRgb, 2, 2, 0, kUByte, call.data(), 0, 0, 1, 4, 16);
  EXPECT_EQ(16u, b.dataSize);  // rows of 6 bytes padded to 8
  CEs1TexLevelRecord copy;
  copy = b;
  EXPECT_EQ(call.data(), copy.data);
  EXPECT_EQ(1, copy.borrowed);

  CEs1TexLevelRecord* owned = new CEs1TexLevelRecord(1, 0, kRgb, kRgb, 2, 2, 0, kUByte, call.data(), 0, 0, 0, 4, 16);
  CEs1TexLevelRecord ownedCopy(*owned);
  delete owned;
  EXPECT_EQ(0, ownedCopy.borrowed);
  EXPECT_EQ(0, std::memcmp(ownedCopy.data, call.data(), 16));
}

}  // namespace
