#pragma once
// Sizes of what a draw reads, the same for every GL family.

#include "core/Types.h"

// Bytes of one vertex of a tightly packed attribute of that size and type; 0
// for a type the draws cannot size.
u32 GlVertexElementSize(i32 size, u32 type);

// Bytes of one index of a draw's index type (GL_UNSIGNED_BYTE, _SHORT, _INT);
// 0 for any other type.
u32 GlIndexSize(u32 type);

// The largest of the first count indices of the given type in bytes; false
// when the bytes hold fewer than count indices or the type has no size.
bool GlLargestIndex(u32 type, const u8* bytes, u64 size, u32 count, u32& largest);
