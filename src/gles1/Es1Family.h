#pragma once

#include "core/CallFamily.h"

// The OpenGL ES 1.x family: records and calls 3001-3145.
extern const SCallFamily g_es1Family;
