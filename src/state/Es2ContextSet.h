#pragma once

#include "core/KeyedPtrMap.h"
#include "core/Types.h"
#include "state/EglAnalysisState.h"
#include "state/Es2AnalysisState.h"

// The ES2/ES3 states of the recorded contexts: the working state belongs to
// `context`; the others are saved by recorded context handle. A saved state
// keeps only what belongs to its context (bindings, capabilities, vertex
// arrays, framebuffers, generic values); the objects stay with the working
// state, as the contexts of one share group see them.
class CEs2ContextSet {
 public:
  // Follows the current context: the working state's own parts are saved
  // under the context it belonged to and those of `current` (saved or
  // fresh) take their place. No context current keeps the working state.
  // Answers whether the working state changed.
  bool Follow(u32 current, CEs2AnalysisState& working);
  // The same for the context `egl` has current; one no eglCreateContext
  // made (the trace began after it) is followed as none.
  bool Follow(const CEglAnalysisState& egl, CEs2AnalysisState& working);

  u32 context = 0;
  CKeyedPtrMap<u64, CEs2AnalysisState> saved;
};

// Copies what belongs to a context from `from` into `into`, whose objects stay.
void TakeContextParts(CEs2AnalysisState& into, const CEs2AnalysisState& from);
