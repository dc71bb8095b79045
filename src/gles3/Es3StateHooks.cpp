// The ES3 calls that change the tracked ES2/ES3 state: 3D and array texture
// images, draw buffers, multisampled renderbuffer storage and vertex arrays.

#include <algorithm>
#include <vector>

#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2StateHooks.h"
#include "gles3/Es3Calls.h"
#include "model/UploadCheck.h"
#include "state/Es2AnalysisState.h"

namespace {

const u32 kTexture3D = 0x806F;
const u32 kTexture2DArray = 0x8C1A;

// 3D and array images lie at face 0 of the texture bound for their target on
// the active unit (none beyond the tracked units); any other target files
// them under texture 0.
u32 VolumeTexture(const CEs2AnalysisState* state, u32 target)
{
    return (target == kTexture3D || target == kTexture2DArray) ? Es2ActiveBinding(state, target) : 0;
}

CEs2LevelMap* VolumeLevels(CEs2AnalysisState* state, u32 target)
{
    return state->textures.GetOrInsert(VolumeTexture(state, target))->GetOrInsert(0);
}

// The first n items of an array, no more than it holds.
template <typename Array>
u32 HeldItems(const Array& array, i32 n)
{
    return Es2BoundedCount(n, Es2ItemCount(array));
}

}  // namespace

bool CEs3_glTexImage3D_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 target = m_target.GetValue();
    const u32 level = static_cast<u32>(m_level.GetValue());
    const u8* pixels = Es2RecordedWithData(*this) ? m_pixels.GetData() : nullptr;
    // A call the players refuse (too few bytes for its volume) changes nothing.
    if (Es2RecordedWithData(*this) &&
        !ImageUploadPlays(m_pixels, m_format.GetValue(), m_type.GetValue(), m_width.GetValue(), m_height.GetValue(),
                          m_border.GetValue(), state->unpackAlignment, true, m_depth.GetValue()))
        return true;
    // Borrowed: the record points into the call's bytes, which live as long
    // as the trace model.
    CEs2TexImageRecord image(target, VolumeTexture(state, target),
                             level, m_format.GetValue(), static_cast<u32>(m_internalformat.GetValue()),
                             static_cast<u32>(m_width.GetValue()), static_cast<u32>(m_height.GetValue()),
                             static_cast<u32>(m_border.GetValue()), m_type.GetValue(), pixels, 0, 0, 1, 0,
                             static_cast<u32>(m_depth.GetValue()), pixels ? m_pixels.m_size : 0);
    CEs2LevelMap* levels = VolumeLevels(state, target);
    if (const CEs2TexImageRecord* old = levels->Find(level))
        std::copy(old->sampler, old->sampler + CEs2TexImageRecord::kSamplerCount, image.sampler);
    *levels->GetOrInsert(level) = image;
    return true;
}

// The region is written from the image's first slice on; one that starts at
// a later slice is not tracked, since writing it there would corrupt the
// first. The update never reads beyond the call's bytes.
bool CEs3_glTexSubImage3D_v1::UpdateState(CEs2AnalysisState* state)
{
    const u8* pixels = Es2RecordedWithData(*this) ? m_pixels.GetData() : nullptr;
    if (!pixels || m_pixels.m_size == 0)
        return true;
    if (m_zoffset.GetValue() != 0)
        return true;
    const u32 target = m_target.GetValue();
    CEs2TexImageRecord* image = VolumeLevels(state, target)->GetOrInsert(static_cast<u32>(m_level.GetValue()));
    image->SubImage(m_xoffset.GetValue(), m_yoffset.GetValue(), m_width.GetValue(), m_height.GetValue(),
                    m_format.GetValue(), m_type.GetValue(), pixels, 0, m_pixels.m_size);
    return true;
}

bool CEs3_glDrawBuffers_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 n = HeldItems(m_bufs, m_n.GetValue());
    std::vector<u32> buffers(n);
    for (u32 i = 0; i < n; ++i)
        buffers[i] = m_bufs.m_items[i].GetValue();
    state->framebuffers.GetOrInsert(state->boundFramebuffer)->SetDrawBuffers(n, buffers.data());
    return false;
}

bool CEs3_glRenderbufferStorageMultisample_v1::UpdateState(CEs2AnalysisState* state)
{
    CEs2RenderbufferRecord* renderbuffer = state->renderbuffers.GetOrInsert(state->boundRenderbuffer);
    renderbuffer->height = static_cast<u32>(m_height.GetValue());
    renderbuffer->width = static_cast<u32>(m_width.GetValue());
    renderbuffer->internalformat = m_internalformat.GetValue();
    renderbuffer->samples = static_cast<u32>(m_samples.GetValue());
    return true;
}

bool CEs3_glBindVertexArray_v1::UpdateState(CEs2AnalysisState* state)
{
    state->boundVertexArray = m_array.GetValue();
    return true;
}

bool CEs3_glDeleteVertexArrays_v1::UpdateState(CEs2AnalysisState* state)
{
    if (!Es2RecordedWithData(*this))
        return true;
    const u32 n = HeldItems(m_arrays, m_n.GetValue());
    for (u32 i = 0; i < n; ++i)
        state->vertexArrays.Erase(m_arrays.m_items[i].GetValue());
    return true;
}

bool CEs3_glGenVertexArrays_v1::UpdateState(CEs2AnalysisState* state)
{
    if (!Es2RecordedWithData(*this))
        return false;
    const u32 n = HeldItems(m_arrays, m_n.GetValue());
    for (u32 i = 0; i < n; ++i) {
        const u32 name = m_arrays.m_items[i].GetValue();
        state->vertexArrays.GetOrInsert(name)->name = name;
    }
    return true;
}
