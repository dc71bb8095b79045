#pragma once

#include "core/KeyedPtrMap.h"
#include "core/Types.h"

// The ES3 part of the tracked ES2/ES3 context state: buffer binding points
// beyond the vertex ones, sampler objects, immutable texture storage, uniform
// block bindings, integer attribute values and the ES3 context words. Every
// name is the recorded one.

// A buffer bound to one index of GL_UNIFORM_BUFFER or
// GL_TRANSFORM_FEEDBACK_BUFFER: the whole buffer (glBindBufferBase) or a range.
struct CEs3IndexedBinding {
  u32 buffer = 0;
  i64 offset = 0;
  i64 size = 0;
  u8 ranged = 0;
};

// The parameters glSamplerParameter* set on one sampler object; unset ones
// keep the driver's defaults.
struct CEs3SamplerRecord {
  static const u32 kParamCount = 9;
  static const u32 kParams[kParamCount];
  // Position of a sampler parameter in the tables, or -1.
  static i32 ParamIndex(u32 pname);
  enum { kUnset = 0, kInt = 1, kFloat = 2 };

  u32 name = 0;
  u8 kinds[kParamCount] = {};
  i32 ints[kParamCount] = {};
  float floats[kParamCount] = {};
};

// What glTexStorage2D/3D made of a texture: it cannot be specified again.
struct CEs3StorageRecord {
  u32 target = 0;
  u32 levels = 0;
  u32 internalformat = 0;
  u32 width = 0;
  u32 height = 0;
  u32 depth = 0;  // 1 for glTexStorage2D

  bool operator==(const CEs3StorageRecord& o) const {
    return target == o.target && levels == o.levels && internalformat == o.internalformat && width == o.width &&
           height == o.height && depth == o.depth;
  }
};

// A glVertexAttribI4* value of one attribute index.
struct CEs3IntAttribValue {
  u8 isUnsigned = 0;
  u32 values[4] = {0, 0, 0, 1};
};

typedef CKeyedPtrMap<u32, CEs3IndexedBinding> CEs3IndexedBindings;
typedef CKeyedPtrMap<u32, u32> CEs3BlockBindings;  // block index -> binding point

struct CEs3State {
  // GL_UNIFORM_BUFFER, GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER,
  // GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER,
  // GL_TRANSFORM_FEEDBACK_BUFFER: the order of buffers[].
  static const u32 kBufferTargetCount = 6;
  static const u32 kBufferTargets[kBufferTargetCount];
  static i32 BufferTargetIndex(u32 target);
  static const u32 kSamplerUnits = 32;

  // Set by every ES3 hook: a state that never saw one leaves the ES3 restore
  // out, so an ES2 context is never handed ES3 enums.
  u8 used = 0;
  u32 buffers[kBufferTargetCount] = {};
  CEs3IndexedBindings uniformBindings;
  CEs3IndexedBindings feedbackBindings;
  CKeyedPtrMap<u32, CEs3SamplerRecord> samplers;
  u32 samplerUnits[kSamplerUnits] = {};
  CKeyedPtrMap<u32, CEs3StorageRecord> storages;          // texture -> storage
  CKeyedPtrMap<u32, CEs3BlockBindings> blockBindings;     // program -> blocks
  CKeyedPtrMap<u32, CEs3IntAttribValue> intAttribValues;  // attribute index
  CKeyedPtrMap<u32, u32> readBuffers;                     // framebuffer -> glReadBuffer mode

  // GL_PRIMITIVE_RESTART_FIXED_INDEX, GL_RASTERIZER_DISCARD: the order of
  // enabled[].
  static const u32 kEnableCount = 2;
  static const u32 kEnableTable[kEnableCount];
  static i32 EnableIndex(u32 cap);
  u8 enabled[kEnableCount] = {};

  // GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS: the order of
  // packStore[] (all 0 by default).
  static const u32 kPackCount = 3;
  static const u32 kPackTable[kPackCount];
  static i32 PackIndex(u32 pname);
  i32 packStore[kPackCount] = {};
};

// Kinds of a CEs2UniformRecord beyond the ES2 ones: unsigned values (kept
// in its ints) and the non-square matrices, columns x rows, kept column by
// column in its floats.
enum EEs3UniformKind {
  kEs3Uints = 16,
  kEs3Matrix2x3,
  kEs3Matrix3x2,
  kEs3Matrix2x4,
  kEs3Matrix4x2,
  kEs3Matrix3x4,
  kEs3Matrix4x3,
};
