#pragma once

#include "core/DulmString.h"

// Name of the trace file the recording side writes; "trace.dulm" once the
// host configuration exists.
extern CDulmString g_traceFileName;

// Paths of the host libraries, with built-in defaults.
class CHostConfig
{
public:
    static CHostConfig* GetInstance();

    CHostConfig();
    ~CHostConfig() = default;

    CDulmString m_eglPath;
    CDulmString m_es1Path;
    CDulmString m_es2Path;
    CDulmString m_es3Path;  // only the configuration file fills it; ES3 uses m_es2Path
};
