/*
 * Base behaviour for recorded calls: construction keeps just the trace's client-data flag, which
 * later picks a parameter's form.
 */
#include "model/ApiCall.h"

#include "core/Trace.h"
#include "model/CallInfo.h"

CApiCall::CApiCall(CTrace& trace)
    : m_id(0), m_apiKind(0), m_marked(0), m_glError(), m_trace(trace.IsRecordedWithData())
{
}

void CApiCall::Visit(CCallInfo* info, bool withData)
{
    (void)withData;
    info->SetCall(this);
}

void CApiCall::Notify(void* unused)
{
    (void)unused;
}

void CApiCall::Execute()
{
    // Throws a const char*, so handlers for std::exception do not catch it.
    throw "NO IMPLEMENTED";
}

CDulmString CApiCall::GetNameString() const
{
    return FormatString("%s", GetName());
}

SApiTypeBase* CApiCall::RecordedForm(SApiTypeBase& dataForm, SApiTypeBase& pointerForm) const
{
    // Points at one of the caller's objects; no copy is made.
    return m_trace->IsRecordedWithData() ? &dataForm : &pointerForm;
}
