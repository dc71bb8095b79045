#pragma once

#include "core/Types.h"

class CEs1AnalysisState;

// Pushes the tracked OpenGL ES 1.x state `target` into the live context,
// given `current`, the state applied last. `frame` is not used. Called by
// frame seeking after the EGL restore, only with a current display.
void SetEs1ContextState(CEs1AnalysisState& target, u16 frame, const CEs1AnalysisState& current);
