#include "state/BufferRecord.h"

#include "state/ClientBlock.h"

#include <cstring>

using clientblock::kMaxBlockSize;
using clientblock::Min;
using clientblock::NewBlock;

CBufferRecord::CBufferRecord()
    : name(0), target(0), data(nullptr), size(0), usage(0), mapped(0), borrowed(0), deepCopy(0), dataLength(0) {}

CBufferRecord::CBufferRecord(u32 name_, u32 target_, const void* data_, u32 size_, u32 usage_, bool borrowed_,
                             u32 dataLength_)
    : name(name_),
      target(target_),
      data(nullptr),
      size(0),
      usage(usage_),
      mapped(0),
      borrowed(borrowed_ ? 1 : 0),
      deepCopy(0),
      dataLength(0) {
  if (size_ > kMaxBlockSize) return;
  size = static_cast<i32>(size_);
  if (data_ == nullptr) return;
  if (borrowed) {
    data = static_cast<const u8*>(data_);
    dataLength = dataLength_;
  } else {
    const u32 n = static_cast<u32>(Min(size_, dataLength_));
    data = NewBlock(n, data_, n);
    dataLength = n;
  }
}

CBufferRecord::CBufferRecord(const CBufferRecord& other) : CBufferRecord() { *this = other; }

CBufferRecord::~CBufferRecord() { Release(); }

// Only owned bytes are freed. A borrowed block stays with its owner even when
// deepCopy is set: every assignment into a deepCopy record makes it owned.
void CBufferRecord::Release() {
  if (data != nullptr && !borrowed) clientblock::Free(data);
  data = nullptr;
  dataLength = 0;
  borrowed = 0;
}

CBufferRecord& CBufferRecord::operator=(const CBufferRecord& other) {
  if (this == &other) return *this;
  // Copy the source's bytes before releasing ours: they may be the same block
  // only if one of the two borrows it, and then nothing is freed.
  const u8* newData = nullptr;
  u32 newLength = 0;
  u8 newBorrowed = 0;
  if (other.size > 0 && other.data != nullptr) {
    if (other.borrowed && !deepCopy) {
      newData = other.data;
      newLength = other.dataLength;
      newBorrowed = 1;
    } else {
      newLength = other.GetUsableSize();
      newData = NewBlock(newLength, other.data, newLength);
    }
  }
  Release();
  name = other.name;
  target = other.target;
  size = other.size;
  data = newData;
  dataLength = newLength;
  borrowed = newBorrowed;
  usage = other.usage;
  mapped = other.mapped;
  return *this;
}

u32 CBufferRecord::GetUsableSize() const {
  if (data == nullptr || size <= 0) return 0;
  return static_cast<u32>(Min(static_cast<u32>(size), dataLength));
}

bool CBufferRecord::SubData(u32 offset, u32 size_, const void* data_, u32 dataLength_) {
  if (offset > kMaxBlockSize || size_ > kMaxBlockSize) return false;
  const u64 storeSize = size > 0 ? static_cast<u64>(size) : 0;
  const u64 end = static_cast<u64>(offset) + size_;
  if (end > storeSize) return false;
  const u64 usable = GetUsableSize();
  const u64 n = data_ ? Min(size_, dataLength_) : 0;
  // The private copy holds what the recorded blocks justify: the contents kept
  // so far and the bytes written next to them, never the declared size alone
  // (a 2 GiB buffer specified without data stays small). A region that would
  // leave a gap after the kept bytes is refused.
  if (n != 0 && offset > usable) return false;
  if (data_ == nullptr && data == nullptr) return false;
  const u64 wanted = n != 0 && offset + n > usable ? offset + n : usable;

  // Make the contents private: the recorded call's bytes are never written.
  if (borrowed || data == nullptr || dataLength < wanted) {
    const u8* old = data;
    const bool owned = old != nullptr && !borrowed;
    u8* block = NewBlock(wanted, old, usable);
    if (owned) clientblock::Free(old);
    data = block;
    dataLength = static_cast<u32>(wanted);
    borrowed = 0;
  }
  if (data_ == nullptr) return false;
  if (n) std::memcpy(const_cast<u8*>(data) + offset, data_, static_cast<std::size_t>(n));
  return true;
}
