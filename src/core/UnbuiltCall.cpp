/*
 * Marks the call with its own API kind and looks up the recorded ID's name on demand.
 */
#include "core/UnbuiltCall.h"

#include "core/CallNames.h"

CUnbuiltCall::CUnbuiltCall(CTrace& trace, u16 recordedId) : CApiCall(trace), m_recordedId(recordedId)
{
    m_apiKind = kApiKind;
}

const char* CUnbuiltCall::GetName() const
{
    const char* name = GetCallName(m_recordedId);
    return name ? name : "";
}
