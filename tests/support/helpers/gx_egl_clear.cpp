// Test helper: opens "libEGL.so.1" by name (so LD_LIBRARY_PATH decides which
// one), draws N frames cleared to one colour into a window and swaps each.
//
//   gx_egl_clear [--no-x] [--size WxH] [--frames N] [--color R,G,B,A]
//
// --no-x hands EGL a made-up window handle instead of an X11 window (for the
// fake libraries, which never look at it). Colour components are 0..1.
// Exit status 0 on success, 2 on a failure (reason on stderr).
#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Prints the reason and gives back 2, so main can write "return Fail(...)" for any failure. Those
// early returns undo nothing: open EGL and X objects are left to the end of the process.
int Fail(const char* what)
{
    fprintf(stderr, "gx_egl_clear: %s\n", what);
    return 2;
}

// Copies the bytes of the pointer instead of casting it, because C++ only conditionally supports
// turning an object pointer into a function pointer. A missing symbol comes back as a null
// function pointer, which main tests before the first call.
template <typename T>
T Sym(void* lib, const char* name)
{
    void* p = dlsym(lib, name);
    T fn;
    memcpy(&fn, &p, sizeof fn);
    return fn;
}

// Replaces Xlib's default handler, which ends the process. An X error is only printed here, so by
// itself it does not change the exit status; Xlib ignores the returned value.
int XErrorIgnored(Display*, XErrorEvent* e)
{
    fprintf(stderr, "gx_egl_clear: X error %d\n", e->error_code);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool useX = true;
    int width = 64, height = 48, frames = 2;
    float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value matches only if another argument follows, and ++i then
        // consumes that value. "--frames" as the last argument therefore falls through to the
        // usage message and status 2.
        if (!strcmp(argv[i], "--no-x"))
            useX = false;
        else if (!strcmp(argv[i], "--size") && i + 1 < argc)
            sscanf(argv[++i], "%dx%d", &width, &height);
        else if (!strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--color") && i + 1 < argc)
            sscanf(argv[++i], "%f,%f,%f,%f", &color[0], &color[1], &color[2], &color[3]);
        else
            return Fail("usage: gx_egl_clear [--no-x] [--size WxH] [--frames N] [--color R,G,B,A]");
    }

    // RTLD_LOCAL keeps the library's symbols out of the global scope, so each entry point has to
    // come from this handle. The handle stays open until exit because the function pointers below
    // point into it.
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!egl)
        return Fail(dlerror());
    auto getDisplay = Sym<PFNEGLGETDISPLAYPROC>(egl, "eglGetDisplay");
    auto initialize = Sym<PFNEGLINITIALIZEPROC>(egl, "eglInitialize");
    auto chooseConfig = Sym<PFNEGLCHOOSECONFIGPROC>(egl, "eglChooseConfig");
    auto createWindowSurface = Sym<PFNEGLCREATEWINDOWSURFACEPROC>(egl, "eglCreateWindowSurface");
    auto createContext = Sym<PFNEGLCREATECONTEXTPROC>(egl, "eglCreateContext");
    auto makeCurrent = Sym<PFNEGLMAKECURRENTPROC>(egl, "eglMakeCurrent");
    auto swapBuffers = Sym<PFNEGLSWAPBUFFERSPROC>(egl, "eglSwapBuffers");
    auto destroySurface = Sym<PFNEGLDESTROYSURFACEPROC>(egl, "eglDestroySurface");
    auto destroyContext = Sym<PFNEGLDESTROYCONTEXTPROC>(egl, "eglDestroyContext");
    auto terminate = Sym<PFNEGLTERMINATEPROC>(egl, "eglTerminate");
    auto getProcAddress = Sym<PFNEGLGETPROCADDRESSPROC>(egl, "eglGetProcAddress");
    if (!getDisplay || !initialize || !chooseConfig || !createWindowSurface || !createContext || !makeCurrent ||
        !swapBuffers || !destroySurface || !destroyContext || !terminate || !getProcAddress)
        return Fail("libEGL.so.1 lacks an EGL 1.4 entry point");

    Display* x = nullptr;
    // This value reaches EGL only with --no-x. In that case x stays null, which tells the teardown
    // that there is no window or connection to close.
    Window window = 0x1234;
    if (useX) {
        XSetErrorHandler(XErrorIgnored);
        x = XOpenDisplay(nullptr);
        if (!x)
            return Fail("cannot open the X display");
        window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, (unsigned)width, (unsigned)height, 0, 0, 0);
        XMapWindow(x, window);
        // The driver crashes on a window the server has not seen yet.
        XFlush(x);
    }

    // EGL gets the default display and not x, so it may talk to the server over its own
    // connection. The window can still be used there because X window IDs are valid across
    // connections to one server.
    EGLDisplay dpy = getDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !initialize(dpy, &major, &minor))
        return Fail("eglInitialize failed");
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                                    EGL_BLUE_SIZE,    8,              EGL_ALPHA_SIZE,      8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches and then reports a count of 0, so both
    // results are tested. The sizes of 8 are minimums.
    if (!chooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1)
        return Fail("no window config");
    EGLSurface surface = createWindowSurface(dpy, config, (EGLNativeWindowType)window, nullptr);
    if (surface == EGL_NO_SURFACE)
        return Fail("eglCreateWindowSurface failed");
    // Version 2 agrees with EGL_OPENGL_ES2_BIT in the config. No eglBindAPI call is needed, as
    // OpenGL ES is EGL's initial API.
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = createContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT)
        return Fail("eglCreateContext failed");
    if (!makeCurrent(dpy, surface, surface, context))
        return Fail("eglMakeCurrent failed");

    typedef void (*ClearColorFn)(float, float, float, float);
    typedef void (*ClearFn)(unsigned);
    typedef void (*ViewportFn)(int, int, int, int);
    auto clearColor = reinterpret_cast<ClearColorFn>(getProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFn>(getProcAddress("glClear"));
    auto viewport = reinterpret_cast<ViewportFn>(getProcAddress("glViewport"));
    if (!clearColor || !clear)
        return Fail("no glClearColor/glClear");
    // glViewport may be absent: a context's viewport starts at the size of the surface it is first
    // made current with.
    if (viewport)
        viewport(0, 0, width, height);
    // The clear is repeated for each frame because a swap normally leaves the back buffer
    // undefined. A frame count of 0 or less draws nothing and still exits with 0.
    for (int i = 0; i < frames; ++i) {
        clearColor(color[0], color[1], color[2], color[3]);
        clear(0x4000);  // GL_COLOR_BUFFER_BIT
        if (!swapBuffers(dpy, surface))
            return Fail("eglSwapBuffers failed");
    }

    // The context is released first, since EGL puts off destroying a context or surface that is
    // still current. The X window goes last, after the surface built on it.
    makeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    destroyContext(dpy, context);
    destroySurface(dpy, surface);
    terminate(dpy);
    if (x) {
        XDestroyWindow(x, window);
        XCloseDisplay(x);
    }
    return 0;
}
