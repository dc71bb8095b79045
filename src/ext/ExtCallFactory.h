#pragma once

#include "core/Types.h"

class CApiCall;
class CTrace;

// Builds the extension call of a record (IDs 4001-4127; the reader sends 4001-4239) from the
// stream at the start of its payload, choosing the class by call ID and trace version; null
// (nothing read) when no class fits. The caller stores the ID in the call and owns it.
CApiCall* CreateExtCall(CTrace& trace, u16 id);
