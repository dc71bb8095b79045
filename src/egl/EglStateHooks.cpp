// What each EGL call does to the tracked EGL state. The hooks read the call's
// own members, never its field list, and apply a call whatever EGL error it
// recorded.
#include "egl/EglCalls.h"
#include "state/EglAnalysisState.h"

namespace {

// EGL_NONE is looked for at key positions only, so a value of 0x3038 does not end the scan.
const i32 kEglNone = 0x3038;
const i32 kEglContextClientVersion = 0x3098;

// The words of a recorded list and how many were recorded; a list read
// without client data has none.
const i32* Words(SEglAttribList& list, u32* count)
{
    // The null test comes before GetData, and a null result forces the count to 0, so a null
    // pointer never comes with a positive count.
    const i32* data = list.m_items ? list.GetData() : nullptr;
    *count = data ? list.m_count : 0;
    return data;
}

// The last EGL_CONTEXT_CLIENT_VERSION of the list wins. Keys only, at most
// 5000 pairs, and never past the recorded words.
void ScanClientVersion(const i32* list, u32 count, CEglAnalysisState* state)
{
    if (!list)
        return;
    // Testing i + 1 keeps the value of a pair inside the recorded words even when no closing key
    // was recorded. For {0x3098, 2, 0x3038} with count 3, i = 0 stores 2 and i = 2 stops, as 3 < 3
    // is false.
    for (u32 i = 0; i + 1 < count && i <= 9998 && list[i] != kEglNone; i += 2) {
        if (list[i] == kEglContextClientVersion)
            state->clientVersion = static_cast<u32>(list[i + 1]);
    }
}

// Going through GetOrInsert lets a repeated eglGetDisplay for a known handle rewrite the native
// display while the initialized flag and swap interval stay as they were.
void SetDisplay(CEglAnalysisState* state, u32 display, u32 native)
{
    CEglDisplayRecord* record = state->displays.GetOrInsert(display);
    record->display = display;
    record->nativeDisplay = native;
}

// A recorded result of 1 stores 1, and 0 stores 0 even over an earlier 1. The native display is
// left alone, since this call does not carry it.
void SetInitialised(CEglAnalysisState* state, u32 display, u32 result)
{
    CEglDisplayRecord* record = state->displays.GetOrInsert(display);
    record->display = display;
    record->initialized = static_cast<u8>(result & 0xFF);
}

// The four handles are replaced together and without a lookup, so a call that passes zeros unbinds
// everything. All of them are u32: a swapped pair would still compile.
void SetCurrent(CEglAnalysisState* state, u32 display, u32 draw, u32 read, u32 context)
{
    state->currentContext = context;
    state->currentDisplay = display;
    state->drawSurface = draw;
    state->readSurface = read;
}

}  // namespace

bool CEgl_eglCreateContext_v1::UpdateState(CEglAnalysisState* state)
{
    u32 contextCount = 0;
    u32 configCount = 0;
    const i32* contextAttribs = Words(m_attribListContex, &contextCount);
    const i32* configAttribs = Words(m_attribListConfig, &configCount);
    const CEglContextRecord record(m_return.GetValue(), m_dpy.GetValue(), m_config.GetValue(),
                                   m_shareContext.GetValue(), contextAttribs, contextCount, configAttribs,
                                   configCount);
    *state->contexts.GetOrInsert(m_return.GetValue()) = record;
    // clientVersion is one value for the whole state, not per context: a list without the key
    // leaves what an earlier context set.
    ScanClientVersion(contextAttribs, contextCount, state);
    return true;
}

// Pbuffers are not tracked.
bool CEgl_eglCreatePbufferSurface_v6::UpdateState(CEglAnalysisState* state)
{
    (void)state;
    // A pbuffer handle can still reach drawSurface and readSurface through SetCurrent, so the
    // current surface may have no record in surfaces.
    return true;
}

bool CEgl_eglCreateWindowSurface_v7::UpdateState(CEglAnalysisState* state)
{
    u32 surfaceCount = 0;
    u32 configCount = 0;
    const i32* surfaceAttribs = Words(m_attribList, &surfaceCount);
    const i32* configAttribs = Words(m_configAttribList, &configCount);
    const CEglSurfaceRecord record(m_return.GetValue(), m_dpy.GetValue(), m_config.GetValue(), m_win,
                                   surfaceAttribs, surfaceCount, configAttribs, configCount);
    *state->surfaces.GetOrInsert(m_return.GetValue()) = record;
    return true;
}

bool CEgl_eglDestroyContext_v1::UpdateState(CEglAnalysisState* state)
{
    // Only the record goes. currentContext keeps the handle, much as EGL keeps a destroyed context
    // bound until it is no longer current.
    state->contexts.Erase(m_ctx.GetValue());
    return true;
}

bool CEgl_eglDestroySurface_v1::UpdateState(CEglAnalysisState* state)
{
    state->surfaces.Erase(m_surface.GetValue());
    return true;
}

bool CEgl_eglGetDisplay_v1::UpdateState(CEglAnalysisState* state)
{
    SetDisplay(state, m_return.GetValue(), m_displayId.GetValue());
    return true;
}

bool CEgl_eglGetDisplay_v6::UpdateState(CEglAnalysisState* state)
{
    SetDisplay(state, m_return.GetValue(), m_nativeDisplayType.GetValue());
    return true;
}

bool CEgl_eglInitialize_v6::UpdateState(CEglAnalysisState* state)
{
    SetInitialised(state, m_dpy.GetValue(), m_return.GetValue());
    return true;
}

bool CEgl_eglInitialize_v7::UpdateState(CEglAnalysisState* state)
{
    SetInitialised(state, m_dpy.GetValue(), m_return.GetValue());
    return true;
}

bool CEgl_eglMakeCurrent_v1::UpdateState(CEglAnalysisState* state)
{
    SetCurrent(state, m_dpy.GetValue(), m_draw.GetValue(), m_read.GetValue(), m_ctx.GetValue());
    return true;
}

bool CEgl_eglMakeCurrent_v2::UpdateState(CEglAnalysisState* state)
{
    SetCurrent(state, m_dpy.GetValue(), m_draw.GetValue(), m_read.GetValue(), m_ctx.GetValue());
    return true;
}

// Every display's records go, not only those of "dpy".
bool CEgl_eglTerminate_v1::UpdateState(CEglAnalysisState* state)
{
    *state = CEglAnalysisState();
    // The reset also takes the current handles, clientVersion and boundApi back to their initial
    // values.
    return true;
}

bool CEgl_eglSwapInterval_v1::UpdateState(CEglAnalysisState* state)
{
    // Find, unlike GetOrInsert, adds no record: an interval for an unknown display is dropped.
    if (CEglDisplayRecord* record = state->displays.Find(m_dpy.GetValue()))
        record->swapInterval = static_cast<u32>(m_interval.GetValue());
    return true;
}

bool CEgl_eglBindAPI_v1::UpdateState(CEglAnalysisState* state)
{
    state->boundApi = m_api.GetValue();
    return true;
}
