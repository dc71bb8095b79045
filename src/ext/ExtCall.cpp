/*
 * Reads the two values that open an extension record, the error and then the API, and derives the
 * API kind from the second; both state hooks change nothing unless a subclass overrides them.
 */
#include "ext/ExtCall.h"

#include "core/Trace.h"

CExtCall::CExtCall(CTrace& trace) : CApiCall(trace)
{
    trace >> m_error >> m_api;
    const unsigned int api = m_api.GetValue();
    m_apiKind = api == 1 ? 3 : api == 2 ? 5 : 0;
}

void CExtCall::Visit(CCallInfo* info, bool withData)
{
    CApiCall::Visit(info, withData);
    const unsigned int api = m_api.GetValue();
    info->SetApiName(api == 1 ? "ES1" : api == 2 ? "ES2" : "EGL");
    info->SetError(&m_error);
}

bool CExtCall::UpdateState(CEs1AnalysisState* state)
{
    (void)state;
    return false;
}

bool CExtCall::UpdateState2(CEs2AnalysisState* state)
{
    (void)state;
    return false;
}
