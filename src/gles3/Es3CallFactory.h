#pragma once

#include "core/Types.h"

class CApiCall;
class CTrace;

// Builds the OpenGL ES 3.0 call of a record (IDs 5143-5246; the reader sends 5001-5246) from the
// stream at the start of its payload, choosing the class by call ID and trace version; null
// (nothing read) when no class fits. The caller stores the ID in the call and owns it.
CApiCall* CreateEs3Call(CTrace& trace, u16 id);
