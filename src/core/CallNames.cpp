#include "core/CallNames.h"

#include "egl/EglCallNames.h"
#include "ext/ExtCallNames.h"
#include "gles1/Es1CallNames.h"
#include "gles2/Es2CallNames.h"
#include "gles3/Es3CallNames.h"

const char* GetCallName(u32 callId)
{
    // Each list answers null outside its own ranges.
    if (callId >= 5000 && callId <= 5246)
        return GetEs3CallName(callId);
    if (callId >= 4000 && callId <= 4239)
        return GetExtCallName(callId);
    if (callId >= 2000 && callId <= 2142)
        return GetEs2CallName(callId);
    if (callId >= 3000 && callId <= 3145)
        return GetEs1CallName(callId);
    if ((callId >= 1100 && callId <= 1110) || (callId >= 1000 && callId <= 1034))
        return GetEglCallName(callId);
    return nullptr;
}
