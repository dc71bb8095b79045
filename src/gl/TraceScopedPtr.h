#pragma once

#include "core/Log.h"

#include <cstdio>

// Owning holder of one process-wide host table: built empty at static
// initialisation, filled on first use, destroyed (with the table) at exit.
template <typename T>
class TraceScopedPtr
{
public:
    explicit TraceScopedPtr(T* p = nullptr) : m_p(p) {}
    ~TraceScopedPtr()
    {
        delete m_p;
        m_p = nullptr;
    }
    TraceScopedPtr(const TraceScopedPtr&) = delete;
    TraceScopedPtr& operator=(const TraceScopedPtr&) = delete;

    bool IsEmpty() const { return m_p == nullptr; }
    void Reset(T* p)
    {
        delete m_p;
        m_p = p;
    }
    T* Get() const { return m_p; }
    T* operator->() const
    {
        if (!m_p) {
            LogDrain();
            printf("Error refering empty TraceScopedPtr\n");
        }
        return m_p;
    }

private:
    T* m_p;
};
