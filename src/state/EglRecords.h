#pragma once

#include "core/Types.h"
#include "model/EglDescriptors.h"
#include "state/AttribArray.h"

// Records of the tracked EGL state. Handles are the recorded 32-bit words.
// Recorded attribute lists come in with their item counts so that a list
// without its terminator is never read past.

struct CEglDisplayRecord {
  u32 display = 0;
  u32 nativeDisplay = 0;  // argument of eglGetDisplay
  u32 swapInterval = 1;
  u8 initialized = 0;
};

struct CEglContextRecord {
  CEglContextRecord() = default;
  CEglContextRecord(u32 context, u32 display, u32 config, u32 shareContext, const i32* contextAttribs,
                    u32 contextAttribCount, const i32* configAttribs, u32 configAttribCount);

  u32 context = 0;
  u32 display = 0;
  u32 config = 0;
  u32 shareContext = 0;
  CAttribArray contextAttribs;  // as given to eglCreateContext
  CAttribArray configAttribs;   // recorded attributes of its config
};

// Window surfaces only; pbuffers and pixmaps are not tracked.
struct CEglSurfaceRecord {
  CEglSurfaceRecord() = default;
  CEglSurfaceRecord(u32 surface, u32 display, u32 config, const SEglNativeWindowDesc& window,
                    const i32* surfaceAttribs, u32 surfaceAttribCount, const i32* configAttribs,
                    u32 configAttribCount);

  u32 surface = 0;
  u32 display = 0;
  u32 config = 0;
  CAttribArray surfaceAttribs;
  CAttribArray configAttribs;
  u32 height = 0;  // of the native window
  u32 width = 0;
  SEglNativeWindowDesc window;
};
