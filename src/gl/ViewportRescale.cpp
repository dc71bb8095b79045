#include "gl/ViewportRescale.h"

#include <cstring>

#include "core/PlayerEngine.h"

namespace {

const unsigned int kFramebufferBinding = 0x8CA6;  // GL_FRAMEBUFFER_BINDING (_OES)
const unsigned int kViewport = 0x0BA2;            // GL_VIEWPORT

bool Same(const i32 (&a)[4], const int (&b)[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Divide first, multiply second, truncate toward zero; a result beyond 32 bits
// is held at the limit (the driver clamps a viewport far below it).
i32 Scale(i32 value, int recorded, int live)
{
    const double scaled = static_cast<double>(value) / recorded * live;
    if (scaled >= 2147483647.0)
        return 2147483647;
    if (scaled <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<i32>(scaled);
}

}  // namespace

void SViewportRescale::NoteRecorded(i32 x, i32 y, i32 width, i32 height)
{
    recorded[0] = x;
    recorded[1] = y;
    recorded[2] = width;
    recorded[3] = height;
    recordedNoted = 1;
}

void RescaleViewport(CPlayerEngine* playback, u8& viewportChanged, SViewportRescale& state,
                     RescaleGetIntegerv getIntegerv, RescaleSetViewport setViewport)
{
    if (!viewportChanged)
        return;
    viewportChanged = 0;
    if (!getIntegerv || !setViewport)
        return;

    int bound = 0;
    getIntegerv(kFramebufferBinding, &bound);
    int liveW = -1, liveH = -1, recW = -1, recH = -1;
    EGLDisplay display = 0;
    playback->m_eglMaps.SyncDrawableSize(&liveW, &liveH, &recW, &recH, &display);

    // Viewports of framebuffer objects are the application's own.
    if (static_cast<u32>(bound) != playback->m_defaultFramebuffer)
        return;
    // No window surface yet, or a recorded window without a size: no ratio.
    if (liveW <= 0 || liveH <= 0 || recW <= 0 || recH <= 0)
        return;
    if (recW == liveW && recH == liveH)
        return;

    int live[4] = {0, 0, 0, 0};
    getIntegerv(kViewport, live);
    // The live viewport is still the recorded one when the trace has just set
    // it, or still our own result when nothing set another since; anything
    // else set it in recorded coordinates (a restore, a call that did not note it).
    const bool recordedStands =
        (state.recordedNoted && Same(state.recorded, live)) || (state.scaledValid && Same(state.scaled, live));
    if (!recordedStands)
        std::memcpy(state.recorded, live, sizeof state.recorded);

    state.scaled[0] = Scale(state.recorded[0], recW, liveW);
    state.scaled[1] = Scale(state.recorded[1], recH, liveH);
    state.scaled[2] = Scale(state.recorded[2], recW, liveW);
    state.scaled[3] = Scale(state.recorded[3], recH, liveH);
    state.scaledValid = 1;
    state.recordedNoted = 0;
    setViewport(state.scaled[0], state.scaled[1], state.scaled[2], state.scaled[3]);
}
