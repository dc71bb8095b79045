#include "egl/EglPlayer.h"

// Stand-in until the EGL player exists: every call reports failure, so the
// frame loop logs it as unplayable and goes on. Replaced as a whole file.
bool PlayEglCall(CPlayback*, CCallRecord*, bool)
{
    return false;
}
