/*
 * Prepares what the recording side sees before a call: OnCallHook copies the global settings into
 * the caller's state, attaches the timer if wanted, runs the callback and may log the call.
 */
#include "core/CallHook.h"

#include <unistd.h>

#include "core/CallNames.h"
#include "core/ConfigFile.h"
#include "core/DulmString.h"
#include "core/Log.h"
#include "core/Timer.h"

namespace {

// The recording side registers no hook object in this program.
void* GetHookObject() { return nullptr; }

void HookCallback(void* hookObject, u32 callId, u32 argument, u8* flags)
{
    (void)hookObject;
    (void)callId;
    (void)argument;
    (void)flags;
}

}  // namespace

bool IsBeforeStartFrame() { return g_recordFrame < g_startFrame; }

void PauseHalfSecond() { usleep(500000); }

void OnCallHook(u32 callId, SCallHookState* state, u32 argument)
{
    state->beforeStartFrame = IsBeforeStartFrame() ? 1 : 0;
    state->enabled = g_hookEnabled;
    state->reserved = 0;
    state->active = g_configRead == 1 ? 1 : 0;
    state->saveFrameBuffer = g_saveFrameBuffer;
    state->recordData = g_recordData;

    if (g_hookTimer) {
        // Made on first use and shared by all later calls; the state only borrows it.
        static CTimer timer;
        state->timer = &timer;
        state->hookObject = GetHookObject();
    }
    // The callback receives the address of the first flag byte and can reach those after it, so
    // every flag must be filled before this point.
    if (state->hookObject && state->active)
        HookCallback(state->hookObject, callId, argument, &state->active);

    if (g_callTrace > 1) {
        if (const char* name = GetCallName(callId))
            LogMessage(FormatString("Calling function %s", name).c_str());
        else
            LogMessage(FormatString("Calling function with unknown ID %i", static_cast<int>(callId)).c_str());
    }
}
