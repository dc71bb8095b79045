#pragma once
// What the ES1 actions share: the texture-matrix care, the calls accepted
// without playing, the refusals of calls whose record holds too little.

#include "core/Types.h"
#include "gl/Es1Host.h"
#include "gles1/Es1Actions.h"

// Whether the live matrix mode is GL_TEXTURE, as the last played glMatrixMode
// or the ES1 restore left it.
u8& Es1TextureMatrixMode();

// After a call that changed a texture matrix. Mesa decides which units apply
// their texture matrix from the matrices changed since it last looked, and
// drops the others' until a texture-state change: a unit's matrix would stop
// applying when another unit's changes. Switching the active unit away and
// back is such a change, so every unit keeps its matrix.
void Es1KeepTextureMatrices(SEs1Host* host);

// The message of a call whose record holds less than the driver would read;
// the call fails without reaching the driver.
EEs1ActionResult Es1RefuseShortData(SEs1CallContext& call, u64 held, u64 needed, const char* unit = "bytes");

// The host's error into the playback's last error; true when there was none.
bool CheckEs1Error(CPlayerEngine* engine);
