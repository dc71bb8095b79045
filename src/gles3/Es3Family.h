#pragma once

#include "core/CallFamily.h"

// The OpenGL ES 3.0 family: records and calls 5001-5246, on the ES2 state and maps.
extern const SCallFamily g_es3Family;
