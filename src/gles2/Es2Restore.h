#pragma once

#include "core/Types.h"

class CEs2AnalysisState;

// Pushes the tracked OpenGL ES 2.0/3.0 state `target` into the live context,
// given `current`, the state applied last. `frame` is not used. Called by
// frame seeking after the EGL restore, only with a current display.
void SetEs2ContextState(CEs2AnalysisState& target, u16 frame, CEs2AnalysisState& current);
