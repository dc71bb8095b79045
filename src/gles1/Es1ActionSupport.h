#pragma once
// What the ES1 actions share: the recorded arguments by position, the
// recorded name lists, the refusals of calls whose record holds too little.

#include <vector>

#include "core/Types.h"
#include "gl/Es1Host.h"
#include "gles1/Es1Actions.h"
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

// Whether the live matrix mode is GL_TEXTURE, as the last played glMatrixMode
// or the ES1 restore left it.
u8& Es1TextureMatrixMode();

// After a call that changed a texture matrix. Mesa decides which units apply
// their texture matrix from the matrices changed since it last looked, and
// drops the others' until a texture-state change: a unit's matrix would stop
// applying when another unit's changes. Switching the active unit away and
// back is such a change, so every unit keeps its matrix.
void Es1KeepTextureMatrices(SEs1Host* host);

// glMatrixMode, noting the texture mode.
EEs1ActionResult PlayEs1MatrixMode(SEs1CallContext& call);

// Accepted without playing: true, with no driver call and no error check.
EEs1ActionResult Es1Accept(SEs1CallContext& call);

// The message of a call whose record holds less than the driver would read;
// the call fails without reaching the driver.
EEs1ActionResult Es1RefuseShortData(SEs1CallContext& call, u64 held, u64 needed, const char* unit = "bytes");

// The host's error into the playback's last error; true when there was none.
bool CheckEs1Error(CPlayerEngine* engine);
