#pragma once

#include <vector>

#include "core/Types.h"

class CCallRecord;
class CGenCallInfo;
class CPlayback;
class SApiTypeBase;
struct SEs2Host;

// What the player does once an action has run.
enum EEs2ActionResult
{
    kEs2Continue,     // the closing error check decides (when errors are checked)
    kEs2ReturnTrue,   // played or accepted: true, no error check
    kEs2ReturnFalse,  // failed
};

// One ES2 call being played, as the actions see it.
struct SEs2CallContext
{
    CPlayback* playback;
    CCallRecord* record;
    CGenCallInfo* info;
    // Argument k is at(k), data fields included; null when the call visited none.
    std::vector<SApiTypeBase*>* fields;
    SEs2Host* host;
};

typedef EEs2ActionResult (*Es2Action)(SEs2CallContext& call);
