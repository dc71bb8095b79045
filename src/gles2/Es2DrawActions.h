#pragma once

#include "core/Types.h"
#include "gles2/Es2Actions.h"

class CPlayback;

// The two draws: client-side vertex data re-specified from the recorded blocks,
// viewport rescaled to the live surface. A client-side attribute the record has
// no block for is disabled for the draw. A draw with a block that does not
// hold what it reads of its attribute (or whose reach is not known: indices in
// an element-array buffer the player did not fill) is not handed to the
// driver: it prints the draw's "No enought Data" message and fails.
EEs2ActionResult PlayEs2DrawArrays(SEs2CallContext& call);
EEs2ActionResult PlayEs2DrawElements(SEs2CallContext& call);

// The ES2/ES3 viewport rescale, run first by every client-array draw of both
// players: consumes CEs2ObjectMaps::ViewportChanged.
void RescaleEs2Viewport(CPlayback* playback);

// The viewport an ES2/ES3 glViewport (or the restore of a viewport) sets, as
// recorded, noted just before it goes to the driver: the rescale then scales
// exactly these values. Without it the rescale takes the live viewport as the
// recorded one unless it is the rescale's own last result.
void NoteEs2Viewport(i32 x, i32 y, i32 width, i32 height);

// Bytes of one vertex of a tightly packed attribute of that size and type; 0
// for a type the draws cannot size.
u32 Es2VertexElementSize(i32 size, u32 type);

// Bytes of one index of a draw's index type (GL_UNSIGNED_BYTE, _SHORT, _INT);
// 0 for any other type.
u32 Es2IndexSize(u32 type);

// The largest of the first count indices of the given type in bytes; false
// when the bytes hold fewer than count indices or the type has no size.
bool Es2LargestIndex(u32 type, const u8* bytes, u64 size, u32 count, u32& largest);
