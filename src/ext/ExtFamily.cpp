/*
 * Connects the extension records to the rest of the player through one table, g_extFamily. Its two
 * rows choose by API kind which functions get a call: one runs the call's own state hook, the
 * other turns framebuffer, draw, storage and delete calls into render-target history events. Both
 * observers first try the ids shared by ES1 and ES2 and then their own.
 */
#include "ext/ExtFamily.h"

#include "ext/ExtCall.h"
#include "ext/ExtCallFactory.h"
#include "ext/ExtCalls.h"
#include "ext/ExtPlayer.h"
#include "state/RenderTargetHistory.h"

namespace {

void ApplyOnEs1(CApiCall* call, const STrackedStates& states)
{
    // The cast is unchecked, so each class that the table's factory, CreateExtCall, builds must
    // derive from CExtCall.
    static_cast<CExtCall*>(call)->UpdateState(states.es1);
}

void ApplyOnEs2(CApiCall* call, const STrackedStates& states)
{
    static_cast<CExtCall*>(call)->UpdateState2(states.es2);
}

// The framebuffer-object calls, the same on both APIs.
template <typename State>
bool ObserveFramebufferObjects(CRenderTargetHistory& h, const CApiCall* call, u32 index, const State& s, bool es1)
{
    // True means the id was handled, which lets the caller skip its own switch.
    switch (call->m_id) {
    case 4022: {
        const auto& c = CallAs<CExt_glBindFramebufferOES_v1>(call);
        h.OnBind(es1, c.m_target.GetValue(), c.m_framebuffer.GetValue(), index);
        return true;
    }
    case 4026: case 4027:  // glFramebufferTexture2DOES, glFramebufferRenderbufferOES
        h.OnAttachmentsChanged(es1);
        return true;
    case 4002: case 4003:  // the multi-draws
        h.OnDraw(s, index);
        return true;
    case 4029:
        h.OnGenerateMipmap(s, CallAs<CExt_glGenerateMipmapOES_v1>(call).m_target.GetValue(), index);
        return true;
    case 4019:  // glRenderbufferStorageOES
        h.OnRenderbufferStorage(s, index);
        return true;
    case 4017: case 4023:  // glDeleteRenderbuffersOES, glDeleteFramebuffersOES
        h.OnDelete(s, index);
        return true;
    default:
        return false;
    }
}

void ObserveTargetsOnEs1(CRenderTargetHistory& h, const CApiCall* call, u32 index, const CEs1AnalysisState& s,
                         const CEs2AnalysisState&)
{
    if (ObserveFramebufferObjects(h, call, index, s, true))
        return;
    switch (call->m_id) {
    case 4081: case 4082: case 4083: case 4084: case 4085: case 4086: case 4087: case 4088:  // glDrawTex*OES
        h.OnDraw(s, index);
        return;
    default:
        return;
    }
}

void ObserveTargetsOnEs2(CRenderTargetHistory& h, const CApiCall* call, u32 index, const CEs1AnalysisState&,
                         const CEs2AnalysisState& s)
{
    if (ObserveFramebufferObjects(h, call, index, s, false))
        return;
    switch (call->m_id) {
    case 4090:  // glFramebufferTexture2DMultisample
        h.OnAttachmentsChanged(false);
        return;
    case 4188: case 4189:  // the instanced draws
        h.OnDraw(s, index);
        return;
    case 4089:  // glRenderbufferStorageMultisample
        h.OnRenderbufferStorage(s, index);
        return;
    default:
        return;
    }
}

}  // namespace

// The first number of a row is the kind CExtCall derives: 3 for a call recorded on API 1, 5 for
// API 2. A call recorded on EGL has kind 0 and matches neither row.
const SCallFamily g_extFamily = {
    {4001, 4239}, {4001, 4090}, CreateExtCall, PlayExtCall, GetExtCallName, GetExtCallTraits,
    {{3, kTrackedEs1, true, ApplyOnEs1, ObserveTargetsOnEs1}, {5, kTrackedEs2, true, ApplyOnEs2, ObserveTargetsOnEs2}},
    nullptr, nullptr, nullptr, nullptr,
};
