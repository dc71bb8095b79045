/*
 * Reads the recorded GL error ahead of a derived class's arguments, shows it on visits, and
 * applies no state by default.
 */
#include "gles3/Es3Call.h"

#include "core/Trace.h"

CEs3Call::CEs3Call(CTrace& trace) : CApiCall(trace)
{
    m_apiKind = 4;
    trace >> *m_glError;
}

void CEs3Call::Visit(CCallInfo* info, bool withData)
{
    CApiCall::Visit(info, withData);
    info->SetApiName("ES3");
    info->SetError(m_glError);
}

bool CEs3Call::UpdateState(CEs2AnalysisState* state)
{
    (void)state;
    return false;
}
