#pragma once

#include "core/CallActions.h"
#include "core/Types.h"

class CPlayerEngine;

// What one API's players keep between rescales: the viewport its trace set
// last, in recorded window coordinates, and what the last rescale made of it.
// A second rescale of the same viewport (the default framebuffer bound again,
// a restore) scales the recorded values again, never its own result.
struct SViewportRescale
{
    // A viewport the trace sets, as recorded; call it with the values handed
    // to glViewport. Optional: a viewport set without it is taken from the
    // live context at the next rescale.
    void NoteRecorded(i32 x, i32 y, i32 width, i32 height);

    i32 recorded[4] = {0, 0, 0, 0};
    i32 scaled[4] = {0, 0, 0, 0};
    u8 recordedNoted = 0;  // NoteRecorded since the last rescale
    u8 scaledValid = 0;    // scaled holds what the last rescale set
};

// The two entry points of the calling player's host table (ES1 and ES2 share
// the signatures).
typedef void (*RescaleGetIntegerv)(unsigned int pname, int* data);
typedef void (*RescaleSetViewport)(int x, int y, int width, int height);

// At the first draw after a viewport change (viewportChanged set): clears the
// flag and, when the default framebuffer is bound and the live surface differs
// in size from the recorded window, sets the recorded viewport scaled by
// live / recorded size. Does nothing more while any of the four sizes is 0 or
// negative, or an entry point is missing.
void RescaleViewport(CPlayerEngine* playback, u8& viewportChanged, SViewportRescale& state,
                     RescaleGetIntegerv getIntegerv, RescaleSetViewport setViewport);

// The same through a family's host table (null when there is none).
template <typename Host>
void RescaleHostViewport(CPlayerEngine* playback, u8& viewportChanged, SViewportRescale& state, const Host* host)
{
    RescaleViewport(playback, viewportChanged, state, host ? host->glGetIntegerv : nullptr,
                    host ? host->glViewport : nullptr);
}

// glViewport of a family whose call context is Call, given the call's argument
// view: x, y, width, height, noted as recorded and handed on; the next draw
// rescales them.
template <typename Call, typename Args>
EActionResult PlayGlViewport(Call& call, const Args& args, u8& viewportChanged,
                             void (*note)(i32 x, i32 y, i32 width, i32 height))
{
    if (!call.host->glViewport)
        return kActionReturnFalse;
    viewportChanged = 1;
    const i32 x = args.x();
    const i32 y = args.y();
    const i32 width = args.width();
    const i32 height = args.height();
    note(x, y, width, height);
    call.host->glViewport(x, y, width, height);
    return kActionContinue;
}
