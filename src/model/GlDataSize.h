#pragma once

#include "core/Types.h"

#include <cstddef>

// Byte layout of OpenGL ES client data, and conversion between the few pixel
// formats that texture updates may mix. Stateless.
//
// Sizes are computed in 64 bits. A size that cannot be represented in 32 bits,
// or that comes from a negative width, height, depth, border, pixel size or
// alignment, is reported as 0, the same as an unknown format or type.

// Bytes per component; 0 for a type not in the table.
u32 GetGLTypeSize(u32 type);

// Bytes per pixel; 0 for a pair it does not know.
u32 GetPixelSize(u32 format, u32 type);

// Bytes per pixel of a texture upload (or pixel transfer) of a format and type
// pair that ES2, ES3 or an extension accepts: the unsized formats with their
// component types, half floats (GL_HALF_FLOAT and GL_HALF_FLOAT_OES), the
// packed types, GL_RED_EXT/GL_RG_EXT, the integer formats, depth and
// depth-stencil. 0 for a pair no API defines.
u32 GetUploadPixelSize(u32 format, u32 type);

// Bytes a driver unpacking width x height x depth pixels of that pair reads:
// rows of (width + 2 x border) pixels padded to the alignment (1, 2, 4 or 8),
// height + 2 x border rows a slice, the last row of the last slice unpadded.
// 0 for an empty image; the largest value when past 64 bits. False when the
// pair has no pixel size or the alignment is none of those four.
bool GetUploadSpan(u32 format, u32 type, i32 width, i32 height, i32 depth, i32 border, i32 alignment, u64& bytes);

// Bytes per row: pixelSize x (width + 2 x border), padded up to a multiple of
// alignment (alignment 0 leaves the row unpadded).
u32 GetRowPitch(i32 width, i32 pixelSize, i32 alignment, i32 border);

u32 GetImageSize2D(u32 format, u32 type, i32 width, i32 height, i32 alignment, i32 border);

// The border enlarges width and height, not depth.
u32 GetImageSize3D(u32 format, u32 type, i32 width, i32 height, i32 depth, i32 alignment, i32 border);

// The same for every pair GetUploadPixelSize knows; depth is 1 for a 2D image.
u32 GetUploadImageSize(u32 format, u32 type, i32 width, i32 height, i32 depth, i32 alignment, i32 border);

// Whether (type, format) takes part in pixel conversion.
bool IsConvertiblePixelType(u32 type, u32 format);

// Converts one pixel; false (nothing written) when the types are equal or
// either pair is not convertible. The pixels are as large as their pairs say.
bool ConvertPixel(u32 srcType, u32 srcFormat, const void* src, u32 dstType, u32 dstFormat, void* dst);

// Converts the width x height pixels inside a border of the given width, rows
// padded to each side's alignment. Refuses (false, nothing written) a pair that
// ConvertPixel refuses, an alignment other than 1, 2, 4 or 8, a negative
// dimension, and any image that would read past srcSize or write past dstSize
// bytes. An empty image (width or height 0) converts trivially.
bool ConvertImage(i32 width, i32 height, i32 border, u32 srcType, u32 srcFormat, i32 srcAlignment, const void* src,
                  std::size_t srcSize, u32 dstType, u32 dstFormat, i32 dstAlignment, void* dst, std::size_t dstSize);

// Number of values of a glMaterial parameter: 4 or 1.
u32 GetMaterialParamCount(u32 pname);
