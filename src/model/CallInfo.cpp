#include "model/CallInfo.h"

#include "model/ApiCall.h"
#include "model/ApiTypeBase.h"

CGenCallInfo::CGenCallInfo()
    : m_callName(nullptr), m_apiName(nullptr), m_fields(nullptr), m_return(nullptr), m_error(nullptr),
      m_paramCount(0)
{
}

CGenCallInfo::~CGenCallInfo()
{
    CGenCallInfo::Clear();
}

void CGenCallInfo::Clear()
{
    if (m_fields) {
        m_fields->clear();
        m_fieldNames.clear();
        delete m_fields;
        m_fields = nullptr;
    }
}

void CGenCallInfo::SetCall(CApiCall* call)
{
    m_callName = call->GetName();
}

void CGenCallInfo::AddField(const char* name, SApiTypeBase* value, bool isData)
{
    if (!m_fields)
        m_fields = new std::vector<SApiTypeBase*>();
    m_fields->push_back(value);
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
    if (m_fields) {
        CDulmString raw;
        for (size_t i = 0; i < m_fields->size() && i < m_paramCount; ++i) {
            out.emplace_back();
            (*m_fields)[i]->Print(out.back(), &raw);
        }
    }
    if (m_return) {
        out.emplace_back();
        m_return->Print(out.back());
    }
}
