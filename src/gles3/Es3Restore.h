#pragma once

class CEs2AnalysisState;

// The ES3 steps of the ES2/ES3 context-state restore. Both do nothing unless
// `target` or `current` saw an ES3 call. `target` is the state to push,
// `current` the one applied last.

// Before the object steps: takes away what the previous frame left bound that
// would steer the uploads (the pixel-unpack buffer).
void PrepareEs3Restore(const CEs2AnalysisState& target, const CEs2AnalysisState& current);

// After the vertex arrays: the ES3 binding points and objects of `target`.
void RestoreEs3State(CEs2AnalysisState& target, CEs2AnalysisState& current);
