// Bringing back, after a frame's state restore, the contents that earlier
// frames drew into the render targets the frame may read: the recorded
// ranges that drew them play again, each from the tracked state it ran under.
#include <GLES3/gl3.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/AnalysisPlayback.h"
#include "core/CallFamily.h"
#include "core/CallStates.h"
#include "core/Log.h"
#include "core/TraceModel.h"
#include "core/UnbuiltCall.h"
#include "gl/Es2Host.h"
#include "model/ApiCall.h"
#include "state/RenderTargetHistory.h"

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

// Chains shorter than this replay whole: probing costs about two ranges.
const size_t kProbedChain = 4;
// Ranges probed per chain, newest first.
const size_t kProbesPerChain = 2;

bool SameImage(const SRenderTargetImage& a, const SRenderTargetImage& b)
{
    return a.es1 == b.es1 && a.renderbuffer == b.renderbuffer && a.name == b.name && a.face == b.face &&
           a.level == b.level && a.layer == b.layer;
}

bool Contains(const CDulmString& text, const char* word)
{
    return text.find(word, 0, static_cast<u32>(std::strlen(word))) != CDulmString::npos;
}

// Whether what the draws under `s` write into colour attachment 0 of its
// framebuffer, `image` and nothing else, depends on neither the pixels there
// nor on what textures hold: no blending, no depth or stencil test, no
// coverage from samples, and shaders that can neither discard fragments nor
// fetch textures for positions (also none spelt through the preprocessor).
bool DrawsPlainly(const CEs2AnalysisState& s, const SRenderTargetImage& image)
{
    for (u32 cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE}) {
        const i32 at = CEs2AnalysisState::EnableIndex(cap);
        if (at < 0 || s.enabled[at] != 0)
            return false;
    }
    const CEs2FramebufferRecord* fb = s.boundFramebuffer ? s.framebuffers.Find(s.boundFramebuffer) : nullptr;
    if (!fb || fb->colorCount < 1 || fb->samples != 0)
        return false;
    for (i32 c = 1; c < fb->colorCount; ++c)
        if (fb->colors[c].objectType != 0)
            return false;
    const CEs2AttachmentRecord& a = fb->colors[0];
    if (a.objectType != (image.renderbuffer ? GL_RENDERBUFFER : GL_TEXTURE) || a.object != image.name ||
        (!image.renderbuffer && (a.level != image.level || CEs2AnalysisState::FaceIndex(a.textarget) != image.face ||
                                 (a.layered ? a.layer : 0) != image.layer)))
        return false;
    const CEs2ShaderRecord* vs = s.shaders.Find(s.currentProgram.vertexShader);
    const CEs2ShaderRecord* fs = s.shaders.Find(s.currentProgram.fragmentShader);
    if (s.currentProgram.program == 0 || !vs || !fs || vs->source.size() == 0 || fs->source.size() == 0)
        return false;
    return !Contains(fs->source, "discard") && !Contains(vs->source, "sampler") && !Contains(fs->source, "##") &&
           !Contains(vs->source, "##");
}

// Width and height of a drawn ES2 image as its record gives them.
bool ImageSize(const CEs2AnalysisState& s, const SRenderTargetImage& id, u32& w, u32& h)
{
    w = h = 0;
    if (id.es1)
        return false;
    if (id.renderbuffer) {
        const CEs2RenderbufferRecord* rb = s.renderbuffers.Find(id.name);
        if (!rb || rb->samples != 0)
            return false;
        w = rb->width;
        h = rb->height;
    } else {
        const CEs2FaceMap* faces = s.textures.Find(id.name);
        const CEs2LevelMap* levels = faces ? faces->Find(id.face) : nullptr;
        const CEs2TexImageRecord* image = levels ? levels->Find(id.level) : nullptr;
        if (!image || image->target == GL_TEXTURE_3D || image->target == GL_TEXTURE_2D_ARRAY)
            return false;
        w = image->width;
        h = image->height;
    }
    return w > 0 && h > 0 && w <= 4096 && h <= 4096;
}

// The host's table when it has every entry point a probe calls.
SEs2Host* ProbingHost()
{
    SEs2Host* gl = nullptr;
    try {
        gl = GetEs2Host();
    } catch (...) {
        return nullptr;
    }
    const bool all = gl && gl->glGetFloatv && gl->glGetBooleanv && gl->glGetIntegerv && gl->glIsEnabled &&
                     gl->glEnable && gl->glDisable && gl->glColorMask && gl->glClearColor && gl->glClear &&
                     gl->glReadPixels && gl->glGetError;
    return all ? gl : nullptr;
}

// The host's draw framebuffer cleared to `value` (no scissor, every channel),
// its clear state then put back as it was.
void ClearTo(SEs2Host& gl, float value)
{
    GLfloat colour[4] = {0, 0, 0, 0};
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    gl.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean scissor = gl.glIsEnabled(GL_SCISSOR_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(value, value, value, value);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glClearColor(colour[0], colour[1], colour[2], colour[3]);
    gl.glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor)
        gl.glEnable(GL_SCISSOR_TEST);
}

// The host's draw framebuffer read back as RGBA bytes, rows packed at the
// pack alignment; false on any error or a pack state the read could not use.
bool ReadBack(SEs2Host& gl, u32 w, u32 h, std::vector<u8>& pixels, u8 fill)
{
    const GLenum kPackRowLength = 0x0D02, kPackSkipRows = 0x0D03, kPackSkipPixels = 0x0D04;
    const GLenum kPixelPackBufferBinding = 0x88ED, kReadBuffer = 0x0C02, kColorAttachment0 = 0x8CE0;
    GLint alignment = 4, packed[4] = {0, 0, 0, 0}, readBuffer = 0;
    gl.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Absent on ES2 contexts: the error leaves the zeroes.
    gl.glGetIntegerv(kPackRowLength, &packed[0]);
    gl.glGetIntegerv(kPackSkipRows, &packed[1]);
    gl.glGetIntegerv(kPackSkipPixels, &packed[2]);
    gl.glGetIntegerv(kPixelPackBufferBinding, &packed[3]);
    gl.glGetIntegerv(kReadBuffer, &readBuffer);
    GLint drawn = 0, read = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawn);
    read = drawn;
    gl.glGetIntegerv(0x8CAA, &read);  // GL_READ_FRAMEBUFFER_BINDING
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    if (drawn != read || packed[0] || packed[1] || packed[2] || packed[3] || (readBuffer != 0 && readBuffer != kColorAttachment0) ||
        (alignment != 1 && alignment != 2 && alignment != 4 && alignment != 8))
        return false;
    const size_t row = (static_cast<size_t>(w) * 4 + alignment - 1) / alignment * alignment;
    pixels.assign(row * h, fill);
    gl.glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    bool ok = true;
    while (gl.glGetError() != GL_NO_ERROR)
        ok = false;
    // Padding at the row ends is left as filled: the same in both reads.
    for (size_t y = 0; ok && y < h; ++y)
        std::memset(pixels.data() + y * row + static_cast<size_t>(w) * 4, 0, row - static_cast<size_t>(w) * 4);
    return ok;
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
    const CRenderTargetHistory& history = m_traceModel->GetRenderTargets();
    std::vector<const SRenderTargetRange*> ranges;
    std::vector<SRenderTargetRestart> restarts;
    history.Collect(f->m_firstCall, ranges, restarts);
    if (ranges.empty())
        return;
    std::vector<u32> chains = ChainsMadeAgain(restarts);

    const u16 frame16 = static_cast<u16>(frame);
    SStateWalk<CEs1AnalysisState> es1;
    SStateWalk<CEs2AnalysisState> es2;
    bool usedEs1 = false, usedEs2 = false;
    u32 failed = 0;
    // The tracked state at the range's first call, restored.
    auto restoreTo = [&](const SRenderTargetRange& r) {
        if (r.es1) {
            if (!es1.To(*m_traceModel, r.first, &CTraceFrame::m_es1, kTrackedEs1))
                return false;
            g_stateRestore.es1(*es1.state, frame16, m_es1State);
            m_es1State = *es1.state;
            usedEs1 = true;
        } else {
            if (!es2.To(*m_traceModel, r.first, &CTraceFrame::m_es2, kTrackedEs2))
                return false;
            KeepChains(chains, *es2.state);
            g_stateRestore.es2(*es2.state, frame16, m_es2State);
            m_es2State = *es2.state;
            usedEs2 = true;
        }
        return true;
    };
    // The range's calls played and tracked.
    auto playCalls = [&](const SRenderTargetRange& r) {
        m_drawnSpans.push_back({r.first, r.last});
        for (u32 i = r.first; i <= r.last; ++i) {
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
    };
    // Whether the range leaves every pixel and channel of `image` as it would
    // whatever the image held before: played twice over opposite colours, it
    // reads back the same. Only for ranges whose draws cannot depend on the
    // pixels there (see DrawsPlainly) and that write no other image.
    std::vector<u8> dark, light;
    std::vector<SRenderTargetImage> drawn;
    SStateWalk<CEs2AnalysisState> look;
    SEs2Host* gl = nullptr;
    auto overwrites = [&](const SRenderTargetRange& r, const SRenderTargetImage& image) {
        drawn.clear();
        history.DrawnIn(r.first, r.last, drawn);
        if (r.es1 || drawn.size() != 1 || !SameImage(drawn[0], image))
            return false;
        for (u32 i = r.first; i <= r.last; ++i)
            if (!look.To(*m_traceModel, i, &CTraceFrame::m_es2, kTrackedEs2) || !DrawsPlainly(*look.state, image))
                return false;
        u32 w = 0, h = 0;
        if (!look.To(*m_traceModel, r.first, &CTraceFrame::m_es2, kTrackedEs2) || !ImageSize(*look.state, image, w, h))
            return false;
        // Failures count once, when the range plays for real.
        const u32 before = failed;
        bool read = false;
        if (restoreTo(r)) {
            ClearTo(*gl, 0.0f);
            playCalls(r);
            read = ReadBack(*gl, w, h, dark, 0x00) && restoreTo(r);
        }
        if (read) {
            ClearTo(*gl, 1.0f);
            playCalls(r);
            read = ReadBack(*gl, w, h, light, 0xFF);
        }
        const bool clean = failed == before;
        failed = before;
        return read && clean && dark == light;
    };
    SetLogMuted(true);
    try {
        std::vector<SRenderTargetStart> starts;
        std::vector<SRenderTargetChain> longChains;
        history.Chains(f->m_firstCall, kProbedChain, longChains);
        if (!longChains.empty() && chains.empty())
            gl = ProbingHost();
        for (size_t c = 0; gl && c < longChains.size(); ++c) {
            const std::vector<u32>& own = longChains[c].ranges;
            for (size_t k = 0; k < kProbesPerChain && k < own.size(); ++k) {
                const u32 id = own[own.size() - 1 - k];
                if (overwrites(history.Range(id), longChains[c].id))
                    starts.push_back({longChains[c].image, id});
            }
        }
        if (!starts.empty()) {
            history.Collect(f->m_firstCall, ranges, restarts, starts);
            chains = ChainsMadeAgain(restarts);
        }
        auto restart = restarts.begin();
        for (size_t k = 0; k < ranges.size(); ++k) {
            // An image that starts over here is specified again by the restore below.
            for (; restart != restarts.end() && restart->range == k; ++restart)
                ForgetContents(restart->image, false, m_es1State, m_es2State);
            if (restoreTo(*ranges[k]))
                playCalls(*ranges[k]);
        }
        // The frame's own state again; the drawn images are left as they are.
        if (usedEs1 && f->m_es1) {
            *es1.state = *f->m_es1;
            g_stateRestore.es1(*es1.state, frame16, m_es1State);
            m_es1State = *es1.state;
        }
        if (usedEs2 && f->m_es2) {
            *es2.state = *f->m_es2;
            KeepChains(chains, *es2.state);
            g_stateRestore.es2(*es2.state, frame16, m_es2State);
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
