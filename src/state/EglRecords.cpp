/*
 * Fills the context and surface records from the words of a recorded call. Both attribute lists go
 * through the bounded CAttribArray constructor, so a null list becomes an empty one.
 */
#include "state/EglRecords.h"

CEglContextRecord::CEglContextRecord(u32 context_, u32 display_, u32 config_, u32 shareContext_,
                                     const i32* contextAttribs_, u32 contextAttribCount, const i32* configAttribs_,
                                     u32 configAttribCount)
    : context(context_),
      display(display_),
      config(config_),
      shareContext(shareContext_),
      contextAttribs(contextAttribs_, contextAttribCount),
      configAttribs(configAttribs_, configAttribCount) {}

// height and width are taken from window_ once, next to the full descriptor; a later change to
// window does not reach them.
CEglSurfaceRecord::CEglSurfaceRecord(u32 surface_, u32 display_, u32 config_, const SEglNativeWindowDesc& window_,
                                     const i32* surfaceAttribs_, u32 surfaceAttribCount, const i32* configAttribs_,
                                     u32 configAttribCount)
    : surface(surface_),
      display(display_),
      config(config_),
      surfaceAttribs(surfaceAttribs_, surfaceAttribCount),
      configAttribs(configAttribs_, configAttribCount),
      height(static_cast<u32>(window_.m_height)),
      width(static_cast<u32>(window_.m_width)),
      window(window_) {}
