/*
 * The base constructor takes the GL error off the stream before a derived class can read its own
 * arguments.
 */
#include "gles1/Es1Call.h"

#include "core/Trace.h"

CEs1Call::CEs1Call(CTrace& trace) : CApiCall(trace)
{
    m_apiKind = 2;
    trace >> *m_glError;
}

void CEs1Call::Visit(CCallInfo* info, bool withData)
{
    CApiCall::Visit(info, withData);
    info->SetApiName("ES1");
    info->SetError(m_glError);
}

bool CEs1Call::UpdateState(CEs1AnalysisState* state)
{
    (void)state;
    return false;
}
