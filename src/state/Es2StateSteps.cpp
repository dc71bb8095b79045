/*
 * Applies the effects of recorded GL calls to the tracked ES2/ES3 state and answers which object a
 * target currently refers to. Texture queries go through the active unit, while attachments and
 * vertex-array steps go through the bound object, whose record is created on first use. Steps that
 * take a target or parameter enum return false when they do not handle it. The ES3 steps also
 * raise es3.used whenever they store a value.
 */
#include "state/Es2StateSteps.h"

#include <GLES2/gl2.h>

#include "model/ApiCall.h"
#include "model/UploadCheck.h"
#include "state/Es2AnalysisState.h"

namespace {

// Not in the ES2 headers.
const u32 kGlDepthStencilAttachment = 0x821A;

// Whether an attachment point names a record; the depth-stencil point only
// where allowed.
bool IsAttachmentPoint(u32 attachment, bool depthStencil)
{
    // The >= test keeps the unsigned subtraction from wrapping; the colour points that pass are
    // GL_COLOR_ATTACHMENT0 to 15.
    return attachment == GL_DEPTH_ATTACHMENT || attachment == GL_STENCIL_ATTACHMENT ||
           (depthStencil && attachment == kGlDepthStencilAttachment) ||
           (attachment >= GL_COLOR_ATTACHMENT0 &&
            attachment - GL_COLOR_ATTACHMENT0 < CEs2FramebufferRecord::kMaxColorAttachments);
}

// The record of an attachment point that IsAttachmentPoint accepted.
CEs2AttachmentRecord* Attachment(CEs2FramebufferRecord* fb, u32 attachment)
{
    switch (attachment) {
    case GL_DEPTH_ATTACHMENT:
        return fb->GetDepthAttachment();
    case GL_STENCIL_ATTACHMENT:
        return fb->GetStencilAttachment();
    case kGlDepthStencilAttachment:
        return fb->GetDepthStencilAttachment();
    default:
        // Never null for an accepted point, because the index is below 16. It may grow the colour
        // array, so an older colour record pointer must not be kept across this call.
        return fb->GetColorAttachment(attachment - GL_COLOR_ATTACHMENT0);
    }
}

CEs2FramebufferRecord* BoundFramebuffer(CEs2AnalysisState* state)
{
    // Framebuffer 0 gets a record this way too. A new record starts with name 0, hence the
    // assignment on each call.
    CEs2FramebufferRecord* fb = state->framebuffers.GetOrInsert(state->boundFramebuffer);
    fb->name = state->boundFramebuffer;
    return fb;
}

void ForgetIndexed(CEs3IndexedBindings& bindings, u32 buffer)
{
    // Matching entries are reset in place, not erased, so the positions the loop walks do not
    // shift.
    for (i32 i = 0; i < bindings.GetCount(); ++i) {
        CEs3IndexedBinding* binding = bindings.ValueAt(i);
        if (binding && binding->buffer == buffer)
            *binding = CEs3IndexedBinding();
    }
}

}  // namespace

bool Es2RecordedWithData(const CApiCall& call) { return call.m_trace && call.m_trace->IsRecordedWithData(); }

u32 Es2ActiveBinding(const CEs2AnalysisState* state, u32 target)
{
    const i32 unit = state->ActiveUnit();
    // No valid active unit, an unsupported target and an unbound texture all give 0, so a caller
    // cannot tell them apart.
    const u32* binding = unit < 0 ? nullptr : state->GetTextureBinding(target, static_cast<u32>(unit));
    return binding ? *binding : 0;
}

u32 Es2ImageTexture(const CEs2AnalysisState* state, u32 target)
{
    if (target == GL_TEXTURE_2D)
        return Es2ActiveBinding(state, GL_TEXTURE_2D);
    // The six faces share one binding, kept under the cube-map target: 0x8517, a face, is looked
    // up as GL_TEXTURE_CUBE_MAP. Other image targets, 3D and array ones included, give 0.
    if (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z)
        return Es2ActiveBinding(state, GL_TEXTURE_CUBE_MAP);
    return 0;
}

CEs2VertexArrayRecord* Es2BoundVertexArray(CEs2AnalysisState* state)
{
    CEs2VertexArrayRecord* record = state->vertexArrays.GetOrInsert(state->boundVertexArray);
    record->name = state->boundVertexArray;
    return record;
}

bool Es2GenerateMipmap(CEs2AnalysisState* state, u32 target)
{
    // The flag lives on level 0 of face 0, for cube maps as well. The texture and face entries are
    // created if absent, but the level is only looked up, so without a base image the answer is
    // false.
    CEs2TexImageRecord* record = state->textures.GetOrInsert(Es2ActiveBinding(state, target))->GetOrInsert(0)->Find(0);
    if (!record)
        return false;
    record->mipmapped = 1;
    return true;
}

void Es2TakeUploadPixels(SEs2UploadPixels& out, const CEs2AnalysisState* state, bool volume, u32 format, u32 type,
                         i32 width, i32 height, i32 depth, u32 alignment, const u8* data, u32 length)
{
    // Only volume uploads use the complete unpack layout; the others use the one Flat() returns.
    const SUnpackLayout layout = volume ? state->unpackLayout : state->unpackLayout.Flat();
    out.data = data;
    out.length = data ? length : 0;
    out.borrowed = 1;
    // With the default layout the caller's bytes are lent as they are, so they have to outlive
    // `out`. Null data also ends here, with length 0.
    if (!data || layout.IsDefault())
        return;
    // Negative sizes are ruled out before the casts, which would turn -1 into 4294967295; the &&
    // chain then skips UnpackTight.
    const bool held = width >= 0 && height >= 0 && depth >= 0 &&
                      UnpackTight(format, type, static_cast<u32>(width), static_cast<u32>(height),
                                  static_cast<u32>(depth), alignment, layout, data, length, out.tight);
    // The pointer refers into out.tight, so it holds only while that buffer is neither changed nor
    // destroyed. A failed or empty unpack gives null and length 0.
    out.data = held && !out.tight.empty() ? out.tight.data() : nullptr;
    out.length = out.data ? static_cast<u32>(out.tight.size()) : 0;
    out.borrowed = 0;
}

void Es2DeleteVertexArray(CEs2AnalysisState* state, u32 name)
{
    // Array 0 is the default one, which a delete leaves alone.
    if (name == 0)
        return;
    // Deleting the bound array falls back to the default one, as GL does; otherwise
    // Es2BoundVertexArray would create the erased record again.
    if (name == state->boundVertexArray)
        state->boundVertexArray = 0;
    state->vertexArrays.Erase(name);
}

CEs2ShaderRecord* Es2ShaderEntry(CEs2AnalysisState* state, u32 shader)
{
    CEs2ShaderRecord* record = state->shaders.GetOrInsert(shader);
    record->shader = shader;
    return record;
}

// The array buffer belongs to the context but the element buffer to the bound vertex array, whose
// record this lookup may create. When the answer is false, *buffer is left untouched.
bool Es2TargetBuffer(CEs2AnalysisState* state, u32 target, u32* buffer)
{
    if (target == GL_ARRAY_BUFFER) {
        *buffer = state->arrayBuffer;
        return true;
    }
    if (target != GL_ELEMENT_ARRAY_BUFFER)
        return Es3TargetBuffer(state, target, buffer);
    *buffer = Es2BoundVertexArray(state)->elementArrayBuffer;
    return true;
}

bool Es2AttachRenderbuffer(CEs2AnalysisState* state, u32 target, u32 attachment, u32 renderbuffer)
{
    if (target != GL_FRAMEBUFFER || !IsAttachmentPoint(attachment, true))
        return false;
    CEs2AttachmentRecord* record = Attachment(BoundFramebuffer(state), attachment);
    record->objectType = GL_RENDERBUFFER;
    record->object = renderbuffer;
    // The record may have described a texture layer before, and that mark must not survive the
    // change to a renderbuffer.
    record->layered = 0;
    return true;
}

// The textarget is stored on every call: a GL_TEXTURE_2D attachment replacing
// a cube face must not be restored as that face.
bool Es2AttachTexture(CEs2AnalysisState* state, u32 target, u32 attachment, u32 textarget, u32 texture, i32 level,
                      u32 samples)
{
    if (target != GL_FRAMEBUFFER)
        return false;
    CEs2FramebufferRecord* fb = BoundFramebuffer(state);
    // There is one sample count for the whole framebuffer, so the latest texture attachment
    // decides it.
    fb->samples = samples;
    if (!IsAttachmentPoint(attachment, false))
        return false;
    CEs2AttachmentRecord* record = Attachment(fb, attachment);
    record->objectType = GL_TEXTURE;
    record->object = texture;
    record->level = static_cast<u32>(level);
    record->textarget = textarget;
    record->layered = 0;
    record->layer = 0;
    return true;
}

bool Es2AttachTextureLayer(CEs2AnalysisState* state, u32 target, u32 attachment, u32 texture, i32 level, i32 layer)
{
    // The shared step validates the point and clears layered and layer, so both are set only after
    // it. It also stores textarget 0 and a sample count of 0.
    if (!Es2AttachTexture(state, target, attachment, 0, texture, level, 0))
        return false;
    CEs2AttachmentRecord* record = Attachment(BoundFramebuffer(state), attachment);
    record->layered = 1;
    record->layer = static_cast<u32>(layer);
    return true;
}

// ---- the ES3 part of the state ----

bool Es3BindBuffer(CEs2AnalysisState* state, u32 target, u32 buffer)
{
    // An unknown target leaves the state alone, including the used flag.
    const i32 slot = CEs3State::BufferTargetIndex(target);
    if (slot < 0)
        return false;
    state->es3.used = 1;
    state->es3.buffers[slot] = buffer;
    return true;
}

bool Es3TargetBuffer(const CEs2AnalysisState* state, u32 target, u32* buffer)
{
    const i32 slot = CEs3State::BufferTargetIndex(target);
    if (slot < 0)
        return false;
    *buffer = state->es3.buffers[slot];
    return true;
}

void Es3ForgetBuffer(CEs2AnalysisState* state, u32 buffer)
{
    // 0 means unbound, so there is nothing to forget.
    if (buffer == 0)
        return;
    // Only bindings in the ES3 part are cleared here: the per-target slots first, then the indexed
    // uniform and feedback ones. The array buffer and the element buffers of vertex arrays are not
    // touched.
    for (u32& bound : state->es3.buffers)
        if (bound == buffer)
            bound = 0;
    ForgetIndexed(state->es3.uniformBindings, buffer);
    ForgetIndexed(state->es3.feedbackBindings, buffer);
}

bool Es3SetEnabled(CEs2AnalysisState* state, u32 cap, u8 value)
{
    // False means the capability has no slot in the ES3 table, and nothing was stored.
    const i32 slot = CEs3State::EnableIndex(cap);
    if (slot < 0)
        return false;
    state->es3.used = 1;
    state->es3.enabled[slot] = value;
    return true;
}

bool Es3PixelStore(CEs2AnalysisState* state, u32 pname, i32 value)
{
    const i32 slot = CEs3State::PackIndex(pname);
    if (slot < 0)
        return false;
    state->es3.used = 1;
    // The slot comes from PackIndex, so packStore follows that function's order.
    state->es3.packStore[slot] = value;
    return true;
}
