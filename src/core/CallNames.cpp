#include "core/CallNames.h"

#include "core/CallRanges.h"
#include "egl/EglCallNames.h"
#include "ext/ExtCallNames.h"
#include "gles1/Es1CallNames.h"
#include "gles2/Es2CallNames.h"
#include "gles3/Es3CallNames.h"

const char* GetCallName(u32 callId)
{
    // Each list answers null outside its own ranges.
    if (GxCallIds::kEs3Named.Holds(callId))
        return GetEs3CallName(callId);
    if (GxCallIds::kExtNamed.Holds(callId))
        return GetExtCallName(callId);
    if (GxCallIds::kEs2Named.Holds(callId))
        return GetEs2CallName(callId);
    if (GxCallIds::kEs1Named.Holds(callId))
        return GetEs1CallName(callId);
    if (GxCallIds::kEglExtNamed.Holds(callId) || GxCallIds::kEglNamed.Holds(callId))
        return GetEglCallName(callId);
    return nullptr;
}
