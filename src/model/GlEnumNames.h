#pragma once

#include "core/Types.h"

// The GL enum name table that GLenum values print by (generated at build time
// from tools/gl_enum_names.txt and the Khronos headers).

struct SGlEnumName
{
    u32 value;
    const char* name;
};

// A row in the order of the name list, with the index of its group.
struct SGlEnumListRow
{
    u32 value;
    const char* name;
    u32 group;
};

extern const u32 kGlEnumNameCount;
extern const SGlEnumName kGlEnumNamesByValue[];   // ascending values, for the lookup
extern const SGlEnumListRow kGlEnumListing[];     // list order
extern const char* const kGlEnumGroupLabels[];
extern const u32 kGlEnumGroupCount;

// The name of a GL enum value, or null when the table has none.
const char* GetGlEnumName(u32 value);
