// The ES2 context-state restore: the object steps in their order, then every
// piece of fixed-function state and the viewport of the target state.
#include "gles2/Es2Restore.h"

#include <vector>

#include "core/DulmString.h"
#include "core/Log.h"
#include "gl/Es2ObjectMaps.h"
#include "gles2/Es2RestoreSteps.h"
#include "state/Es2AnalysisState.h"

namespace {

// The loop below gives its entries the one tracked value `generateMipmapHint`, so another hint
// added here would get that value too.
const GLenum kHintTable[] = {GL_GENERATE_MIPMAP_HINT};

// Pushes the target's values without comparing them with the current state. It has to follow the
// object steps, which disturb some of them: the texture upload sets GL_UNPACK_ALIGNMENT per image,
// and the value written here is the one that stays.
void RestoreFixedFunctionState(const CEs2AnalysisState& t)
{
    SEs2Host* h = GetEs2Host();
    GX_RESTORE_CALL(h, glBlendEquationSeparate, t.blendEquationRGB, t.blendEquationAlpha);
    // `enabled` and `kEnableTable` share their index. Each capability is switched on or off
    // explicitly, so nothing is left over from the state before the seek.
    for (u32 i = 0; i < CEs2AnalysisState::kEnableCount; ++i) {
        if (t.enabled[i])
            GX_RESTORE_CALL(h, glEnable, CEs2AnalysisState::kEnableTable[i]);
        else
            GX_RESTORE_CALL(h, glDisable, CEs2AnalysisState::kEnableTable[i]);
    }
    CheckContextStateError(t);
    GX_RESTORE_CALL(h, glBlendFuncSeparate, t.blendFunc[0], t.blendFunc[1], t.blendFunc[2], t.blendFunc[3]);
    GX_RESTORE_CALL(h, glBlendColor, t.blendColor[0], t.blendColor[1], t.blendColor[2], t.blendColor[3]);
    GX_RESTORE_CALL(h, glClearColor, t.clearColor[0], t.clearColor[1], t.clearColor[2], t.clearColor[3]);
    GX_RESTORE_CALL(h, glClearDepthf, t.clearDepth);
    GX_RESTORE_CALL(h, glClearStencil, t.clearStencil);
    GX_RESTORE_CALL(h, glColorMask, t.colorMask[0], t.colorMask[1], t.colorMask[2], t.colorMask[3]);
    GX_RESTORE_CALL(h, glCullFace, t.cullFace);
    GX_RESTORE_CALL(h, glDepthFunc, t.depthFunc);
    GX_RESTORE_CALL(h, glDepthMask, t.depthMask);
    GX_RESTORE_CALL(h, glDepthRangef, t.depthRange[0], t.depthRange[1]);
    CheckContextStateError(t);
    GX_RESTORE_CALL(h, glFrontFace, t.frontFace);
    for (GLenum hint : kHintTable)
        GX_RESTORE_CALL(h, glHint, hint, t.generateMipmapHint);
    GX_RESTORE_CALL(h, glPixelStorei, GL_PACK_ALIGNMENT, static_cast<GLint>(t.packAlignment));
    GX_RESTORE_CALL(h, glPixelStorei, GL_UNPACK_ALIGNMENT, static_cast<GLint>(t.unpackAlignment));
    GX_RESTORE_CALL(h, glPolygonOffset, t.polygonOffset[0], t.polygonOffset[1]);
    GX_RESTORE_CALL(h, glSampleCoverage, t.sampleCoverageValue, t.sampleCoverageInvert);
    // A box of four zeros is not pushed and the live scissor stays; {0, 0, 640, 480} is.
    if (t.scissor[0] || t.scissor[1] || t.scissor[2] || t.scissor[3])
        GX_RESTORE_CALL(h, glScissor, t.scissor[0], t.scissor[1], t.scissor[2], t.scissor[3]);
    // Index 0 is front and 1 is back, the order the stencil arrays of the state are read in.
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (u32 f = 0; f < 2; ++f)
        GX_RESTORE_CALL(h, glStencilFuncSeparate, faces[f], t.stencilFunc[f], t.stencilRef[f], t.stencilValueMask[f]);
    for (u32 f = 0; f < 2; ++f)
        GX_RESTORE_CALL(h, glStencilMaskSeparate, faces[f], t.stencilWriteMask[f]);
    for (u32 f = 0; f < 2; ++f)
        GX_RESTORE_CALL(h, glStencilOpSeparate, faces[f], t.stencilFail[f], t.stencilPassDepthFail[f],
                        t.stencilPassDepthPass[f]);
    // Whatever framebuffer is bound: the first draw rescales a window's
    // viewport to the live surface, as after the trace's own glViewport.
    if (t.viewport[2] || t.viewport[3]) {
        GX_RESTORE_CALL(h, glViewport, t.viewport[0], t.viewport[1], t.viewport[2], t.viewport[3]);
        // Tells the player that the viewport is one it has not rescaled yet.
        CEs2ObjectMaps::ViewportChanged() = 1;
    }
    CheckContextStateError(t);
}

// Fences are not made again: those of earlier frames are known to the player
// as passed, by the handles named and the fences not named yet.
void RestoreSyncs(const CEs2AnalysisState& t)
{
    // The recorded handles go over as one flat array with its count. On a context without ES3 the
    // delete function passed along is null.
    std::vector<u32> handles;
    for (i32 i = 0; i < t.syncs.GetCount(); ++i)
        handles.push_back(t.syncs.KeyAt(i));
    CEs2ObjectMaps::RestoreSyncs(handles.data(), static_cast<u32>(handles.size()), t.unnamedFences,
                                 HasEs3Host() ? GetEs3Host()->glDeleteSync : nullptr);
}

}  // namespace

// Reads up to two pending errors, so that they are logged close to the step that raised them and
// not taken for a later one's. It only logs; the restore goes on. The host itself must exist, as
// it is not tested.
void CheckContextStateError(const CEs2AnalysisState&)
{
    SEs2Host* host = GetEs2Host();
    if (!host->glGetError)
        return;
    for (int i = 0; i < 2; ++i) {
        const GLenum error = host->glGetError();
        if (error != GL_NO_ERROR)
            LogMessage(FormatString("OGLES2 Error Code  0x%lx, Setting ContextState\n",
                                    static_cast<unsigned long>(error))
                           .c_str());
    }
}

// The order matters. The shader step may erase programs from `current`, so programs follow it;
// framebuffers attach textures by live name, so textures come first; the vertex-array step settles
// the buffer bindings that the buffer uploads disturb. Both states can be changed on the way, so
// neither is a plain input.
void SetEs2ContextState(CEs2AnalysisState& target, u16 frame, CEs2AnalysisState& current)
{
    (void)frame;
    CEs2ObjectMaps::LoadEs2Extensions();
    CheckContextStateError(target);
    g_es3RestoreSteps.prepare(target, current);
    RestoreEs2Shaders(target, current);
    CheckContextStateError(target);
    RestoreEs2Programs(target, current);
    CheckContextStateError(target);
    RestoreEs2Textures(target, current);
    CheckContextStateError(target);
    RestoreEs2Buffers(target, current);
    CheckContextStateError(target);
    RestoreEs2Framebuffers(target, current);
    CheckContextStateError(target);
    RestoreEs2VertexArrays(target, current);
    CheckContextStateError(target);
    g_es3RestoreSteps.restore(target, current);
    RestoreSyncs(target);
    RestoreFixedFunctionState(target);
}
