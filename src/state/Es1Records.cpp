#include "state/Es1Records.h"

#include "state/EnumTable.h"

#include <cstring>

namespace {
const u32 kGlFloat = 0x1406;
const u32 kGlUnsignedByte = 0x1401;
}  // namespace

const u32 CEs1ClientStateRecord::Es1ClientStateTable[kArrayCount] = {0x8076, 0x8075, 0x8074, 0x8B9C, 0x8844, 0x86AD};

i32 CEs1ClientStateRecord::ClientStateIndex(u32 array) { return enumtable::IndexIn(Es1ClientStateTable, array); }

// Vertex arrays default to 4 components (a restore with size 0 would be
// refused by the driver); normals have no size parameter.
CEs1ClientStateRecord::CEs1ClientStateRecord() : elementArrayBuffer(0) {
  std::memset(enabled, 0, sizeof enabled);
  std::memset(texCoordEnabled, 0, sizeof texCoordEnabled);
  arrays[kColor].size = 4;
  arrays[kColor].type = kGlFloat;
  arrays[kNormal].size = 0;
  arrays[kNormal].type = kGlFloat;
  arrays[kVertex].size = 4;
  arrays[kVertex].type = kGlFloat;
  arrays[kPointSize].size = 0;
  arrays[kPointSize].type = kGlFloat;
  arrays[kMatrixIndex].size = 1;
  arrays[kMatrixIndex].type = kGlUnsignedByte;
  arrays[kWeight].size = 1;
  arrays[kWeight].type = kGlFloat;
}
