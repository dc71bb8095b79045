#pragma once

#include "core/Types.h"
#include "gles1/Es1Actions.h"

class CPlayerEngine;

// The two draws: every enabled client array (colour, normal, vertex, point
// size, matrix index, weight, the texture coordinates of each unit) is
// pointed at its recorded block, the viewport rescaled to the live surface.
// A client array the record has no block for is disabled for the draw, after
// the draw's "No enought Data" message. A block that does not hold what the
// draw reads of its array (or a reach that cannot be known: indices in an
// element-array buffer the player did not fill) keeps the draw from the
// driver: the message, and the draw fails. So does an array, or an index
// range, that reads past the end of its buffer object, and a draw of very
// many vertices with no array at all.
EEs1ActionResult PlayEs1DrawArrays(SEs1CallContext& call);
EEs1ActionResult PlayEs1DrawElements(SEs1CallContext& call);

// The ES1 viewport rescale the draws run: consumes CEs1ObjectMaps::ViewportChanged.
void RescaleEs1Viewport(CPlayerEngine* playback);

// The viewport an ES1 glViewport (or the restore of a viewport) sets, as
// recorded, noted just before it goes to the driver (see SViewportRescale).
void NoteEs1Viewport(i32 x, i32 y, i32 width, i32 height);
