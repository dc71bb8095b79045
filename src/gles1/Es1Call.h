#pragma once

#include "model/ApiCall.h"
#include "model/CallInfo.h"

class CEs1AnalysisState;

// Base of the OpenGL ES 1.x call classes: API kind 2, the recorded GL error read into
// m_glError as the first item of every record.
class CEs1Call : public CApiCall
{
public:
    explicit CEs1Call(CTrace& trace);

    void Visit(CCallInfo* info, bool withData) override;
    // Applies the call to the tracked state; true when something was applied.
    virtual bool UpdateState(CEs1AnalysisState* state);
};
