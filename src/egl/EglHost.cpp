/*
 * Builds the table of function pointers through which the player calls the host's EGL library. The
 * constructor hands the configured library path to SHostLib, then looks up each entry point by its
 * exported name with GetProc. Misses are judged once, after the last lookup, and do not stop
 * construction. GetEglHost creates the table on the first call and returns the same object from
 * then on, so callers share one loaded library.
 */
#include "egl/EglHost.h"

#include "core/HostConfig.h"
#include "core/Log.h"

// The path is read from the configuration here and not again, so it has to be set before the first
// GetEglHost call.
SEglHost::SEglHost() : SHostLib(CHostConfig::GetInstance()->m_eglPath)
{
    eglChooseConfig = (PFNEGLCHOOSECONFIGPROC)GetProc("eglChooseConfig");
    eglCopyBuffers = (PFNEGLCOPYBUFFERSPROC)GetProc("eglCopyBuffers");
    eglCreateContext = (PFNEGLCREATECONTEXTPROC)GetProc("eglCreateContext");
    eglCreatePbufferSurface = (PFNEGLCREATEPBUFFERSURFACEPROC)GetProc("eglCreatePbufferSurface");
    eglCreatePixmapSurface = (PFNEGLCREATEPIXMAPSURFACEPROC)GetProc("eglCreatePixmapSurface");
    eglCreateWindowSurface = (PFNEGLCREATEWINDOWSURFACEPROC)GetProc("eglCreateWindowSurface");
    eglDestroyContext = (PFNEGLDESTROYCONTEXTPROC)GetProc("eglDestroyContext");
    eglDestroySurface = (PFNEGLDESTROYSURFACEPROC)GetProc("eglDestroySurface");
    eglGetConfigAttrib = (PFNEGLGETCONFIGATTRIBPROC)GetProc("eglGetConfigAttrib");
    eglGetConfigs = (PFNEGLGETCONFIGSPROC)GetProc("eglGetConfigs");
    eglGetCurrentContext = (PFNEGLGETCURRENTCONTEXTPROC)GetProc("eglGetCurrentContext");
    eglGetCurrentDisplay = (PFNEGLGETCURRENTDISPLAYPROC)GetProc("eglGetCurrentDisplay");
    eglGetCurrentSurface = (PFNEGLGETCURRENTSURFACEPROC)GetProc("eglGetCurrentSurface");
    eglGetDisplay = (PFNEGLGETDISPLAYPROC)GetProc("eglGetDisplay");
    eglGetError = (PFNEGLGETERRORPROC)GetProc("eglGetError");
    eglGetProcAddress = (PFNEGLGETPROCADDRESSPROC)GetProc("eglGetProcAddress");
    eglInitialize = (PFNEGLINITIALIZEPROC)GetProc("eglInitialize");
    eglMakeCurrent = (PFNEGLMAKECURRENTPROC)GetProc("eglMakeCurrent");
    eglQueryContext = (PFNEGLQUERYCONTEXTPROC)GetProc("eglQueryContext");
    eglQueryString = (PFNEGLQUERYSTRINGPROC)GetProc("eglQueryString");
    eglQuerySurface = (PFNEGLQUERYSURFACEPROC)GetProc("eglQuerySurface");
    eglSwapBuffers = (PFNEGLSWAPBUFFERSPROC)GetProc("eglSwapBuffers");
    eglTerminate = (PFNEGLTERMINATEPROC)GetProc("eglTerminate");
    eglWaitGL = (PFNEGLWAITGLPROC)GetProc("eglWaitGL");
    eglWaitNative = (PFNEGLWAITNATIVEPROC)GetProc("eglWaitNative");
    eglBindTexImage = (PFNEGLBINDTEXIMAGEPROC)GetProc("eglBindTexImage");
    eglReleaseTexImage = (PFNEGLRELEASETEXIMAGEPROC)GetProc("eglReleaseTexImage");
    eglSurfaceAttrib = (PFNEGLSURFACEATTRIBPROC)GetProc("eglSurfaceAttrib");
    eglSwapInterval = (PFNEGLSWAPINTERVALPROC)GetProc("eglSwapInterval");
    eglBindAPI = (PFNEGLBINDAPIPROC)GetProc("eglBindAPI");
    eglCreatePbufferFromClientBuffer = (PFNEGLCREATEPBUFFERFROMCLIENTBUFFERPROC)GetProc("eglCreatePbufferFromClientBuffer");
    eglQueryAPI = (PFNEGLQUERYAPIPROC)GetProc("eglQueryAPI");
    eglReleaseThread = (PFNEGLRELEASETHREADPROC)GetProc("eglReleaseThread");
    eglWaitClient = (PFNEGLWAITCLIENTPROC)GetProc("eglWaitClient");

    if (HasError()) {
        // The entry points that were found stay in use.
        UnloadKeepingEntryPoints();
        // The constructor still returns normally after these messages, so a caller gets a table in
        // which some slots may be null; the player's actions test each slot as they use it.
        LogMessage("Gandolex EGL - ERROR: failed to load entry points from host library\n"
                   "Please check library paths in gandolex.cfg\n");
        LogMessage("\nGandolex - aborting\n");
    } else {
        m_error = 0;
    }
}

namespace {

SEglHost* g_eglHost = nullptr;

SEglHost* GetEglHostSingleton()
{
    // The pointer is assigned only after the constructor has finished. When it throws, g_eglHost
    // stays null, which is what lets the next call build the table afresh.
    if (!g_eglHost)
        g_eglHost = new SEglHost();
    return g_eglHost;
}

}  // namespace

SEglHost* GetEglHost() { return GetEglHostSingleton(); }
