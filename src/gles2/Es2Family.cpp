/*
 * Gathers the ES2 calls into one table of function pointers, through which shared code creates,
 * plays, names and tracks them. Apply advances the ES2 part of the tracked states by one call.
 * ObserveTargets turns the calls that touch framebuffers or textures into events for the render
 * target history, passing along the ES2 state it is given.
 */
#include "gles2/Es2Family.h"

#include "gl/Es2ObjectMaps.h"
#include "gles2/Es2Call.h"
#include "gles2/Es2CallFactory.h"
#include "gles2/Es2Calls.h"
#include "gles2/Es2Player.h"
#include "state/RenderTargetHistory.h"

namespace {

// The cast is unchecked, so the call must be one of this family's, derived from CEs2Call.
void Apply(CApiCall* call, const STrackedStates& states) { static_cast<CEs2Call*>(call)->UpdateState(states.es2); }

void ObserveTargets(CRenderTargetHistory& h, const CApiCall* call, u32 index, const CEs1AnalysisState&,
                    const CEs2AnalysisState& s)
{
    // The id alone selects the record class: a case label and its CallAs type have to change
    // together.
    switch (call->m_id) {
    case 2005: {
        const auto& c = CallAs<CEs2_glBindFramebuffer_v1>(call);
        h.OnBind(false, c.m_target.GetValue(), c.m_framebuffer.GetValue(), index);
        return;
    }
    case 2047: case 2048:  // glFramebufferRenderbuffer, glFramebufferTexture2D
        h.OnAttachmentsChanged(false);
        return;
    case 2016:
        h.OnClear(s, CallAs<CEs2_glClear_v1>(call).m_mask.GetValue(), index);
        return;
    case 2041: case 2042:
        h.OnDraw(s, index);
        return;
    case 2024: ObserveCopyTexImageCall<false, CEs2_glCopyTexImage2D_v1>(h, call, s, index); return;
    case 2025: ObserveCopyTexImageCall<true, CEs2_glCopyTexSubImage2D_v1>(h, call, s, index); return;
    // The bool is false when a call specifies a whole image and true when it updates part of one.
    case 2106: ObserveTexImageCall<CEs2_glTexImage2D_v1>(h, call, s, false, index); return;
    case 2022: ObserveTexImageCall<CEs2_glCompressedTexImage2D_v1>(h, call, s, false, index); return;
    case 2111: ObserveTexImageCall<CEs2_glTexSubImage2D_v1>(h, call, s, true, index); return;
    case 2023: ObserveTexImageCall<CEs2_glCompressedTexSubImage2D_v1>(h, call, s, true, index); return;
    case 2051:
        h.OnGenerateMipmap(s, CallAs<CEs2_glGenerateMipmap_v1>(call).m_target.GetValue(), index);
        return;
    case 2095:  // glRenderbufferStorage
        h.OnRenderbufferStorage(s, index);
        return;
    case 2030: case 2031: case 2033:  // glDeleteFramebuffers, glDeleteTextures, glDeleteRenderbuffers
        h.OnDelete(s, index);
        return;
    default:
        return;
    }
}

// ES3 shares these maps.
void Forget() { CEs2ObjectMaps::Reset(); }

}  // namespace

// The initialisers go by position, so they must follow the member order of SCallFamily.
const SCallFamily g_es2Family = {
    {2001, 2142}, {2001, 2142}, CreateEs2Call, PlayEs2Call, GetEs2CallName, GetEs2CallTraits,
    {{4, kTrackedEs2, false, Apply, ObserveTargets}, {}}, nullptr, Forget, Forget, nullptr,
};
