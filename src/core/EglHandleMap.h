#pragma once

#include <EGL/egl.h>

#include "core/Types.h"

// What an eglSwapBuffers record says of the surface it swaps: recorded
// handles and the recorded size (0 when the record holds none).
struct SRecordedSwap
{
    u64 display = 0;
    u64 surface = 0;
    i32 width = 0;
    i32 height = 0;
};

// Translation of recorded EGL handles to live ones, the config cache, the
// drawable sizes shared with the GL players and the EGL-initialised flag.
// Recorded handles are 32-bit trace values zero-extended to 64 bits; recorded
// handle 0 always translates to 0. The data are process-wide: every instance
// sees the same tables.
class CEglHandleMap
{
public:
    void AddDisplay(u64 recordedDisplay, EGLDisplay live, EGLNativeDisplayType native);
    void AddSurface(EGLDisplay live, u64 recordedSurface, EGLSurface surface);
    void AddContext(EGLDisplay live, u64 recordedContext, EGLContext context);

    EGLDisplay FindDisplay(u64 recordedDisplay);
    EGLNativeDisplayType FindNativeDisplay(EGLDisplay live);
    EGLSurface FindSurface(EGLDisplay live, u64 recordedSurface);
    EGLContext FindContext(EGLDisplay live, u64 recordedContext);

    void RemoveSurface(EGLDisplay live, u64 recordedSurface);
    void RemoveContext(EGLDisplay live, u64 recordedContext);
    // Surfaces and contexts only; the config cache stays.
    void ClearDisplayObjects(EGLDisplay live);
    void ForgetDisplay(u64 recordedDisplay);

    // Per field: -1 (or display 0) reads the record, anything else writes it.
    void SyncDrawableSize(int* surfaceWidth, int* surfaceHeight, int* windowWidth, int* windowHeight,
                          EGLDisplay* display);

    // The native window a live window surface was made on; 0 for other surfaces.
    void SetSurfaceWindow(EGLSurface surface, EGLNativeWindowType window);
    EGLNativeWindowType FindSurfaceWindow(EGLSurface surface);

    // The swap that ends the frame being played, as far as it is known.
    void SetFrameSwap(const SRecordedSwap& swap);
    const SRecordedSwap& GetFrameSwap();

    void SetEglInitialised(bool initialised);
    u8 IsEglInitialised();

    // A live config for a recorded one, cached per live display. attribs is the
    // recorded attribute list of count words; it need not be terminated. Returns
    // 0 for an empty list; throws "Impossible to create a proper EGL Context"
    // (a const char*) when the host has no config at all.
    EGLConfig MatchConfig(EGLDisplay display, u64 recordedConfig, const EGLint* attribs, u32 count);
    void DumpConfig(EGLConfig config, EGLDisplay display);

private:
    // The config cache; unlike the other tables it also answers recorded config 0.
    EGLConfig FindConfig(EGLDisplay live, u64 recordedConfig);
    void AddConfig(EGLDisplay live, u64 recordedConfig, EGLConfig config);
};
