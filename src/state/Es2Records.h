#pragma once

#include "core/DulmString.h"
#include "core/KeyedPtrMap.h"
#include "core/Types.h"
#include "state/GrowArray.h"

#include <cstdint>

// Object records of the tracked ES2/ES3 state, keyed by recorded names. The
// plain ones copy field by field; the others copy their members deeply.

struct CEs2AttachmentRecord {
  u32 object = 0;      // recorded texture or renderbuffer name
  u32 level = 0;
  u32 textarget = 0;   // 0 stands for GL_TEXTURE_2D
  u32 objectType = 0;  // GL_TEXTURE, GL_RENDERBUFFER, or 0 for nothing attached
  u32 layered = 0;     // a layer of a 3D or array texture (glFramebufferTextureLayer)
  u32 layer = 0;
};

class CEs2FramebufferRecord {
 public:
  // GL_COLOR_ATTACHMENT0 .. 15; higher indexes get no record.
  static const u32 kMaxColorAttachments = 16;

  CEs2FramebufferRecord();
  CEs2FramebufferRecord(const CEs2FramebufferRecord& other);
  ~CEs2FramebufferRecord();
  CEs2FramebufferRecord& operator=(const CEs2FramebufferRecord& other);

  // Colour attachment index (GL_COLOR_ATTACHMENT0 + index), growing the array
  // to exactly index + 1 records first (new ones zeroed; it never shrinks).
  // Null, with nothing changed, for an index of 16 or more.
  CEs2AttachmentRecord* GetColorAttachment(u32 index);
  i32 GetColorAttachmentCount() const { return colorCount; }
  CEs2AttachmentRecord* GetDepthAttachment() { return &depth; }
  CEs2AttachmentRecord* GetStencilAttachment() { return &stencil; }
  CEs2AttachmentRecord* GetDepthStencilAttachment() { return &depthStencil; }

  // Replaces the glDrawBuffers list by a copy of count enums (none when
  // buffers is null).
  void SetDrawBuffers(u32 count, const u32* buffers);
  u32 GetDrawBufferCount() const { return drawBufferCount; }
  const u32* GetDrawBuffers() const { return drawBuffers; }

  u32 name;
  u8 bound;     // the restore rebuilds attachments only of bound framebuffers
  u32 samples;  // sample count of a multisampled texture attachment
  i32 colorCount;
  CEs2AttachmentRecord* colors;  // owned, colorCount records
  CEs2AttachmentRecord depth;
  CEs2AttachmentRecord stencil;
  CEs2AttachmentRecord depthStencil;
  u32 drawBufferCount;
  u32* drawBuffers;  // owned, drawBufferCount enums
};

struct CEs2RenderbufferRecord {
  u32 name = 0;
  u8 bound = 0;
  u32 width = 0;
  u32 height = 0;
  u32 internalformat = 0;
  u32 samples = 0;  // glRenderbufferStorageMultisample count, 0 otherwise
};

struct CEs2ProgramRecord {
  u32 program = 0;
  u32 vertexShader = 0;
  u32 fragmentShader = 0;
  u8 linked = 0;
  u8 deletePending = 0;  // glDeleteProgram came while the program was current
};

struct CEs2ShaderRecord {
  u32 shader = 0;
  u32 type = 0;  // GL_VERTEX_SHADER or GL_FRAGMENT_SHADER
  CDulmString source;
  // Address of the source text inside the recorded call: the identity the
  // restore compares to tell whether a shader was re-sourced.
  std::uintptr_t sourceAddress = 0;
  u32 sourceCall = 0;
  u8 compiled = 0;
  u8 deletePending = 0;
  u32 attachCount = 0;
};

struct CEs2UniformRecord {
  enum { kInts = 0, kFloats = 1, kMatrix = 2, kNeverSet = 9999 };
  u32 program = 0;
  u32 location = 0;
  CDulmString name;
  u32 componentCount = 0;
  u32 kind = kNeverSet;
  CGrowArray<float> floats;
  CGrowArray<i32> ints;
};

struct CEs2AttribRecord {
  CDulmString name;  // given to glBindAttribLocation
  u32 program = 0;
  u32 index = 0;
  u8 bound = 0;  // the index came from glBindAttribLocation
  u32 componentCount = 0;
  CGrowArray<float> values;  // constant value of glVertexAttrib*
};

struct CEs2VertexAttribRecord {
  u8 enabled = 0;
  u32 normalized = 0;
  u32 size = 0;
  u32 type = 0;
  u32 stride = 0;
  u32 pointer = 0;  // recorded pointer or buffer offset
  u32 buffer = 0;   // GL_ARRAY_BUFFER binding at the pointer call
  u32 divisor = 0;  // glVertexAttribDivisor
  u8 integer = 0;   // set by glVertexAttribIPointer
};

struct CEs2VertexArrayRecord {
  u32 name = 0;
  u32 elementArrayBuffer = 0;
  CKeyedPtrMap<u32, CEs2VertexAttribRecord> attribs;  // by attribute index
};
