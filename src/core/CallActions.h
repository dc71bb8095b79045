#pragma once
// What the actions of every table-driven call family share: the result that
// tells the player how to go on and the call being played. Each family names
// them as the generated dispatch expects (E<P>ActionResult, S<P>CallContext).

class CCallRecord;
class CPlayerEngine;

// What the player does once an action has run.
enum EActionResult
{
    kActionContinue,     // the closing error check decides (when errors are checked)
    kActionReturnTrue,   // played, accepted or skipped by rule: true, no error check
    kActionReturnFalse,  // failed
};

// What a player answers once an action has run: true when played or skipped
// by rule, false when it failed; after kActionContinue the family's closing
// error check (`check()`) decides.
template <typename Check>
bool FinishAction(EActionResult result, Check&& check)
{
    switch (result) {
    case kActionReturnTrue:
        return true;
    case kActionReturnFalse:
        return false;
    case kActionContinue:
        break;
    }
    return check();
}

// The actions of calls that are not played, which several families' tables
// name. Accepted: true, with no driver call and no error check.
template <typename Context, typename Args>
EActionResult AcceptCall(Context&, const Args&)
{
    return kActionReturnTrue;
}

// A query the playback needs no answer to (and eglChooseConfig: configs are
// matched where they are used): no driver call; the closing error check decides.
template <typename Context, typename Args>
EActionResult GetterCall(Context&, const Args&)
{
    return kActionContinue;
}

// One call being played, as the actions of the family whose entry table is
// Host see it.
template <typename Host>
struct SCallContext
{
    CPlayerEngine* playback;
    CCallRecord* record;
    Host* host;
};
