#pragma once
// The steps of the ES2 context-state restore and what they share. Internal to
// the restore's files.

#include <GLES3/gl3.h>

#include "core/Types.h"
#include "gles2/Es2Host.h"
#include "gles2/GlRestoreSupport.h"

class CEs2AnalysisState;

// The OpenGL ES 3.0 entry points the restore needs, looked up in the ES2
// library like the host table's optional names.
// TODO(es3-host): replace by the ES3 host table once it exists.
struct SEs3RestoreEntries
{
    PFNGLTEXIMAGE3DPROC glTexImage3D = nullptr;
    PFNGLDRAWBUFFERSPROC glDrawBuffers = nullptr;
    PFNGLBINDVERTEXARRAYPROC glBindVertexArray = nullptr;
    PFNGLGENVERTEXARRAYSPROC glGenVertexArrays = nullptr;
};
const SEs3RestoreEntries* GetEs3RestoreEntries();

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
