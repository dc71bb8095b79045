#pragma once

#include "core/CallFamily.h"

// The OpenGL ES 2.0 family: records and calls 2001-2142.
extern const SCallFamily g_es2Family;
