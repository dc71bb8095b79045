#pragma once

#include "model/ApiCall.h"
#include "model/CallInfo.h"

class CEs2AnalysisState;

// Base of the OpenGL ES 3.0 call classes: API kind 4, the recorded GL error read into
// m_glError as the first item of every record.
class CEs3Call : public CApiCall
{
public:
    explicit CEs3Call(CTrace& trace);

    void Visit(CCallInfo* info, bool withData) override;
    // Applies the call to the tracked ES2/ES3 state (ES3 shares it, API kind 4);
    // true when something was applied.
    virtual bool UpdateState(CEs2AnalysisState* state);
};
