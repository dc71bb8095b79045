#pragma once

#include "model/ApiCall.h"

// Stands in the trace model for a record that the reader sends to a call family
// but that builds no call there (an ID without a class, a trace version no
// layout covers). It keeps the record's place among the calls, so the call
// numbers that the header's overrides and render-state blobs name stay those
// of the recording. The frame loops pass it over without printing or playing
// it; its API kind selects no tracked state, and since its call ID stays 0
// nothing that goes by call ID takes it for the call it was recorded as.
class CUnbuiltCall : public CApiCall
{
public:
    static const u8 kApiKind = 0xFF;

    CUnbuiltCall(CTrace& trace, u16 recordedId);

    // The name the call-name lists give the recorded ID ("" when none).
    const char* GetName() const override;

    u16 m_recordedId;
};

inline bool IsUnbuiltCall(const CApiCall* call)
{
    return call->m_apiKind == CUnbuiltCall::kApiKind;
}
