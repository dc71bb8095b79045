#pragma once

#include "core/Types.h"

class CApiCall;
class CTrace;

// Builds the OpenGL ES 1.x call of a record (IDs 3001-3145) from the stream at the start of its
// payload, choosing the class by call ID and trace version; null (nothing read) when no class
// fits. The caller stores the ID in the call and owns it.
CApiCall* CreateEs1Call(CTrace& trace, u16 id);
