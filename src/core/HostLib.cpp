/*
 * Opens a host library with dlopen and resolves its entry points by name. Construction tries the
 * path, then the path without its last character, and Load also tries each under "./"; it ends
 * with a handle or throws. GetProc depends on that handle, and both unload functions clear it,
 * after which lookups give null.
 */
#include "core/HostLib.h"

#include <dlfcn.h>
#include <link.h>

#include "core/DulmString.h"
#include "core/Log.h"

void* SHostLib::Load(const char* fileName)
{
    void* handle = dlopen(fileName, RTLD_LAZY | RTLD_GLOBAL);
    if (handle)
        return handle;
    // dlerror also clears the pending message, so it is read here, before the second dlopen can
    // replace it.
    if (const char* err = dlerror())
        LogError(FormatString("dlopen failed with error: %s => %s", err, fileName).c_str());

    // Built without a length limit so a long name is never cut into another one.
    CDulmString local("./");
    local.append(fileName);
    handle = dlopen(local.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (handle) {
        LogMessage(FormatString("dlopen loaded (MOD PATH) %s", local.c_str()).c_str());
        return handle;
    }
    if (const char* err = dlerror())
        LogError(FormatString("dlopen failed with error: %s => %s", err, local.c_str()).c_str());
    return nullptr;
}

SHostLib::SHostLib(const CDulmString& path) : m_handle(nullptr), m_error(0), m_ignoreMissing(0)
{
    m_handle = Load(path.c_str());
    // A path read from a text file may still carry its line break.
    if (!m_handle)
        m_handle = Load(path.substr(0, path.length() - 1).c_str());

    if (m_handle) {
        LogMessage(FormatString("Host Library Loaded: %s", path.c_str()).c_str());
        return;
    }
    LogMessage(FormatString("Could not load Host library.... %s. Path: %s Missing dll/so?", path.c_str(),
                            path.c_str())
                   .c_str());
    m_error = 1;
    LogMessage("Exception ERROR__LOADLIBFAILD ...");
    // The destructor does not run for a constructor that throws; m_handle is null here, so nothing
    // is left open.
    throw CHostLibException(1);
}

SHostLib::~SHostLib() { Unload(); }

void* SHostLib::GetProc(const char* symbol)
{
    void* p = m_handle ? dlsym(m_handle, symbol) : nullptr;
    if (!p && !m_ignoreMissing) {
        // Sticky: a later successful lookup does not reset it, so HasError can be asked once after
        // a whole batch of lookups.
        m_error = 1;
        LogMessage(FormatString("Error loading library %s", symbol).c_str());
    }
    return p;
}

void SHostLib::Unload()
{
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

void SHostLib::UnloadKeepingEntryPoints()
{
    if (!m_handle)
        return;
    struct link_map* map = nullptr;
    // RTLD_NOLOAD finds the copy already mapped instead of loading another, and RTLD_NODELETE pins
    // it, so the dlclose in Unload cannot unmap it.
    if (dlinfo(m_handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && map->l_name[0])
        dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    Unload();
}
