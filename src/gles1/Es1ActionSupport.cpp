#include "gles1/Es1ActionSupport.h"

#include "core/Playback.h"
#include "core/TraceModel.h"
#include "gles2/Es2ActionSupport.h"
#include "model/ApiCall.h"
#include "model/ScalarTypes.h"
#include "model/UploadCheck.h"

void Es1RecordedNames(const CEs1Args& args, std::vector<u32>& names)
{
    typedef SArrayPtr<TuintType<21>, 1, 1> TNameArray;
    const TNameArray& array = args.Get<TNameArray>(1);
    const u32 n = Es2BoundedCount(args.Get<TintType<18>>(0).GetValue(), Es2ItemCount(array));
    names.resize(n);
    for (u32 i = 0; i < n; ++i)
        names[i] = array.m_items[i].GetValue();
}

EEs1ActionResult Es1Accept(SEs1CallContext&) { return kEs1ReturnTrue; }

EEs1ActionResult Es1RefuseShortData(SEs1CallContext& call, u64 held, u64 needed, const char* unit)
{
    LogShortData(call.record->m_call->GetName(), held, needed, unit);
    return kEs1ReturnFalse;
}

bool CheckEs1Error(CPlayback* engine)
{
    SEs1Host* host = GetEs1Host();
    // Without glGetError the call cannot be confirmed.
    if (!host || !host->glGetError)
        return false;
    const GLenum error = host->glGetError();
    engine->m_lastError = error;
    return error == GL_NO_ERROR;
}
