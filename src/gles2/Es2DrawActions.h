#pragma once

#include "gles2/Es2Actions.h"

// The two draws: client-side vertex data re-specified from the recorded blocks,
// viewport rescaled to the live surface.
EEs2ActionResult PlayEs2DrawArrays(SEs2CallContext& call);
EEs2ActionResult PlayEs2DrawElements(SEs2CallContext& call);
