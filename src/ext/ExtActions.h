#pragma once

#include "core/CallActions.h"
#include "core/Types.h"

class CCallRecord;
class CPlayerEngine;
struct SExtEntries;

// What the player does once an action has run.
enum EExtActionResult
{
    kExtContinue = kActionContinue,        // the host's error decides
    kExtReturnTrue = kActionReturnTrue,    // played: true, no error check
    kExtReturnFalse = kActionReturnFalse,  // failed
    kExtMissing,                           // the entry point is not on this platform: a warning, true
};

// One extension call being played, as the actions see it.
struct SExtCallContext
{
    CPlayerEngine* playback;
    CCallRecord* record;
    // The entry points of the API the call was recorded on.
    const SExtEntries* host;
    // The recorded API: 1 OpenGL ES 1.x, 2 OpenGL ES 2.0, anything else EGL.
    u32 api;
};

typedef EExtActionResult (*ExtAction)(SExtCallContext& call);
