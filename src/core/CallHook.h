#pragma once

#include "core/Types.h"

class CTimer;

// What the recording side needs to know before one call.
struct SCallHookState
{
    void* hookObject = nullptr;  // the recording side's hook object (none here)
    CTimer* timer = nullptr;     // the hook's timer, when g_hookTimer attaches it
    // The flag bytes from here on are handed to the hook object's callback.
    u8 active = 0;               // the configuration file was read
    u8 enabled = 0;
    u8 beforeStartFrame = 0;
    u8 reserved = 0;
    u8 recordData = 0;
    u8 saveFrameBuffer = 0;
};

// Fills the state for one call and logs the call when g_callTrace is above 1.
void OnCallHook(u32 callId, SCallHookState* state, u32 argument);

// The recording side's frame counter has not reached the start frame yet.
bool IsBeforeStartFrame();

void PauseHalfSecond();
