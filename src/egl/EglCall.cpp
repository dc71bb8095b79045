/*
 * Reads the EGL error before a subclass constructor can read its own fields; by default, no state
 * is tracked.
 */
#include "egl/EglCall.h"

#include "core/Trace.h"

CEglCall::CEglCall(CTrace& trace) : CApiCall(trace)
{
    m_apiKind = 1;
    trace >> m_eglError;
}

void CEglCall::Visit(CCallInfo* info, bool withData)
{
    CApiCall::Visit(info, withData);
    info->SetApiName("EGL");
    info->SetError(&m_eglError);
}

bool CEglCall::UpdateState(CEglAnalysisState* state)
{
    (void)state;
    return false;
}
