#include "ext/ExtCallFactory.h"

// No extension call classes yet: every record of this family is passed over.
CApiCall* CreateExtCall(CTrace& trace, u16 id)
{
    (void)trace;
    (void)id;
    return nullptr;
}
