#pragma once

#include "core/KeyedPtrMap.h"
#include "core/Types.h"
#include "state/EglRecords.h"

// The tracked EGL state: the displays, window surfaces and contexts of the
// recorded application and what was current. Tables are keyed by recorded
// handles, zero-extended to 64 bits; a copy duplicates every record.
class CEglAnalysisState {
 public:
  CEglAnalysisState();
  CEglAnalysisState(const CEglAnalysisState& other);
  ~CEglAnalysisState();
  CEglAnalysisState& operator=(const CEglAnalysisState& other);

  CKeyedPtrMap<u64, CEglContextRecord> contexts;
  CKeyedPtrMap<u64, CEglDisplayRecord> displays;
  CKeyedPtrMap<u64, CEglSurfaceRecord> surfaces;
  u32 currentContext;
  u32 currentDisplay;
  u32 drawSurface;
  u32 readSurface;
  u32 boundApi;       // argument of the last eglBindAPI
  u32 clientVersion;  // EGL_CONTEXT_CLIENT_VERSION of the last eglCreateContext naming one
};
