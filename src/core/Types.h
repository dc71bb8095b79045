#pragma once

#include <cstdint>

// Trace files are little-endian and are read by copying bytes straight into
// integers, so the host must be little-endian too.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "little-endian host required");

typedef std::uint8_t u8;
typedef std::int8_t i8;
typedef std::uint16_t u16;
typedef std::int16_t i16;
typedef std::uint32_t u32;
typedef std::int32_t i32;
typedef std::uint64_t u64;
typedef std::int64_t i64;

// For the few small functions every recorded value is read through: the
// compiler's own choice changes with whatever else the caller grows.
#define GX_HOT_INLINE inline __attribute__((always_inline))
