#pragma once

#include "core/CallActions.h"
#include "core/Types.h"

struct SEs2Host;

typedef EActionResult EEs2ActionResult;
constexpr EEs2ActionResult kEs2Continue = kActionContinue;
constexpr EEs2ActionResult kEs2ReturnTrue = kActionReturnTrue;
constexpr EEs2ActionResult kEs2ReturnFalse = kActionReturnFalse;

// One ES2 call being played, as the actions see it.
typedef SCallContext<SEs2Host> SEs2CallContext;

typedef EEs2ActionResult (*Es2Action)(SEs2CallContext& call);
