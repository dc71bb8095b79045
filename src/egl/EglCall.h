#pragma once

#include "model/ApiCall.h"
#include "model/CallInfo.h"

class CEglAnalysisState;

// Base of the EGL call classes: API kind 1. The recorded EGL error is the first
// item of every record; m_glError stays 0.
class CEglCall : public CApiCall
{
public:
    explicit CEglCall(CTrace& trace);

    void Visit(CCallInfo* info, bool withData) override;
    // Applies the call to the tracked EGL state; true when something was applied.
    virtual bool UpdateState(CEglAnalysisState* state);

    TEGLintEnum m_eglError;
};
