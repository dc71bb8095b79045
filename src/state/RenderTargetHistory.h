#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/Types.h"

class CApiCall;
class CEs1AnalysisState;
class CEs2AnalysisState;

// A run of recorded calls that drew into framebuffer objects or copied into
// textures: 0-based call indexes, both ends producing calls. Played from the
// tracked state at `first`, it gives its targets the contents it gave them.
struct SRenderTargetRange
{
    u32 first;
    u32 last;
    u8 es1;  // ran on the ES1 state, else on the ES2/ES3 one
    u32 depBegin;
    u32 depCount;
};

// A render-target image: a texture face and level, or a renderbuffer, of one
// API's tracked state, by recorded name (with the layer of a 3D or array
// texture). Level kMipmapChain stands for the levels glGenerateMipmap made
// from a drawn level 0.
struct SRenderTargetImage
{
    static const u32 kMipmapChain = 0xFF;
    u8 es1;
    u8 renderbuffer;
    u32 name;
    u32 face;
    u32 level;
    u32 layer;
};

// An image whose contents start over at a range (an index into the ranges
// Collect gives): specified again before that range plays, it holds what the
// recorded application had there.
struct SRenderTargetRestart
{
    u32 range;
    SRenderTargetImage image;
};

// The ranges (ids, in trace order) that gave an image, by its position in the
// history, the contents it holds at a frame's start.
struct SRenderTargetChain
{
    u32 image;
    SRenderTargetImage id;
    std::vector<u32> ranges;
};

// A range (by id) known to give its image contents that depend on nothing
// the image held before: whatever needs that image after it needs none of
// its ranges before it.
struct SRenderTargetStart
{
    u32 image;
    u32 range;
};

class CRenderTargetHistory;

// The image calls of the observers, read from the call class of any family
// that names its members as the tables do (m_target, m_level, ...).
template <typename Call, typename State>
void ObserveTexImageCall(CRenderTargetHistory& h, const CApiCall* call, const State& s, bool update, u32 index);
// glCopyTexSubImage2D (sub) or glCopyTexImage2D.
template <bool sub, typename Call, typename State>
void ObserveCopyTexImageCall(CRenderTargetHistory& h, const CApiCall* call, const State& s, u32 index);

// Which recorded calls gave every render-target image its contents since it
// was last specified or cleared whole, learnt call by call while a trace
// loads in memory. What a range read from other images (the textures its
// draws could sample, the framebuffer a copy read) is kept with it, so the
// ranges a frame needs come out with those of the images they read, in trace
// order. Only call indexes are kept; a target cleared whole starts again.
class CRenderTargetHistory
{
public:
    CRenderTargetHistory();
    void Clear();

    // After the call at `index` has been applied to the working states: the
    // call's family tells what it did to the render targets, through the On*
    // members below (the observer of its state route, core/CallFamily.h).
    void Observe(CApiCall* call, u32 index, const CEs1AnalysisState& es1, const CEs2AnalysisState& es2);

    // What a call did, as the families' observers report it; `es1` for a call on
    // the ES1 state, else on the ES2/ES3 one.
    void OnBind(bool es1, u32 target, u32 framebuffer, u32 index) { Bind(es1, target, framebuffer, index); }
    // An attachment of a bound framebuffer changed.
    void OnAttachmentsChanged(bool es1);
    void OnClear(const CEs2AnalysisState& s, u32 mask, u32 index);
    void OnClear(const CEs1AnalysisState& s, u32 mask, u32 index);
    void OnClearBuffer(const CEs2AnalysisState& s, u32 buffer, i32 drawbuffer, u32 index);
    void OnDraw(const CEs2AnalysisState& s, u32 index);
    void OnDraw(const CEs1AnalysisState& s, u32 index);
    // dst: x0, y0, x1, y1 of the destination box.
    void OnBlit(const CEs2AnalysisState& s, u32 mask, const i32* dst, u32 index);
    // glCopyTexImage2D (subRect null) or glCopyTexSubImage2D (subRect: x and y
    // offset, width, height) into the image of target and level.
    void OnCopyTexImage(const CEs2AnalysisState& s, u32 target, u32 level, const i32* subRect, u32 index);
    void OnCopyTexImage(const CEs1AnalysisState& s, u32 target, u32 level, const i32* subRect, u32 index);
    // An image specified again (update: part of it written).
    void OnTexImage(const CEs2AnalysisState& s, u32 target, u32 level, bool update, u32 index);
    void OnTexImage(const CEs1AnalysisState& s, u32 target, u32 level, bool update, u32 index);
    // glTexImage3D: every layer of the level is specified again.
    void OnTexImage3D(const CEs2AnalysisState& s, u32 target, u32 level, u32 index);
    void OnTexSubImage3D(const CEs2AnalysisState& s, u32 target, u32 level, i32 zoffset, i32 depth, u32 index);
    // glTexStorage2D/3D: every level of the bound texture.
    void OnTexStorage(const CEs2AnalysisState& s, u32 target, u32 index);
    void OnGenerateMipmap(const CEs2AnalysisState& s, u32 target, u32 index);
    void OnGenerateMipmap(const CEs1AnalysisState& s, u32 target, u32 index);
    // Storage of the bound renderbuffer.
    void OnRenderbufferStorage(const CEs2AnalysisState& s, u32 index);
    void OnRenderbufferStorage(const CEs1AnalysisState& s, u32 index);
    // Objects were deleted: the images of those gone are forgotten.
    void OnDelete(const CEs2AnalysisState& s, u32 index);
    void OnDelete(const CEs1AnalysisState& s, u32 index);

    // The ranges that bring back, at the start of the call `frameStart`,
    // every image that holds drawn contents there, in trace order; and where
    // the images they draw start over. Nothing when no image was drawn.
    void Collect(u32 frameStart, std::vector<const SRenderTargetRange*>& ranges,
                 std::vector<SRenderTargetRestart>& restarts,
                 const std::vector<SRenderTargetStart>& starts = std::vector<SRenderTargetStart>()) const;
    // The images whose contents at `frameStart` took at least `atLeast` ranges.
    void Chains(u32 frameStart, size_t atLeast, std::vector<SRenderTargetChain>& chains) const;
    const SRenderTargetRange& Range(u32 id) const { return m_ranges[id]; }
    // Appends the images that the calls `first` to `last` drew into.
    void DrawnIn(u32 first, u32 last, std::vector<SRenderTargetImage>& images) const;

    size_t RangeCount() const { return m_ranges.size(); }

private:
    struct SReset
    {
        u32 call;      // the call that specified or cleared the image whole
        u32 position;  // the image's ranges from there on
    };
    struct SImage
    {
        SRenderTargetImage id;
        std::vector<u32> ranges;  // range ids, in trace order
        std::vector<SReset> resets;
        u32 SegmentStart() const { return resets.empty() ? 0 : resets.back().position; }
    };
    // Positions [first, end) of the image's ranges giving its contents at `frameStart`.
    void Segment(const SImage& image, u32 frameStart, u32& first, u32& end) const;
    struct SDep
    {
        u32 image;
        u32 from;  // positions in that image's ranges
        u32 to;
    };
    // Framebuffer bindings as the calls made them: the tracked state keeps
    // one, a blit reads one and draws into the other.
    struct SBindings
    {
        u32 draw = 0;
        u32 read = 0;
        u32 drawBindCall = 0;
        u32 readBindCall = 0;
    };
    // An attachment a call may write: image slot, the buffer bits it belongs
    // to (GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT), its
    // colour attachment index (-1 for none) and the bits the call writes whole.
    struct STarget
    {
        u32 slot;
        u32 bits;
        i32 color;
        u32 whole;
    };

    u32 ImageSlot(bool es1, bool renderbuffer, u32 name, u32 face, u32 level, u32 layer = 0);
    const SImage* FindImage(bool es1, bool renderbuffer, u32 name, u32 face, u32 level) const;
    void Reset(u32 slot, u32 call, u32 position);
    // Every image of the texture, or of its level `level` (all layers).
    void ResetTexture(bool es1, u32 texture, u32 call, u32 level = kNone);
    // glTexSubImage3D of layers `from` to `to` - 1 of a level: one more
    // producing call for those holding drawn contents.
    void UpdateLayers(u32 texture, u32 level, u32 from, u32 to, u32 index);
    void Bind(bool es1, u32 target, u32 framebuffer, u32 index);
    // The open range for a producing call under the draw binding, opened
    // (from `first`) when there is none.
    u32 RangeFor(bool es1, u32 first);
    void AddSource(u32 range, u32 slot);
    void AddTextureSources(bool es1, u32 texture);
    // Forgets the images whose object the call deleted, and a deleted bound framebuffer.
    template <typename State>
    void ForgetDeleted(bool es1, const State& s, u32 call);
    // Records a producing call: m_targets written under `mask`, each of its
    // `whole` bits entirely; m_sources read.
    void Produce(bool es1, u32 index, u32 first, u32 mask);
    // m_targets of `bits` written whole: colour ones only where a draw buffer
    // names them, and only when the image lies inside `box` and `scissor`
    // (x, y, width, height; null for none).
    template <typename State>
    void WritesWhole(const State& s, u32 framebuffer, u32 bits, const i32* box, const i32* scissor);
    void ProduceInto(bool es1, u32 index, u32 slot, bool whole);
    // m_reads of `mask` bits become sources.
    void ReadSources(u32 mask);
    // glGenerateMipmap of `texture`: its chain is made from level 0.
    void GenerateMipmaps(bool es1, u32 texture, u32 index);
    // An image specified again starts over; an update of a drawn one is one more producing call.
    void ImageCall(bool es1, const SImage* image, bool update, u32 index);

    void Es2Attachments(const CEs2AnalysisState& s, u32 framebuffer, bool colorZeroOnly, std::vector<STarget>& out);
    void Es1Attachments(const CEs1AnalysisState& s, u32 framebuffer, std::vector<STarget>& out);

    static const u32 kNone = 0xFFFFFFFFu;

    std::vector<SRenderTargetRange> m_ranges;
    std::vector<SDep> m_deps;
    std::vector<SImage> m_images;
    std::unordered_map<u64, u32> m_slots;                  // image key -> position in m_images
    std::unordered_map<u64, std::vector<u32>> m_textures;  // texture key -> its images
    SBindings m_bindings[2];                               // ES2, ES1
    u32 m_open;         // range id, or kNone
    u32 m_openDraw;     // the draw binding the open range runs under
    u8 m_openEs1;
    u32 m_lastUnsafe;   // the last call that made, deleted or switched objects
    u8 m_anyUnsafe;
    // Kept between calls: observing allocates only as images appear.
    std::vector<STarget> m_targets;
    std::vector<STarget> m_reads;
    std::vector<u32> m_sources;
};

template <typename Call, typename State>
void ObserveTexImageCall(CRenderTargetHistory& h, const CApiCall* call, const State& s, bool update, u32 index)
{
    const Call& c = *static_cast<const Call*>(call);
    h.OnTexImage(s, c.m_target.GetValue(), static_cast<u32>(c.m_level.GetValue()), update, index);
}

template <bool sub, typename Call, typename State>
void ObserveCopyTexImageCall(CRenderTargetHistory& h, const CApiCall* call, const State& s, u32 index)
{
    const Call& c = *static_cast<const Call*>(call);
    const u32 level = static_cast<u32>(c.m_level.GetValue());
    if constexpr (sub) {
        const i32 rect[4] = {c.m_xoffset.GetValue(), c.m_yoffset.GetValue(), c.m_width.GetValue(),
                             c.m_height.GetValue()};
        h.OnCopyTexImage(s, c.m_target.GetValue(), level, rect, index);
    } else {
        h.OnCopyTexImage(s, c.m_target.GetValue(), level, nullptr, index);
    }
}
