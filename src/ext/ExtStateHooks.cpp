// What the extension calls do to the tracked states: UpdateState for a call
// recorded on ES1, UpdateState2 for one recorded on ES2. The hooks read only
// the call's own members and store recorded names.
#include <GLES2/gl2.h>

#include "ext/ExtCalls.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"
#include "state/Es2StateSteps.h"

namespace {

// The OES framebuffer enums of ES1 have the values of the ES2 core ones.
const u32 kFramebufferOes = GL_FRAMEBUFFER;
const u32 kRenderbufferOes = GL_RENDERBUFFER;
const u32 kDepthAttachmentOes = GL_DEPTH_ATTACHMENT;
const u32 kStencilAttachmentOes = GL_STENCIL_ATTACHMENT;

// The recorded names of an array, all of them when count is negative, else no
// more than count; never more than the array holds.
template <typename Array>
u32 NameCount(const Array& names, i32 count)
{
    const u32 items = names.m_items ? names.m_count : 0;
    if (count < 0)
        return items;
    return static_cast<u32>(count) < items ? static_cast<u32>(count) : items;
}

template <typename Record, typename Array>
void EraseNames(CKeyedPtrMap<u32, Record>& table, u32& binding, const Array& names)
{
    const u32 count = NameCount(names, -1);
    for (u32 i = 0; i < count; ++i) {
        const u32 name = names.m_items[i].GetValue();
        if (name == binding)
            binding = 0;
        table.Erase(name);
    }
}

// A generated name loses whatever its record held.
template <typename Record, typename Array>
void EnterFresh(CKeyedPtrMap<u32, Record>& table, const Array& names, i32 n)
{
    const u32 count = NameCount(names, n < 0 ? 0 : n);
    for (u32 i = 0; i < count; ++i) {
        Record fresh;
        fresh.name = names.m_items[i].GetValue();
        *table.GetOrInsert(fresh.name) = fresh;
    }
}

// The attachment of an ES1 framebuffer that an attachment point names: every
// value other than depth and stencil is the one colour attachment.
CEs1AttachmentRecord* Es1Attachment(CEs1AnalysisState* state, u32 attachment)
{
    CEs1FramebufferRecord* fb = state->framebuffers.GetOrInsert(state->boundFramebuffer);
    if (attachment == kDepthAttachmentOes)
        return &fb->depthAttachment;
    if (attachment == kStencilAttachmentOes)
        return &fb->stencilAttachment;
    return &fb->colorAttachment;
}

void SetClientArray(CEs1AnalysisState* state, int which, const TintType<17>& size, const TGLenum& type,
                    const TintType<18>& stride, const TPointer& pointer)
{
    CEs1ClientArrayRecord& array = state->clientStates.GetOrInsert(state->boundVertexArray)->arrays[which];
    array.buffer = state->arrayBuffer;
    array.size = static_cast<u32>(size.GetValue());
    array.type = type.GetValue();
    array.stride = static_cast<u32>(stride.GetValue());
    array.pointer = pointer.GetValue();
}

}  // namespace

// ---- recorded on ES1 ----

bool CExt_glBindVertexArrayOES_v1::UpdateState(CEs1AnalysisState* state)
{
    state->boundVertexArray = m_vertexarray.GetValue();
    return true;
}

// paletteMatrixMax counts the palette matrices in use: it only grows.
bool CExt_glCurrentPaletteMatrixOES_v1::UpdateState(CEs1AnalysisState* state)
{
    const u32 index = m_matrixpaletteindex.GetValue();
    if (state->paletteMatrixMax < index + 1)
        state->paletteMatrixMax = index + 1;
    state->currentPaletteMatrix = index;
    return true;
}

bool CExt_glMatrixIndexPointerOES_v1::UpdateState(CEs1AnalysisState* state)
{
    SetClientArray(state, CEs1ClientStateRecord::kMatrixIndex, m_size, m_type, m_stride, m_pointer);
    return true;
}

bool CExt_glWeightPointerOES_v1::UpdateState(CEs1AnalysisState* state)
{
    SetClientArray(state, CEs1ClientStateRecord::kWeight, m_size, m_type, m_stride, m_pointer);
    return true;
}

bool CExt_glBindRenderbufferOES_v1::UpdateState(CEs1AnalysisState* state)
{
    const u32 name = m_renderbuffer.GetValue();
    state->boundRenderbuffer = name;
    if (name != 0)
        state->renderbuffers.GetOrInsert(name)->bound = 1;
    return true;
}

bool CExt_glDeleteRenderbuffersOES_v1::UpdateState(CEs1AnalysisState* state)
{
    EraseNames(state->renderbuffers, state->boundRenderbuffer, m_renderbuffers);
    return true;
}

bool CExt_glGenRenderbuffersOES_v1::UpdateState(CEs1AnalysisState* state)
{
    EnterFresh(state->renderbuffers, m_renderbuffers, m_n.GetValue());
    return true;
}

bool CExt_glRenderbufferStorageOES_v1::UpdateState(CEs1AnalysisState* state)
{
    CEs1RenderbufferRecord* record = state->renderbuffers.GetOrInsert(state->boundRenderbuffer);
    record->height = static_cast<u32>(m_height.GetValue());
    record->width = static_cast<u32>(m_width.GetValue());
    record->internalformat = m_internalformat.GetValue();
    return true;
}

bool CExt_glBindFramebufferOES_v1::UpdateState(CEs1AnalysisState* state)
{
    const u32 name = m_framebuffer.GetValue();
    state->boundFramebuffer = name;
    if (name != 0)
        state->framebuffers.GetOrInsert(name)->bound = 1;
    return true;
}

bool CExt_glDeleteFramebuffersOES_v1::UpdateState(CEs1AnalysisState* state)
{
    EraseNames(state->framebuffers, state->boundFramebuffer, m_framebuffers);
    return true;
}

bool CExt_glGenFramebuffersOES_v1::UpdateState(CEs1AnalysisState* state)
{
    EnterFresh(state->framebuffers, m_framebuffers, m_n.GetValue());
    return true;
}

bool CExt_glFramebufferTexture2DOES_v1::UpdateState(CEs1AnalysisState* state)
{
    if (m_target.GetValue() != kFramebufferOes)
        return false;
    CEs1AttachmentRecord* record = Es1Attachment(state, m_attachment.GetValue());
    record->objectType = GL_TEXTURE;
    record->object = m_texture.GetValue();
    record->level = static_cast<u32>(m_level.GetValue());
    return true;
}

bool CExt_glFramebufferRenderbufferOES_v1::UpdateState(CEs1AnalysisState* state)
{
    if (m_target.GetValue() != kFramebufferOes)
        return false;
    CEs1AttachmentRecord* record = Es1Attachment(state, m_attachment.GetValue());
    record->objectType = kRenderbufferOes;
    record->object = m_renderbuffer.GetValue();
    return true;
}

// ---- recorded on ES2 ----

// The vertex arrays of the extension are those of ES3.
bool CExt_glBindVertexArrayOES_v1::UpdateState2(CEs2AnalysisState* state)
{
    state->boundVertexArray = m_vertexarray.GetValue();
    return true;
}

bool CExt_glDeleteVertexArraysOES_v1::UpdateState2(CEs2AnalysisState* state)
{
    const u32 count = NameCount(m_vertexarrays, m_n.GetValue() < 0 ? 0 : m_n.GetValue());
    for (u32 i = 0; i < count; ++i)
        Es2DeleteVertexArray(state, m_vertexarrays.m_items[i].GetValue());
    return true;
}

bool CExt_glGenVertexArraysOES_v1::UpdateState2(CEs2AnalysisState* state)
{
    const u32 count = NameCount(m_vertexarrays, m_n.GetValue() < 0 ? 0 : m_n.GetValue());
    for (u32 i = 0; i < count; ++i) {
        const u32 name = m_vertexarrays.m_items[i].GetValue();
        state->vertexArrays.GetOrInsert(name)->name = name;
    }
    return true;
}

bool CExt_glGenerateMipmapOES_v1::UpdateState2(CEs2AnalysisState* state)
{
    return Es2GenerateMipmap(state, m_target.GetValue());
}

bool CExt_glMapBufferOES_v1::UpdateState2(CEs2AnalysisState* state)
{
    u32 buffer = 0;
    if (!Es2TargetBuffer(state, m_target.GetValue(), &buffer))
        return false;
    state->buffers.GetOrInsert(buffer)->mapped = 1;
    return true;
}

// What was written into the mapped buffer starts at its first byte; a block
// larger than the buffer replaces its contents and gives it the block's size.
bool CExt_glUnmapBufferOES_v1::UpdateState2(CEs2AnalysisState* state)
{
    u32 buffer = 0;
    if (!Es2TargetBuffer(state, m_target.GetValue(), &buffer))
        return false;
    CBufferRecord* record = state->buffers.GetOrInsert(buffer);
    const u32 size = m_data.GetSize();
    const u8* bytes = size ? m_data.GetData() : nullptr;
    if (bytes && (record->size < 0 || size > static_cast<u32>(record->size)))
        *record = CBufferRecord(buffer, record->target, bytes, size, record->usage, true, size);
    else
        record->SubData(0, size, bytes, size);
    record->mapped = 0;
    return true;
}

bool CExt_glFramebufferTexture2DOES_v1::UpdateState2(CEs2AnalysisState* state)
{
    return Es2AttachTexture(state, m_target.GetValue(), m_attachment.GetValue(), m_textarget.GetValue(),
                            m_texture.GetValue(), m_level.GetValue(), 0);
}

bool CExt_glFramebufferRenderbufferOES_v1::UpdateState2(CEs2AnalysisState* state)
{
    return Es2AttachRenderbuffer(state, m_target.GetValue(), m_attachment.GetValue(), m_renderbuffer.GetValue());
}

// The recorded sample count, also when playback has to ask for fewer.
bool CExt_glRenderbufferStorageMultisampleHUX_v1::UpdateState2(CEs2AnalysisState* state)
{
    CEs2RenderbufferRecord* record = state->renderbuffers.GetOrInsert(state->boundRenderbuffer);
    record->height = static_cast<u32>(m_height.GetValue());
    record->width = static_cast<u32>(m_width.GetValue());
    record->internalformat = m_internalformat.GetValue();
    record->samples = static_cast<u32>(m_samples.GetValue());
    return true;
}

bool CExt_glFramebufferTexture2DMultisampleHUX_v1::UpdateState2(CEs2AnalysisState* state)
{
    return Es2AttachTexture(state, m_target.GetValue(), m_attachment.GetValue(), m_textarget.GetValue(),
                            m_texture.GetValue(), m_level.GetValue(), static_cast<u32>(m_samples.GetValue()));
}
