#include "gles3/Es3CallFactory.h"

// No OpenGL ES 3.0 call classes yet: every record of this family is passed over.
CApiCall* CreateEs3Call(CTrace& trace, u16 id)
{
    (void)trace;
    (void)id;
    return nullptr;
}
