#include "ext/ExtPlayer.h"

// Stand-in until the extension player exists: every call reports failure, so the
// frame loop logs it as unplayable and goes on. Replaced as a whole file.
bool PlayExtCall(CPlayback*, CCallRecord*)
{
    return false;
}
