#pragma once

#include "core/CallFamily.h"

// The extension family: records 4001-4239, played 4001-4090; each call updates
// the state of the API it was recorded on (kind 3 ES1, kind 5 ES2).
extern const SCallFamily g_extFamily;
