#include "gles2/Es2Player.h"

// Stand-in until the OpenGL ES 2.0 player exists: every call reports failure, so the
// frame loop logs it as unplayable and goes on. Replaced as a whole file.
bool PlayEs2Call(CPlayback*, CCallRecord*)
{
    return false;
}
