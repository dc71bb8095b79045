#pragma once

#include <cstddef>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "model/ApiTypeBase.h"
#include "model/CallInfo.h"

// The recorded arguments of one call being played: argument k is field k of
// the field list built with the data fields, typed as the call classes give it.
// Every family's player reads its arguments through this class.
class CCallArgs
{
public:
    CCallArgs(std::vector<SApiTypeBase*>* fields, CGenCallInfo* info) : m_fields(fields), m_info(info) {}
    explicit CCallArgs(CGenCallInfo* info) : m_fields(info ? info->GetFields() : nullptr), m_info(info) {}

    // Field k. A missing position throws std::out_of_range, a value of another
    // type std::logic_error.
    template <typename V>
    V& Get(size_t k) const
    {
        if (!m_fields)
            throw std::out_of_range("call without fields");
        V* value = Cast<V>(m_fields->at(k));
        if (!value)
            throw std::logic_error("call field of an unexpected type");
        return *value;
    }

    // The recorded return value.
    template <typename V>
    V& Return() const
    {
        V* value = m_info ? Cast<V>(m_info->GetReturn()) : nullptr;
        if (!value)
            throw std::logic_error("call without the expected return value");
        return *value;
    }

private:
    // Arguments are nearly always read as their own class: that is one
    // comparison, where the general cast walks the class tree for every
    // argument of every call played.
    template <typename V>
    static V* Cast(SApiTypeBase* value)
    {
        if (value && &typeid(*value) == &typeid(V))
            return static_cast<V*>(value);
        return dynamic_cast<V*>(value);
    }

    std::vector<SApiTypeBase*>* m_fields;
    CGenCallInfo* m_info;
};

// The arguments read in field order, one after the other.
class CArgCursor
{
public:
    explicit CArgCursor(const CCallArgs& args) : m_args(args), m_index(0) {}

    template <typename V>
    V& NextArgPtr()
    {
        return m_args.Get<V>(m_index++);
    }

    template <typename V>
    V NextArg()
    {
        return NextArgPtr<V>();
    }

private:
    const CCallArgs& m_args;
    size_t m_index;
};
