/*
 * Turns GL type enums into byte sizes and finds the largest index in a run of index bytes. A size
 * of 0 means the type is not handled, and GlLargestIndex passes that on as false.
 */
#include "gl/GlDrawSizes.h"

#include <cstring>

#include <GLES2/gl2.h>

namespace {

// The OES extension and OpenGL ES 3.0 use different values for half floats, so both are accepted.
const u32 kHalfFloatOes = 0x8D61;
const u32 kHalfFloat = 0x140B;
const u32 kInt2101010Rev = 0x8D9F;
const u32 kUnsignedInt2101010Rev = 0x8368;

template <typename T>
u32 Largest(const u8* bytes, u32 count)
{
    u32 largest = 0;
    for (u32 i = 0; i < count; ++i) {
        T value;
        // Copied out because an index range may start at an offset that is not aligned for T.
        std::memcpy(&value, bytes + static_cast<size_t>(i) * sizeof(T), sizeof(T));
        if (value > largest)
            largest = value;
    }
    return largest;
}
}  // namespace

u32 GlVertexElementSize(i32 size, u32 type)
{
    // All four components share one 32-bit word, so the size is 4 bytes and not four times a
    // component.
    if (type == kInt2101010Rev || type == kUnsignedInt2101010Rev)
        return size == 4 ? 4u : 0u;
    if (size < 1 || size > 4)
        return 0;
    u32 component = 0;
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: component = 1; break;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case kHalfFloat:
    case kHalfFloatOes: component = 2; break;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FIXED:
    case GL_FLOAT: component = 4; break;
    default: return 0;
    }
    return component * static_cast<u32>(size);
}

u32 GlIndexSize(u32 type)
{
    switch (type) {
    case GL_UNSIGNED_BYTE: return 1;
    case GL_UNSIGNED_SHORT: return 2;
    case GL_UNSIGNED_INT: return 4;
    }
    return 0;
}

bool GlLargestIndex(u32 type, const u8* bytes, u64 size, u32 count, u32& largest)
{
    const u32 indexSize = GlIndexSize(type);
    // A count of 0 passes even with null bytes and gives a largest index of 0.
    if (indexSize == 0 || (count > 0 && !bytes) || size < static_cast<u64>(count) * indexSize)
        return false;
    switch (indexSize) {
    case 1: largest = Largest<u8>(bytes, count); break;
    case 2: largest = Largest<u16>(bytes, count); break;
    default: largest = Largest<u32>(bytes, count); break;
    }
    return true;
}
