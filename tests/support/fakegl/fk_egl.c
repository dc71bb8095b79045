/* Hand-written behaviours of the fake libEGL.so.1. */
#define _GNU_SOURCE
#include "fake_egl_impl.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* These kinds go to fk_new_handle, which puts them above bit 16 and a running number below: the
   first display is 0x10001, the second 0x10002. */
enum { FK_DISPLAY = 1, FK_CONFIG = 2 };
/* Config handles have the same layout but use no counter: config i is 0x20001 + i. A config
   therefore keeps its handle from one listing to the next, and eglGetConfigAttrib gets the index
   back by subtraction. */
#define FK_CONFIG_BASE (((uintptr_t)FK_CONFIG << 16) + 1)

/* ---- displays ------------------------------------------------------------ */

typedef struct fk_display {
    /* The caller's native display, compared only as a number and never dereferenced. */
    uintptr_t native;
    uintptr_t handle;
} fk_display;

static fk_display g_displays[32];
static int g_displayCount;

/* The same native display gives the same EGLDisplay, as on a real EGL. */
static EGLDisplay fk_display_for(const char* fn, uintptr_t native)
{
    /* A scripted value is returned as it stands and is not entered in the table; a scripted 0
       reads as EGL_NO_DISPLAY. */
    long long v;
    if (fk_next_int(fn, &v))
        return (EGLDisplay)(uintptr_t)v;
    for (int i = 0; i < g_displayCount; ++i)
        if (g_displays[i].native == native)
            return (EGLDisplay)g_displays[i].handle;
    /* With all 32 slots taken the new handle is still returned but not remembered, so the same
       native display would get another handle next time. */
    uintptr_t h = (uintptr_t)fk_new_handle(FK_DISPLAY);
    if (g_displayCount < (int)(sizeof g_displays / sizeof g_displays[0])) {
        g_displays[g_displayCount].native = native;
        g_displays[g_displayCount].handle = h;
        g_displayCount++;
    }
    return (EGLDisplay)h;
}

EGLDisplay fk_impl_eglGetDisplay(EGLNativeDisplayType display_id)
{
    return fk_display_for("eglGetDisplay", (uintptr_t)display_id);
}

EGLDisplay fk_impl_eglGetPlatformDisplay(EGLenum platform, void* native_display, const EGLAttrib* attrib_list)
{
    (void)platform;
    (void)attrib_list;
    /* The platform is not part of the key, so one native pointer gives one display through all
       three entry points. */
    return fk_display_for("eglGetPlatformDisplay", (uintptr_t)native_display);
}

EGLDisplay fk_impl_eglGetPlatformDisplayEXT(EGLenum platform, void* native_display, const EGLint* attrib_list)
{
    (void)platform;
    (void)attrib_list;
    return fk_display_for("eglGetPlatformDisplayEXT", (uintptr_t)native_display);
}

EGLBoolean fk_impl_eglInitialize(EGLDisplay dpy, EGLint* major, EGLint* minor)
{
    (void)dpy;
    long long v;
    /* A scripted 0 fails the call before either version number is written or its script entry
       advanced. */
    if (!fk_ret_int("eglInitialize", EGL_TRUE))
        return EGL_FALSE;
    if (major)
        *major = fk_next_int("eglInitialize.major", &v) ? (EGLint)v : 1;
    if (minor)
        *minor = fk_next_int("eglInitialize.minor", &v) ? (EGLint)v : 4;
    return EGL_TRUE;
}

/* ---- configs ------------------------------------------------------------- */

static int fk_config_count(void)
{
    long long n;
    /* Read without moving the sequence, so repeated listings agree on the count. */
    if (!fk_static_int("configs", &n))
        n = 1;
    if (n < 0)
        n = 0;
    /* The same 1024 bounds the handles that eglGetConfigAttrib accepts; change both together. */
    if (n > 1024)
        n = 1024;
    return (int)n;
}

static EGLint fk_config_default(int index, EGLint attr)
{
    /* These values agree with each other: four channels of 8 bits make the 32 of EGL_BUFFER_SIZE,
       and the pixel limit is width times height. */
    switch (attr) {
    case EGL_RED_SIZE:
    case EGL_GREEN_SIZE:
    case EGL_BLUE_SIZE:
    case EGL_ALPHA_SIZE: return 8;
    case EGL_BUFFER_SIZE: return 32;
    case EGL_DEPTH_SIZE: return 24;
    case EGL_STENCIL_SIZE: return 8;
    case EGL_SURFACE_TYPE: return EGL_WINDOW_BIT | EGL_PBUFFER_BIT;
    case EGL_RENDERABLE_TYPE:
    case EGL_CONFORMANT: return EGL_OPENGL_ES_BIT | EGL_OPENGL_ES2_BIT;
    /* Ids count from 1, like N in the script's config.N keys. */
    case EGL_CONFIG_ID: return index + 1;
    case EGL_COLOR_BUFFER_TYPE: return EGL_RGB_BUFFER;
    case EGL_CONFIG_CAVEAT:
    case EGL_TRANSPARENT_TYPE: return EGL_NONE;
    case EGL_MAX_PBUFFER_WIDTH:
    case EGL_MAX_PBUFFER_HEIGHT: return 4096;
    case EGL_MAX_PBUFFER_PIXELS: return 4096 * 4096;
    case EGL_MIN_SWAP_INTERVAL: return 0;
    case EGL_MAX_SWAP_INTERVAL: return 1;
    }
    return 0;
}

/* config.N.ATTR (N from 1) before config.ATTR before the default. */
static EGLint fk_config_attr(int index, EGLint attr)
{
    char key[96];
    long long v;
    /* The attribute is written as lower-case hex, the form to which script keys are normalised.
       For index 1 and EGL_DEPTH_SIZE the key is "config.2.0x3025", which a script may also spell
       config.2.EGL_DEPTH_SIZE. */
    snprintf(key, sizeof key, "config.%d.0x%04x", index + 1, (unsigned)attr);
    if (fk_static_int(key, &v))
        return (EGLint)v;
    if (fk_static_int(fk_key_enum(key, sizeof key, "config", (unsigned)attr), &v))
        return (EGLint)v;
    return fk_config_default(index, attr);
}

static EGLBoolean fk_list_configs(const char* fn, EGLConfig* configs, EGLint size, EGLint* num)
{
    if (!fk_ret_int(fn, EGL_TRUE))
        return EGL_FALSE;
    int n = fk_config_count();
    /* Without an array the full count is reported, so a caller can ask first and allocate after.
       With one, the count is what was written: three configs and room for two give 0x20001,
       0x20002 and a count of 2. A negative size counts as no room. */
    if (configs) {
        if (size < n)
            n = size < 0 ? 0 : size;
        for (int i = 0; i < n; ++i)
            configs[i] = (EGLConfig)(FK_CONFIG_BASE + (uintptr_t)i);
    }
    if (num)
        *num = n;
    return EGL_TRUE;
}

EGLBoolean fk_impl_eglChooseConfig(EGLDisplay dpy, const EGLint* attrib_list, EGLConfig* configs,
                                   EGLint config_size, EGLint* num_config)
{
    (void)dpy;
    (void)attrib_list;
    /* The attribute list does not filter: the result is the same list that eglGetConfigs gives,
       and a script shapes it through "configs" and the config keys. */
    return fk_list_configs("eglChooseConfig", configs, config_size, num_config);
}

EGLBoolean fk_impl_eglGetConfigs(EGLDisplay dpy, EGLConfig* configs, EGLint config_size, EGLint* num_config)
{
    (void)dpy;
    return fk_list_configs("eglGetConfigs", configs, config_size, num_config);
}

EGLBoolean fk_impl_eglGetConfigAttrib(EGLDisplay dpy, EGLConfig config, EGLint attribute, EGLint* value)
{
    (void)dpy;
    if (!fk_ret_int("eglGetConfigAttrib", EGL_TRUE))
        return EGL_FALSE;
    uintptr_t h = (uintptr_t)config;
    /* A handle outside the 1024 possible ones is answered as the first config. */
    int index = (h >= FK_CONFIG_BASE && h < FK_CONFIG_BASE + 1024) ? (int)(h - FK_CONFIG_BASE) : 0;
    if (value)
        *value = fk_config_attr(index, attribute);
    return EGL_TRUE;
}

/* ---- current state ------------------------------------------------------- */

static EGLDisplay g_curDisplay;
static EGLSurface g_curDraw, g_curRead;
static EGLContext g_curContext;

EGLBoolean fk_impl_eglMakeCurrent(EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext ctx)
{
    /* A scripted failure returns before any assignment, so the previous context and surfaces stay
       current. */
    if (!fk_ret_int("eglMakeCurrent", EGL_TRUE))
        return EGL_FALSE;
    /* Releasing the context also clears the display; the surfaces are kept just as passed. */
    g_curDisplay = ctx ? dpy : EGL_NO_DISPLAY;
    g_curDraw = draw;
    g_curRead = read;
    g_curContext = ctx;
    return EGL_TRUE;
}

EGLContext fk_impl_eglGetCurrentContext(void)
{
    long long v;
    return fk_next_int("eglGetCurrentContext", &v) ? (EGLContext)(uintptr_t)v : g_curContext;
}

EGLDisplay fk_impl_eglGetCurrentDisplay(void)
{
    long long v;
    return fk_next_int("eglGetCurrentDisplay", &v) ? (EGLDisplay)(uintptr_t)v : g_curDisplay;
}

EGLSurface fk_impl_eglGetCurrentSurface(EGLint readdraw)
{
    long long v;
    if (fk_next_int("eglGetCurrentSurface", &v))
        return (EGLSurface)(uintptr_t)v;
    /* Any value other than EGL_READ answers with the draw surface. The script key above is the
       same for both. */
    return readdraw == EGL_READ ? g_curRead : g_curDraw;
}

/* ---- queries ------------------------------------------------------------- */

EGLBoolean fk_impl_eglQuerySurface(EGLDisplay dpy, EGLSurface surface, EGLint attribute, EGLint* value)
{
    (void)dpy;
    (void)surface;
    char key[96];
    long long v;
    /* The bare function name scripts the result of the call; the name with the attribute, such as
       "eglQuerySurface.0x3057" for EGL_WIDTH, scripts the value. */
    if (!fk_ret_int("eglQuerySurface", EGL_TRUE))
        return EGL_FALSE;
    /* Checked before the lookup, so a call without an output does not use up a scripted value. */
    if (!value)
        return EGL_TRUE;
    if (fk_next_int(fk_key_enum(key, sizeof key, "eglQuerySurface", (unsigned)attribute), &v)) {
        *value = (EGLint)v;
        return EGL_TRUE;
    }
    switch (attribute) {
    case EGL_WIDTH: *value = 640; break;
    case EGL_HEIGHT: *value = 480; break;
    case EGL_CONFIG_ID: *value = 1; break;
    case EGL_RENDER_BUFFER: *value = EGL_BACK_BUFFER; break;
    default: *value = 0;
    }
    return EGL_TRUE;
}

EGLBoolean fk_impl_eglQueryContext(EGLDisplay dpy, EGLContext ctx, EGLint attribute, EGLint* value)
{
    (void)dpy;
    (void)ctx;
    char key[96];
    long long v;
    if (!fk_ret_int("eglQueryContext", EGL_TRUE))
        return EGL_FALSE;
    if (!value)
        return EGL_TRUE;
    /* Two keys apply as in eglQuerySurface: the one above decides success, this one the value. */
    if (fk_next_int(fk_key_enum(key, sizeof key, "eglQueryContext", (unsigned)attribute), &v)) {
        *value = (EGLint)v;
        return EGL_TRUE;
    }
    switch (attribute) {
    case EGL_CONFIG_ID: *value = 1; break;
    case EGL_CONTEXT_CLIENT_VERSION: *value = 2; break;
    case EGL_CONTEXT_CLIENT_TYPE: *value = EGL_OPENGL_ES_API; break;
    case EGL_RENDER_BUFFER: *value = EGL_BACK_BUFFER; break;
    default: *value = 0;
    }
    return EGL_TRUE;
}

const char* fk_impl_eglQueryString(EGLDisplay dpy, EGLint name)
{
    (void)dpy;
    char key[96];
    /* A scripted string points into the script entry and lives until GxFakeReset frees the script. */
    const char* s = fk_string(fk_key_enum(key, sizeof key, "eglQueryString", (unsigned)name));
    if (s)
        return s;
    switch (name) {
    case EGL_VENDOR: return "Gandolex fake";
    case EGL_VERSION: return "1.4 fake";
    case EGL_EXTENSIONS: return "";
    case EGL_CLIENT_APIS: return "OpenGL_ES";
    }
    return NULL;
}

/* ---- eglGetProcAddress ---------------------------------------------------- */

static void* g_self;
static void* g_gles2;
static void* g_gles1;
static char g_dir[4096];

/* The fake GLES libraries are the ones beside this library, opened by path, so
 * that a real driver loaded elsewhere in the process is never picked. */
static void fk_open_neighbours(void)
{
    /* g_dir doubles as the "already tried" mark: the libraries are opened once, and one that
       failed to open is not tried again. */
    if (g_dir[0])
        return;
    Dl_info info;
    if (!dladdr((void*)&fk_impl_eglGetProcAddress, &info) || !info.dli_fname)
        return;
    snprintf(g_dir, sizeof g_dir, "%s", info.dli_fname);
    /* "/t/fakes/libEGL.so.1" becomes "/t/fakes"; a path without a slash means the current
       directory. */
    char* slash = strrchr(g_dir, '/');
    if (slash)
        *slash = 0;
    else
        snprintf(g_dir, sizeof g_dir, ".");
    /* Larger than g_dir, so the longest directory still has room for the library name. */
    char path[4200];
    /* RTLD_NOLOAD gives a handle to the copy already in the process instead of loading one. */
    g_self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    snprintf(path, sizeof path, "%s/libGLESv2.so.2", g_dir);
    g_gles2 = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    snprintf(path, sizeof path, "%s/libGLESv1_CM.so.1", g_dir);
    g_gles1 = dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

__eglMustCastToProperFunctionPointerType fk_impl_eglGetProcAddress(const char* procname)
{
    char key[512];
    long long v;
    if (!procname)
        return NULL;
    snprintf(key, sizeof key, "eglGetProcAddress.%s", procname);
    /* Only a scripted 0 matters here: it hides the function. Any other value falls through to the
       normal lookup. */
    if (fk_next_int(key, &v) && v == 0)
        return NULL;
    fk_open_neighbours();
    void* sym = NULL;
    if (strncmp(procname, "egl", 3) == 0) {
        if (g_self)
            sym = dlsym(g_self, procname);
    } else {
        /* GLESv2 is asked first, so a name that both libraries export resolves there. */
        if (g_gles2)
            sym = dlsym(g_gles2, procname);
        if (!sym && g_gles1)
            sym = dlsym(g_gles1, procname);
    }
    __eglMustCastToProperFunctionPointerType fn;
    /* Copied by bytes because ISO C defines no conversion from an object pointer to a function
       pointer. */
    memcpy(&fn, &sym, sizeof fn);
    return fn;
}

/* GxFakeReset calls this. Zeroing the count is enough to forget the displays, as slots past it are
   not read. The opened libraries and g_dir stay, since they do not depend on the script. */
void fk_egl_reset(void)
{
    g_displayCount = 0;
    g_curDisplay = EGL_NO_DISPLAY;
    g_curDraw = g_curRead = EGL_NO_SURFACE;
    g_curContext = EGL_NO_CONTEXT;
}
