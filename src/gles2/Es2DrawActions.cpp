#include "gles2/Es2DrawActions.h"

// The draws do not play yet: they fail like a call without an action.
EEs2ActionResult PlayEs2DrawArrays(SEs2CallContext&) { return kEs2ReturnFalse; }

EEs2ActionResult PlayEs2DrawElements(SEs2CallContext&) { return kEs2ReturnFalse; }
