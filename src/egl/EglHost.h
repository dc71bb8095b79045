/*
 * Declares the table of EGL functions that the playback calls on the host, and the accessor for
 * its one shared instance. The constructor fills the slots by name from the library that the
 * SHostLib base is given, and GetEglHost is how other code reaches them.
 */
#pragma once

#include <EGL/egl.h>

#include "core/HostLib.h"

// The host's EGL entry points, one per EGL call ID from 1001 to 1034 in call-ID order.
struct SEglHost : public SHostLib
{
    // Each slot is looked up separately, so one missing function leaves the others usable. Test a
    // slot for null before calling through it when the library may lack the function.
    SEglHost();
    ~SEglHost() override {}

    // The number beside a slot is 1000 plus its position: eglMakeCurrent is the 18th and has ID
    // 1018. A new slot needs its own GetProc line in the constructor, or it stays uninitialised.
    PFNEGLCHOOSECONFIGPROC eglChooseConfig;  // 1001
    PFNEGLCOPYBUFFERSPROC eglCopyBuffers;  // 1002
    PFNEGLCREATECONTEXTPROC eglCreateContext;  // 1003
    PFNEGLCREATEPBUFFERSURFACEPROC eglCreatePbufferSurface;  // 1004
    PFNEGLCREATEPIXMAPSURFACEPROC eglCreatePixmapSurface;  // 1005
    PFNEGLCREATEWINDOWSURFACEPROC eglCreateWindowSurface;  // 1006
    PFNEGLDESTROYCONTEXTPROC eglDestroyContext;  // 1007
    PFNEGLDESTROYSURFACEPROC eglDestroySurface;  // 1008
    PFNEGLGETCONFIGATTRIBPROC eglGetConfigAttrib;  // 1009
    PFNEGLGETCONFIGSPROC eglGetConfigs;  // 1010
    PFNEGLGETCURRENTCONTEXTPROC eglGetCurrentContext;  // 1011
    PFNEGLGETCURRENTDISPLAYPROC eglGetCurrentDisplay;  // 1012
    PFNEGLGETCURRENTSURFACEPROC eglGetCurrentSurface;  // 1013
    PFNEGLGETDISPLAYPROC eglGetDisplay;  // 1014
    PFNEGLGETERRORPROC eglGetError;  // 1015
    PFNEGLGETPROCADDRESSPROC eglGetProcAddress;  // 1016
    PFNEGLINITIALIZEPROC eglInitialize;  // 1017
    PFNEGLMAKECURRENTPROC eglMakeCurrent;  // 1018
    PFNEGLQUERYCONTEXTPROC eglQueryContext;  // 1019
    PFNEGLQUERYSTRINGPROC eglQueryString;  // 1020
    PFNEGLQUERYSURFACEPROC eglQuerySurface;  // 1021
    PFNEGLSWAPBUFFERSPROC eglSwapBuffers;  // 1022
    PFNEGLTERMINATEPROC eglTerminate;  // 1023
    PFNEGLWAITGLPROC eglWaitGL;  // 1024
    PFNEGLWAITNATIVEPROC eglWaitNative;  // 1025
    PFNEGLBINDTEXIMAGEPROC eglBindTexImage;  // 1026
    PFNEGLRELEASETEXIMAGEPROC eglReleaseTexImage;  // 1027
    PFNEGLSURFACEATTRIBPROC eglSurfaceAttrib;  // 1028
    PFNEGLSWAPINTERVALPROC eglSwapInterval;  // 1029
    PFNEGLBINDAPIPROC eglBindAPI;  // 1030
    PFNEGLCREATEPBUFFERFROMCLIENTBUFFERPROC eglCreatePbufferFromClientBuffer;  // 1031
    PFNEGLQUERYAPIPROC eglQueryAPI;  // 1032
    PFNEGLRELEASETHREADPROC eglReleaseThread;  // 1033
    PFNEGLWAITCLIENTPROC eglWaitClient;  // 1034
};

// The process's EGL table, built on first use. Throws CHostLibException when
// the library cannot be opened; a later call then tries again.
SEglHost* GetEglHost();
