#pragma once
// The steps of the ES2 context-state restore and what they share. Internal to
// the restore's files.

#include <GLES3/gl3.h>

#include "core/Types.h"
#include "gl/Es2Host.h"
#include "gl/Es3Host.h"
#include "gl/GlRestoreSupport.h"

class CEs2AnalysisState;


// Reads the driver's error twice and prints what it reports; never stops.
void CheckContextStateError(const CEs2AnalysisState& state);

void RestoreEs2Shaders(CEs2AnalysisState& target, CEs2AnalysisState& current);
void RestoreEs2Programs(CEs2AnalysisState& target, CEs2AnalysisState& current);
void RestoreEs2Textures(CEs2AnalysisState& target, CEs2AnalysisState& current);
void RestoreEs2Buffers(CEs2AnalysisState& target, CEs2AnalysisState& current);
void RestoreEs2Framebuffers(CEs2AnalysisState& target, CEs2AnalysisState& current);
void RestoreEs2VertexArrays(CEs2AnalysisState& target, CEs2AnalysisState& current);

// Live names of recorded ones, generated and mapped when the maps hold none.
u32 GetOrGenLiveBuffer(const CEs2AnalysisState& state, u32 recorded);
u32 GetOrGenLiveRenderbuffer(const CEs2AnalysisState& state, u32 recorded);
u32 GetOrGenLiveFramebuffer(const CEs2AnalysisState& state, u32 recorded);
u32 GetOrGenLiveVertexArray(const CEs2AnalysisState& state, u32 recorded);
