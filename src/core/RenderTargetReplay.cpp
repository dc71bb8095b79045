// Bringing back, after a frame's state restore, the contents that earlier
// frames drew into the render targets the frame may read: the recorded
// ranges that drew them play again, each from the tracked state it ran under.
#include <GLES3/gl3.h>

#include <memory>
#include <vector>

#include "core/AnalysisPlayback.h"
#include "core/CallStates.h"
#include "core/Log.h"
#include "core/RenderTargetHistory.h"
#include "core/TraceModel.h"
#include "core/UnbuiltCall.h"
#include "gles1/Es1Restore.h"
#include "gles2/Es2Restore.h"
#include "model/ApiCall.h"

namespace {

bool RecordedError(const CApiCall* call) { return call->m_glError && call->m_glError->GetValue() != 0; }

STrackedStates Only(CEs1AnalysisState& s) { return {nullptr, &s, nullptr}; }
STrackedStates Only(CEs2AnalysisState& s) { return {nullptr, nullptr, &s}; }

// A tracked state walked forward through a frame's calls; ranges come in
// trace order, so the walk only goes back at a new frame.
template <typename State>
struct SStateWalk
{
    std::unique_ptr<State> state{new State()};
    u32 frame = 0;
    u32 call = 0;

    // The state before the call `index` (0-based), as loading tracked it.
    bool To(const CTraceModel& model, u32 index, State* CTraceFrame::*snapshot, ETrackedApi api)
    {
        const u32 number = model.GetFrameOfCall(index);
        const CTraceFrame* f = model.GetFrame(number);
        if (!f || !(f->*snapshot))
            return false;
        if (frame != number || call > index) {
            *state = *(f->*snapshot);
            frame = number;
            call = f->m_firstCall;
        }
        for (; call < index; ++call) {
            const CCallRecord* record = model.GetCall(call + 1);
            CApiCall* c = record ? record->m_call : nullptr;
            if (c && !RecordedError(c) && TrackedApiOf(c, true) == api)
                ApplyCallToState(c, Only(*state), true);
        }
        return true;
    }
};

// The host's record of a drawn image made to differ, so that the next restore
// specifies it again and what was drawn into it is gone. Immutable storage and
// the levels of 3D and array textures are made again only with `whole`: the
// texture's other images, or the level's other layers, go with them.
void ForgetContents(const SRenderTargetImage& id, bool whole, CEs1AnalysisState& es1, CEs2AnalysisState& es2)
{
    const u32 kNoSize = 0xFFFFFFFFu;
    if (id.renderbuffer) {
        if (id.es1) {
            if (CEs1RenderbufferRecord* rb = es1.renderbuffers.Find(id.name))
                rb->width = kNoSize;
        } else if (CEs2RenderbufferRecord* rb = es2.renderbuffers.Find(id.name)) {
            rb->width = kNoSize;
        }
        return;
    }
    // Records with pixels compare by them: the record is left without.
    if (id.es1) {
        CEs1LevelMap* levels = es1.textures.Find(id.name);
        if (CEs1TexLevelRecord* image = levels ? levels->Find(id.level) : nullptr) {
            CEs1TexLevelRecord blank;
            blank.texture = image->texture;
            blank.level = image->level;
            blank.width = kNoSize;
            *image = blank;
        }
        return;
    }
    if (CEs3StorageRecord* made = es2.es3.storages.Find(id.name)) {
        if (whole)
            made->width = kNoSize;
        return;
    }
    CEs2FaceMap* faces = es2.textures.Find(id.name);
    CEs2LevelMap* levels = faces ? faces->Find(id.face) : nullptr;
    CEs2TexImageRecord* image = levels ? levels->Find(id.level) : nullptr;
    if (image && !whole && (image->target == GL_TEXTURE_3D || image->target == GL_TEXTURE_2D_ARRAY))
        return;
    if (image) {
        CEs2TexImageRecord blank;
        blank.target = image->target;
        blank.bindTarget = image->bindTarget;
        blank.texture = image->texture;
        blank.level = image->level;
        blank.width = kNoSize;
        *image = blank;
    }
}

// The textures whose mipmaps the ranges make again from drawn levels: the
// restores leave their chains as those glGenerateMipmap calls made them.
std::vector<u32> ChainsMadeAgain(const std::vector<SRenderTargetRestart>& restarts)
{
    std::vector<u32> textures;
    for (const SRenderTargetRestart& r : restarts)
        if (!r.image.es1 && r.image.level == SRenderTargetImage::kMipmapChain)
            textures.push_back(r.image.name);
    return textures;
}

void KeepChains(const std::vector<u32>& textures, CEs2AnalysisState& s)
{
    for (u32 name : textures) {
        CEs2FaceMap* faces = s.textures.Find(name);
        CEs2LevelMap* levels = faces ? faces->Find(0) : nullptr;
        if (CEs2TexImageRecord* first = levels ? levels->Find(0) : nullptr)
            first->mipmapped = 0;
    }
}

}  // namespace

void CAnalysisPlayback::ForgetDrawnTargets()
{
    if (m_drawnSpans.empty() || !m_traceModel)
        return;
    std::vector<SRenderTargetImage> images;
    for (const auto& span : m_drawnSpans)
        m_traceModel->GetRenderTargets().DrawnIn(span.first, span.second, images);
    m_drawnSpans.clear();
    for (const SRenderTargetImage& id : images)
        ForgetContents(id, true, m_es1State, m_es2State);
}

void CAnalysisPlayback::RestoreRenderTargets(u32 frame)
{
    const CTraceFrame* f = m_traceModel->GetFrame(frame);
    if (!f || m_eglState.currentDisplay == 0)
        return;
    std::vector<const SRenderTargetRange*> ranges;
    std::vector<SRenderTargetRestart> restarts;
    m_traceModel->GetRenderTargets().Collect(f->m_firstCall, ranges, restarts);
    if (ranges.empty())
        return;
    const std::vector<u32> chains = ChainsMadeAgain(restarts);

    const u16 frame16 = static_cast<u16>(frame);
    SStateWalk<CEs1AnalysisState> es1;
    SStateWalk<CEs2AnalysisState> es2;
    bool usedEs1 = false, usedEs2 = false;
    u32 failed = 0;
    SetLogMuted(true);
    try {
        auto restart = restarts.begin();
        for (size_t k = 0; k < ranges.size(); ++k) {
            const SRenderTargetRange* r = ranges[k];
            // An image that starts over here is specified again by the restore below.
            for (; restart != restarts.end() && restart->range == k; ++restart)
                ForgetContents(restart->image, false, m_es1State, m_es2State);
            if (r->es1) {
                if (!es1.To(*m_traceModel, r->first, &CTraceFrame::m_es1, kTrackedEs1))
                    continue;
                SetEs1ContextState(*es1.state, frame16, m_es1State);
                m_es1State = *es1.state;
                usedEs1 = true;
            } else {
                if (!es2.To(*m_traceModel, r->first, &CTraceFrame::m_es2, kTrackedEs2))
                    continue;
                KeepChains(chains, *es2.state);
                SetEs2ContextState(*es2.state, frame16, m_es2State);
                m_es2State = *es2.state;
                usedEs2 = true;
            }
            m_drawnSpans.push_back({r->first, r->last});
            for (u32 i = r->first; i <= r->last; ++i) {
                CCallRecord* record = m_traceModel->GetCall(i + 1);
                if (!record || IsUnbuiltCall(record->m_call))
                    continue;
                bool played = false;
                try {
                    played = PlayCall(this, record, true);
                } catch (...) {
                }
                record->ReleaseCallInfo();
                if (!played)
                    ++failed;
                else if (!RecordedError(record->m_call))
                    ApplyCallToState(record->m_call, {&m_eglState, &m_es1State, &m_es2State}, true);
            }
        }
        // The frame's own state again; the drawn images are left as they are.
        if (usedEs1 && f->m_es1) {
            *es1.state = *f->m_es1;
            SetEs1ContextState(*es1.state, frame16, m_es1State);
            m_es1State = *es1.state;
        }
        if (usedEs2 && f->m_es2) {
            *es2.state = *f->m_es2;
            KeepChains(chains, *es2.state);
            SetEs2ContextState(*es2.state, frame16, m_es2State);
            m_es2State = *es2.state;
        }
    } catch (...) {
        ++failed;
    }
    SetLogMuted(false);
    if (failed != 0)
        LogMessage(FormatString("Frame %u: %u of the calls that draw its render targets' earlier contents failed.",
                                frame, failed)
                       .c_str());
}
