/*
 * Keeps two maps keyed by call number, override flags and replacement data, and mirrors their keys
 * as marks on the calls of a trace model. Loading fills the maps without marking; MarkCalls then
 * stores the model and marks what was loaded, and from there SetBlob and RemoveBlob keep the marks
 * in step. Until a model is set, marking does nothing.
 */
#include "core/RenderStateData.h"

#include <cstring>

#include "core/TraceModel.h"
#include "model/ApiCall.h"

CRenderStateData::CRenderStateData() : m_enabled(1), m_model(nullptr) {}

CRenderStateData::~CRenderStateData()
{
    Clear();
}

void CRenderStateData::AddOverride(u32 number, u8 flag)
{
    m_overrides[number] = flag;
}

void CRenderStateData::AddBlob(u32 number, u8* data, u32 size, u8 flag)
{
    std::unique_ptr<CRenderStateBlob> blob(new CRenderStateBlob());
    blob->flag = flag;
    blob->data = data;
    blob->size = size;
    // Assigning over an existing entry destroys the old blob, which frees its bytes.
    m_blobs[number] = std::move(blob);
}

void CRenderStateData::SetMarked(u32 number, u8 marked) const
{
    if (!m_model)
        return;
    m_model->MarkCall(number, marked);
}

void CRenderStateData::MarkCalls(CTraceModel* model)
{
    m_model = model;
    for (const auto& entry : m_overrides)
        SetMarked(entry.first, 1);
    for (const auto& entry : m_blobs)
        SetMarked(entry.first, 1);
}

u8 CRenderStateData::IsOverridden(u32 number) const
{
    // Disabling hides the overrides only here; GetBlob and GetOverrideFlag still answer from the
    // maps.
    if (!m_enabled)
        return 0;
    auto it = m_overrides.find(number);
    return it == m_overrides.end() ? 0 : it->second;
}

bool CRenderStateData::GetBlob(u32 number, const u8*& data, u32& size, u8& flag) const
{
    auto it = m_blobs.find(number);
    if (it == m_blobs.end())
        return false;
    data = it->second->data;
    size = it->second->size;
    flag = it->second->flag;
    return true;
}

bool CRenderStateData::SetBlob(u32 number, const void* data, u32 size)
{
    // A null pointer is accepted with size 0 and gives an empty blob: one byte, the terminator.
    if (!data && size != 0)
        return false;
    u8* bytes = new u8[static_cast<size_t>(size) + 1];
    if (size)
        memcpy(bytes, data, size);
    bytes[size] = 0;
    AddBlob(number, bytes, size, 0);
    SetMarked(number, 1);
    return true;
}

bool CRenderStateData::RemoveBlob(u32 number)
{
    auto it = m_blobs.find(number);
    if (it == m_blobs.end())
        return false;
    m_blobs.erase(it);
    // An overridden call stays marked: unmarked, it would be played.
    if (m_overrides.find(number) == m_overrides.end())
        SetMarked(number, 0);
    return true;
}

const u8* CRenderStateData::GetOverrideFlag(u32 number) const
{
    // Callers get a valid address even for an unknown number, so a non-null result does not prove
    // an entry.
    static const u8 kNone = 0;
    auto it = m_overrides.find(number);
    return it == m_overrides.end() ? &kNone : &it->second;
}

const CRenderStateBlob* CRenderStateData::GetBlobEntry(u32 number) const
{
    static const CRenderStateBlob kNone;
    auto it = m_blobs.find(number);
    return it == m_blobs.end() ? &kNone : it->second.get();
}

bool CRenderStateData::IsEmpty() const
{
    return m_overrides.empty() && m_blobs.empty();
}

void CRenderStateData::Clear()
{
    m_overrides.clear();
    m_blobs.clear();
}
