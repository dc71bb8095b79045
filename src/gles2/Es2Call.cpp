/*
 * Common part of the ES2 calls: the error is read before a derived constructor reads its fields,
 * and Visit reports it.
 */
#include "gles2/Es2Call.h"

#include "core/Trace.h"

CEs2Call::CEs2Call(CTrace& trace) : CApiCall(trace)
{
    m_apiKind = 4;
    trace >> *m_glError;
}

void CEs2Call::Visit(CCallInfo* info, bool withData)
{
    CApiCall::Visit(info, withData);
    info->SetApiName("ES2");
    info->SetError(m_glError);
}

bool CEs2Call::UpdateState(CEs2AnalysisState* state)
{
    (void)state;
    return false;
}
