#pragma once

#include "core/DulmString.h"
#include "core/Types.h"

// Shared formatting of recorded numbers: by kind (plain numbers, EGL names and
// handles, flag masks) and by bitmask over a flag table.

struct SFlagName
{
    const char* name;
    u32 mask;
};

extern const SFlagName kEglSurfaceTypeBits[];
extern const int kEglSurfaceTypeBitCount;
extern const SFlagName kEglRenderableTypeBits[];
extern const int kEglRenderableTypeBitCount;
extern const SFlagName kGlClearBits[];
extern const int kGlClearBitCount;

// Kinds of FormatValue.
enum
{
    kFormatInt = 1,            // "%i", low 32 bits
    kFormatUint = 2,           // "%u", low 32 bits
    kFormatInt64 = 3,          // "%lli"
    kFormatUint64 = 4,         // "%llu"
    kFormatHex32 = 5,          // "0x%.8X", low 32 bits
    kFormatHex64 = 6,          // "0x%.16llX"
    kFormatEglBoolean = 7,
    kFormatEglNativeDisplay = 8,
    kFormatEglContext = 9,
    kFormatEglDisplay = 10,
    kFormatEglSurface = 11,
    kFormatEglEnum = 12,
    kFormatEglSurfaceType = 13,
    kFormatEglRenderableType = 14,
    kFormatGlClearBits = 15,
};

// printf's "%llu", "%lli", "0x%llx" and "%f" texts without printf (the log
// prints numbers for every call); out's buffer is reused.
void FormatUnsigned(CDulmString& out, u64 value);
void FormatSigned(CDulmString& out, i64 value);
void FormatHex(CDulmString& out, u64 value);
void FormatFloat(CDulmString& out, float value);

// The same texts written at p, where kNumberRoom bytes are free; each returns
// the end of its text (no terminator is written).
const size_t kNumberRoom = 64;
char* FormatUnsigned(char* p, u64 value);
char* FormatSigned(char* p, i64 value);
char* FormatHex(char* p, u64 value);
char* FormatFloat(char* p, float value);

CDulmString FormatValue(int kind, u64 value);
// The same text written into out, reusing its buffer.
void FormatValue(CDulmString& out, int kind, u64 value);

CDulmString FormatBitmask(u64 value, const SFlagName* table, int count);
void FormatBitmask(CDulmString& out, u64 value, const SFlagName* table, int count);

// The EGL name of a value from the EGL enum range table, or null.
const char* GetEglEnumName(u64 value);
