#include "gles1/Es1Player.h"

// Stand-in until the OpenGL ES 1.x player exists: every call reports failure, so the
// frame loop logs it as unplayable and goes on. Replaced as a whole file.
bool PlayEs1Call(CPlayback*, CCallRecord*)
{
    return false;
}
