#pragma once

#include <EGL/eglplatform.h>

#include "core/KeyedPtrMap.h"
#include "core/Types.h"

class SEglNativeWindowDesc;

// The native window layer: five replaceable functions and the process-wide
// maps of what was handed out per recorded handle.
class CNativePlatform
{
public:
    CNativePlatform();
    ~CNativePlatform() {}

    EGLNativeDisplayType (*CreateDisplay)();
    EGLNativeWindowType (*CreateWindow)(int width, int height, const char* title, EGLNativeDisplayType display);
    void (*DestroyWindow)(EGLNativeWindowType window, EGLNativeDisplayType display);
    bool (*ProcessEvents)(EGLNativeWindowType window, EGLNativeDisplayType display);
    // True once the window has the size.
    bool (*ResizeWindow)(EGLNativeWindowType window, int width, int height, EGLNativeDisplayType display);

    // The functions every platform object made from now on starts with: the
    // X11 ones until this replaces them (a harness playing without a display).
    static void SetDefaults(const CNativePlatform& functions);

    EGLNativeDisplayType GetOrCreateDisplay(u64 recordedDisplay);

    // One native window per recorded window handle, created on first use; a
    // failed creation is kept as 0 and not retried.
    EGLNativeWindowType GetOrCreateWindow(u64 recordedWindow, i32 width, i32 height, EGLNativeDisplayType display);
    // The recorded descriptor's handle (zero-extended), width and height.
    EGLNativeWindowType GetOrCreateWindow(const SEglNativeWindowDesc& window, EGLNativeDisplayType display);

    // -1 gives the first window created; 0 when there is none.
    EGLNativeWindowType GetWindow(u64 recordedWindow);
    EGLNativeDisplayType GetDisplay(u64 recordedDisplay);
    // Resizes a window of ours unless it was last asked for that size (which
    // is known without asking the window system); true when it was asked now.
    bool FitWindow(EGLNativeWindowType window, i32 width, i32 height);
    void DestroyWindowFor(u64 recordedWindow);
    void DestroyDisplayFor(u64 recordedDisplay);
    void DestroyAll();
    bool PumpEvents();
};

extern CKeyedPtrMap<u64, EGLNativeDisplayType> g_nativeDisplays;
extern CKeyedPtrMap<u64, EGLNativeWindowType> g_nativeWindows;
