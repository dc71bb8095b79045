#pragma once

#include "core/Types.h"

class CEs2AnalysisState;

// What the ES2 buffer hooks ask of the ES3 binding points (GL_UNIFORM_BUFFER,
// the copy, pixel and transform-feedback targets).

// glBindBuffer on an ES3 target; false for a target that is not one.
bool Es3BindBuffer(CEs2AnalysisState* state, u32 target, u32 buffer);
// The buffer bound to an ES3 target; false for a target that is not one.
bool Es3TargetBuffer(const CEs2AnalysisState* state, u32 target, u32* buffer);
// A deleted buffer leaves every ES3 binding point that held it.
void Es3ForgetBuffer(CEs2AnalysisState* state, u32 buffer);
