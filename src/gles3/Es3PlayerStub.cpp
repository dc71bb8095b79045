#include "gles3/Es3Player.h"

// Stand-in until the OpenGL ES 3.0 player exists: every call reports failure, so the
// frame loop logs it as unplayable and goes on. Replaced as a whole file.
bool PlayEs3Call(CPlayback*, CCallRecord*)
{
    return false;
}
