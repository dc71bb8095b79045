#pragma once

#include "core/Types.h"

class CEglAnalysisState;

// Brings the live EGL objects from `current` (the state applied last) to
// `target` (a frame's recorded start): displays mapped and initialised,
// window surfaces and contexts created or destroyed, the target's current
// objects made current, displays that are gone terminated. Host errors are
// drained, never reported; the config matcher's exception passes. `frame` is
// not used. target.currentDisplay is cleared when the restore terminates that
// display. A gone display that `frameEnd` (the state the frame ends with, when
// known) has again is not terminated: the frame's own calls find it as they
// would after a terminate, without the driver unloaded and loaded once more.
void RestoreEglState(CEglAnalysisState& target, u16 frame, CEglAnalysisState& current,
                     const CEglAnalysisState* frameEnd = nullptr);

// One eglGetError, the value dropped.
void ClearEglError();
