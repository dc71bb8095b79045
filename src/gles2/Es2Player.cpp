#include "gles2/Es2Player.h"

#include "core/Log.h"
#include "core/PlayerEngine.h"
#include "core/TraceModel.h"
#include "gl/Es2Host.h"
#include "gles2/Es2PlayActions.h"
#include "model/ApiCall.h"
#include "model/CallInfo.h"

void QueryDefaultFramebuffer(CPlayerEngine* engine, bool announce)
{
    // The framebuffer bound when GL first plays is what the application drew
    // to the window through; the viewport rescale compares against it.
    if (engine->m_defaultFramebufferKnown)
        return;
    engine->m_defaultFramebufferKnown = 1;
    SEs2Host* host = GetEs2Host();
    GLint bound = 0;
    if (host && host->glGetIntegerv)
        host->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    engine->m_defaultFramebuffer = static_cast<u32>(bound);
    if (announce)
        LogMessage(FormatString("Default FBO: %d", bound).c_str());
}

bool CheckEs2Error(CPlayerEngine* engine)
{
    SEs2Host* host = GetEs2Host();
    // Without glGetError the call cannot be confirmed.
    if (!host || !host->glGetError)
        return false;
    const GLenum error = host->glGetError();
    engine->m_lastError = error;
    if (error == GL_NO_ERROR)
        return true;
    LogMessage(FormatString("OGLES2 Error Code: 0x%lx, Call= %s", static_cast<unsigned long>(error),
                            engine->m_lastCallName)
                   .c_str());
    return false;
}

bool PlayEs2Call(CPlayerEngine* engine, CCallRecord* record)
{
    CApiCall* call = record->m_call;
    const u16 id = call->m_id;
    // The field list is not needed to play: the recorded error is the call's own.
    if (call->m_glError->GetValue() != 0 && engine->m_skipCallOnError) {
        LogMessage(
            FormatString("Es2 Call: (Original Call return GL_ERROR. Skipped on Playback) %s", call->GetName())
                .c_str());
        return true;
    }

    if (engine->m_eglMaps.IsEglInitialised() != 1) {
        LogMessage("Es2 Call:Error. Invalid context");
        return false;
    }

    QueryDefaultFramebuffer(engine, true);

    if (engine->m_checkErrors)
        CPlayerEngine::SetLastCallName(engine, call->GetName());

    Es2Action action = FindEs2Action(id);
    if (!action)
        return false;
    SEs2CallContext context = {engine, record, GetEs2Host()};
    return FinishAction(action(context), [engine] { return !engine->m_checkErrors || CheckEs2Error(engine); });
}
