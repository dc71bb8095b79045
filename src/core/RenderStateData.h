#pragma once

#include <map>
#include <memory>

#include "core/Types.h"

class CTraceModel;

// Replacement data for one call, from the trace header or set at run time.
// The bytes are followed by a zero byte that size does not count: shader
// sources are handed on as text.
struct CRenderStateBlob
{
    CRenderStateBlob() : flag(0), data(nullptr), size(0) {}
    ~CRenderStateBlob() { delete[] data; }
    CRenderStateBlob(const CRenderStateBlob&) = delete;
    CRenderStateBlob& operator=(const CRenderStateBlob&) = delete;

    u8 flag;  // 1 when read from the file, 0 when set at run time
    u8* data;
    u32 size;
};

// The trace's render-state overrides: calls (by 1-based number) that are
// neither tracked nor played, and blobs that replace a call's data at play time.
class CRenderStateData
{
public:
    CRenderStateData();
    ~CRenderStateData();
    CRenderStateData(const CRenderStateData&) = delete;
    CRenderStateData& operator=(const CRenderStateData&) = delete;

    // Loading side (the trace reader): a number that occurs again keeps the later entry.
    void AddOverride(u32 number, u8 flag);
    // Takes ownership of data (size bytes plus a terminating zero byte).
    void AddBlob(u32 number, u8* data, u32 size, u8 flag);

    // Marks every call that an override or a blob names.
    void MarkCalls(CTraceModel* model);
    // The stored flag, or 0 when absent or while disabled.
    u8 IsOverridden(u32 number) const;
    bool GetBlob(u32 number, const u8*& data, u32& size, u8& flag) const;
    // Replaces any blob of the number by a copy of size bytes; marks the call.
    bool SetBlob(u32 number, const void* data, u32 size);
    bool RemoveBlob(u32 number);
    // The stored entry, or a pointer to a static empty value when absent.
    const u8* GetOverrideFlag(u32 number) const;
    const CRenderStateBlob* GetBlobEntry(u32 number) const;
    bool IsEmpty() const;
    void Clear();

    const std::map<u32, u8>& Overrides() const { return m_overrides; }
    const std::map<u32, std::unique_ptr<CRenderStateBlob>>& Blobs() const { return m_blobs; }

    u8 m_enabled;

private:
    void SetMarked(u32 number, u8 marked) const;

    std::map<u32, u8> m_overrides;
    std::map<u32, std::unique_ptr<CRenderStateBlob>> m_blobs;
    CTraceModel* m_model;
};
