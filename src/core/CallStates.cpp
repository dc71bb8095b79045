#include "core/CallStates.h"

#include "core/CallRanges.h"
#include "egl/EglCall.h"
#include "ext/ExtCall.h"
#include "gles1/Es1Call.h"
#include "gles2/Es2Call.h"
#include "gles3/Es3Call.h"

ETrackedApi TrackedApiOf(const CApiCall* call, bool withExtensions)
{
    switch (call->m_apiKind) {
    case 1: return kTrackedEgl;
    case 2: return kTrackedEs1;
    case 3: return withExtensions ? kTrackedEs1 : kTrackedNone;
    case 4:
        return GxCallIds::kEs2Classes.Holds(call->m_id) || GxCallIds::kEs3Classes.Holds(call->m_id) ? kTrackedEs2
                                                                                                     : kTrackedNone;
    case 5: return withExtensions ? kTrackedEs2 : kTrackedNone;
    default: return kTrackedNone;
    }
}

ETrackedApi ApplyCallToState(CApiCall* call, const STrackedStates& states, bool withExtensions)
{
    const ETrackedApi api = TrackedApiOf(call, withExtensions);
    switch (api) {
    case kTrackedEgl:
        static_cast<CEglCall*>(call)->UpdateState(states.egl);
        break;
    case kTrackedEs1:
        if (call->m_apiKind == 2)
            static_cast<CEs1Call*>(call)->UpdateState(states.es1);
        else
            static_cast<CExtCall*>(call)->UpdateState(states.es1);
        break;
    case kTrackedEs2:
        if (call->m_apiKind == 5)
            static_cast<CExtCall*>(call)->UpdateState2(states.es2);
        else if (GxCallIds::kEs2Classes.Holds(call->m_id))
            static_cast<CEs2Call*>(call)->UpdateState(states.es2);
        else
            static_cast<CEs3Call*>(call)->UpdateState(states.es2);
        break;
    case kTrackedNone:
        break;
    }
    return api;
}
