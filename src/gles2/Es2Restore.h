#pragma once

#include "core/Types.h"

class CEs2AnalysisState;
class CEs2TexImageRecord;
struct CEs2UniformRecord;
struct CEs2VertexAttribRecord;

// Pushes the tracked OpenGL ES 2.0/3.0 state `target` into the live context,
// given `current`, the state applied last. `frame` is not used. Called by
// frame seeking after the EGL restore, only with a current display.
void SetEs2ContextState(CEs2AnalysisState& target, u16 frame, CEs2AnalysisState& current);

// What ES3 adds to the restore of the shared ES2/ES3 context (gles3/Es3Restore.h
// says what each step does). ES3 builds on ES2, so the list of families hands
// its steps to the ES2 restore, which names no ES3 code.
struct SEs3RestoreSteps
{
    void (*prepare)(const CEs2AnalysisState& target, const CEs2AnalysisState& current);
    void (*restore)(CEs2AnalysisState& target, CEs2AnalysisState& current);
    bool (*storage)(const CEs2AnalysisState& target, const CEs2AnalysisState& current, u32 texture);
    bool (*uploadStorageImage)(const CEs2AnalysisState& target, const CEs2TexImageRecord& image);
    bool (*attribArray)(const CEs2AnalysisState& target, const CEs2AnalysisState& current, u32 index,
                        const CEs2VertexAttribRecord& attrib, const void* pointer);
    bool (*uniformValue)(i32 location, const CEs2UniformRecord& uniform);
};
extern const SEs3RestoreSteps g_es3RestoreSteps;
