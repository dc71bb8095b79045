/*
 * Records which runs of GLES1 and GLES2/3 calls wrote the textures and renderbuffers attached to
 * framebuffer objects, so that a seek can replay just the runs a frame needs. Observe sees the
 * calls in trace order with the tracked state, gathers targets and sources, and Produce extends
 * the open range or starts one, noting which earlier ranges its sources came from. Each image
 * keeps its ranges split into segments; a whole overwrite or a new specification starts a segment,
 * cutting off what went before. Collect walks back from a frame start through segments and
 * dependencies.
 */
#include "core/RenderTargetHistory.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <unordered_set>

#include "core/CallStates.h"
#include "core/UnbuiltCall.h"
#include "ext/ExtCalls.h"
#include "gles1/Es1Calls.h"
#include "gles2/Es2Calls.h"
#include "gles3/Es3Calls.h"
#include "model/ApiCall.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"

namespace {

const u32 kColorBit = GL_COLOR_BUFFER_BIT;
const u32 kDepthBit = GL_DEPTH_BUFFER_BIT;
const u32 kStencilBit = GL_STENCIL_BUFFER_BIT;

// Packs an image's identity into 64 bits: API at bit 63, renderbuffer at 62, face in 59 to 61,
// level in 51 to 58, layer in 32 to 50 and the name below. For GLES2 texture 5, level 1, layer 2
// the key is (1 << 51) | (2 << 32) | 5. The masks keep a large value from spilling into its
// neighbour.
u64 ImageKey(bool es1, bool renderbuffer, u32 name, u32 face, u32 level, u32 layer)
{
    return (static_cast<u64>(es1) << 63) | (static_cast<u64>(renderbuffer) << 62) |
           (static_cast<u64>(face & 7) << 59) | (static_cast<u64>(level & 0xFF) << 51) |
           (static_cast<u64>(layer & 0x7FFFF) << 32) | name;
}

// Leaves out face, level and layer so that all images of one texture share a key; the top bit
// keeps equal names of the two APIs apart.
u64 TextureKey(bool es1, u32 name) { return (static_cast<u64>(es1) << 63) | name; }

// Calls that make or delete names: played again out of their place they
// would map names the restore has mapped already.
bool MakesOrDeletesObjects(const CApiCall* call)
{
    const char* name = call->GetName();
    if (!name || name[0] != 'g' || name[1] != 'l')
        return false;
    name += 2;
    // glGenerateMipmap also starts with Gen but makes no name, so it yields false, while
    // glGenTextures yields true.
    if (std::strncmp(name, "Gen", 3) == 0)
        return std::strncmp(name, "Generate", 8) != 0;
    return std::strncmp(name, "Create", 6) == 0 || std::strncmp(name, "Delete", 6) == 0;
}

// The buffer bits a clear writes in every pixel it reaches, as the write masks allow.
template <typename State>
u32 WholeClearBits(const State& s, u32 stencilWriteMask)
{
    // Stencil is taken away again unless the low eight mask bits are all set: 0xFFFFFFFF keeps it,
    // 0x0F drops it. A partly masked write leaves old contents behind, so it may not count as
    // whole.
    u32 bits = kStencilBit;
    if (s.colorMask[0] && s.colorMask[1] && s.colorMask[2] && s.colorMask[3])
        bits |= kColorBit;
    if (s.depthMask)
        bits |= kDepthBit;
    if ((stencilWriteMask & 0xFF) != 0xFF)
        bits &= ~kStencilBit;
    return bits;
}

// The target and level every image call begins with.
template <typename Call>
void TargetAndLevel(const CApiCall* call, u32& target, u32& level)
{
    const Call* c = static_cast<const Call*>(call);
    target = c->m_target.GetValue();
    level = static_cast<u32>(c->m_level.GetValue());
}

bool IsCubeFace(u32 target) { return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; }

// The texture an image call of `target` names on the active unit, or 0.
u32 Es2TextureOf(const CEs2AnalysisState& s, u32 target)
{
    // A negative unit has no binding to look up and gives 0. The six face targets share the one
    // cube map binding.
    const i32 unit = s.ActiveUnit();
    const u32* binding =
        unit < 0 ? nullptr : s.GetTextureBinding(IsCubeFace(target) ? GL_TEXTURE_CUBE_MAP : target, static_cast<u32>(unit));
    return binding ? *binding : 0;
}

template <typename Call>
void BufferOf(const CApiCall* call, u32& buffer, i32& drawbuffer)
{
    const Call* c = static_cast<const Call*>(call);
    buffer = c->m_buffer.GetValue();
    drawbuffer = c->m_drawbuffer.GetValue();
}

template <typename Record>
bool SizeOf(const Record* record, u32& width, u32& height)
{
    width = record ? record->width : 0;
    height = record ? record->height : 0;
    return record != nullptr;
}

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
    // The sums are made in 64 bits because offset plus size can exceed an i32. For a 256 x 128
    // image {0, 0, 256, 256} covers, while {1, 0, 256, 256} misses column 0.
    return box[0] <= 0 && box[1] <= 0 && static_cast<i64>(box[0]) + box[2] >= static_cast<i64>(width) &&
           static_cast<i64>(box[1]) + box[3] >= static_cast<i64>(height);
}

// A colour attachment the draws and clears write: the draw buffers name it
// (by default only the first).
bool DrawsColor(const CEs2AnalysisState& s, u32 framebuffer, i32 color)
{
    // Without a record or a draw buffer list only attachment 0 is written. Otherwise colour 1, for
    // example, needs a count of at least 2 and GL_COLOR_ATTACHMENT1 in entry 1.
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
    // A test without an index in the state cannot be ruled out, so its buffer counts as written.
    const i32 depth = State::EnableIndex(GL_DEPTH_TEST), stencil = State::EnableIndex(GL_STENCIL_TEST);
    return kColorBit | (depth < 0 || s.enabled[depth] ? kDepthBit : 0) |
           (stencil < 0 || s.enabled[stencil] ? kStencilBit : 0);
}

// A glCopyTexSubImage2D that writes every pixel of its image.
template <typename Call, typename State>
bool CopiesWhole(const CApiCall* call, const State& s, const SRenderTargetImage& id)
{
    // An image of unknown size is not taken as copied whole; it keeps its earlier ranges, whose
    // contents might still show.
    const Call* c = static_cast<const Call*>(call);
    u32 width = 0, height = 0;
    const i32 rect[4] = {c->m_xoffset.GetValue(), c->m_yoffset.GetValue(), c->m_width.GetValue(), c->m_height.GetValue()};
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
    // Finds the image's slot or makes one. Slots are indices into m_images that stay valid until
    // Clear, but adding one may move the array, so no pointer or reference to an SImage may be
    // held across this call.
    const u64 key = ImageKey(es1, renderbuffer, name, face, level, layer);
    auto found = m_slots.find(key);
    if (found != m_slots.end())
        return found->second;
    const u32 slot = static_cast<u32>(m_images.size());
    SImage image;
    image.id = {static_cast<u8>(es1), static_cast<u8>(renderbuffer), name, face, level, layer};
    m_images.push_back(image);
    m_slots.emplace(key, slot);
    if (!renderbuffer)
        m_textures[TextureKey(es1, name)].push_back(slot);
    return slot;
}

const CRenderTargetHistory::SImage* CRenderTargetHistory::FindImage(bool es1, bool renderbuffer, u32 name, u32 face,
                                                                    u32 level) const
{
    // Looks without adding and only at layer 0; null means the image has no slot, so no range can
    // hold its contents.
    auto found = m_slots.find(ImageKey(es1, renderbuffer, name, face, level, 0));
    return found == m_slots.end() ? nullptr : &m_images[found->second];
}

void CRenderTargetHistory::Reset(u32 slot, u32 call, u32 position)
{
    SImage& image = m_images[slot];
    // A second cut at the same place would open an empty segment, and an image still in its first
    // segment has nothing before position 0 to cut off.
    if (image.SegmentStart() == position && !image.resets.empty())
        return;
    if (image.resets.empty() && position == 0)
        return;
    // position is the index in image.ranges where the new segment begins. With ranges {3, 5, 8} a
    // reset at 3 leaves the segment empty, and the next range pushed opens it.
    image.resets.push_back({call, position});
}

void CRenderTargetHistory::ResetTexture(bool es1, u32 texture, u32 call, u32 level)
{
    auto found = m_textures.find(TextureKey(es1, texture));
    if (found == m_textures.end())
        return;
    // Cutting at the end of the list empties the current segment. kNone as level takes in every
    // image of the texture, the mipmap chain included.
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
    // An offset of 2 with depth 3 covers layers 2, 3 and 4, as the upper bound is exclusive.
    // Layers with an empty segment are passed over, since no range holds their contents.
    for (u32 slot : slots) {
        const SImage& image = m_images[slot];
        if (image.id.level == level && image.id.layer >= from && image.id.layer < to &&
            image.ranges.size() > image.SegmentStart())
            ProduceInto(false, index, slot, false);
    }
}

template <typename State>
void CRenderTargetHistory::ForgetDeleted(bool es1, const State& s, u32 call)
{
    // The state passed in already lacks the deleted names, so every image whose texture or
    // renderbuffer is gone gets a cut. Without it a later object of the same name would inherit
    // the old ranges.
    for (u32 slot = 0; slot < m_images.size(); ++slot) {
        const SRenderTargetImage& id = m_images[slot].id;
        if (id.es1 != es1)
            continue;
        const bool alive = id.renderbuffer ? s.renderbuffers.Find(id.name) != nullptr : s.textures.Find(id.name) != nullptr;
        if (!alive)
            Reset(slot, call, static_cast<u32>(m_images[slot].ranges.size()));
    }
    // Deleting a bound framebuffer binds 0 in its place, as GL does; with the draw binding gone
    // the open range must not grow further.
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
    // GL_FRAMEBUFFER sets both bindings. Binding the same draw framebuffer again keeps the range
    // open but moves drawBindCall, which the blit case uses to find its first call.
    SBindings& b = m_bindings[es1 ? 1 : 0];
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER) {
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
    // The open range goes on while API and draw framebuffer are unchanged; first matters only when
    // a new one is made.
    const u32 draw = m_bindings[es1 ? 1 : 0].draw;
    if (m_open != kNone && m_openEs1 == es1 && m_openDraw == draw)
        return m_open;
    SRenderTargetRange range;
    range.first = first;
    range.last = first;
    range.es1 = static_cast<u8>(es1);
    // Dependencies of a range lie together in m_deps from depBegin on. That holds because only the
    // newest range is ever open, so no older range adds one later.
    range.depBegin = static_cast<u32>(m_deps.size());
    range.depCount = 0;
    m_ranges.push_back(range);
    m_open = static_cast<u32>(m_ranges.size() - 1);
    m_openDraw = draw;
    m_openEs1 = static_cast<u8>(es1);
    return m_open;
}

void CRenderTargetHistory::AddSource(u32 range, u32 slot)
{
    // Notes that the range needs the source's current segment, as the half-open span [from, to) of
    // positions in the image's list. With ranges {2, 4, 7} and a segment start of 1 the span is 1
    // to 3, thus ranges 4 and 7.
    const SImage& image = m_images[slot];
    const u32 from = image.SegmentStart();
    u32 to = static_cast<u32>(image.ranges.size());
    // A range cannot depend on itself: when it wrote the image earlier, only the ranges before it
    // count.
    if (to > from && image.ranges.back() == range)
        --to;
    if (to <= from)
        return;
    // The open range is the newest: its dependencies end the list.
    SRenderTargetRange& r = m_ranges[range];
    for (u32 d = r.depBegin; d < r.depBegin + r.depCount; ++d) {
        if (m_deps[d].image == slot) {
            // One entry serves an image however often the range reads it; the span only ever
            // widens, so earlier reads stay satisfied.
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
    // Every known image of the texture counts as read, as the levels and faces a draw really
    // samples are not worked out.
    if (texture == 0)
        return;
    auto found = m_textures.find(TextureKey(es1, texture));
    if (found == m_textures.end())
        return;
    for (u32 slot : found->second)
        m_sources.push_back(slot);
}

template <typename State>
void CRenderTargetHistory::WritesWhole(const State& s, u32 framebuffer, u32 bits, const i32* box, const i32* scissor)
{
    // Without box and scissor no size is needed; with either, an unknown size or an uncovered edge
    // gives 0. Wrongly claiming a whole write would drop ranges that are still needed, so doubt
    // counts as partial.
    for (STarget& t : m_targets) {
        t.whole = bits & t.bits;
        if (t.whole == 0)
            continue;
        u32 width = 0, height = 0;
        if ((t.color >= 0 && !DrawsColor(s, framebuffer, t.color)) ||
            ((box || scissor) && !ImageSize(s, m_images[t.slot].id, width, height)) ||
            (box && !BoxCovers(box, width, height)) || (scissor && !BoxCovers(scissor, width, height)))
            t.whole = 0;
    }
}

void CRenderTargetHistory::Produce(bool es1, u32 index, u32 first, u32 mask)
{
    // A call touching no attachment neither opens a range nor extends one, such as a depth clear
    // with only a colour attachment.
    bool writes = false;
    for (const STarget& t : m_targets)
        writes = writes || (t.bits & mask) != 0;
    if (!writes)
        return;
    const u32 range = RangeFor(es1, first);
    m_ranges[range].last = index;
    for (u32 slot : m_sources) {
        bool target = false;
        for (const STarget& t : m_targets)
            target = target || t.slot == slot;
        // A texture sampled while it is drawn into reads nothing defined.
        if (!target)
            AddSource(range, slot);
    }
    for (const STarget& t : m_targets) {
        if ((t.bits & mask) == 0)
            continue;
        SImage& image = m_images[t.slot];
        // Only when all the target's bits are overwritten are the older ranges needless. The cut
        // goes before this range if it is already listed: with {2, 5} and range 5 it is position
        // 1, with range 6 it is 2, where 6 is then pushed.
        if ((t.bits & ~t.whole) == 0) {
            const bool holds = !image.ranges.empty() && image.ranges.back() == range;
            Reset(t.slot, index, static_cast<u32>(image.ranges.size() - (holds ? 1 : 0)));
        }
        // When the image was specified anew while the range stayed open, its segment is empty and
        // the same range is pushed again, as in {4, 4}. The list never decreases, which the binary
        // searches in Collect and DrawnIn rely on.
        if (image.ranges.empty() || image.ranges.back() != range || image.SegmentStart() == image.ranges.size())
            image.ranges.push_back(range);
    }
}

void CRenderTargetHistory::ProduceInto(bool es1, u32 index, u32 slot, bool whole)
{
    // Replaces the targets by one image that counts as colour 0. Sources have to be gathered
    // beforehand, for Produce takes them from m_sources.
    m_targets.clear();
    m_targets.push_back({slot, kColorBit, 0, whole ? kColorBit : 0});
    Produce(es1, index, index, kColorBit);
}

void CRenderTargetHistory::ReadSources(u32 mask)
{
    for (const STarget& t : m_reads)
        if (t.bits & mask)
            m_sources.push_back(t.slot);
    // Emptied here because Observe clears only the sources and targets; a leftover entry would
    // count as a source of a later call.
    m_reads.clear();
}

void CRenderTargetHistory::ImageCall(bool es1, const SImage* image, bool update, u32 index)
{
    if (!image)
        return;
    // image has to point into m_images, since its slot comes from the pointer difference.
    const u32 slot = static_cast<u32>(image - m_images.data());
    // A new specification drops the drawn contents. An update matters only if the segment holds a
    // range; it is then recorded as a partial write, so the earlier ranges are kept.
    if (!update)
        Reset(slot, index, static_cast<u32>(image->ranges.size()));
    else if (image->ranges.size() > image->SegmentStart())
        ProduceInto(es1, index, slot, false);
}

void CRenderTargetHistory::GenerateMipmaps(bool es1, u32 texture, u32 index)
{
    auto found = m_textures.find(TextureKey(es1, texture));
    if (found == m_textures.end())
        return;
    // The generated levels stand together as one image under the level kMipmapChain, with face 0.
    // Drawn level 0 images become its sources, and drawn contents of other levels are cut off.
    const u32 kChain = SRenderTargetImage::kMipmapChain;
    const SImage* chain = FindImage(es1, false, texture, 0, kChain);
    for (u32 slot : found->second) {
        const SImage& image = m_images[slot];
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
    // ImageSlot is called only after the loop, as it may append to the very slot list the loop
    // walks. The chain is written whole, so it starts a new segment.
    ProduceInto(es1, index, ImageSlot(es1, false, texture, 0, kChain), true);
}

// ---- observing ----

void CRenderTargetHistory::Observe(CApiCall* call, u32 index, const CEs1AnalysisState& es1,
                                   const CEs2AnalysisState& es2)
{
    if (!call || IsUnbuiltCall(call))
        return;
    // A call that raised an error is taken to have changed nothing, so it leaves no record.
    if (call->m_glError && call->m_glError->GetValue() != 0)
        return;
    const ETrackedApi api = TrackedApiOf(call, true);
    // Names are looked at only while a framebuffer object is bound.
    const bool bound = m_open != kNone || m_bindings[0].draw || m_bindings[0].read || m_bindings[1].draw ||
                       m_bindings[1].read;
    if (api == kTrackedEgl || (bound && MakesOrDeletesObjects(call))) {
        // A range never spans a swap, a context switch or an object's birth.
        m_open = kNone;
        // The blit case later uses this call as a barrier: it may not move a range's start back to
        // or before it.
        m_lastUnsafe = index;
        m_anyUnsafe = 1;
    }
    // Both lists are shared scratch space, and the handlers count on finding them empty.
    m_sources.clear();
    m_targets.clear();
    // Calls that closed the range above still come here, so that deletions reach ForgetDeleted.
    if (api == kTrackedEs2)
        ObserveEs2(call, index, es2);
    else if (api == kTrackedEs1)
        ObserveEs1(call, index, es1);
}

void CRenderTargetHistory::Es2Attachments(const CEs2AnalysisState& s, u32 framebuffer, bool colorZeroOnly,
                                          std::vector<STarget>& out)
{
    // Framebuffer 0 yields no targets, which keeps drawing to the window out of the history.
    const CEs2FramebufferRecord* fb = framebuffer != 0 ? s.framebuffers.Find(framebuffer) : nullptr;
    if (!fb)
        return;
    // Attachments of another type are skipped. Each entry goes in with whole 0; WritesWhole raises
    // it where that is proven.
    auto add = [&](const CEs2AttachmentRecord& a, u32 bits, i32 color) {
        if (a.objectType == GL_TEXTURE)
            out.push_back({ImageSlot(false, false, a.object, CEs2AnalysisState::FaceIndex(a.textarget), a.level,
                                     a.layered ? a.layer : 0),
                           bits, color, 0});
        else if (a.objectType == GL_RENDERBUFFER)
            out.push_back({ImageSlot(false, true, a.object, 0, 0), bits, color, 0});
    };
    // Reads pass colorZeroOnly and so see just the first colour attachment. Index -1 marks depth
    // and stencil, which draw buffers do not steer.
    const i32 colors = colorZeroOnly ? std::min(1, fb->colorCount) : fb->colorCount;
    for (i32 c = 0; c < colors; ++c)
        add(fb->colors[c], kColorBit, c);
    add(fb->depth, kDepthBit, -1);
    add(fb->stencil, kStencilBit, -1);
    add(fb->depthStencil, kDepthBit | kStencilBit, -1);
}

void CRenderTargetHistory::Es1Attachments(const CEs1AnalysisState& s, u32 framebuffer, std::vector<STarget>& out)
{
    // Only one colour attachment is tracked here, without layers or faces, so those key parts stay
    // 0.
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

void CRenderTargetHistory::ObserveEs2(CApiCall* call, u32 index, const CEs2AnalysisState& s)
{
    const SBindings& b = m_bindings[0];
    const u16 id = call->m_id;
    switch (id) {
    case 2005: {
        const auto* c = static_cast<const CEs2_glBindFramebuffer_v1*>(call);
        Bind(false, c->m_target.GetValue(), c->m_framebuffer.GetValue(), index);
        return;
    }
    case 4022: {
        const auto* c = static_cast<const CExt_glBindFramebufferOES_v1*>(call);
        Bind(false, c->m_target.GetValue(), c->m_framebuffer.GetValue(), index);
        return;
    }
    case 2047: case 2048: case 4026: case 4027: case 4090: case 5168:  // attachments change
        // A range covers one set of attachments, so the next write has to open a new one.
        if (b.draw != 0 || b.read != 0)
            m_open = kNone;
        return;
    case 2016: {  // glClear
        const u32 mask = static_cast<const CEs2_glClear_v1*>(call)->m_mask.GetValue();
        // Each target is judged alone: a full colour clear without scissor cuts the colour image's
        // history and leaves a depth attachment untouched, as its bit is not in the mask.
        Es2Attachments(s, b.draw, false, m_targets);
        const bool scissor = s.enabled[CEs2AnalysisState::EnableIndex(GL_SCISSOR_TEST)] != 0;
        WritesWhole(s, b.draw, mask & WholeClearBits(s, s.stencilWriteMask[0]), nullptr, scissor ? s.scissor : nullptr);
        Produce(false, index, index, mask);
        return;
    }
    case 5199: case 5200: case 5201: case 5202: {  // glClearBuffer*
        u32 buffer = 0;
        i32 drawbuffer = 0;
        if (id == 5199)
            BufferOf<CEs3_glClearBufferiv_v1>(call, buffer, drawbuffer);
        else if (id == 5200)
            BufferOf<CEs3_glClearBufferuiv_v1>(call, buffer, drawbuffer);
        else if (id == 5201)
            BufferOf<CEs3_glClearBufferfv_v1>(call, buffer, drawbuffer);
        else
            BufferOf<CEs3_glClearBufferfi_v1>(call, buffer, drawbuffer);
        // For GL_COLOR with drawbuffer 1 only attachment 1 stays among the colour targets. Depth
        // and stencil targets stay too, but Produce passes them over because their bits are not in
        // the mask.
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
        return;
    }
    case 2041: case 2042: case 5144: case 5211: case 5212: case 4002: case 4003: case 4188: case 4189: {
        Es2Attachments(s, b.draw, false, m_targets);
        if (m_targets.empty())
            return;
        // At least unit 0 is looked at even when the state counts none. The targets keep whole at
        // 0, so a draw never cuts off what lies beneath it.
        const u32 units = std::max(1u, s.GetTextureUnitsUsed());
        for (u32 u = 0; u < units; ++u) {
            AddTextureSources(false, s.texture2D[u]);
            AddTextureSources(false, s.textureCube[u]);
            AddTextureSources(false, s.texture3D[u]);
            AddTextureSources(false, s.texture2DArray[u]);
        }
        Produce(false, index, index, DrawBits(s));
        return;
    }
    case 5166: {  // glBlitFramebuffer
        const auto* c = static_cast<const CEs3_glBlitFramebuffer_v1*>(call);
        const u32 mask = c->m_mask.GetValue();
        Es2Attachments(s, b.draw, false, m_targets);
        // Only the scissor box limits what a blit writes, not the masks.
        const i32 x0 = c->m_dstX0.GetValue(), x1 = c->m_dstX1.GetValue();
        const i32 y0 = c->m_dstY0.GetValue(), y1 = c->m_dstY1.GetValue();
        // A blit may be mirrored, with x0 greater than x1, so the corners are put in order: 256
        // and 0 become x 0 and width 256.
        const i32 rect[4] = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) - std::min(x0, x1),
                             std::max(y0, y1) - std::min(y0, y1)};
        const bool scissor = s.enabled[CEs2AnalysisState::EnableIndex(GL_SCISSOR_TEST)] != 0;
        WritesWhole(s, b.draw, mask, rect, scissor ? s.scissor : nullptr);
        Es2Attachments(s, b.read, true, m_reads);
        ReadSources(mask);
        // The restore binds one framebuffer: a range that opens here starts at
        // the binds that made the pair, when nothing made or deleted objects since.
        u32 first = index;
        // With the draw binding from call 40, the read binding from 42 and the blit at 45, first
        // is 40 if the last unsafe call was 35, but 45 if it was 41. An already open range keeps
        // its own start.
        const u32 binds = std::min(b.drawBindCall, b.readBindCall);
        if (b.read != b.draw && (!m_anyUnsafe || binds > m_lastUnsafe))
            first = binds;
        Produce(false, index, first, mask);
        return;
    }
    case 2024: case 2025: {  // glCopyTexImage2D, glCopyTexSubImage2D
        u32 target = 0, level = 0;
        if (id == 2024)
            TargetAndLevel<CEs2_glCopyTexImage2D_v1>(call, target, level);
        else
            TargetAndLevel<CEs2_glCopyTexSubImage2D_v1>(call, target, level);
        const u32 name = (target == GL_TEXTURE_2D || IsCubeFace(target)) ? Es2TextureOf(s, target) : 0;
        if (name == 0)
            return;
        Es2Attachments(s, b.read, true, m_reads);
        ReadSources(kColorBit);
        // The slot is made even for a texture never attached, because the copy gives it contents
        // that may come from drawing.
        const u32 slot = ImageSlot(false, false, name, CEs2AnalysisState::FaceIndex(target), level);
        // glCopyTexImage2D defines the level anew and is always whole; the sub-image form only
        // when its rectangle covers the image.
        ProduceInto(false, index, slot,
                    id == 2024 || CopiesWhole<CEs2_glCopyTexSubImage2D_v1>(call, s, m_images[slot].id));
        return;
    }
    case 2106: case 2022: case 5145: case 2111: case 2023: {
        // Specified again: its contents are the tracked ones. An update of a
        // drawn image is one more producing call.
        u32 target = 0, level = 0;
        if (id == 2106)
            TargetAndLevel<CEs2_glTexImage2D_v1>(call, target, level);
        else if (id == 2022)
            TargetAndLevel<CEs2_glCompressedTexImage2D_v1>(call, target, level);
        else if (id == 5145)
            TargetAndLevel<CEs3_glTexImage3D_v1>(call, target, level);
        else if (id == 2111)
            TargetAndLevel<CEs2_glTexSubImage2D_v1>(call, target, level);
        else
            TargetAndLevel<CEs2_glCompressedTexSubImage2D_v1>(call, target, level);
        const u32 name = Es2TextureOf(s, target);
        // FindImage sees only layer 0, so a 3D specification goes through ResetTexture, which
        // matches by level.
        if (name != 0 && id == 5145)
            ResetTexture(false, name, index, level);  // every layer
        else if (name != 0)
            ImageCall(false, FindImage(false, false, name, CEs2AnalysisState::FaceIndex(target), level),
                      id == 2111 || id == 2023, index);
        return;
    }
    case 5146: {  // glTexSubImage3D
        const auto* c = static_cast<const CEs3_glTexSubImage3D_v1*>(call);
        const u32 name = Es2TextureOf(s, c->m_target.GetValue());
        const i32 z = c->m_zoffset.GetValue(), depth = c->m_depth.GetValue();
        // The checks keep the conversions to unsigned valid and pass over calls that change no
        // layer.
        if (name != 0 && z >= 0 && depth > 0)
            UpdateLayers(name, static_cast<u32>(c->m_level.GetValue()), static_cast<u32>(z),
                         static_cast<u32>(z) + static_cast<u32>(depth), index);
        return;
    }
    case 5244: case 5245: {  // glTexStorage2D/3D: every level of the bound texture
        const i32 unit = s.ActiveUnit();
        const u32 target = id == 5244 ? static_cast<const CEs3_glTexStorage2D_v1*>(call)->m_target.GetValue()
                                      : static_cast<const CEs3_glTexStorage3D_v1*>(call)->m_target.GetValue();
        const u32* binding = unit < 0 ? nullptr : s.GetTextureBinding(target, static_cast<u32>(unit));
        if (binding)
            ResetTexture(false, *binding, index);
        return;
    }
    case 2051: case 4029: {  // glGenerateMipmap
        const u32 target = id == 2051 ? static_cast<const CEs2_glGenerateMipmap_v1*>(call)->m_target.GetValue()
                                      : static_cast<const CExt_glGenerateMipmapOES_v1*>(call)->m_target.GetValue();
        const i32 unit = s.ActiveUnit();
        const u32* binding = unit < 0 ? nullptr : s.GetTextureBinding(target, static_cast<u32>(unit));
        if (binding && *binding != 0)
            GenerateMipmaps(false, *binding, index);
        return;
    }
    case 2095: case 5167: case 4019: case 4089:  // renderbuffer storage
        // New storage leaves the old contents undefined, hence a cut and not an update.
        ImageCall(false, FindImage(false, true, s.boundRenderbuffer, 0, 0), false, index);
        return;
    case 2030: case 2031: case 2033: case 4017: case 4023:
        ForgetDeleted(false, s, index);
        return;
    default:
        return;
    }
}

void CRenderTargetHistory::ObserveEs1(CApiCall* call, u32 index, const CEs1AnalysisState& s)
{
    const SBindings& b = m_bindings[1];
    const u16 id = call->m_id;
    switch (id) {
    case 4022: {
        const auto* c = static_cast<const CExt_glBindFramebufferOES_v1*>(call);
        Bind(true, c->m_target.GetValue(), c->m_framebuffer.GetValue(), index);
        return;
    }
    case 4026: case 4027:
        if (b.draw != 0)
            m_open = kNone;
        return;
    case 3009: {
        const u32 mask = static_cast<const CEs1_glClear_v1*>(call)->m_mask.GetValue();
        Es1Attachments(s, b.draw, m_targets);
        const bool scissor = s.enabled[CEs1AnalysisState::EnableIndex(GL_SCISSOR_TEST)] != 0;
        WritesWhole(s, b.draw, mask & WholeClearBits(s, s.stencilWriteMask), nullptr, scissor ? s.scissor : nullptr);
        Produce(true, index, index, mask);
        return;
    }
    case 3036: case 3037: case 4002: case 4003:
    case 4081: case 4082: case 4083: case 4084: case 4085: case 4086: case 4087: case 4088: {
        Es1Attachments(s, b.draw, m_targets);
        if (m_targets.empty())
            return;
        const u32 units = std::max(1u, s.GetTextureUnitsUsed());
        for (u32 u = 0; u < units; ++u)
            AddTextureSources(true, s.texture2D[u]);
        Produce(true, index, index, DrawBits(s));
        return;
    }
    case 3025: case 3026: {
        u32 target = 0, level = 0;
        if (id == 3025)
            TargetAndLevel<CEs1_glCopyTexImage2D_v1>(call, target, level);
        else
            TargetAndLevel<CEs1_glCopyTexSubImage2D_v1>(call, target, level);
        const i32 unit = s.ActiveUnit();
        // The unit is checked first, since it indexes texture2D directly.
        if (unit < 0 || target != GL_TEXTURE_2D || s.texture2D[unit] == 0)
            return;
        Es1Attachments(s, b.read, m_reads);
        ReadSources(kColorBit);
        const u32 slot = ImageSlot(true, false, s.texture2D[unit], 0, level);
        ProduceInto(true, index, slot, id == 3025 || CopiesWhole<CEs1_glCopyTexSubImage2D_v1>(call, s, m_images[slot].id));
        return;
    }
    case 3133: case 3023: case 3140: case 3024: {
        u32 target = 0, level = 0;
        if (id == 3133)
            TargetAndLevel<CEs1_glTexImage2D_v1>(call, target, level);
        else if (id == 3023)
            TargetAndLevel<CEs1_glCompressedTexImage2D_v1>(call, target, level);
        else if (id == 3140)
            TargetAndLevel<CEs1_glTexSubImage2D_v1>(call, target, level);
        else
            TargetAndLevel<CEs1_glCompressedTexSubImage2D_v1>(call, target, level);
        const i32 unit = s.ActiveUnit();
        if (unit < 0 || target != GL_TEXTURE_2D)
            return;
        // The two sub-image ids count as updates, the other two as new specifications.
        ImageCall(true, FindImage(true, false, s.texture2D[unit], 0, level), id == 3140 || id == 3024, index);
        return;
    }
    case 4019:
        ImageCall(true, FindImage(true, true, s.boundRenderbuffer, 0, 0), false, index);
        return;
    case 4029: {  // glGenerateMipmapOES
        const i32 unit = s.ActiveUnit();
        const u32 target = static_cast<const CExt_glGenerateMipmapOES_v1*>(call)->m_target.GetValue();
        if (unit >= 0 && target == GL_TEXTURE_2D && s.texture2D[unit] != 0)
            GenerateMipmaps(true, s.texture2D[unit], index);
        return;
    }
    case 3029: case 4017: case 4023:
        ForgetDeleted(true, s, index);
        return;
    default:
        return;
    }
}

// ---- seeking ----

void CRenderTargetHistory::Collect(u32 frameStart, std::vector<const SRenderTargetRange*>& ranges,
                                   std::vector<SRenderTargetRestart>& restarts) const
{
    // Finds what has to be played so that the images hold their contents as of frameStart. The
    // returned pointers lead into m_ranges, so they do not outlive a Clear.
    ranges.clear();
    restarts.clear();
    std::vector<u32> work;
    for (const SImage& image : m_images) {
        // The segment the image had when the frame began.
        u32 start = 0;
        // Resets are stored in trace order, so the last one before frameStart is found by binary
        // search. With ranges first called at 10, 50 and 90, a reset to position 1 at call 50 and
        // frameStart 80, start is 1 and only the range of call 50 is taken.
        auto reset = std::lower_bound(image.resets.begin(), image.resets.end(), frameStart,
                                      [](const SReset& r, u32 call) { return r.call < call; });
        if (reset != image.resets.begin())
            start = std::prev(reset)->position;
        auto end = std::lower_bound(image.ranges.begin() + start, image.ranges.end(), frameStart,
                                    [this](u32 range, u32 call) { return m_ranges[range].first < call; });
        if (image.ranges.begin() + start < end)
            work.insert(work.end(), image.ranges.begin() + start, end);
    }
    if (work.empty())
        return;
    std::unordered_set<u32> seen;
    std::vector<u32> picked;
    // Follows the dependencies until no new range turns up; seen keeps shared ones from being
    // walked twice. The stored positions still fit because an image's list is only ever appended
    // to.
    while (!work.empty()) {
        const u32 id = work.back();
        work.pop_back();
        if (!seen.insert(id).second)
            continue;
        picked.push_back(id);
        const SRenderTargetRange& r = m_ranges[id];
        for (u32 d = r.depBegin; d < r.depBegin + r.depCount; ++d) {
            const SDep& dep = m_deps[d];
            const std::vector<u32>& from = m_images[dep.image].ranges;
            work.insert(work.end(), from.begin() + dep.from, from.begin() + dep.to);
        }
    }
    // Ids are given in order of creation and a range depends only on older ones, so sorting puts
    // sources before their users.
    std::sort(picked.begin(), picked.end());
    for (u32 id : picked)
        ranges.push_back(&m_ranges[id]);
    // Every picked range that opens a segment of an image it draws.
    for (const SImage& image : m_images) {
        // Turns a segment's first position into an index into ranges: with picked {4, 9, 12} and a
        // segment opened by range 9 that is 1. A position at the end of the list belongs to an
        // empty segment and is passed over.
        auto restart = [&](u32 position) {
            if (position >= image.ranges.size() || !seen.count(image.ranges[position]))
                return;
            const u32 at = static_cast<u32>(std::lower_bound(picked.begin(), picked.end(), image.ranges[position]) -
                                            picked.begin());
            restarts.push_back({at, image.id});
        };
        // The first segment has no reset entry of its own, as Reset leaves out position 0 there.
        restart(0);
        for (const SReset& r : image.resets)
            restart(r.position);
    }
    // Entries of the same range come in no set order.
    std::sort(restarts.begin(), restarts.end(),
              [](const SRenderTargetRestart& a, const SRenderTargetRestart& b) { return a.range < b.range; });
}

void CRenderTargetHistory::DrawnIn(u32 first, u32 last, std::vector<SRenderTargetImage>& images) const
{
    for (const SImage& image : m_images) {
        // Ranges start and end in trace order: of those starting by `last`,
        // the latest ends latest.
        auto after = std::upper_bound(image.ranges.begin(), image.ranges.end(), last,
                                      [this](u32 call, u32 range) { return call < m_ranges[range].first; });
        // With ranges 10 to 20 and 30 to 40, the span 35 to 50 reports the image, and 21 to 29
        // does not, since the latest range begun by 29 ended at 20. Resets play no part, and
        // images is appended to without being cleared.
        if (after != image.ranges.begin() && m_ranges[*std::prev(after)].last >= first)
            images.push_back(image.id);
    }
}
