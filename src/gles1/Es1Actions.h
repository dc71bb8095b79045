#pragma once

#include <vector>

#include "core/Types.h"

class CCallRecord;
class CGenCallInfo;
class CPlayback;
class SApiTypeBase;
struct SEs1Host;

// What the player does once an action has run.
enum EEs1ActionResult
{
    kEs1Continue,     // the closing error check decides (when errors are checked)
    kEs1ReturnTrue,   // played or accepted: true, no error check
    kEs1ReturnFalse,  // failed
};

// One ES1 call being played, as the actions see it.
struct SEs1CallContext
{
    CPlayback* playback;
    CCallRecord* record;
    CGenCallInfo* info;
    // Argument k is at(k), data fields included; null when the call visited none.
    std::vector<SApiTypeBase*>* fields;
    SEs1Host* host;
};

typedef EEs1ActionResult (*Es1Action)(SEs1CallContext& call);
