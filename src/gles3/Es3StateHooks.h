#pragma once

#include "core/Types.h"

class CEs2AnalysisState;

// What the ES2 hooks ask of the ES3 state: the binding points of the ES3
// buffer targets (GL_UNIFORM_BUFFER, the copy, pixel and transform-feedback
// targets), the ES3 capabilities and pixel-store names.

// glBindBuffer on an ES3 target; false for a target that is not one.
bool Es3BindBuffer(CEs2AnalysisState* state, u32 target, u32 buffer);
// The buffer bound to an ES3 target; false for a target that is not one.
bool Es3TargetBuffer(const CEs2AnalysisState* state, u32 target, u32* buffer);
// A deleted buffer leaves every ES3 binding point that held it.
void Es3ForgetBuffer(CEs2AnalysisState* state, u32 buffer);

// glEnable/glDisable of an ES3 capability; false for another one.
bool Es3SetEnabled(CEs2AnalysisState* state, u32 cap, u8 value);
// glPixelStorei of an ES3 pack name; false for another one.
bool Es3PixelStore(CEs2AnalysisState* state, u32 pname, i32 value);
