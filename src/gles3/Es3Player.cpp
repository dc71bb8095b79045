#include "gles3/Es3Player.h"

#include <stdexcept>

#include "core/Log.h"
#include "core/PlayerEngine.h"
#include "core/TraceModel.h"
#include "gl/Es2Host.h"
#include "gles2/Es2Player.h"
#include "gles3/Es3PlayActions.h"
#include "model/ApiCall.h"
#include "model/CallInfo.h"

bool PlayEs3Call(CPlayerEngine* engine, CCallRecord* record)
{
    CApiCall* call = record->m_call;
    const u16 id = call->m_id;
    // No option lets an ES3 call that failed when recorded play again.
    if (call->m_glError->GetValue() != 0) {
        LogMessage(FormatString("Es3 Call:Error. (Recorded GL_ERROR) %s", call->GetName()).c_str());
        return false;
    }

    if (engine->m_eglMaps.IsEglInitialised() != 1) {
        LogMessage("Es3 Call:Error. Invalid context");
        return false;
    }

    QueryDefaultFramebuffer(engine, false);

    if (engine->m_checkErrors)
        CPlayerEngine::SetLastCallName(engine, call->GetName());

    Es3Action action = FindEs3Action(id);
    if (!action)
        return false;
    SEs3CallContext context;
    context.playback = engine;
    context.record = record;
    context.SEs2CallContext::host = GetEs2Host();
    context.host = GetEs3Host();
    EEs3ActionResult result;
    try {
        result = action(context);
    } catch (const std::out_of_range&) {
        // A record shorter than its call's layout: the frame loop stops.
        throw;
    } catch (const std::logic_error&) {
        // A field of another type than the action reads (some layouts depend
        // on the trace's contents): the call fails, nothing was played.
        return false;
    }
    return FinishAction(result, [engine] { return !engine->m_checkErrors || CheckEs2Error(engine); });
}
