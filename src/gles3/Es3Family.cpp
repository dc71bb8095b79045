/*
 * Describes the ES3 calls to the rest of the program through one table of ID ranges and functions.
 * Playing goes through PlayEs3Call, while analysis has two hooks: Apply updates the ES2 state that
 * ES3 shares, and ObserveTargets tells the render-target history of draws, clears, blits and image
 * changes. The call ID picks the class a call is cast to, so each case must agree with the class
 * built for that ID.
 */
#include "gles3/Es3Family.h"

#include "gles3/Es3Call.h"
#include "gles3/Es3CallFactory.h"
#include "gles3/Es3Calls.h"
#include "gles3/Es3Player.h"
#include "state/RenderTargetHistory.h"

namespace {

void Apply(CApiCall* call, const STrackedStates& states) { static_cast<CEs3Call*>(call)->UpdateState(states.es2); }

// The clears are separate classes with like-named fields, hence the template. The clear values are
// not passed on.
template <typename Call>
void ClearBuffer(CRenderTargetHistory& h, const CApiCall* call, u32 index, const CEs2AnalysisState& s)
{
    const Call& c = CallAs<Call>(call);
    h.OnClearBuffer(s, c.m_buffer.GetValue(), c.m_drawbuffer.GetValue(), index);
}

void ObserveTargets(CRenderTargetHistory& h, const CApiCall* call, u32 index, const CEs1AnalysisState&,
                    const CEs2AnalysisState& s)
{
    switch (call->m_id) {
    case 5168:  // glFramebufferTextureLayer
        h.OnAttachmentsChanged(false);
        return;
    case 5199: ClearBuffer<CEs3_glClearBufferiv_v1>(h, call, index, s); return;
    case 5200: ClearBuffer<CEs3_glClearBufferuiv_v1>(h, call, index, s); return;
    case 5201: ClearBuffer<CEs3_glClearBufferfv_v1>(h, call, index, s); return;
    case 5202: ClearBuffer<CEs3_glClearBufferfi_v1>(h, call, index, s); return;
    case 5144: case 5211: case 5212:  // glDrawRangeElements, the instanced draws
        h.OnDraw(s, index);
        return;
    case 5166: {
        const auto& c = CallAs<CEs3_glBlitFramebuffer_v1>(call);
        // Two corners, not an origin and a size. GL lets X0 exceed X1 for a mirrored blit, and
        // they are handed on unsorted.
        const i32 dst[4] = {c.m_dstX0.GetValue(), c.m_dstY0.GetValue(), c.m_dstX1.GetValue(), c.m_dstY1.GetValue()};
        h.OnBlit(s, c.m_mask.GetValue(), dst, index);
        return;
    }
    case 5145: {
        const auto& c = CallAs<CEs3_glTexImage3D_v1>(call);
        h.OnTexImage3D(s, c.m_target.GetValue(), static_cast<u32>(c.m_level.GetValue()), index);
        return;
    }
    case 5146: {
        const auto& c = CallAs<CEs3_glTexSubImage3D_v1>(call);
        // The slices written go along: zoffset 4 with depth 2 means slices 4 and 5.
        h.OnTexSubImage3D(s, c.m_target.GetValue(), static_cast<u32>(c.m_level.GetValue()), c.m_zoffset.GetValue(),
                          c.m_depth.GetValue(), index);
        return;
    }
    case 5244:
        h.OnTexStorage(s, CallAs<CEs3_glTexStorage2D_v1>(call).m_target.GetValue(), index);
        return;
    case 5245:
        h.OnTexStorage(s, CallAs<CEs3_glTexStorage3D_v1>(call).m_target.GetValue(), index);
        return;
    case 5167:  // glRenderbufferStorageMultisample
        h.OnRenderbufferStorage(s, index);
        return;
    default:
        return;
    }
}

}  // namespace

// Filled by position, so the order must match SCallFamily. The 4 is the API kind that CEs3Call's
// constructor stores.
const SCallFamily g_es3Family = {
    {5001, 5246}, {5001, 5246}, CreateEs3Call, PlayEs3Call, GetEs3CallName, GetEs3CallTraits,
    {{4, kTrackedEs2, false, Apply, ObserveTargets}, {}}, nullptr, nullptr, nullptr, nullptr,
};
