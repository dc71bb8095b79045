#pragma once

#include "core/Types.h"

// The API function name of a call ID of any family: "" at each family's first
// ID (1000, 2000, 3000, 4000, 5000), null outside the families' ranges.
const char* GetCallName(u32 callId);
