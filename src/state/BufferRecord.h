#pragma once

#include "core/Types.h"

// One buffer object's data store, tracked for both ES1 and ES2.
//
// The contents are either borrowed (they belong to the recorded call, which
// outlives every state, or to nobody this record may free) or owned. Copies
// share borrowed contents and duplicate owned ones, so no record ever points
// at bytes another record can free. dataLength is the number of bytes really
// reachable at data; size is what the trace said. Every read of the contents
// stops at the smaller of the two.
class CBufferRecord {
 public:
  CBufferRecord();
  // dataLength: bytes available at data (the recorded block's length). A size
  // above 2^31-1 is a negative GLsizeiptr and is refused: the record stays
  // empty apart from name, target and usage.
  CBufferRecord(u32 name, u32 target, const void* data, u32 size, u32 usage, bool borrowed, u32 dataLength);
  CBufferRecord(const CBufferRecord& other);
  ~CBufferRecord();
  CBufferRecord& operator=(const CBufferRecord& other);

  // glBufferSubData, and glUnmapBufferOES with the mapped contents at offset 0:
  // writes min(size, dataLength) bytes of data at offset into a private copy of
  // the contents (the recorded call's bytes are never written). The copy grows
  // only as far as the bytes written: a store specified without data is not
  // allocated at its declared size. False when data is null (the private copy
  // is made all the same), and, with nothing changed, for a region that would
  // end past the store or start after the bytes held so far.
  bool SubData(u32 offset, u32 size, const void* data, u32 dataLength);

  // Bytes of the contents that may be read: min(size, dataLength).
  u32 GetUsableSize() const;

  u32 name;
  u32 target;
  const u8* data;
  i32 size;
  u32 usage;
  u8 mapped;
  u8 borrowed;
  u8 deepCopy;  // an assignment into this record always copies the bytes
  u32 dataLength;

 private:
  void Release();
};
