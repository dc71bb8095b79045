/*
 * Manages the two heap arrays a framebuffer record owns, its colour attachments and its
 * draw-buffer list. Each change builds the new array before freeing the old one, so a failed
 * allocation leaves the record as it was, and each count is set together with its pointer. The
 * copy constructor starts from an empty record and leaves the rest to the assignment.
 */
#include "state/Es2Records.h"

#include <cstring>

CEs2FramebufferRecord::CEs2FramebufferRecord()
    : name(0), bound(0), samples(0), colorCount(0), colors(nullptr), drawBufferCount(0), drawBuffers(nullptr) {}

CEs2FramebufferRecord::CEs2FramebufferRecord(const CEs2FramebufferRecord& other) : CEs2FramebufferRecord() {
  *this = other;
}

CEs2FramebufferRecord::~CEs2FramebufferRecord() {
  delete[] colors;
  delete[] drawBuffers;
}

CEs2FramebufferRecord& CEs2FramebufferRecord::operator=(const CEs2FramebufferRecord& other) {
  if (this == &other) return *this;
  CEs2AttachmentRecord* newColors = nullptr;
  if (other.colorCount > 0 && other.colors != nullptr) {
    newColors = new CEs2AttachmentRecord[other.colorCount];
    std::memcpy(newColors, other.colors, sizeof(CEs2AttachmentRecord) * static_cast<u32>(other.colorCount));
  }
  u32* newBuffers = nullptr;
  if (other.drawBufferCount != 0 && other.drawBuffers != nullptr) {
    // newColors is still a bare pointer here, so it has to be freed by hand if this allocation
    // throws.
    try {
      newBuffers = new u32[other.drawBufferCount];
    } catch (...) {
      delete[] newColors;
      throw;
    }
    std::memcpy(newBuffers, other.drawBuffers, sizeof(u32) * other.drawBufferCount);
  }
  delete[] colors;
  delete[] drawBuffers;
  name = other.name;
  bound = other.bound;
  samples = other.samples;
  colors = newColors;
  colorCount = newColors ? other.colorCount : 0;
  depth = other.depth;
  stencil = other.stencil;
  depthStencil = other.depthStencil;
  drawBuffers = newBuffers;
  drawBufferCount = newBuffers ? other.drawBufferCount : 0;
  return *this;
}

// Growing moves the array, so pointers returned earlier become invalid. With one record held,
// index 3 allocates four, copies the first and leaves three zeroed.
CEs2AttachmentRecord* CEs2FramebufferRecord::GetColorAttachment(u32 index) {
  if (index >= kMaxColorAttachments) return nullptr;
  const i32 wanted = static_cast<i32>(index) + 1;
  if (colorCount < wanted) {
    CEs2AttachmentRecord* grown = new CEs2AttachmentRecord[wanted]();
    if (colorCount > 0) std::memcpy(grown, colors, sizeof(CEs2AttachmentRecord) * static_cast<u32>(colorCount));
    delete[] colors;
    colors = grown;
    colorCount = wanted;
  }
  return &colors[index];
}

void CEs2FramebufferRecord::SetDrawBuffers(u32 count, const u32* buffers) {
  u32* copy = nullptr;
  // Copying before the delete lets buffers point at this record's own list.
  if (count != 0 && buffers != nullptr) {
    copy = new u32[count];
    std::memcpy(copy, buffers, sizeof(u32) * count);
  }
  delete[] drawBuffers;
  drawBuffers = copy;
  drawBufferCount = copy ? count : 0;
}
