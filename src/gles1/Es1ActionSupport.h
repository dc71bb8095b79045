#pragma once
// What the ES1 actions share: the recorded arguments by position, the
// recorded name lists, the refusals of calls whose record holds too little.

#include <vector>

#include "core/Types.h"
#include "gles1/Es1Actions.h"
#include "gles1/Es1Host.h"
#include "model/ApiTypeBase.h"
#include "model/ArrayPtr.h"
#include "model/CallArgs.h"
#include "model/CallInfo.h"

// The recorded arguments of one ES1 call (model/CallArgs.h).
class CEs1Args : public CCallArgs
{
public:
    explicit CEs1Args(const SEs1CallContext& call) : CCallArgs(call.fields, call.info) {}
};

// The recorded names of a call whose arguments 0 and 1 are a count and a name
// array: as many as both the count and the array allow, into `names` (kept
// by the caller, so that a warm call allocates nothing).
void Es1RecordedNames(const CEs1Args& args, std::vector<u32>& names);

// Accepted without playing: true, with no driver call and no error check.
EEs1ActionResult Es1Accept(SEs1CallContext& call);

// The message of a call whose record holds less than the driver would read;
// the call fails without reaching the driver.
EEs1ActionResult Es1RefuseShortData(SEs1CallContext& call, u64 held, u64 needed, const char* unit = "bytes");

// The host's error into the playback's last error; true when there was none.
bool CheckEs1Error(CPlayback* engine);
