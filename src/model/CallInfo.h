#pragma once

#include <vector>

#include "core/DulmString.h"
#include "core/Types.h"

class CApiCall;
class SApiTypeBase;

// The field visitor that a call's Visit fills: call name, API name, recorded
// error, return value, then the fields in visit order.
class CCallInfo
{
public:
    virtual ~CCallInfo() = default;

    virtual void Clear() = 0;
    virtual void SetCall(CApiCall* call) = 0;
    virtual void SetApiName(const char* name) = 0;
    virtual void SetError(SApiTypeBase* error) = 0;
    virtual void AddField(const char* name, SApiTypeBase* value, bool isData) = 0;
    virtual void SetReturn(SApiTypeBase* value) = 0;
    // Kept with the interface; nothing calls it.
    virtual void AddNote(const char* name, SApiTypeBase* value, u32 flags) = 0;
};

// A field's name as the call class gave it: a text of static storage, shared
// by every call of the class.
class SFieldName
{
public:
    explicit SFieldName(const char* text) : m_text(text) {}
    const char* c_str() const { return m_text; }

private:
    const char* m_text;
};

// Collects what one visit reports. The values point into the visited call and are
// never owned: the info must not outlive that call. Players read argument k as
// element k of GetFields(), data fields included.
class CGenCallInfo : public CCallInfo
{
public:
    CGenCallInfo();
    ~CGenCallInfo() override;
    CGenCallInfo(const CGenCallInfo&) = delete;
    CGenCallInfo& operator=(const CGenCallInfo&) = delete;

    void Clear() override;
    void SetCall(CApiCall* call) override;
    void SetApiName(const char* name) override { m_apiName = name; }
    void SetError(SApiTypeBase* error) override { m_error = error; }
    // name must be a text of static storage (the call classes give literals).
    void AddField(const char* name, SApiTypeBase* value, bool isData) override;
    void SetReturn(SApiTypeBase* value) override { m_return = value; }
    void AddNote(const char* name, SApiTypeBase* value, u32 flags) override;

    // Null until the first field is added.
    std::vector<SApiTypeBase*>* GetFields() const { return m_fields.empty() ? nullptr : &m_fields; }
    const std::vector<SFieldName>& GetFieldNames() const { return m_fieldNames; }
    const char* GetApiName() const { return m_apiName; }
    const char* GetCallName() const { return m_callName; }
    SApiTypeBase* GetReturn() const { return m_return; }
    SApiTypeBase* GetError() const { return m_error; }
    u32 GetParamCount() const { return m_paramCount; }

    // Appends the API name, the call name, the readable texts of the parameters
    // (data fields left out) and of the return value.
    void GetStrings(std::vector<CDulmString>& out) const;

    // Every played call has its field list built and released: the visitors
    // and their lists' capacity are kept for the next call. Acquire gives an
    // empty visitor, Recycle takes it back.
    static CGenCallInfo* Acquire();
    static void Recycle(CGenCallInfo* info);
    // The calling thread's kept visitors are deleted (a thread that ends).
    static void ReleaseSpares();

private:
    // Empty, as constructed, with the capacity kept.
    void Reset();

    const char* m_callName;
    const char* m_apiName;
    mutable std::vector<SApiTypeBase*> m_fields;
    std::vector<SFieldName> m_fieldNames;
    SApiTypeBase* m_return;
    SApiTypeBase* m_error;
    u32 m_paramCount;
};
