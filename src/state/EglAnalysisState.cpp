/*
 * Starts the tracked EGL state with nothing current and copies it member by member.
 */
#include "state/EglAnalysisState.h"

CEglAnalysisState::CEglAnalysisState()
    : currentContext(0), currentDisplay(0), drawSurface(0), readSurface(0), boundApi(0), clientVersion(0) {}

CEglAnalysisState::CEglAnalysisState(const CEglAnalysisState& other) : CEglAnalysisState() { *this = other; }

CEglAnalysisState::~CEglAnalysisState() {}

// The copy constructor relies on this list too: a field added to the class but not here would stay
// 0 in each copy.
CEglAnalysisState& CEglAnalysisState::operator=(const CEglAnalysisState& other) {
  if (this == &other) return *this;
  contexts = other.contexts;
  displays = other.displays;
  surfaces = other.surfaces;
  currentContext = other.currentContext;
  currentDisplay = other.currentDisplay;
  drawSurface = other.drawSurface;
  readSurface = other.readSurface;
  boundApi = other.boundApi;
  clientVersion = other.clientVersion;
  return *this;
}
