#include "core/HostConfig.h"

#include <dlfcn.h>

CDulmString g_traceFileName;

namespace {

#ifdef __QNX__
const char* const kDefaultEglPath = "libEGL.so";
const char* const kDefaultEs1Path = "libGLES_CM.so";
const char* const kDefaultEs2Path = "libGLESv2.so";
#else
// Only the versioned names are present on a machine without development packages.
const char* const kDefaultEglPath = "libEGL.so.1";
const char* const kDefaultEs1Path = "libGLESv1_CM.so.1";
const char* const kDefaultEs2Path = "libGLESv2.so.2";
#endif

CHostConfig* g_hostConfig = nullptr;

}  // namespace

CHostConfig::CHostConfig() : m_eglPath(kDefaultEglPath), m_es1Path(kDefaultEs1Path), m_es2Path(kDefaultEs2Path)
{
    g_traceFileName = "trace.dulm";

    // Kept loaded for the life of the process, so entry points stay valid even
    // after a host table closes its own handle. Failures are the tables' to report.
    dlopen(m_eglPath.c_str(), RTLD_NOW | RTLD_GLOBAL);
    dlopen(m_es2Path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    dlopen(m_es1Path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    dlerror();
}

CHostConfig* CHostConfig::GetInstance()
{
    if (!g_hostConfig)
        g_hostConfig = new CHostConfig();
    return g_hostConfig;
}
