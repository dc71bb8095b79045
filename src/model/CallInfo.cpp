/*
 * Gathers what one visited call reports into two parallel lists, value pointers and names, and
 * keeps emptied visitors per thread for reuse. Acquire hands one out, the setters and AddField
 * fill it, the reader takes its values, and Recycle wipes it before storing it, which is why
 * Acquire can return a kept one without a reset.
 */
#include "model/CallInfo.h"

#include "model/ApiCall.h"
#include "model/ApiTypeBase.h"

namespace {

// Visitors handed back, kept for reuse, a set per thread. Never destroyed:
// records release theirs from static destructors at exit.
const size_t kSpareInfosKept = 8;
thread_local CGenCallInfo* g_spareInfos[kSpareInfosKept];
thread_local size_t g_spareCount = 0;

} // namespace

CGenCallInfo::CGenCallInfo()
    : m_callName(nullptr), m_apiName(nullptr), m_return(nullptr), m_error(nullptr), m_paramCount(0)
{
}

CGenCallInfo::~CGenCallInfo()
{
    CGenCallInfo::Clear();
}

void CGenCallInfo::Clear()
{
    m_fields.clear();
    m_fieldNames.clear();
}

void CGenCallInfo::Reset()
{
    Clear();
    m_callName = nullptr;
    m_apiName = nullptr;
    m_return = nullptr;
    m_error = nullptr;
    m_paramCount = 0;
}

CGenCallInfo* CGenCallInfo::Acquire()
{
    if (g_spareCount)
        return g_spareInfos[--g_spareCount];
    return new CGenCallInfo();
}

void CGenCallInfo::ReleaseSpares()
{
    // The count alone tells which entries are live; pointers above it are stale and must not be
    // read.
    while (g_spareCount)
        delete g_spareInfos[--g_spareCount];
}

void CGenCallInfo::Recycle(CGenCallInfo* info)
{
    if (!info)
        return;
    // With eight already kept, a ninth visitor is deleted, so the array index below stays in
    // range.
    if (g_spareCount == kSpareInfosKept) {
        delete info;
        return;
    }
    info->Reset();
    g_spareInfos[g_spareCount++] = info;
}

void CGenCallInfo::SetCall(CApiCall* call)
{
    m_callName = call->GetName();
}

void CGenCallInfo::AddField(const char* name, SApiTypeBase* value, bool isData)
{
    m_fields.push_back(value);
    m_fieldNames.emplace_back(name);
    if (!isData)
        ++m_paramCount;
}

void CGenCallInfo::AddNote(const char* name, SApiTypeBase* value, u32 flags)
{
    (void)name;
    (void)value;
    (void)flags;
}

void CGenCallInfo::GetStrings(std::vector<CDulmString>& out) const
{
    if (m_apiName)
        out.emplace_back(m_apiName);
    if (m_callName)
        out.emplace_back(m_callName);
    if (!m_fields.empty()) {
        CDulmString raw;
        // Parameters are taken as the first m_paramCount fields: with three parameters followed by
        // two data fields, indexes 0 to 2 are printed. This relies on visits adding data fields
        // last.
        for (size_t i = 0; i < m_fields.size() && i < m_paramCount; ++i) {
            out.emplace_back();
            m_fields[i]->Print(out.back(), &raw);
        }
    }
    if (m_return) {
        out.emplace_back();
        m_return->Print(out.back());
    }
}
