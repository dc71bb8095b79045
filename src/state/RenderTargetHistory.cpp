/*
 * Records which stretches of a trace drew into textures and renderbuffers, so that a restore can
 * play back the ones a frame's starting images depend on. Observe takes calls in trace order and
 * passes them to their route, whose On* handler fills m_targets with the images written and
 * m_sources with those read. Produce opens or extends a range of calls, stores its reads as
 * dependencies and adds it to the written images; replacing an image's whole contents starts a new
 * segment. Collect later follows the dependencies back from a frame's start.
 */
#include "state/RenderTargetHistory.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <unordered_set>

#include "core/CallFamily.h"
#include "core/CallStates.h"
#include "core/UnbuiltCall.h"
#include "model/ApiCall.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"

namespace {

const u32 kColorBit = GL_COLOR_BUFFER_BIT;
const u32 kDepthBit = GL_DEPTH_BUFFER_BIT;
const u32 kStencilBit = GL_STENCIL_BUFFER_BIT;

// Packs an image's identity into 64 bits: bit 63 is the API, bit 62 the renderbuffer flag, 59-61
// the face, 51-58 the level, 32-50 the layer and 0-31 the name. A face, level or layer is cut to
// its field, so two levels that differ by 256 would share a key.
u64 ImageKey(bool es1, bool renderbuffer, u32 name, u32 face, u32 level, u32 layer)
{
    return (static_cast<u64>(es1) << 63) | (static_cast<u64>(renderbuffer) << 62) |
           (static_cast<u64>(face & 7) << 59) | (static_cast<u64>(level & 0xFF) << 51) |
           (static_cast<u64>(layer & 0x7FFFF) << 32) | name;
}

u64 TextureKey(bool es1, u32 name) { return (static_cast<u64>(es1) << 63) | name; }

// Calls that make or delete names: played again out of their place they
// would map names the restore has mapped already.
bool MakesOrDeletesObjects(const CApiCall* call)
{
    const char* name = call->GetName();
    if (!name || name[0] != 'g' || name[1] != 'l')
        return false;
    name += 2;
    // "Gen" also begins glGenerateMipmap, which makes no name: glGenTextures gives true here,
    // glGenerateMipmap false.
    if (std::strncmp(name, "Gen", 3) == 0)
        return std::strncmp(name, "Generate", 8) != 0;
    return std::strncmp(name, "Create", 6) == 0 || std::strncmp(name, "Delete", 6) == 0;
}

// The buffer bits a clear writes in every pixel it reaches, as the write masks allow.
template <typename State>
u32 WholeClearBits(const State& s, u32 stencilWriteMask)
{
    // Colour counts only when all four channels are writable, and stencil only when the low eight
    // mask bits are all set; a partly masked clear leaves old bits behind, so the earlier contents
    // still matter.
    u32 bits = kStencilBit;
    if (s.colorMask[0] && s.colorMask[1] && s.colorMask[2] && s.colorMask[3])
        bits |= kColorBit;
    if (s.depthMask)
        bits |= kDepthBit;
    if ((stencilWriteMask & 0xFF) != 0xFF)
        bits &= ~kStencilBit;
    return bits;
}

bool IsCubeFace(u32 target) { return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; }

// The texture an image call of `target` names on the active unit, or 0.
u32 Es2TextureOf(const CEs2AnalysisState& s, u32 target)
{
    // The image calls name a cube face, but the binding belongs to the whole cube map, so a face
    // is looked up as GL_TEXTURE_CUBE_MAP. An active unit below 0 gives texture 0.
    const i32 unit = s.ActiveUnit();
    const u32* binding =
        unit < 0 ? nullptr : s.GetTextureBinding(IsCubeFace(target) ? GL_TEXTURE_CUBE_MAP : target, static_cast<u32>(unit));
    return binding ? *binding : 0;
}

template <typename Record>
bool SizeOf(const Record* record, u32& width, u32& height)
{
    width = record ? record->width : 0;
    height = record ? record->height : 0;
    return record != nullptr;
}

// Size of the image as the tracked state knows it. False, with both sizes 0, when the state has no
// record of it, which callers take as "not known to be covered".
bool ImageSize(const CEs2AnalysisState& s, const SRenderTargetImage& id, u32& width, u32& height)
{
    if (id.renderbuffer)
        return SizeOf(s.renderbuffers.Find(id.name), width, height);
    const CEs2FaceMap* faces = s.textures.Find(id.name);
    const CEs2LevelMap* levels = faces ? faces->Find(id.face) : nullptr;
    return SizeOf(levels ? levels->Find(id.level) : nullptr, width, height);
}

bool ImageSize(const CEs1AnalysisState& s, const SRenderTargetImage& id, u32& width, u32& height)
{
    if (id.renderbuffer)
        return SizeOf(s.renderbuffers.Find(id.name), width, height);
    const CEs1LevelMap* levels = s.textures.Find(id.name);
    return SizeOf(levels ? levels->Find(id.level) : nullptr, width, height);
}

// Whether the box (x, y, width, height) holds every pixel of a width x height image.
bool BoxCovers(const i32* box, u32 width, u32 height)
{
    // The sums are made in 64 bits because an offset plus a size can pass the i32 range. A box of
    // (-2, 0, 10, 8) covers an 8 x 8 image, since -2 + 10 = 8; (1, 0, 8, 8) does not, as column 0
    // is left out.
    return box[0] <= 0 && box[1] <= 0 && static_cast<i64>(box[0]) + box[2] >= static_cast<i64>(width) &&
           static_cast<i64>(box[1]) + box[3] >= static_cast<i64>(height);
}

// A colour attachment the draws and clears write: the draw buffers name it
// (by default only the first).
bool DrawsColor(const CEs2AnalysisState& s, u32 framebuffer, i32 color)
{
    const CEs2FramebufferRecord* fb = s.framebuffers.Find(framebuffer);
    if (!fb || fb->GetDrawBufferCount() == 0)
        return color == 0;
    return static_cast<u32>(color) < fb->GetDrawBufferCount() &&
           fb->GetDrawBuffers()[color] == GL_COLOR_ATTACHMENT0 + static_cast<u32>(color);
}

bool DrawsColor(const CEs1AnalysisState&, u32, i32 color) { return color == 0; }

// The buffers a draw may write: depth and stencil only under their tests.
template <typename State>
u32 DrawBits(const State& s)
{
    // A test the state has no slot for (index below 0) counts as enabled: recording a write too
    // many only costs playback, while a missed one would lose contents.
    const i32 depth = State::EnableIndex(GL_DEPTH_TEST), stencil = State::EnableIndex(GL_STENCIL_TEST);
    return kColorBit | (depth < 0 || s.enabled[depth] ? kDepthBit : 0) |
           (stencil < 0 || s.enabled[stencil] ? kStencilBit : 0);
}

// A glCopyTexSubImage2D of rect (x and y offset, width, height) that writes every pixel of its image.
template <typename State>
bool CopiesWhole(const i32* rect, const State& s, const SRenderTargetImage& id)
{
    u32 width = 0, height = 0;
    return ImageSize(s, id, width, height) && BoxCovers(rect, width, height);
}

u32 ClearBufferBits(u32 buffer)
{
    switch (buffer) {
    case GL_COLOR: return kColorBit;
    case GL_DEPTH: return kDepthBit;
    case GL_STENCIL: return kStencilBit;
    case GL_DEPTH_STENCIL: return kDepthBit | kStencilBit;
    default: return 0;
    }
}

}  // namespace

CRenderTargetHistory::CRenderTargetHistory() { Clear(); }

void CRenderTargetHistory::Clear()
{
    // Everything is dropped together because ranges, dependencies, images and slots refer to each
    // other by index.
    m_ranges.clear();
    m_deps.clear();
    m_images.clear();
    m_slots.clear();
    m_textures.clear();
    m_bindings[0] = SBindings();
    m_bindings[1] = SBindings();
    m_open = kNone;
    m_openDraw = 0;
    m_openEs1 = 0;
    m_lastUnsafe = 0;
    m_anyUnsafe = 0;
}

// ---- images ----

u32 CRenderTargetHistory::ImageSlot(bool es1, bool renderbuffer, u32 name, u32 face, u32 level, u32 layer)
{
    // Returns the index of the image in m_images, adding it on first sight. Adding may move the
    // vector, so a pointer or reference into m_images must not be kept across this call; the index
    // stays valid until Clear.
    const u64 key = ImageKey(es1, renderbuffer, name, face, level, layer);
    auto found = m_slots.find(key);
    if (found != m_slots.end())
        return found->second;
    const u32 slot = static_cast<u32>(m_images.size());
    SImage image;
    image.id = {static_cast<u8>(es1), static_cast<u8>(renderbuffer), name, face, level, layer};
    m_images.push_back(image);
    m_slots.emplace(key, slot);
    // Textures are also listed by name, so that a call on the whole texture reaches every face,
    // level and layer seen so far. Renderbuffers have one image and need no such list.
    if (!renderbuffer)
        m_textures[TextureKey(es1, name)].push_back(slot);
    return slot;
}

const CRenderTargetHistory::SImage* CRenderTargetHistory::FindImage(bool es1, bool renderbuffer, u32 name, u32 face,
                                                                    u32 level) const
{
    // Looks up layer 0 only and never adds: null means the image was never seen as an attachment
    // or a copy target, so calls on it need no tracking.
    auto found = m_slots.find(ImageKey(es1, renderbuffer, name, face, level, 0));
    return found == m_slots.end() ? nullptr : &m_images[found->second];
}

// Starts a new segment of the image at `position` in its list of ranges: the ranges before it no
// longer contribute to the contents. With ranges {3, 7}, a reset at position 2 leaves the segment
// empty until something draws again.
void CRenderTargetHistory::Reset(u32 slot, u32 call, u32 position)
{
    SImage& image = m_images[slot];
    // A segment that already begins here keeps its first reset, whose call is the moment the old
    // contents went. The check below covers an image without resets, whose first segment begins at
    // 0 anyway.
    if (image.SegmentStart() == position && !image.resets.empty())
        return;
    if (image.resets.empty() && position == 0)
        return;
    image.resets.push_back({call, position});
}

void CRenderTargetHistory::ResetTexture(bool es1, u32 texture, u32 call, u32 level)
{
    auto found = m_textures.find(TextureKey(es1, texture));
    if (found == m_textures.end())
        return;
    // The level kNone stands for every level. Each image is cut at the end of its own list, so its
    // current segment becomes empty.
    for (u32 slot : found->second)
        if (level == kNone || m_images[slot].id.level == level)
            Reset(slot, call, static_cast<u32>(m_images[slot].ranges.size()));
}

void CRenderTargetHistory::UpdateLayers(u32 texture, u32 level, u32 from, u32 to, u32 index)
{
    auto found = m_textures.find(TextureKey(false, texture));
    if (found == m_textures.end())
        return;
    const std::vector<u32> slots = found->second;
    for (u32 slot : slots) {
        const SImage& image = m_images[slot];
        // Only layers in [from, to) with ranges in their current segment take the update as a
        // producing call; the others have no drawn contents to follow.
        if (image.id.level == level && image.id.layer >= from && image.id.layer < to &&
            image.ranges.size() > image.SegmentStart())
            ProduceInto(false, index, slot, false);
    }
}

// Deleted names are not passed in; they are found by their absence from the state. The state must
// therefore have dropped them before this runs, or their images keep their segments and a reused
// name would inherit the old drawing.
template <typename State>
void CRenderTargetHistory::ForgetDeleted(bool es1, const State& s, u32 call)
{
    for (u32 slot = 0; slot < m_images.size(); ++slot) {
        const SRenderTargetImage& id = m_images[slot].id;
        if (id.es1 != es1)
            continue;
        const bool alive = id.renderbuffer ? s.renderbuffers.Find(id.name) != nullptr : s.textures.Find(id.name) != nullptr;
        if (!alive)
            Reset(slot, call, static_cast<u32>(m_images[slot].ranges.size()));
    }
    // A deleted framebuffer that was bound leaves its binding at 0. Losing the draw binding also
    // ends the open range, which belongs to one draw framebuffer.
    SBindings& b = m_bindings[es1 ? 1 : 0];
    if (b.draw != 0 && !s.framebuffers.Find(b.draw)) {
        b.draw = 0;
        m_open = kNone;
    }
    if (b.read != 0 && !s.framebuffers.Find(b.read))
        b.read = 0;
}

// ---- ranges ----

void CRenderTargetHistory::Bind(bool es1, u32 target, u32 framebuffer, u32 index)
{
    SBindings& b = m_bindings[es1 ? 1 : 0];
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER) {
        // Binding the same draw framebuffer again keeps the range open, but the bind call is still
        // noted, since OnBlit may start a range there. GL_FRAMEBUFFER passes both tests and sets
        // both sides.
        if (b.draw != framebuffer)
            m_open = kNone;
        b.draw = framebuffer;
        b.drawBindCall = index;
    }
    if (target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER) {
        b.read = framebuffer;
        b.readBindCall = index;
    }
}

u32 CRenderTargetHistory::RangeFor(bool es1, u32 first)
{
    // One range is open at a time for both APIs. It is reused while the API and the draw
    // framebuffer stay the same; `first` then has no effect and serves only a newly opened range.
    const u32 draw = m_bindings[es1 ? 1 : 0].draw;
    if (m_open != kNone && m_openEs1 == es1 && m_openDraw == draw)
        return m_open;
    SRenderTargetRange range;
    range.first = first;
    range.last = first;
    range.es1 = static_cast<u8>(es1);
    // Dependencies of all ranges share m_deps, each range owning one contiguous run from depBegin.
    // This holds because only the newest range is ever given more.
    range.depBegin = static_cast<u32>(m_deps.size());
    range.depCount = 0;
    m_ranges.push_back(range);
    m_open = static_cast<u32>(m_ranges.size() - 1);
    m_openDraw = draw;
    m_openEs1 = static_cast<u8>(es1);
    return m_open;
}

// Notes that the range reads the image as it stands now: the positions [from, to) of its current
// segment. Positions are stored rather than a link to the segment, so a later reset of the image
// doesn't change what this range read.
void CRenderTargetHistory::AddSource(u32 range, u32 slot)
{
    const SImage& image = m_images[slot];
    const u32 from = image.SegmentStart();
    u32 to = static_cast<u32>(image.ranges.size());
    // A range cannot depend on itself, so it is left off the end. For an image with ranges {2, 5,
    // 6} and a segment start of 1, range 7 stores [1, 3), while range 6 stores [1, 2).
    if (to > from && image.ranges.back() == range)
        --to;
    if (to <= from)
        return;
    // The open range is the newest: its dependencies end the list.
    SRenderTargetRange& r = m_ranges[range];
    // A second read of the same image widens the stored interval instead of adding another: [1, 3)
    // and then [1, 5) become [1, 5).
    for (u32 d = r.depBegin; d < r.depBegin + r.depCount; ++d) {
        if (m_deps[d].image == slot) {
            m_deps[d].from = std::min(m_deps[d].from, from);
            m_deps[d].to = std::max(m_deps[d].to, to);
            return;
        }
    }
    m_deps.push_back({slot, from, to});
    ++r.depCount;
}

void CRenderTargetHistory::AddTextureSources(bool es1, u32 texture)
{
    if (texture == 0)
        return;
    auto found = m_textures.find(TextureKey(es1, texture));
    if (found == m_textures.end())
        return;
    // Every known image of the texture counts as read, whatever its face, level or layer, because
    // which of them the draw samples isn't worked out.
    for (u32 slot : found->second)
        m_sources.push_back(slot);
}

// Marks in each target the bits the call replaces in every pixel. `box` is the area written and
// `scissor` the limit on it, either null when there is none. A target that fails a test is still
// written by Produce, but keeps its earlier ranges.
template <typename State>
void CRenderTargetHistory::WritesWhole(const State& s, u32 framebuffer, u32 bits, const i32* box, const i32* scissor)
{
    for (STarget& t : m_targets) {
        t.whole = bits & t.bits;
        if (t.whole == 0)
            continue;
        u32 width = 0, height = 0;
        // The size is asked for only when there is a box to compare it with; with neither, an
        // image of unknown size still counts as replaced.
        if ((t.color >= 0 && !DrawsColor(s, framebuffer, t.color)) ||
            ((box || scissor) && !ImageSize(s, m_images[t.slot].id, width, height)) ||
            (box && !BoxCovers(box, width, height)) || (scissor && !BoxCovers(scissor, width, height)))
            t.whole = 0;
    }
}

// Records one producing call from m_targets and m_sources, which the handler must have filled.
// `mask` holds the buffer bits the call writes; when no target has one of them, no range is opened
// or extended.
void CRenderTargetHistory::Produce(bool es1, u32 index, u32 first, u32 mask)
{
    bool writes = false;
    for (const STarget& t : m_targets)
        writes = writes || (t.bits & mask) != 0;
    if (!writes)
        return;
    const u32 range = RangeFor(es1, first);
    // The range now reaches to this call, taking in everything between its first call and here.
    m_ranges[range].last = index;
    for (u32 slot : m_sources) {
        bool target = false;
        for (const STarget& t : m_targets)
            target = target || t.slot == slot;
        // A texture sampled while it is drawn into reads nothing defined.
        if (!target)
            AddSource(range, slot);
    }
    // Runs after the sources are stored, so what was read is described by the segments as they
    // were before this call's writes.
    for (const STarget& t : m_targets) {
        if ((t.bits & mask) == 0)
            continue;
        SImage& image = m_images[t.slot];
        // A new segment needs all the bits of the attachment replaced: clearing only depth in a
        // packed depth-stencil image keeps its earlier ranges, since the stencil part still comes
        // from them.
        if ((t.bits & ~t.whole) == 0) {
            // If the list already ends in this range, the new segment begins at that entry. With
            // ranges {3, 4}, range 4 resets at position 1 and 3 drops out; with {3}, it resets at
            // 1 and 4 is then appended there.
            const bool holds = !image.ranges.empty() && image.ranges.back() == range;
            Reset(t.slot, index, static_cast<u32>(image.ranges.size() - (holds ? 1 : 0)));
        }
        // The last test matters when the image was reset while the range stayed open: the range is
        // listed again, so that the new segment holds it too.
        if (image.ranges.empty() || image.ranges.back() != range || image.SegmentStart() == image.ranges.size())
            image.ranges.push_back(range);
    }
}

// Records a call that writes one image directly rather than through a framebuffer. The colour bit
// merely makes target and mask agree, whatever the image's format. m_targets is replaced, while
// m_sources stays as the caller filled it.
void CRenderTargetHistory::ProduceInto(bool es1, u32 index, u32 slot, bool whole)
{
    m_targets.clear();
    m_targets.push_back({slot, kColorBit, 0, whole ? kColorBit : 0});
    Produce(es1, index, index, kColorBit);
}

// Moves the attachments in m_reads that the mask selects into m_sources. m_reads must be emptied
// here, because Observe clears only the other two lists and leftovers would become sources of a
// later call.
void CRenderTargetHistory::ReadSources(u32 mask)
{
    for (const STarget& t : m_reads)
        if (t.bits & mask)
            m_sources.push_back(t.slot);
    m_reads.clear();
}

void CRenderTargetHistory::ImageCall(bool es1, const SImage* image, bool update, u32 index)
{
    if (!image)
        return;
    // The pointer must come from m_images, as its offset gives the slot. An update matters only
    // when the current segment holds ranges; otherwise the tracked contents take it in.
    const u32 slot = static_cast<u32>(image - m_images.data());
    if (!update)
        Reset(slot, index, static_cast<u32>(image->ranges.size()));
    else if (image->ranges.size() > image->SegmentStart())
        ProduceInto(es1, index, slot, false);
}

// The generated levels are tracked as one image, under the level kMipmapChain of face 0. Being
// listed under its texture, it becomes a source like any other level when the texture is sampled.
void CRenderTargetHistory::GenerateMipmaps(bool es1, u32 texture, u32 index)
{
    auto found = m_textures.find(TextureKey(es1, texture));
    if (found == m_textures.end())
        return;
    const u32 kChain = SRenderTargetImage::kMipmapChain;
    const SImage* chain = FindImage(es1, false, texture, 0, kChain);
    for (u32 slot : found->second) {
        const SImage& image = m_images[slot];
        // A drawn level 0, of any face or layer, becomes a source of the chain. The test for empty
        // m_sources below relies on Observe having cleared the list.
        if (image.id.level == 0 && image.ranges.size() > image.SegmentStart())
            m_sources.push_back(slot);
        else if (image.id.level != 0 && image.id.level != kChain)
            Reset(slot, index, static_cast<u32>(image.ranges.size()));  // made again whole
    }
    // From a level 0 the tracked state holds, the restore makes the chain itself.
    if (m_sources.empty()) {
        if (chain)
            Reset(static_cast<u32>(chain - m_images.data()), index, static_cast<u32>(chain->ranges.size()));
        return;
    }
    // ImageSlot may grow both m_images and the texture's slot list, so it is called only after the
    // loop over them, and `chain` must not be used past this point.
    ProduceInto(es1, index, ImageSlot(es1, false, texture, 0, kChain), true);
}

// ---- observing ----

void CRenderTargetHistory::Observe(CApiCall* call, u32 index, const CEs1AnalysisState& es1,
                                   const CEs2AnalysisState& es2)
{
    if (!call || IsUnbuiltCall(call))
        return;
    // A call that recorded a GL error is skipped, as GL leaves its state and images unchanged in
    // that case.
    if (call->m_glError && call->m_glError->GetValue() != 0)
        return;
    const SCallStateRoute* route = StateRouteOf(call, true);
    const ETrackedApi api = route ? route->api : kTrackedNone;
    // Names are looked at only while a framebuffer object is bound.
    const bool bound = m_open != kNone || m_bindings[0].draw || m_bindings[0].read || m_bindings[1].draw ||
                       m_bindings[1].read;
    if (api == kTrackedEgl || (bound && MakesOrDeletesObjects(call))) {
        // A range never spans a swap, a context switch or an object's birth.
        m_open = kNone;
        // The second field tells "at call 0" from "never happened"; OnBlit needs the difference
        // before it moves a range's start backwards.
        m_lastUnsafe = index;
        m_anyUnsafe = 1;
    }
    // The handlers append to these lists, so each call has to begin with them empty.
    m_sources.clear();
    m_targets.clear();
    if (route && route->observeTargets)
        route->observeTargets(*this, call, index, es1, es2);
}

// Lists the images attached to a framebuffer with the buffer bits each holds; colour is the
// attachment index, or -1 for depth and stencil. Framebuffer 0 or an unknown one adds nothing, so
// drawing to the window is not recorded. `colorZeroOnly` serves the reading side, where one colour
// attachment is taken.
void CRenderTargetHistory::Es2Attachments(const CEs2AnalysisState& s, u32 framebuffer, bool colorZeroOnly,
                                          std::vector<STarget>& out)
{
    const CEs2FramebufferRecord* fb = framebuffer != 0 ? s.framebuffers.Find(framebuffer) : nullptr;
    if (!fb)
        return;
    auto add = [&](const CEs2AttachmentRecord& a, u32 bits, i32 color) {
        if (a.objectType == GL_TEXTURE)
            out.push_back({ImageSlot(false, false, a.object, CEs2AnalysisState::FaceIndex(a.textarget), a.level,
                                     a.layered ? a.layer : 0),
                           bits, color, 0});
        else if (a.objectType == GL_RENDERBUFFER)
            out.push_back({ImageSlot(false, true, a.object, 0, 0), bits, color, 0});
    };
    const i32 colors = colorZeroOnly ? std::min(1, fb->colorCount) : fb->colorCount;
    for (i32 c = 0; c < colors; ++c)
        add(fb->colors[c], kColorBit, c);
    add(fb->depth, kDepthBit, -1);
    add(fb->stencil, kStencilBit, -1);
    add(fb->depthStencil, kDepthBit | kStencilBit, -1);
}

// As Es2Attachments, for a single colour attachment and images without faces or layers.
void CRenderTargetHistory::Es1Attachments(const CEs1AnalysisState& s, u32 framebuffer, std::vector<STarget>& out)
{
    const CEs1FramebufferRecord* fb = framebuffer != 0 ? s.framebuffers.Find(framebuffer) : nullptr;
    if (!fb)
        return;
    auto add = [&](const CEs1AttachmentRecord& a, u32 bits, i32 color) {
        if (a.objectType == GL_TEXTURE)
            out.push_back({ImageSlot(true, false, a.object, 0, a.level), bits, color, 0});
        else if (a.objectType == GL_RENDERBUFFER)
            out.push_back({ImageSlot(true, true, a.object, 0, 0), bits, color, 0});
    };
    add(fb->colorAttachment, kColorBit, 0);
    add(fb->depthAttachment, kDepthBit, -1);
    add(fb->stencilAttachment, kStencilBit, -1);
}

// The framebuffer that changed is not named, so the open range ends whenever it could be a bound
// one. The next producing call then opens a range under the new attachments.
void CRenderTargetHistory::OnAttachmentsChanged(bool es1)
{
    const SBindings& b = m_bindings[es1 ? 1 : 0];
    if (b.draw != 0 || (!es1 && b.read != 0))
        m_open = kNone;
}

// Attachments first, then what the clear replaces whole, then the record: Produce reads the marks
// WritesWhole leaves. The masks and scissor only decide whether a new segment starts; the call is
// recorded for every buffer in `mask`.
void CRenderTargetHistory::OnClear(const CEs2AnalysisState& s, u32 mask, u32 index)
{
    const SBindings& b = m_bindings[0];
    Es2Attachments(s, b.draw, false, m_targets);
    const bool scissor = s.enabled[CEs2AnalysisState::EnableIndex(GL_SCISSOR_TEST)] != 0;
    WritesWhole(s, b.draw, mask & WholeClearBits(s, s.stencilWriteMask[0]), nullptr, scissor ? s.scissor : nullptr);
    Produce(false, index, index, mask);
}

void CRenderTargetHistory::OnClear(const CEs1AnalysisState& s, u32 mask, u32 index)
{
    const SBindings& b = m_bindings[1];
    Es1Attachments(s, b.draw, m_targets);
    const bool scissor = s.enabled[CEs1AnalysisState::EnableIndex(GL_SCISSOR_TEST)] != 0;
    WritesWhole(s, b.draw, mask & WholeClearBits(s, s.stencilWriteMask), nullptr, scissor ? s.scissor : nullptr);
    Produce(true, index, index, mask);
}

void CRenderTargetHistory::OnClearBuffer(const CEs2AnalysisState& s, u32 buffer, i32 drawbuffer, u32 index)
{
    const SBindings& b = m_bindings[0];
    // An unknown buffer gives mask 0, with which Produce records nothing.
    const u32 mask = ClearBufferBits(buffer);
    Es2Attachments(s, b.draw, false, m_targets);
    if (mask == kColorBit) {
        // One colour attachment: the draw buffer's, which can name only its own index.
        m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                       [&](const STarget& t) { return t.color >= 0 && t.color != drawbuffer; }),
                        m_targets.end());
    }
    const bool scissor = s.enabled[CEs2AnalysisState::EnableIndex(GL_SCISSOR_TEST)] != 0;
    WritesWhole(s, b.draw, mask & WholeClearBits(s, s.stencilWriteMask[0]), nullptr, scissor ? s.scissor : nullptr);
    Produce(false, index, index, mask);
}

// A draw never marks a target as whole, because its coverage isn't known, so it always adds to the
// current segment. The textures of all units in use are taken as sources, with at least unit 0
// looked at.
void CRenderTargetHistory::OnDraw(const CEs2AnalysisState& s, u32 index)
{
    Es2Attachments(s, m_bindings[0].draw, false, m_targets);
    if (m_targets.empty())
        return;
    const u32 units = std::max(1u, s.GetTextureUnitsUsed());
    for (u32 u = 0; u < units; ++u) {
        AddTextureSources(false, s.texture2D[u]);
        AddTextureSources(false, s.textureCube[u]);
        AddTextureSources(false, s.texture3D[u]);
        AddTextureSources(false, s.texture2DArray[u]);
    }
    Produce(false, index, index, DrawBits(s));
}

void CRenderTargetHistory::OnDraw(const CEs1AnalysisState& s, u32 index)
{
    Es1Attachments(s, m_bindings[1].draw, m_targets);
    if (m_targets.empty())
        return;
    const u32 units = std::max(1u, s.GetTextureUnitsUsed());
    for (u32 u = 0; u < units; ++u)
        AddTextureSources(true, s.texture2D[u]);
    Produce(true, index, index, DrawBits(s));
}

void CRenderTargetHistory::OnBlit(const CEs2AnalysisState& s, u32 mask, const i32* dst, u32 index)
{
    const SBindings& b = m_bindings[0];
    Es2Attachments(s, b.draw, false, m_targets);
    // Only the scissor box limits what a blit writes, not the masks.
    const i32 x0 = dst[0], y0 = dst[1], x1 = dst[2], y1 = dst[3];
    // A blit's corners may come in either order, as in a mirrored copy: (64, 0, 64-wide to 0, 64)
    // given as {64, 0, 0, 64} becomes the box {0, 0, 64, 64} that BoxCovers expects.
    const i32 rect[4] = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) - std::min(x0, x1),
                         std::max(y0, y1) - std::min(y0, y1)};
    const bool scissor = s.enabled[CEs2AnalysisState::EnableIndex(GL_SCISSOR_TEST)] != 0;
    WritesWhole(s, b.draw, mask, rect, scissor ? s.scissor : nullptr);
    Es2Attachments(s, b.read, true, m_reads);
    ReadSources(mask);
    // The restore binds one framebuffer: a range that opens here starts at
    // the binds that made the pair, when nothing made or deleted objects since.
    u32 first = index;
    // With the read side bound at call 20, the draw side at 22 and the blit at 30, a new range
    // starts at 20 if the last unsafe call was 15, but at 30 if it was 21.
    const u32 binds = std::min(b.drawBindCall, b.readBindCall);
    if (b.read != b.draw && (!m_anyUnsafe || binds > m_lastUnsafe))
        first = binds;
    Produce(false, index, first, mask);
}

void CRenderTargetHistory::OnCopyTexImage(const CEs2AnalysisState& s, u32 target, u32 level, const i32* subRect,
                                          u32 index)
{
    const u32 name = (target == GL_TEXTURE_2D || IsCubeFace(target)) ? Es2TextureOf(s, target) : 0;
    if (name == 0)
        return;
    // The copy reads the colour of the read framebuffer. With framebuffer 0 there are no sources,
    // yet the copy is still recorded as producing the texture image.
    Es2Attachments(s, m_bindings[0].read, true, m_reads);
    ReadSources(kColorBit);
    const u32 slot = ImageSlot(false, false, name, CEs2AnalysisState::FaceIndex(target), level);
    // A null subRect means the image is specified anew by the copy, so it starts a segment; a
    // sub-copy does so only if it covers the tracked size.
    ProduceInto(false, index, slot, !subRect || CopiesWhole(subRect, s, m_images[slot].id));
}

void CRenderTargetHistory::OnCopyTexImage(const CEs1AnalysisState& s, u32 target, u32 level, const i32* subRect,
                                          u32 index)
{
    const i32 unit = s.ActiveUnit();
    if (unit < 0 || target != GL_TEXTURE_2D || s.texture2D[unit] == 0)
        return;
    Es1Attachments(s, m_bindings[1].read, m_reads);
    ReadSources(kColorBit);
    const u32 slot = ImageSlot(true, false, s.texture2D[unit], 0, level);
    ProduceInto(true, index, slot, !subRect || CopiesWhole(subRect, s, m_images[slot].id));
}

void CRenderTargetHistory::OnTexImage(const CEs2AnalysisState& s, u32 target, u32 level, bool update, u32 index)
{
    // Specified again: its contents are the tracked ones. An update of a
    // drawn image is one more producing call.
    const u32 name = Es2TextureOf(s, target);
    if (name != 0)
        ImageCall(false, FindImage(false, false, name, CEs2AnalysisState::FaceIndex(target), level), update, index);
}

void CRenderTargetHistory::OnTexImage(const CEs1AnalysisState& s, u32 target, u32 level, bool update, u32 index)
{
    const i32 unit = s.ActiveUnit();
    if (unit < 0 || target != GL_TEXTURE_2D)
        return;
    ImageCall(true, FindImage(true, false, s.texture2D[unit], 0, level), update, index);
}

void CRenderTargetHistory::OnTexImage3D(const CEs2AnalysisState& s, u32 target, u32 level, u32 index)
{
    const u32 name = Es2TextureOf(s, target);
    // The lookup in OnTexImage finds layer 0 alone, so a 3D or array image goes through the
    // texture's slot list instead.
    if (name != 0)
        ResetTexture(false, name, index, level);  // every layer
}

void CRenderTargetHistory::OnTexSubImage3D(const CEs2AnalysisState& s, u32 target, u32 level, i32 zoffset, i32 depth,
                                           u32 index)
{
    const u32 name = Es2TextureOf(s, target);
    // zoffset 2 with depth 4 updates layers [2, 6). Negative offsets and empty depths are left out
    // before the conversion to unsigned.
    if (name != 0 && zoffset >= 0 && depth > 0)
        UpdateLayers(name, level, static_cast<u32>(zoffset), static_cast<u32>(zoffset) + static_cast<u32>(depth),
                     index);
}

void CRenderTargetHistory::OnTexStorage(const CEs2AnalysisState& s, u32 target, u32 index)
{
    const i32 unit = s.ActiveUnit();
    const u32* binding = unit < 0 ? nullptr : s.GetTextureBinding(target, static_cast<u32>(unit));
    if (binding)
        ResetTexture(false, *binding, index);
}

void CRenderTargetHistory::OnGenerateMipmap(const CEs2AnalysisState& s, u32 target, u32 index)
{
    const i32 unit = s.ActiveUnit();
    const u32* binding = unit < 0 ? nullptr : s.GetTextureBinding(target, static_cast<u32>(unit));
    if (binding && *binding != 0)
        GenerateMipmaps(false, *binding, index);
}

void CRenderTargetHistory::OnGenerateMipmap(const CEs1AnalysisState& s, u32 target, u32 index)
{
    const i32 unit = s.ActiveUnit();
    if (unit >= 0 && target == GL_TEXTURE_2D && s.texture2D[unit] != 0)
        GenerateMipmaps(true, s.texture2D[unit], index);
}

void CRenderTargetHistory::OnRenderbufferStorage(const CEs2AnalysisState& s, u32 index)
{
    // New storage discards what was drawn before, so the image's segment is cut and earlier ranges
    // are no longer needed for it.
    ImageCall(false, FindImage(false, true, s.boundRenderbuffer, 0, 0), false, index);
}

void CRenderTargetHistory::OnRenderbufferStorage(const CEs1AnalysisState& s, u32 index)
{
    ImageCall(true, FindImage(true, true, s.boundRenderbuffer, 0, 0), false, index);
}

void CRenderTargetHistory::OnDelete(const CEs2AnalysisState& s, u32 index) { ForgetDeleted(false, s, index); }

void CRenderTargetHistory::OnDelete(const CEs1AnalysisState& s, u32 index) { ForgetDeleted(true, s, index); }

// ---- seeking ----

void CRenderTargetHistory::Segment(const SImage& image, u32 frameStart, u32& first, u32& end) const
{
    // Finds the positions [first, end) that made the image's contents when the frame began: from
    // the last reset before frameStart up to the ranges that start before it. With ranges starting
    // at calls 10, 40 and 90 and a reset at call 50 to position 2, frame start 45 gives [0, 2),
    // and 60 gives the empty [2, 2).
    first = 0;
    auto reset = std::lower_bound(image.resets.begin(), image.resets.end(), frameStart,
                                  [](const SReset& r, u32 call) { return r.call < call; });
    if (reset != image.resets.begin())
        first = std::prev(reset)->position;
    end = static_cast<u32>(std::lower_bound(image.ranges.begin() + first, image.ranges.end(), frameStart,
                                            [this](u32 range, u32 call) { return m_ranges[range].first < call; }) -
                           image.ranges.begin());
}

void CRenderTargetHistory::Chains(u32 frameStart, size_t atLeast, std::vector<SRenderTargetChain>& chains) const
{
    chains.clear();
    for (size_t i = 0; i < m_images.size(); ++i) {
        u32 first = 0, end = 0;
        Segment(m_images[i], frameStart, first, end);
        // Images with an empty segment are left out even when atLeast is 0. The index stored first
        // is the one Collect compares with a start's image.
        if (end > first && end - first >= atLeast)
            chains.push_back({static_cast<u32>(i), m_images[i].id,
                              std::vector<u32>(m_images[i].ranges.begin() + first, m_images[i].ranges.begin() + end)});
    }
}

// Picks the ranges to play for a frame, in trace order, plus the images that begin a segment in
// each. A start lets the caller cut an image's list short, so that it is followed only from that
// range on.
void CRenderTargetHistory::Collect(u32 frameStart, std::vector<const SRenderTargetRange*>& ranges,
                                   std::vector<SRenderTargetRestart>& restarts,
                                   const std::vector<SRenderTargetStart>& starts) const
{
    ranges.clear();
    restarts.clear();
    // Of the image's ranges at positions [first, end), those from the latest
    // start among them.
    auto from = [&](u32 image, u32 first, u32 end) {
        const std::vector<u32>& own = m_images[image].ranges;
        u32 latest = first;
        for (const SRenderTargetStart& s : starts) {
            if (s.image != image)
                continue;
            const u32 at = static_cast<u32>(std::lower_bound(own.begin(), own.end(), s.range) - own.begin());
            // A start counts only if the image really lists that range inside [first, end);
            // otherwise it is ignored for this interval.
            if (at < end && at < own.size() && own[at] == s.range && at > latest)
                latest = at;
        }
        return latest;
    };
    std::vector<u32> work;
    for (size_t i = 0; i < m_images.size(); ++i) {
        const SImage& image = m_images[i];
        // The segment the image had when the frame began.
        u32 first = 0, end = 0;
        Segment(image, frameStart, first, end);
        first = from(static_cast<u32>(i), first, end);
        if (first < end)
            work.insert(work.end(), image.ranges.begin() + first, image.ranges.begin() + end);
    }
    if (work.empty())
        return;
    std::unordered_set<u32> seen;
    std::vector<u32> picked;
    // Follows dependencies until nothing new turns up; `seen` keeps a range from being expanded
    // twice. If range 7 read an image at [0, 2) whose ranges are {2, 5}, then 2 and 5 are picked
    // as well, and next whatever they read.
    while (!work.empty()) {
        const u32 id = work.back();
        work.pop_back();
        if (!seen.insert(id).second)
            continue;
        picked.push_back(id);
        const SRenderTargetRange& r = m_ranges[id];
        for (u32 d = r.depBegin; d < r.depBegin + r.depCount; ++d) {
            const SDep& dep = m_deps[d];
            const std::vector<u32>& read = m_images[dep.image].ranges;
            work.insert(work.end(), read.begin() + from(dep.image, dep.from, dep.to), read.begin() + dep.to);
        }
    }
    // Range indexes are handed out in trace order, so sorting them restores the playing order and
    // lets the binary search below find a range's place.
    std::sort(picked.begin(), picked.end());
    for (u32 id : picked)
        ranges.push_back(&m_ranges[id]);
    // Every picked range that opens a segment of an image it draws.
    for (const SImage& image : m_images) {
        auto restart = [&](u32 position) {
            // A reset after which nothing was drawn points past the end of the list and opens no
            // segment to report.
            if (position >= image.ranges.size() || !seen.count(image.ranges[position]))
                return;
            const u32 at = static_cast<u32>(std::lower_bound(picked.begin(), picked.end(), image.ranges[position]) -
                                            picked.begin());
            restarts.push_back({at, image.id});
        };
        restart(0);
        for (const SReset& r : image.resets)
            restart(r.position);
    }
    std::sort(restarts.begin(), restarts.end(),
              [](const SRenderTargetRestart& a, const SRenderTargetRestart& b) { return a.range < b.range; });
}

// Appends the images with a range overlapping calls [first, last]; what the list already holds
// stays. For ranges 10-20 and 40-50, calls 25-45 match through the second, while 25-35 do not,
// since the latest range starting by 35 ended at 20.
void CRenderTargetHistory::DrawnIn(u32 first, u32 last, std::vector<SRenderTargetImage>& images) const
{
    for (const SImage& image : m_images) {
        // Ranges start and end in trace order: of those starting by `last`,
        // the latest ends latest.
        auto after = std::upper_bound(image.ranges.begin(), image.ranges.end(), last,
                                      [this](u32 call, u32 range) { return call < m_ranges[range].first; });
        if (after != image.ranges.begin() && m_ranges[*std::prev(after)].last >= first)
            images.push_back(image.id);
    }
}
