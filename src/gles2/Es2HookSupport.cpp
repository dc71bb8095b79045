/*
 * Small lookups for the ES2 state hooks. Es2ImageTexture only narrows the target and leaves the
 * reading to Es2ActiveBinding; the record getters insert on first use.
 */
#include "gles2/Es2HookSupport.h"

#include "core/Trace.h"
#include "gles2/Es2Host.h"
#include "model/ApiCall.h"
#include "state/Es2AnalysisState.h"

bool Es2RecordedWithData(const CApiCall& call) { return call.m_trace && call.m_trace->IsRecordedWithData(); }

u32 Es2ActiveBinding(const CEs2AnalysisState* state, u32 target)
{
    // A negative unit is caught before the cast, which would turn -1 into 4294967295.
    const i32 unit = state->ActiveUnit();
    const u32* binding = unit < 0 ? nullptr : state->GetTextureBinding(target, static_cast<u32>(unit));
    return binding ? *binding : 0;
}

u32 Es2ImageTexture(const CEs2AnalysisState* state, u32 target)
{
    if (target == GL_TEXTURE_2D)
        return Es2ActiveBinding(state, GL_TEXTURE_2D);
    // The six cube face enums are consecutive, from +X to -Z.
    if (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z)
        return Es2ActiveBinding(state, GL_TEXTURE_CUBE_MAP);
    return 0;
}

CEs2VertexArrayRecord* Es2BoundVertexArray(CEs2AnalysisState* state)
{
    // The record may be new, so its name is written on every call.
    CEs2VertexArrayRecord* record = state->vertexArrays.GetOrInsert(state->boundVertexArray);
    record->name = state->boundVertexArray;
    return record;
}

CEs2ShaderRecord* Es2ShaderEntry(CEs2AnalysisState* state, u32 shader)
{
    CEs2ShaderRecord* record = state->shaders.GetOrInsert(shader);
    record->shader = shader;
    return record;
}
