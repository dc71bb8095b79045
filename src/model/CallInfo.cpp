#include "model/CallInfo.h"

#include "model/ApiCall.h"
#include "model/ApiTypeBase.h"

namespace {

// Visitors handed back, kept for reuse. Never destroyed: records release
// theirs from static destructors at exit.
std::vector<CGenCallInfo*>* g_spareInfos = nullptr;
const size_t kSpareInfosKept = 8;

} // namespace

CGenCallInfo::CGenCallInfo()
    : m_callName(nullptr), m_apiName(nullptr), m_hasFields(false), m_return(nullptr), m_error(nullptr),
      m_paramCount(0)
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
    m_hasFields = false;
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
    if (g_spareInfos && !g_spareInfos->empty()) {
        CGenCallInfo* info = g_spareInfos->back();
        g_spareInfos->pop_back();
        return info;
    }
    return new CGenCallInfo();
}

void CGenCallInfo::Recycle(CGenCallInfo* info)
{
    if (!info)
        return;
    if (!g_spareInfos) {
        g_spareInfos = new std::vector<CGenCallInfo*>();
        g_spareInfos->reserve(kSpareInfosKept);
    }
    if (g_spareInfos->size() >= kSpareInfosKept) {
        delete info;
        return;
    }
    info->Reset();
    g_spareInfos->push_back(info);
}

void CGenCallInfo::SetCall(CApiCall* call)
{
    m_callName = call->GetName();
}

void CGenCallInfo::AddField(const char* name, SApiTypeBase* value, bool isData)
{
    m_hasFields = true;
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
    if (m_hasFields) {
        CDulmString raw;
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
