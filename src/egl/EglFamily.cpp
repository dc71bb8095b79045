/*
 * Plugs recorded EGL calls into the generic call tables: small adapters bring the EGL player,
 * state tracking and window fitting to the signatures that the g_eglFamily table holds.
 */
#include "egl/EglFamily.h"

#include "core/EglHandleMap.h"
#include "egl/EglCall.h"
#include "egl/EglCallFactory.h"
#include "egl/EglPlayer.h"
#include "gl/EglContextApi.h"

namespace {

bool Play(CPlayerEngine* engine, CCallRecord* record) { return PlayEglCall(engine, record, false); }

void Apply(CApiCall* call, const STrackedStates& states) { static_cast<CEglCall*>(call)->UpdateState(states.egl); }

void Start() { NoteEglContextCurrent(EGL_NO_CONTEXT); }

void FitWindow(CNativePlatform& platform, const CApiCall* frameEnd)
{
    SRecordedSwap swap;
    // The result can be ignored because FitWindowToFrame tests the recorded size itself.
    GetRecordedSwap(frameEnd, swap);
    FitWindowToFrame(platform, swap);
}

}  // namespace

const SCallFamily g_eglFamily = {
    {1001, 1200}, {1001, 1034}, CreateEglCall, Play, GetEglCallName, GetEglCallTraits,
    {{1, kTrackedEgl, false, Apply, nullptr}, {}}, nullptr, Start, nullptr, FitWindow,
};
