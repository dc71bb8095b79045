/*
 * Binds the ES1 calls into one table through which the player creates, plays and names them,
 * applies them to tracked state and reports their effect on render targets. The state hooks cast
 * the base call straight to an ES1 class, so they must be handed calls of this family only.
 */
#include "gles1/Es1Family.h"

#include "gl/Es1ObjectMaps.h"
#include "gles1/Es1Call.h"
#include "gles1/Es1CallFactory.h"
#include "gles1/Es1Calls.h"
#include "gles1/Es1Player.h"
#include "state/RenderTargetHistory.h"

namespace {

void Apply(CApiCall* call, const STrackedStates& states) { static_cast<CEs1Call*>(call)->UpdateState(states.es1); }

void ObserveTargets(CRenderTargetHistory& h, const CApiCall* call, u32 index, const CEs1AnalysisState& s,
                    const CEs2AnalysisState&)
{
    // The ID alone decides which class the call is read as, so each case must name the class that
    // carries that ID. The true variants are the sub-image calls, which update part of a texture
    // instead of defining it.
    switch (call->m_id) {
    case 3009:
        h.OnClear(s, CallAs<CEs1_glClear_v1>(call).m_mask.GetValue(), index);
        return;
    case 3036: case 3037:
        h.OnDraw(s, index);
        return;
    case 3025: ObserveCopyTexImageCall<false, CEs1_glCopyTexImage2D_v1>(h, call, s, index); return;
    case 3026: ObserveCopyTexImageCall<true, CEs1_glCopyTexSubImage2D_v1>(h, call, s, index); return;
    case 3133: ObserveTexImageCall<CEs1_glTexImage2D_v1>(h, call, s, false, index); return;
    case 3023: ObserveTexImageCall<CEs1_glCompressedTexImage2D_v1>(h, call, s, false, index); return;
    case 3140: ObserveTexImageCall<CEs1_glTexSubImage2D_v1>(h, call, s, true, index); return;
    case 3024: ObserveTexImageCall<CEs1_glCompressedTexSubImage2D_v1>(h, call, s, true, index); return;
    case 3029:  // glDeleteTextures
        h.OnDelete(s, index);
        return;
    default:
        return;
    }
}

// Making the maps' handle maps recorded 0 to live 0 (buffers, framebuffers, renderbuffers).
void Made() { const CEs1ObjectMaps maps; }

void Forget() { CEs1ObjectMaps::Reset(); }

}  // namespace

const SCallFamily g_es1Family = {
    {3001, 3145}, {3001, 3145}, CreateEs1Call, PlayEs1Call, GetEs1CallName, GetEs1CallTraits,
    {{2, kTrackedEs1, false, Apply, ObserveTargets}, {}}, Made, Forget, Forget, nullptr,
};
