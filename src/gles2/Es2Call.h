#pragma once

#include "model/ApiCall.h"
#include "model/CallInfo.h"

class CEs2AnalysisState;

// Base of the OpenGL ES 2.0 call classes: API kind 4, the recorded GL error read into
// m_glError as the first item of every record.
class CEs2Call : public CApiCall
{
public:
    explicit CEs2Call(CTrace& trace);

    void Visit(CCallInfo* info, bool withData) override;
    // Applies the call to the tracked state; true when something was applied.
    virtual bool UpdateState(CEs2AnalysisState* state);
};
