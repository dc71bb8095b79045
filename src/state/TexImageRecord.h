#pragma once

#include "core/Types.h"

#include <vector>

// Texture images of the tracked states: one face and level of an ES2/ES3
// texture, and one level of an ES1 texture.
//
// Pixels follow the same rule as buffer contents: borrowed bytes (the recorded
// call's) are shared by copies, owned bytes are duplicated. dataSize is the
// recorded or computed image size; dataLength is what is really reachable at
// data. Reads stop at the smaller of the two.

// The ES3 unpack state that places an upload's pixels in client memory
// (GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_PIXELS,
// GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_IMAGES, in this order). Tracked records
// never keep it: their pixels are taken out of it (UnpackTight), so that the
// restore uploads them with all five at 0.
struct SUnpackLayout {
  static const u32 kCount = 5;
  static const u32 kParams[kCount];
  // Position of a pixel-store pname in values[], or -1.
  static i32 Index(u32 pname);
  bool IsDefault() const;
  // The layout of a 2D upload, which the image height and skipped images do
  // not concern.
  SUnpackLayout Flat() const;

  u32 values[kCount];
};

// The width x height x depth pixels of a format and type pair that an upload
// under `layout` reads from the srcLength bytes at src, rows padded to
// alignment (0 or 1: unpadded), copied into dst without the layout: rows of
// width pixels padded to alignment, slices of height rows, the last row padded
// too. False, with dst emptied, for a pair without a pixel size, an image
// larger than a record keeps, or a source that does not hold every pixel.
bool UnpackTight(u32 format, u32 type, u32 width, u32 height, u32 depth, u32 alignment, const SUnpackLayout& layout,
                 const void* src, u32 srcLength, std::vector<u8>& dst);

// The pixels of a texture image record, with their copy rule (see above):
// a copy shares a borrowed block, unless the destination copies deeply, and
// duplicates an owned one. deepCopy belongs to the destination and is never
// copied.
class CImagePixels {
 public:
  CImagePixels() = default;
  CImagePixels(const CImagePixels& other) { *this = other; }
  CImagePixels& operator=(const CImagePixels& other);
  ~CImagePixels() { Release(); }

  // Bytes of the image that may be read: min(dataSize, dataLength).
  u32 GetUsableSize() const;

  const u8* data = nullptr;
  u32 dataSize = 0;
  u8 borrowed = 0;
  u8 deepCopy = 0;  // an assignment into this record always copies the pixels
  u32 dataLength = 0;

 protected:
  // A value constructor's pixels: borrowed ones are pointed at, others copied,
  // as far as dataSize and the pixelsLength bytes at pixels reach.
  void Take(const void* pixels, u32 pixelsLength);
  // Only owned pixels are freed; see CBufferRecord::Release.
  void Release();
};

class CEs2TexImageRecord : public CImagePixels {
 public:
  // The texture parameters kept in sampler[], in this order.
  static const u32 kSamplerCount = 15;
  static const u32 kSamplerParams[kSamplerCount];
  static const u32 kSamplerDefaults[kSamplerCount];
  // Position of a texture parameter in sampler[], or -1.
  static i32 SamplerIndex(u32 pname);

  CEs2TexImageRecord();
  // dataLength: bytes available at data. A dataSize of 0 with a type is
  // computed from the image's dimensions (3D and array images by depth too);
  // with pixels, dataSize is at most dataLength.
  CEs2TexImageRecord(u32 target, u32 texture, u32 level, u32 format, u32 internalformat, u32 width, u32 height,
                     u32 border, u32 type, const void* data, u32 dataSize, u8 compressed, u8 borrowed,
                     u32 unpackAlignment, u32 depth, u32 dataLength);


  // glTexSubImage2D / glTexSubImage3D (first slice): writes a width x height
  // region at (xoffset, yoffset) into a private copy of the pixels. Source rows
  // are padded to unpackAlignment (0: unpadded), the image's rows to its own
  // unpackAlignment; pixels of another format or type are converted first.
  // False with nothing changed for a compressed image, a region outside the
  // image (also printed as an error), a region that would reach past either
  // the image's bytes or the pixelsLength source bytes, a refused conversion,
  // and an update of part of an image that holds no pixels (its block would
  // be larger than anything the trace gave).
  bool SubImage(i32 xoffset, i32 yoffset, i32 width, i32 height, u32 format, u32 type, const void* pixels,
                u32 unpackAlignment, u32 pixelsLength);

  // glTexSubImage3D: the region of each slice zoffset .. zoffset + depth - 1,
  // the source slices one after another, written as SubImage writes one.
  // A 3D or array image held without pixels gets a zeroed block from a write
  // of whole slices (the way volumes are filled layer by layer), when its
  // size is at most kMaxSliceFilledVolume. False, with the slices written so
  // far kept, where SubImage would refuse a slice; false with nothing changed
  // for slices outside the image (also printed as an error).
  static const u32 kMaxSliceFilledVolume = 256u << 20;
  bool SubVolume(i32 xoffset, i32 yoffset, i32 zoffset, i32 width, i32 height, i32 depth, u32 format, u32 type,
                 const void* pixels, u32 unpackAlignment, u32 pixelsLength);


  u32 target;
  u32 bindTarget;  // GL_TEXTURE_CUBE_MAP for the six cube-map faces
  u32 texture;
  u32 level;
  u32 depth;
  u32 format;
  u32 internalformat;
  u32 width;
  u32 height;
  u32 type;
  u32 unpackAlignment;
  u32 border;
  u32 sampler[kSamplerCount];
  u8 compressed;
  // glGenerateMipmap ran since the image was specified: kept on the level-0
  // image of face 0, which stands for the texture.
  u8 mipmapped;
};

class CEs1TexLevelRecord : public CImagePixels {
 public:
  // GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
  // GL_TEXTURE_WRAP_T, in this order.
  static const u32 kSamplerCount = 4;
  static const u32 texParameterPnameTable[kSamplerCount];
  static i32 SamplerIndex(u32 pname);

  CEs1TexLevelRecord();
  CEs1TexLevelRecord(u32 texture, u32 level, u32 format, u32 internalformat, u32 width, u32 height, u32 border,
                     u32 type, const void* data, u32 dataSize, u8 compressed, u8 borrowed, u32 unpackAlignment,
                     u32 dataLength);


  u32 texture;
  u32 level;
  u32 format;
  u32 internalformat;
  u32 width;
  u32 height;
  u32 type;
  u32 unpackAlignment;
  u32 border;
  u32 sampler[kSamplerCount];
  u8 compressed;
};
