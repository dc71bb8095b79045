#pragma once
// What the ES2 state hooks share: the trace's data flag, and the records and
// bindings that several groups of calls address. Bindings are read through
// the state's checked lookups only.

#include "core/Types.h"

class CApiCall;
class CEs2AnalysisState;
struct CEs2ShaderRecord;
struct CEs2VertexArrayRecord;

// The call's trace carries client data (arrays, blocks, strings).
bool Es2RecordedWithData(const CApiCall& call);

// Binding of target (GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D,
// GL_TEXTURE_2D_ARRAY) on the active unit; 0 for another target, or when the
// active texture names no unit of the tables.
u32 Es2ActiveBinding(const CEs2AnalysisState* state, u32 target);

// The texture a 2D image call on target fills: the GL_TEXTURE_2D binding, or
// the cube-map binding for a cube face; 0 for any other target.
u32 Es2ImageTexture(const CEs2AnalysisState* state, u32 target);

// The record of the bound vertex array, which the buffer and attribute calls
// address (made when absent).
CEs2VertexArrayRecord* Es2BoundVertexArray(CEs2AnalysisState* state);

// A shader that a call names before it was created enters under its own name.
CEs2ShaderRecord* Es2ShaderEntry(CEs2AnalysisState* state, u32 shader);
