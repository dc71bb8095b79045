/*
 * Each lookup turns a GL enum into its position in a table, and that position is the slot in the
 * parallel array of the record or state, so table and array must keep one order.
 */
#include "state/Es3Records.h"

#include "state/EnumTable.h"

// GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
// GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R, GL_TEXTURE_MIN_LOD, GL_TEXTURE_MAX_LOD,
// GL_TEXTURE_COMPARE_MODE, GL_TEXTURE_COMPARE_FUNC.
const u32 CEs3SamplerRecord::kParams[kParamCount] = {0x2801, 0x2800, 0x2802, 0x2803, 0x8072,
                                                     0x813A, 0x813B, 0x884C, 0x884D};

i32 CEs3SamplerRecord::ParamIndex(u32 pname) { return enumtable::IndexIn(kParams, pname); }

const u32 CEs3State::kBufferTargets[kBufferTargetCount] = {0x8A11, 0x8F36, 0x8F37, 0x88EB, 0x88EC, 0x8C8E};

// GL_COPY_READ_BUFFER (0x8F36) gives 1, so its binding lives in buffers[1].
i32 CEs3State::BufferTargetIndex(u32 target) { return enumtable::IndexIn(kBufferTargets, target); }

const u32 CEs3State::kEnableTable[kEnableCount] = {0x8D69, 0x8C89};

i32 CEs3State::EnableIndex(u32 cap) { return enumtable::IndexIn(kEnableTable, cap); }

const u32 CEs3State::kPackTable[kPackCount] = {0x0D02, 0x0D03, 0x0D04};

// GL_PACK_SKIP_ROWS (0x0D03) gives 1, the slot of its value in packStore[].
i32 CEs3State::PackIndex(u32 pname) { return enumtable::IndexIn(kPackTable, pname); }
