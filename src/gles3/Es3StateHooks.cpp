// The ES3 calls that change the tracked ES2/ES3 state: 3D and array texture
// images, draw buffers, multisampled renderbuffer storage, vertex arrays, and
// the ES3 objects and binding points the state keeps apart (CEs3State).

#include <algorithm>
#include <type_traits>
#include <vector>

#include "gles2/Es2ActionSupport.h"
#include "gles3/Es3Calls.h"
#include "model/UploadCheck.h"
#include "state/Es2AnalysisState.h"
#include "state/Es2StateSteps.h"

namespace {

const u32 kTexture3D = 0x806F;
const u32 kTexture2DArray = 0x8C1A;
const u32 kUniformBuffer = 0x8A11;
const u32 kTransformFeedbackBuffer = 0x8C8E;

// 3D and array images lie at face 0 of the texture bound for their target on
// the active unit (none beyond the tracked units); any other target files
// them under texture 0.
u32 VolumeTexture(const CEs2AnalysisState* state, u32 target)
{
    return (target == kTexture3D || target == kTexture2DArray) ? Es2ActiveBinding(state, target) : 0;
}

// Missing texture and face entries are created on the way, so the result can be used without a
// null test, even for a texture the state has not seen before.
CEs2LevelMap* VolumeLevels(CEs2AnalysisState* state, u32 target)
{
    return state->textures.GetOrInsert(VolumeTexture(state, target))->GetOrInsert(0);
}

// The first n items of an array, no more than it holds.
template <typename Array>
u32 HeldItems(const Array& array, i32 n)
{
    return GlBoundedCount(n, GlItemCount(array));
}

// The indexed binding points of a target, null for a target without them.
CEs3IndexedBindings* IndexedBindings(CEs2AnalysisState* state, u32 target)
{
    if (target == kUniformBuffer)
        return &state->es3.uniformBindings;
    if (target == kTransformFeedbackBuffer)
        return &state->es3.feedbackBindings;
    return nullptr;
}

// glBindBufferBase and glBindBufferRange set the generic binding too.
bool BindIndexed(CEs2AnalysisState* state, u32 target, u32 index, u32 buffer, i64 offset, i64 size, u8 ranged)
{
    // A target without indexed points is refused before anything is written, so the generic
    // binding stays as it was too.
    CEs3IndexedBindings* bindings = IndexedBindings(state, target);
    if (!bindings)
        return false;
    CEs3IndexedBinding* binding = bindings->GetOrInsert(index);
    binding->buffer = buffer;
    binding->offset = offset;
    binding->size = size;
    // RestoreIndexedBindings reads this flag to choose between glBindBufferRange and
    // glBindBufferBase; offset and size matter only when it is set.
    binding->ranged = ranged;
    return Es3BindBuffer(state, target, buffer);
}

}  // namespace


bool CEs3_glTexImage3D_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 target = m_target.GetValue();
    const u32 level = static_cast<u32>(m_level.GetValue());
    // A call the players refuse (too few bytes for its volume) changes nothing.
    if (Es2RecordedWithData(*this) &&
        !ImageUploadPlays(m_pixels, m_format.GetValue(), m_type.GetValue(), m_width.GetValue(), m_height.GetValue(),
                          m_border.GetValue(), state->unpackAlignment, true, m_depth.GetValue()))
        return true;
    // A call recorded without data still defines the image. Its size and format are tracked, with
    // no pixels.
    const u8* bytes = Es2RecordedWithData(*this) ? m_pixels.GetData() : nullptr;
    // Borrowed (the call's bytes live as long as the trace model) unless an
    // unpack layout had them copied out.
    SEs2UploadPixels pixels;
    Es2TakeUploadPixels(pixels, state, true, m_format.GetValue(), m_type.GetValue(), m_width.GetValue(),
                        m_height.GetValue(), m_depth.GetValue(), state->unpackAlignment, bytes,
                        bytes ? m_pixels.m_size : 0);
    CEs2TexImageRecord image(target, VolumeTexture(state, target),
                             level, m_format.GetValue(), static_cast<u32>(m_internalformat.GetValue()),
                             static_cast<u32>(m_width.GetValue()), static_cast<u32>(m_height.GetValue()),
                             static_cast<u32>(m_border.GetValue()), m_type.GetValue(), pixels.data, 0, 0,
                             pixels.borrowed, state->unpackAlignment, static_cast<u32>(m_depth.GetValue()),
                             pixels.length);
    CEs2LevelMap* levels = VolumeLevels(state, target);
    // glTexImage3D does not touch texture parameters, so the sampler words and the mipmap flag
    // move over from the replaced level. They must be read before the assignment below overwrites
    // the record `old` points to.
    if (const CEs2TexImageRecord* old = levels->Find(level)) {
        std::copy(old->sampler, old->sampler + CEs2TexImageRecord::kSamplerCount, image.sampler);
        image.mipmapped = old->mipmapped;
    }
    *levels->GetOrInsert(level) = image;
    return true;
}

// Each slice of the region is written where it lies. The update never reads
// beyond the call's bytes.
bool CEs3_glTexSubImage3D_v1::UpdateState(CEs2AnalysisState* state)
{
    const u8* pixels = Es2RecordedWithData(*this) ? m_pixels.GetData() : nullptr;
    // Without bytes there is nothing to write, and the tracked image keeps its earlier contents.
    if (!pixels || m_pixels.m_size == 0)
        return true;
    const u32 target = m_target.GetValue();
    SEs2UploadPixels region;
    Es2TakeUploadPixels(region, state, true, m_format.GetValue(), m_type.GetValue(), m_width.GetValue(),
                        m_height.GetValue(), m_depth.GetValue(), state->unpackAlignment, pixels, m_pixels.m_size);
    // Unpacking can end without usable data. Returning here keeps the lookup below from creating a
    // level record for an update that has no pixels.
    if (!region.data)
        return true;
    // The level is created if no image was tracked for it, so SubVolume has a record to work on in
    // either case.
    CEs2TexImageRecord* image = VolumeLevels(state, target)->GetOrInsert(static_cast<u32>(m_level.GetValue()));
    image->SubVolume(m_xoffset.GetValue(), m_yoffset.GetValue(), m_zoffset.GetValue(), m_width.GetValue(),
                     m_height.GetValue(), m_depth.GetValue(), m_format.GetValue(), m_type.GetValue(), region.data,
                     state->unpackAlignment, region.length);
    return true;
}

bool CEs3_glDrawBuffers_v1::UpdateState(CEs2AnalysisState* state)
{
    // The recorded count is limited to the items the call holds, because a damaged or short record
    // could otherwise send the loop past the array.
    const u32 n = HeldItems(m_bufs, m_n.GetValue());
    // The array items are field objects and not plain words, so their values are gathered into one
    // contiguous block for SetDrawBuffers.
    std::vector<u32> buffers(n);
    for (u32 i = 0; i < n; ++i)
        buffers[i] = m_bufs.m_items[i].GetValue();
    // Draw buffers belong to the framebuffer bound at this call; name 0 gets a record of its own
    // like the others.
    state->framebuffers.GetOrInsert(state->boundFramebuffer)->SetDrawBuffers(n, buffers.data());
    return false;
}

bool CEs3_glRenderbufferStorageMultisample_v1::UpdateState(CEs2AnalysisState* state)
{
    // Storage goes to the renderbuffer bound at this call. The sample count is kept next to the
    // size and format, so the storage can be made again as multisampled.
    CEs2RenderbufferRecord* renderbuffer = state->renderbuffers.GetOrInsert(state->boundRenderbuffer);
    renderbuffer->height = static_cast<u32>(m_height.GetValue());
    renderbuffer->width = static_cast<u32>(m_width.GetValue());
    renderbuffer->internalformat = m_internalformat.GetValue();
    renderbuffer->samples = static_cast<u32>(m_samples.GetValue());
    return true;
}

bool CEs3_glBindVertexArray_v1::UpdateState(CEs2AnalysisState* state)
{
    // Just the name is noted. The attribute hooks below find the record through
    // Es2BoundVertexArray, so this call has to be processed before the pointer calls that follow
    // it in the trace.
    state->boundVertexArray = m_array.GetValue();
    return true;
}

bool CEs3_glDeleteVertexArrays_v1::UpdateState(CEs2AnalysisState* state)
{
    if (!Es2RecordedWithData(*this))
        return true;
    const u32 n = HeldItems(m_arrays, m_n.GetValue());
    for (u32 i = 0; i < n; ++i)
        Es2DeleteVertexArray(state, m_arrays.m_items[i].GetValue());
    return true;
}

bool CEs3_glGenVertexArrays_v1::UpdateState(CEs2AnalysisState* state)
{
    if (!Es2RecordedWithData(*this))
        return false;
    const u32 n = HeldItems(m_arrays, m_n.GetValue());
    for (u32 i = 0; i < n; ++i) {
        const u32 name = m_arrays.m_items[i].GetValue();
        // The record is made when the name is generated, so a vertex array that is never bound is
        // known as well.
        state->vertexArrays.GetOrInsert(name)->name = name;
    }
    return true;
}

// ---- buffers ----

bool CEs3_glBindBufferBase_v1::UpdateState(CEs2AnalysisState* state)
{
    // The zeros stand for a binding of the whole buffer. They are not used as a range, because the
    // last argument marks the binding as unranged.
    return BindIndexed(state, m_target.GetValue(), m_index.GetValue(), m_buffer.GetValue(), 0, 0, 0);
}

bool CEs3_glBindBufferRange_v1::UpdateState(CEs2AnalysisState* state)
{
    return BindIndexed(state, m_target.GetValue(), m_index.GetValue(), m_buffer.GetValue(), m_offset.GetValue(),
                       m_size.GetValue(), 1);
}

// The copy is tracked when the source record holds the bytes read; the
// destination then gets them like a glBufferSubData. Otherwise the
// destination keeps what was recorded for it last.
bool CEs3_glCopyBufferSubData_v1::UpdateState(CEs2AnalysisState* state)
{
    u32 readBuffer = 0, writeBuffer = 0;
    // Both targets are resolved to buffer names first; if either one fails, neither record is
    // touched.
    if (!Es2TargetBuffer(state, m_readTarget.GetValue(), &readBuffer) ||
        !Es2TargetBuffer(state, m_writeTarget.GetValue(), &writeBuffer))
        return false;
    const CBufferRecord* source = state->buffers.Find(readBuffer);
    CBufferRecord* destination = state->buffers.Find(writeBuffer);
    const i64 readOffset = m_readOffset.GetValue(), writeOffset = m_writeOffset.GetValue(), size = m_size.GetValue();
    // The whole source range must lie within the bytes held. With 100 usable bytes, offset 60 and
    // size 40 pass, while size 41 is refused instead of being cut short. An empty copy is refused
    // too.
    if (!source || !destination || readOffset < 0 || writeOffset < 0 || size <= 0 || !source->data ||
        readOffset + size > static_cast<i64>(source->GetUsableSize()))
        return false;
    // Source and destination may be one record, whose bytes the write moves.
    const std::vector<u8> bytes(source->data + readOffset, source->data + readOffset + size);
    return destination->SubData(static_cast<u32>(writeOffset), static_cast<u32>(size), bytes.data(),
                                static_cast<u32>(size));
}

// ---- samplers ----

namespace {

CEs3SamplerRecord* SamplerEntry(CEs2AnalysisState* state, u32 sampler)
{
    // Setting this flag is what makes UsesEs3 true, and with it the ES3 steps of the restore run.
    // An existing record keeps its parameters; a new one starts with none set.
    state->es3.used = 1;
    CEs3SamplerRecord* record = state->es3.samplers.GetOrInsert(sampler);
    record->name = sampler;
    return record;
}

// A parameter the record keeps no slot for changes nothing.
template <typename V>
bool SetSamplerParameter(CEs2AnalysisState* state, u32 sampler, u32 pname, const V* value)
{
    const i32 slot = CEs3SamplerRecord::ParamIndex(pname);
    // All refusals come before SamplerEntry, so an ignored call neither creates a record nor marks
    // the state as using ES3. Sampler 0 is the absence of a sampler and has no parameters.
    if (slot < 0 || !value || sampler == 0)
        return false;
    CEs3SamplerRecord* record = SamplerEntry(state, sampler);
    const bool isFloat = std::is_floating_point<V>::value;
    // The kind is rewritten with each call, so the last setter decides. A slot set as an integer
    // and then as a float is compared and restored as a float, and its old integer is ignored.
    record->kinds[slot] = isFloat ? CEs3SamplerRecord::kFloat : CEs3SamplerRecord::kInt;
    if (isFloat)
        record->floats[slot] = static_cast<float>(*value);
    else
        record->ints[slot] = static_cast<i32>(*value);
    return true;
}

// An empty array gives null, which SetSamplerParameter refuses. The return type follows the
// array's own pointer type, and that in turn selects the integer or float form.
template <typename Array>
auto FirstValue(Array& array) -> decltype(array.GetData())
{
    return GlItemCount(array) ? array.GetData() : nullptr;
}

}  // namespace

bool CEs3_glGenSamplers_v1::UpdateState(CEs2AnalysisState* state)
{
    if (!Es2RecordedWithData(*this))
        return false;
    const u32 n = HeldItems(m_samplers, m_count.GetValue());
    // A generated name may be one that was deleted earlier. Its record is wiped so that parameters
    // of the former object do not carry over, and the name is then written again because the wipe
    // cleared it.
    for (u32 i = 0; i < n; ++i) {
        CEs3SamplerRecord* record = SamplerEntry(state, m_samplers.m_items[i].GetValue());
        *record = CEs3SamplerRecord();
        record->name = m_samplers.m_items[i].GetValue();
    }
    return true;
}

// A deleted sampler leaves the units it was bound to.
bool CEs3_glDeleteSamplers_v1::UpdateState(CEs2AnalysisState* state)
{
    if (!Es2RecordedWithData(*this))
        return false;
    const u32 n = HeldItems(m_samplers, m_count.GetValue());
    for (u32 i = 0; i < n; ++i) {
        const u32 name = m_samplers.m_items[i].GetValue();
        // In samplerUnits a 0 means that nothing is bound, and GL ignores it in a delete.
        if (name == 0)
            continue;
        state->es3.samplers.Erase(name);
        for (u32& bound : state->es3.samplerUnits)
            if (bound == name)
                bound = 0;
    }
    return true;
}

bool CEs3_glBindSampler_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 unit = m_unit.GetValue();
    // Units beyond the tracked ones are dropped before any write; the index would otherwise run
    // past the end of samplerUnits.
    if (unit >= CEs3State::kSamplerUnits)
        return false;
    state->es3.used = 1;
    state->es3.samplerUnits[unit] = m_sampler.GetValue();
    // Binding a name that has no record creates one with nothing set. RestoreSamplers makes live
    // objects from these records, so without one the unit would be restored with no sampler.
    if (m_sampler.GetValue() != 0)
        SamplerEntry(state, m_sampler.GetValue());
    return true;
}

bool CEs3_glSamplerParameteri_v1::UpdateState(CEs2AnalysisState* state)
{
    const i32 value = m_param.GetValue();
    return SetSamplerParameter(state, m_sampler.GetValue(), m_pname.GetValue(), &value);
}

bool CEs3_glSamplerParameterf_v1::UpdateState(CEs2AnalysisState* state)
{
    const float value = m_param.GetValue();
    return SetSamplerParameter(state, m_sampler.GetValue(), m_pname.GetValue(), &value);
}

bool CEs3_glSamplerParameteriv_v1::UpdateState(CEs2AnalysisState* state)
{
    // Just the first element is used, since a sampler slot holds a single value.
    return SetSamplerParameter(state, m_sampler.GetValue(), m_pname.GetValue(), FirstValue(m_param));
}

bool CEs3_glSamplerParameterfv_v1::UpdateState(CEs2AnalysisState* state)
{
    return SetSamplerParameter(state, m_sampler.GetValue(), m_pname.GetValue(), FirstValue(m_param));
}

// ---- immutable textures ----

namespace {

// The format and type each sized internal format's contents are given in
// (the one combination, or the plainest, the upload tables allow).
struct SSizedFormat {
    u32 internalformat, format, type;
};

const u32 kRed = 0x1903, kRg = 0x8227, kRgb = 0x1907, kRgba = 0x1908, kRedInteger = 0x8D94, kRgInteger = 0x8228,
          kRgbInteger = 0x8D98, kRgbaInteger = 0x8D99, kDepth = 0x1902, kDepthStencil = 0x84F9;
const u32 kByte = 0x1400, kUByte = 0x1401, kShort = 0x1402, kUShort = 0x1403, kInt = 0x1404, kUInt = 0x1405,
          kFloat = 0x1406, kHalf = 0x140B;

// glTexStorage names no format or type, yet a level record needs both for a later glTexSubImage.
// Each row supplies that pair for one internal format; a format that is missing here has its
// levels recorded with 0 and 0.
const SSizedFormat kSizedFormats[] = {
    {0x8229, kRed, kUByte},          {0x8F94, kRed, kByte},          {0x822D, kRed, kHalf},
    {0x822E, kRed, kFloat},          {0x8232, kRedInteger, kUByte},  {0x8231, kRedInteger, kByte},
    {0x8234, kRedInteger, kUShort},  {0x8233, kRedInteger, kShort},  {0x8236, kRedInteger, kUInt},
    {0x8235, kRedInteger, kInt},     {0x822B, kRg, kUByte},          {0x8F95, kRg, kByte},
    {0x822F, kRg, kHalf},            {0x8230, kRg, kFloat},          {0x8238, kRgInteger, kUByte},
    {0x8237, kRgInteger, kByte},     {0x823A, kRgInteger, kUShort},  {0x8239, kRgInteger, kShort},
    {0x823C, kRgInteger, kUInt},     {0x823B, kRgInteger, kInt},     {0x8051, kRgb, kUByte},
    {0x8C41, kRgb, kUByte},          {0x8D62, kRgb, 0x8363},         {0x8F96, kRgb, kByte},
    {0x8C3A, kRgb, 0x8C3B},          {0x8C3D, kRgb, 0x8C3E},         {0x881B, kRgb, kHalf},
    {0x8815, kRgb, kFloat},          {0x8D7D, kRgbInteger, kUByte},  {0x8D8F, kRgbInteger, kByte},
    {0x8D77, kRgbInteger, kUShort},  {0x8D89, kRgbInteger, kShort},  {0x8D71, kRgbInteger, kUInt},
    {0x8D83, kRgbInteger, kInt},     {0x8058, kRgba, kUByte},        {0x8C43, kRgba, kUByte},
    {0x8F97, kRgba, kByte},          {0x8057, kRgba, 0x8034},        {0x8056, kRgba, 0x8033},
    {0x8059, kRgba, 0x8368},         {0x881A, kRgba, kHalf},         {0x8814, kRgba, kFloat},
    {0x8D7C, kRgbaInteger, kUByte},  {0x8D8E, kRgbaInteger, kByte},  {0x906F, kRgbaInteger, 0x8368},
    {0x8D76, kRgbaInteger, kUShort}, {0x8D88, kRgbaInteger, kShort}, {0x8D70, kRgbaInteger, kUInt},
    {0x8D82, kRgbaInteger, kInt},    {0x81A5, kDepth, kUShort},      {0x81A6, kDepth, kUInt},
    {0x8CAC, kDepth, kFloat},        {0x88F0, kDepthStencil, 0x84FA}, {0x8CAD, kDepthStencil, 0x8DAD},
};

// Compressed and unknown formats give 0 and 0: their levels keep no pixels.
SSizedFormat UploadFormat(u32 internalformat)
{
    for (const SSizedFormat& f : kSizedFormats)
        if (f.internalformat == internalformat)
            return f;
    return {internalformat, 0, 0};
}

// This bounds both the number of records a damaged level count can create and the shifts in
// DefineStorage: shifting a 32-bit value by 32 or more is undefined in C++.
const u32 kMaxStorageLevels = 32;

// The storage and the levels' images, without pixels (glTexSubImage* fills
// them, see SubImage), of the format and type their contents come in. A 3D
// texture's depth halves with each level; an array keeps its layer count.
bool DefineStorage(CEs2AnalysisState* state, u32 target, i32 levels, u32 internalformat, i32 width, i32 height,
                   i32 depth)
{
    const u32 texture = Es2ActiveBinding(state, target);
    // Everything is checked before the first write, so a refused call leaves an earlier storage
    // record and its images intact. Texture 0 cannot have immutable storage.
    if (texture == 0 || levels <= 0 || width <= 0 || height <= 0 || depth <= 0)
        return false;
    state->es3.used = 1;
    CEs3StorageRecord& storage = *state->es3.storages.GetOrInsert(texture);
    storage.target = target;
    storage.levels = static_cast<u32>(levels);
    storage.internalformat = internalformat;
    storage.width = static_cast<u32>(width);
    storage.height = static_cast<u32>(height);
    storage.depth = static_cast<u32>(depth);
    const SSizedFormat upload = UploadFormat(internalformat);
    const bool cube = target == GL_TEXTURE_CUBE_MAP;
    const bool volume = target == kTexture3D || target == kTexture2DArray;
    for (u32 face = 0; face < (cube ? 6u : 1u); ++face) {
        CEs2LevelMap* images = state->textures.GetOrInsert(texture)->GetOrInsert(face);
        // GL numbers the six cube faces consecutively from positive X, so face 2 is positive Y.
        // Each face gets its own chain of levels, while the storage record above is shared.
        const u32 imageTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
        for (u32 level = 0; level < storage.levels && level < kMaxStorageLevels; ++level) {
            // A 3D texture of depth 8 has depths 8, 4, 2 and 1, and the maximum keeps further
            // levels at 1. An array of 8 layers has 8 on each level.
            const u32 d = target == kTexture3D ? std::max(1u, storage.depth >> level) : storage.depth;
            // Width and height halve in the same way, rounding down: a width of 10 gives 10, 5, 2
            // and 1. The image starts without pixels, and its depth is 0 for targets that are not
            // volumes.
            CEs2TexImageRecord image(imageTarget, texture, level, upload.format, internalformat,
                                     std::max(1u, storage.width >> level), std::max(1u, storage.height >> level), 0,
                                     upload.type, nullptr, 0, 0, 1, 1, volume ? d : 0, 0);
            // Parameters may have been set before the storage was defined. They are carried over
            // before the old record is replaced.
            if (const CEs2TexImageRecord* old = images->Find(level))
                std::copy(old->sampler, old->sampler + CEs2TexImageRecord::kSamplerCount, image.sampler);
            *images->GetOrInsert(level) = image;
        }
    }
    return true;
}

}  // namespace

bool CEs3_glTexStorage2D_v1::UpdateState(CEs2AnalysisState* state)
{
    // Depth 1 is there to pass the check for positive sizes. It reaches the storage record but not
    // the level images, whose depth is 0 for 2D and cube targets.
    return DefineStorage(state, m_target.GetValue(), m_levels.GetValue(), m_internalformat.GetValue(),
                         m_width.GetValue(), m_height.GetValue(), 1);
}

bool CEs3_glTexStorage3D_v1::UpdateState(CEs2AnalysisState* state)
{
    return DefineStorage(state, m_target.GetValue(), m_levels.GetValue(), m_internalformat.GetValue(),
                         m_width.GetValue(), m_height.GetValue(), m_depth.GetValue());
}

// ---- programs ----

bool CEs3_glUniformBlockBinding_v1::UpdateState(CEs2AnalysisState* state)
{
    // Bindings are kept by program and then by block index, so a repeated call for the same block
    // replaces the earlier value. RestoreBlockBindings walks the same two levels.
    state->es3.used = 1;
    *state->es3.blockBindings.GetOrInsert(m_program.GetValue())->GetOrInsert(m_uniformBlockIndex.GetValue()) =
        m_uniformBlockBinding.GetValue();
    return true;
}

// ---- vertex attributes ----

// Like glVertexAttribPointer's: the context's array-buffer binding at this
// call and the recorded pointer.
bool CEs3_glVertexAttribIPointer_v1::UpdateState(CEs2AnalysisState* state)
{
    state->es3.used = 1;
    CEs2VertexAttribRecord* attrib = Es2BoundVertexArray(state)->attribs.GetOrInsert(m_index.GetValue());
    attrib->buffer = state->arrayBuffer;
    attrib->normalized = 0;
    attrib->size = static_cast<u32>(m_size.GetValue());
    attrib->stride = static_cast<u32>(m_stride.GetValue());
    attrib->type = m_type.GetValue();
    attrib->pointer = m_pointer.GetValue();
    // This mark tells RestoreEs3AttribArray to use glVertexAttribIPointer. Integer attributes have
    // no normalization, which is why that field is cleared above.
    attrib->integer = 1;
    return true;
}

bool CEs3_glVertexAttribDivisor_v1::UpdateState(CEs2AnalysisState* state)
{
    state->es3.used = 1;
    // The divisor may come before the pointer call. The attribute is created if needed, and the
    // pointer hook later fills in its own fields without resetting the divisor.
    Es2BoundVertexArray(state)->attribs.GetOrInsert(m_index.GetValue())->divisor = m_divisor.GetValue();
    return true;
}

namespace {

// Stores one attribute's constant value in the context's state, not in the bound vertex array, as
// GL does. Taking a reference to an array of four makes the compiler reject any other length.
bool SetIntAttrib(CEs2AnalysisState* state, u32 index, bool isUnsigned, const u32 (&values)[4])
{
    state->es3.used = 1;
    CEs3IntAttribValue* value = state->es3.intAttribValues.GetOrInsert(index);
    value->isUnsigned = isUnsigned ? 1 : 0;
    std::copy(values, values + 4, value->values);
    return true;
}

// The vector forms: four values, none tracked from a record that holds fewer.
template <typename Array>
bool SetIntAttribVector(CEs2AnalysisState* state, u32 index, bool isUnsigned, Array& array)
{
    // Fewer than four items would make the loop read past the array; the earlier value of the
    // attribute is kept in that case.
    if (GlItemCount(array) < 4)
        return false;
    u32 values[4];
    for (u32 k = 0; k < 4; ++k)
        values[k] = static_cast<u32>(array.m_items[k].GetValue());
    return SetIntAttrib(state, index, isUnsigned, values);
}

}  // namespace

bool CEs3_glVertexAttribI4i_v1::UpdateState(CEs2AnalysisState* state)
{
    // The casts keep the bits: -1 is stored as 0xFFFFFFFF and is turned back into -1 when
    // RestoreIntAttribValues casts it for the signed call.
    const u32 values[4] = {static_cast<u32>(m_x.GetValue()), static_cast<u32>(m_y.GetValue()),
                           static_cast<u32>(m_z.GetValue()), static_cast<u32>(m_w.GetValue())};
    return SetIntAttrib(state, m_index.GetValue(), false, values);
}

bool CEs3_glVertexAttribI4ui_v1::UpdateState(CEs2AnalysisState* state)
{
    const u32 values[4] = {m_x.GetValue(), m_y.GetValue(), m_z.GetValue(), m_w.GetValue()};
    return SetIntAttrib(state, m_index.GetValue(), true, values);
}

bool CEs3_glVertexAttribI4iv_v1::UpdateState(CEs2AnalysisState* state)
{
    return SetIntAttribVector(state, m_index.GetValue(), false, m_v);
}

bool CEs3_glVertexAttribI4uiv_v1::UpdateState(CEs2AnalysisState* state)
{
    return SetIntAttribVector(state, m_index.GetValue(), true, m_v);
}

// ---- sync objects ----

namespace {

// The first call that names a handle pairs it with the oldest unnamed fence,
// as the player does.
void NameSync(CEs2AnalysisState* state, u32 handle)
{
    state->es3.used = 1;
    // A handle already named is not paired twice, and with no fence waiting the handle is left
    // unknown. After two fences, waiting on handle 7 twice and then on handle 9 takes the count
    // from 2 to 1 and then to 0.
    if (handle == 0 || state->syncs.Find(handle) || state->unnamedFences == 0)
        return;
    --state->unnamedFences;
    *state->syncs.GetOrInsert(handle) = 1;
}

}  // namespace

bool CEs3_glFenceSync_v1::UpdateState(CEs2AnalysisState* state)
{
    state->es3.used = 1;
    // The fence is counted without its handle, which NameSync learns from a later call. At the cap
    // further fences are not counted, so the number stays bounded in a trace that never waits on
    // or deletes its fences.
    if (state->unnamedFences < CEs2AnalysisState::kMaxUnnamedFences)
        ++state->unnamedFences;
    return true;
}

bool CEs3_glClientWaitSync_v1::UpdateState(CEs2AnalysisState* state)
{
    NameSync(state, m_sync.GetValue());
    return true;
}

bool CEs3_glWaitSync_v1::UpdateState(CEs2AnalysisState* state)
{
    NameSync(state, m_sync.GetValue());
    return true;
}

// The handle comes back for the next fence.
bool CEs3_glDeleteSync_v1::UpdateState(CEs2AnalysisState* state)
{
    // Naming comes before erasing because the delete may be the first call to mention the handle.
    // Without it the fence would remain counted as unnamed, and a later unknown handle would be
    // paired with it.
    NameSync(state, m_sync.GetValue());
    state->syncs.Erase(m_sync.GetValue());
    return true;
}

// ---- uniforms ----

namespace {

// GL returns this location for a uniform the program does not use, and silently ignores values set
// there. The helpers below test for it before the cast to unsigned, which would turn it into a
// huge key.
const i32 kNoLocation = -1;

// The record of a location of the program in use, of the given kind; both
// value lists emptied.
CEs2UniformRecord* UniformEntry(CEs2AnalysisState* state, i32 location, u32 kind, u32 components)
{
    // Uniform values belong to a program, so they are filed under the one in use at this call and
    // the same location in another program is a separate record.
    CEs2UniformRecord* record =
        state->uniforms.GetOrInsert(state->currentProgram.program)->GetOrInsert(static_cast<u32>(location));
    record->kind = kind;
    record->componentCount = components;
    // The previous value may have been of another kind and in the other list. Emptying both leaves
    // no stale numbers beside the new value.
    record->ints.Clear();
    record->floats.Clear();
    return record;
}

// glUniform{1..4}ui: the scalar fields in order, kept bit for bit.
template <typename... Fields>
bool UintUniform(CEs2AnalysisState* state, i32 location, const Fields&... fields)
{
    // The pack expands to one array entry per field. For glUniform3ui this yields three ints and a
    // component count of 3, from which SetEs3UniformValue works out one element.
    const i32 values[] = {static_cast<i32>(fields.GetValue())...};
    if (location == kNoLocation)
        return true;
    UniformEntry(state, location, kEs3Uints, sizeof...(Fields))->ints.Append(sizeof...(Fields), values);
    return true;
}

// glUniform{1..4}uiv: "count" elements of `components` values, no more than
// the record holds.
template <typename Array>
bool UintVectorUniform(CEs2AnalysisState* state, const CApiCall& call, i32 location, i32 count, u32 components,
                       Array& array)
{
    if (!Es2RecordedWithData(call))
        return false;
    if (location == kNoLocation)
        return true;
    // Dividing first keeps whole elements only. With 7 recorded values, 3 components and a count
    // of 5, two elements fit and 6 values are kept; the seventh is dropped.
    const u32 values = GlBoundedCount(count, GlItemCount(array) / components) * components;
    CGrowArray<i32>& list = UniformEntry(state, location, kEs3Uints, components)->ints;
    list.Reserve(values);
    for (u32 k = 0; k < values; ++k) {
        const i32 value = static_cast<i32>(array.m_items[k].GetValue());
        list.PushBack(&value);
    }
    return true;
}

// glUniformMatrix{CxR}fv: "count" matrices, no more than the record holds,
// kept column by column whatever "transpose" said.
template <typename Array>
bool NonSquareMatrixUniform(CEs2AnalysisState* state, i32 location, i32 count, bool transpose, Array& array,
                            u32 kind, u32 columns, u32 rows)
{
    const u32 size = columns * rows;
    // An incomplete matrix at the end is dropped: 13 floats of a 2x3 uniform hold 2 matrices.
    const u32 matrices = GlBoundedCount(count, GlItemCount(array) / size);
    // With no whole matrix the function leaves before UniformEntry, which would have emptied the
    // record, so the earlier value of the uniform survives.
    if (location == kNoLocation || matrices == 0)
        return false;
    CGrowArray<float>& list = UniformEntry(state, location, kind, size)->floats;
    list.Reserve(matrices * size);
    for (u32 m = 0; m < matrices; ++m) {
        for (u32 c = 0; c < columns; ++c) {
            for (u32 r = 0; r < rows; ++r) {
                // Transposed input lies row by row. For a 2x3 matrix, column 1 and row 0 are read
                // from index 1 when transposed and from index 3 otherwise; the second matrix adds
                // 6 to either. As the column loop is the outer one, the list is filled in column
                // order.
                const u32 from = m * size + (transpose ? r * columns + c : c * rows + r);
                const float value = array.m_items[from].GetValue();
                list.PushBack(&value);
            }
        }
    }
    return true;
}

}  // namespace

// Defines the hook of one scalar form. The arguments after the function name are its value fields
// in order, and their number becomes the component count.
#define GX_UINT_UNIFORM(Function, ...)                                              \
    bool CEs3_##Function::UpdateState(CEs2AnalysisState* state)                     \
    {                                                                               \
        return UintUniform(state, m_location.GetValue(), __VA_ARGS__);              \
    }
// The component count must match the digit in the function's name, because it decides how the
// recorded values are split into elements.
#define GX_UINT_VECTOR_UNIFORM(Function, components)                                                         \
    bool CEs3_##Function::UpdateState(CEs2AnalysisState* state)                                              \
    {                                                                                                        \
        return UintVectorUniform(state, *this, m_location.GetValue(), m_count.GetValue(), components, m_value); \
    }
// Columns come before rows, as in GL's names: 2x3 means 2 columns of 3 rows. Swapping the two
// keeps the size at 6 but scrambles transposed input.
#define GX_MATRIX_UNIFORM(Function, kind, columns, rows)                                                       \
    bool CEs3_##Function::UpdateState(CEs2AnalysisState* state)                                                \
    {                                                                                                          \
        return NonSquareMatrixUniform(state, m_location.GetValue(), m_count.GetValue(),                        \
                                      m_transpose.GetValue() != 0, m_value, kind, columns, rows);              \
    }

// The unsigned forms share the kind kEs3Uints and differ in component count, while each matrix
// shape has a kind of its own. A kind added here also needs a case in SetEs3UniformValue.
GX_UINT_UNIFORM(glUniform1ui_v1, m_v0)
GX_UINT_UNIFORM(glUniform2ui_v1, m_v0, m_v1)
GX_UINT_UNIFORM(glUniform3ui_v1, m_v0, m_v1, m_v2)
GX_UINT_UNIFORM(glUniform4ui_v1, m_v0, m_v1, m_v2, m_v3)
GX_UINT_VECTOR_UNIFORM(glUniform1uiv_v1, 1)
GX_UINT_VECTOR_UNIFORM(glUniform2uiv_v1, 2)
GX_UINT_VECTOR_UNIFORM(glUniform3uiv_v1, 3)
GX_UINT_VECTOR_UNIFORM(glUniform4uiv_v1, 4)
GX_MATRIX_UNIFORM(glUniformMatrix2x3fv_v1, kEs3Matrix2x3, 2, 3)
GX_MATRIX_UNIFORM(glUniformMatrix3x2fv_v1, kEs3Matrix3x2, 3, 2)
GX_MATRIX_UNIFORM(glUniformMatrix2x4fv_v1, kEs3Matrix2x4, 2, 4)
GX_MATRIX_UNIFORM(glUniformMatrix4x2fv_v1, kEs3Matrix4x2, 4, 2)
GX_MATRIX_UNIFORM(glUniformMatrix3x4fv_v1, kEs3Matrix3x4, 3, 4)
GX_MATRIX_UNIFORM(glUniformMatrix4x3fv_v1, kEs3Matrix4x3, 4, 3)

// ---- context state ----

bool CEs3_glFramebufferTextureLayer_v1::UpdateState(CEs2AnalysisState* state)
{
    state->es3.used = 1;
    return Es2AttachTextureLayer(state, m_target.GetValue(), m_attachment.GetValue(), m_texture.GetValue(),
                                 m_level.GetValue(), m_layer.GetValue());
}

// The read buffer belongs to the framebuffer bound when it is set.
bool CEs3_glReadBuffer_v1::UpdateState(CEs2AnalysisState* state)
{
    // Key 0 stands for the window's framebuffer. RestoreReadBuffers treats it differently from the
    // others when it picks a default.
    state->es3.used = 1;
    *state->es3.readBuffers.GetOrInsert(state->boundFramebuffer) = m_mode.GetValue();
    return true;
}

// ---- transform feedback ----

// Playback uploads the captured contents into the buffer bound to the
// generic transform-feedback point, keeping its usage; so does the state
// (a trace without data captured nothing).
bool CEs3_glEndTransformFeedback_v1::UpdateState(CEs2AnalysisState* state)
{
    if (!Es2RecordedWithData(*this))
        return false;
    const u32 buffer = state->es3.buffers[CEs3State::BufferTargetIndex(kTransformFeedbackBuffer)];
    // With nothing bound to the generic point there is no buffer to receive the captured bytes.
    if (buffer == 0)
        return false;
    // The old record supplies target and usage for the new one. It is read while the new record is
    // built, before the assignment below replaces it.
    const CBufferRecord* old = state->buffers.Find(buffer);
    // An empty capture gives null and size 0, so the buffer is then recorded without contents
    // instead of keeping its earlier bytes.
    const u8* bytes = m_tfbuffer.GetSize() ? m_tfbuffer.GetData() : nullptr;
    const u32 size = bytes ? m_tfbuffer.GetSize() : 0;
    // Without a tracked store the usage is the driver's default.
    const CBufferRecord record(buffer, old ? old->target : kTransformFeedbackBuffer, bytes, size,
                               old ? old->usage : 0x88E4, true, size);
    *state->buffers.GetOrInsert(buffer) = record;
    return true;
}
