#pragma once

#include "core/CallActions.h"
#include "core/Types.h"

struct SEs1Host;

typedef EActionResult EEs1ActionResult;
constexpr EEs1ActionResult kEs1Continue = kActionContinue;
constexpr EEs1ActionResult kEs1ReturnTrue = kActionReturnTrue;
constexpr EEs1ActionResult kEs1ReturnFalse = kActionReturnFalse;

// One ES1 call being played, as the actions see it.
typedef SCallContext<SEs1Host> SEs1CallContext;

typedef EEs1ActionResult (*Es1Action)(SEs1CallContext& call);
