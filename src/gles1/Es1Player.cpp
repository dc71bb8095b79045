#include "gles1/Es1Player.h"

#include "core/PlayerEngine.h"
#include "core/TraceModel.h"
#include "gl/Es1Host.h"
#include "gles1/Es1ActionSupport.h"
#include "gles1/Es1PlayActions.h"
#include "model/ApiCall.h"
#include "model/CallInfo.h"

namespace {

u32 RecordedError(const CGenCallInfo* info)
{
    // Every ES1 visit reports the call's recorded-error object.
    const TGLError* error = static_cast<const TGLError*>(info->GetError());
    return error ? error->GetValue() : 0;
}

}  // namespace

bool PlayEs1Call(CPlayerEngine* engine, CCallRecord* record)
{
    CApiCall* call = record->m_call;
    const u16 id = call->m_id;
    CGenCallInfo* info = record->GetCallInfo();

    // A call that failed when recorded changed nothing there: it is skipped.
    if (RecordedError(info) != 0)
        return true;

    Es1Action action = FindEs1Action(id);
    if (!action)
        return false;
    SEs1CallContext context = {engine, record, GetEs1Host()};
    if (!context.host)
        return false;
    return FinishAction(action(context), [engine] { return !engine->m_checkErrors || CheckEs1Error(engine); });
}
