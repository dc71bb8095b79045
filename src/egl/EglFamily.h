#pragma once

#include "core/CallFamily.h"

// The EGL family: records 1001-1200, played 1001-1034.
extern const SCallFamily g_eglFamily;
