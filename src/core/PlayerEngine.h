#pragma once

#include "core/EglHandleMap.h"
#include "core/NativePlatform.h"
#include "core/Types.h"

class CTraceModel;

// What the players see of the playback engine (core/Playback.h): the trace,
// the window, the live EGL handles, the options that steer a call and the
// error bookkeeping of the call being played.
class CPlayerEngine
{
public:
    CPlayerEngine(const CPlayerEngine&) = delete;
    CPlayerEngine& operator=(const CPlayerEngine&) = delete;

    static void SetLastCallName(CPlayerEngine* engine, const char* name)
    {
        if (engine)
            engine->m_lastCallName = name ? name : "";
    }

    CTraceModel* m_traceModel;  // borrowed
    CNativePlatform m_platform;
    CEglHandleMap m_eglMaps;
    u32 m_defaultFramebuffer;
    u8 m_defaultFramebufferKnown;
    u32 m_lastError;
    // The call whose error is being checked; call names are texts of static storage.
    const char* m_lastCallName;
    u8 m_sync;
    u8 m_skipCallOnError;
    u8 m_checkErrors;
    u32 m_callIndex;

protected:
    CPlayerEngine()
        : m_traceModel(nullptr), m_defaultFramebuffer(0), m_defaultFramebufferKnown(0), m_lastError(0),
          m_lastCallName(""), m_sync(0), m_skipCallOnError(1), m_checkErrors(0), m_callIndex(0)
    {
    }
    ~CPlayerEngine() = default;
};
