#pragma once

#include "core/Types.h"

// Object records of the tracked ES1 state that own nothing; copied field by
// field. (Buffers and texture levels: BufferRecord.h, TexImageRecord.h.)

struct CEs1RenderbufferRecord {
  u32 name = 0;
  u8 bound = 0;
  u32 width = 0;
  u32 height = 0;
  u32 internalformat = 0;
};

struct CEs1AttachmentRecord {
  u32 object = 0;
  u32 objectType = 0;
  u32 level = 0;
};

struct CEs1FramebufferRecord {
  u32 name = 0;
  u8 bound = 0;
  CEs1AttachmentRecord colorAttachment;  // GL_COLOR_ATTACHMENT0_OES
  CEs1AttachmentRecord depthAttachment;
  CEs1AttachmentRecord stencilAttachment;
};

struct CEs1ClientArrayRecord {
  u32 buffer = 0;  // GL_ARRAY_BUFFER binding at the pointer call
  u32 size = 0;
  u32 type = 0;
  u32 stride = 0;
  u32 pointer = 0;
};

// Client arrays of one ES1 vertex array object.
struct CEs1ClientStateRecord {
  // Positions in arrays[] and enabled[]: the order of Es1ClientStateTable.
  enum { kColor = 0, kNormal = 1, kVertex = 2, kPointSize = 3, kMatrixIndex = 4, kWeight = 5, kArrayCount = 6 };
  static const u32 kTextureUnits = 32;
  // GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_VERTEX_ARRAY, GL_POINT_SIZE_ARRAY_OES,
  // GL_MATRIX_INDEX_ARRAY_OES, GL_WEIGHT_ARRAY_OES.
  static const u32 Es1ClientStateTable[kArrayCount];
  // Position of a client-state enum, or -1 (GL_TEXTURE_COORD_ARRAY has
  // per-unit flags of its own).
  static i32 ClientStateIndex(u32 array);

  CEs1ClientStateRecord();

  // Per-unit texture-coordinate array and its enable flag; null for a unit of
  // 32 or more.
  CEs1ClientArrayRecord* GetTexCoordArray(u32 unit) { return unit < kTextureUnits ? &texCoords[unit] : nullptr; }
  u8* GetTexCoordEnabled(u32 unit) { return unit < kTextureUnits ? &texCoordEnabled[unit] : nullptr; }

  CEs1ClientArrayRecord arrays[kArrayCount];
  CEs1ClientArrayRecord texCoords[kTextureUnits];
  u8 enabled[kArrayCount];
  u8 texCoordEnabled[kTextureUnits];
  u32 elementArrayBuffer;
};
