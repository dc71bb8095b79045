#pragma once

#include <cstddef>
#include <vector>

#include "support/Process.h"

// Bytes 0..size-1 where byte i holds i * 7 + 3 (mod 256): any misplaced copy shows.
inline std::vector<unsigned char> Pattern(size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}
