#include "gles1/Es1CallFactory.h"

// No OpenGL ES 1.x call classes yet: every record of this family is passed over.
CApiCall* CreateEs1Call(CTrace& trace, u16 id)
{
    (void)trace;
    (void)id;
    return nullptr;
}
