#pragma once

#include "core/Types.h"

class CDulmString;

// Raised when a host library cannot be opened under any of its names.
class CHostLibException
{
public:
    explicit CHostLibException(int code) : m_code(code) {}
    int GetCode() const { return m_code; }

private:
    int m_code;
};

// Base of every host table: one library opened at run time and its entry
// points looked up by name.
struct SHostLib
{
    explicit SHostLib(const CDulmString& path);
    virtual ~SHostLib();

    SHostLib(const SHostLib&) = delete;
    SHostLib& operator=(const SHostLib&) = delete;

    // dlopen of the name as given, then of "./" + name.
    static void* Load(const char* fileName);

    void* GetProc(const char* symbol);
    // GetProc into a typed entry-point member.
    template <typename Fn>
    void LookupEntry(Fn& entry, const char* symbol)
    {
        entry = reinterpret_cast<Fn>(GetProc(symbol));
    }
    void Unload();
    // Closes the handle but leaves the library mapped, so entry points already
    // looked up stay callable.
    void UnloadKeepingEntryPoints();
    bool HasError() const { return m_error != 0; }

    void* m_handle;
    u8 m_error;
    u8 m_ignoreMissing;  // optional entry points: missing is neither an error nor printed
};
