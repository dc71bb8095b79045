#include "gles2/Es2CallFactory.h"

// No OpenGL ES 2.0 call classes yet: every record of this family is passed over.
CApiCall* CreateEs2Call(CTrace& trace, u16 id)
{
    (void)trace;
    (void)id;
    return nullptr;
}
