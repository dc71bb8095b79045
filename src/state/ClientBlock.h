#pragma once

#include "core/Types.h"

#include <cstring>

// Byte blocks of client data held by the tracked records (buffer contents,
// texture pixels). Internal to the records.
namespace clientblock {

// The largest block a record makes a copy of: sizes in the trace are signed
// 32-bit, so nothing valid is larger.
const u64 kMaxBlockSize = 0x7FFFFFFFu;

inline u64 Min(u64 a, u64 b) { return a < b ? a : b; }

// A new block of size bytes: the first copyBytes taken from src, the rest zero.
// copyBytes must not exceed size or what src holds.
inline u8* NewBlock(u64 size, const void* src, u64 copyBytes) {
  u8* block = new u8[static_cast<std::size_t>(size)];
  if (src != nullptr && copyBytes != 0) std::memcpy(block, src, static_cast<std::size_t>(copyBytes));
  if (copyBytes < size) std::memset(block + copyBytes, 0, static_cast<std::size_t>(size - copyBytes));
  return block;
}

inline void Free(const u8* block) { delete[] block; }

}  // namespace clientblock
