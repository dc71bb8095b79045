#include "gles2/Es2ActionSupport.h"

#include "core/DulmString.h"
#include "core/Log.h"
#include "core/TraceModel.h"
#include "gles2/Es2ObjectMaps.h"
#include "model/ApiCall.h"
#include "model/ScalarTypes.h"
#include "model/UploadCheck.h"

u32 Es2RecordedName(const CEs2Args& args, size_t k) { return args.Get<TuintType<21>>(k).GetValue(); }

std::vector<u32> Es2RecordedNames(const CEs2Args& args)
{
    typedef SArrayPtr<TuintType<21>, 1, 1> TNameArray;
    const TNameArray& array = args.Get<TNameArray>(1);
    const u32 n = Es2BoundedCount(args.Get<TintType<18>>(0).GetValue(), Es2ItemCount(array));
    std::vector<u32> names(n);
    for (u32 i = 0; i < n; ++i)
        names[i] = array.m_items[i].GetValue();
    return names;
}

GLuint Es2LiveAttrib(u32 recorded)
{
    const i32 live = CEs2ObjectMaps::GetAttribLocation(static_cast<i32>(recorded));
    return live == -1 ? recorded : static_cast<GLuint>(live);
}

GLint Es2LiveUniform(i32 recorded) { return CEs2ObjectMaps::GetUniformLocation(recorded); }

const void* Es2RecordedPointer(u32 recorded) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(recorded)); }

EEs2ActionResult Es2Accept(SEs2CallContext&) { return kEs2ReturnTrue; }

EEs2ActionResult Es2Getter(SEs2CallContext&) { return kEs2Continue; }

EEs2ActionResult Es2RefuseShortData(SEs2CallContext& call, u64 held, u64 needed, const char* unit)
{
    LogShortData(call.record->m_call->GetName(), held, needed, unit);
    return kEs2ReturnFalse;
}

EEs2ActionResult Es2RefuseMissingData(SEs2CallContext& call, const char* what)
{
    LogMissingData(call.record->m_call->GetName(), what);
    return kEs2ReturnFalse;
}
