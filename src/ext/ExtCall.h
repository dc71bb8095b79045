#pragma once

#include "model/ApiCall.h"
#include "model/CallInfo.h"

class CEs1AnalysisState;
class CEs2AnalysisState;

// Base of the extension call classes. A record starts with the recorded GL error
// and the API the call was recorded on (1 ES1, 2 ES2), which sets the API kind:
// 3 on ES1, 5 on ES2, 0 otherwise. m_glError stays 0, so the trace model applies
// extension calls whatever error they recorded.
class CExtCall : public CApiCall
{
public:
    explicit CExtCall(CTrace& trace);

    void Visit(CCallInfo* info, bool withData) override;
    // Applies a call recorded on ES1 to the tracked ES1 state.
    virtual bool UpdateState(CEs1AnalysisState* state);
    // Applies a call recorded on ES2 to the tracked ES2 state.
    virtual bool UpdateState2(CEs2AnalysisState* state);

    TGLError m_error;
    TuintType<19> m_api;
};
