// The native side of the playback-speed benchmark: issues the GL calls of the
// benchmark scene (BenchScene.h) straight on the driver, through the same
// libraries the player opens, in an X window of the scene's size.
//
//   native_scene [--frames N] [--uniforms N] [--buffer BYTES] [--draws N] [--size WxH]
// Entry points are looked up, as the player does: no prototypes.
#define EGL_EGL_PROTOTYPES 0
// Must stand before the includes. With prototypes on, the headers would declare functions of the
// same names as the pointers defined below, and each call would be ambiguous.
#define GL_GLES_PROTOTYPES 0
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <vector>

#include "BenchScene.h"

namespace {

// Returns the exit status for main to pass on. Measure() sends stderr to /dev/null, so in a
// benchmark run the 2 is the only sign of a failure.
int Fail(const char* what)
{
    fprintf(stderr, "native_scene: %s\n", what);
    return 2;
}

// Both are opened in main before the first Load() and stay open until exit, since the entry points
// lie inside these libraries.
void* g_egl = nullptr;
void* g_gles = nullptr;

// An entry point of the EGL or GLES library, as the player's host tables find them.
template <typename T>
void Load(T& fn, const char* name)
{
    // One search serves both kinds of name: an egl* name that the GLES handle does not resolve is
    // looked up in the EGL library.
    void* p = dlsym(g_gles, name);
    if (!p)
        p = dlsym(g_egl, name);
    // Copies the pointer's bits, because C++ does not guarantee a cast from an object pointer to a
    // function pointer. T must therefore be a plain function pointer.
    memcpy(&fn, &p, sizeof fn);
    if (!p) {
        fprintf(stderr, "native_scene: no %s\n", name);
        exit(2);
    }
}

#define GX_ENTRY(type, name) type name = nullptr;
#define GX_LOAD(type, name) Load(name, #name);
// One list expanded twice: GX_ENTRY defines a null pointer per row and GX_LOAD fills it in main. A
// row added here gets both.
#define GX_ENTRIES(X)                                            \
    X(PFNEGLGETDISPLAYPROC, eglGetDisplay)                       \
    X(PFNEGLINITIALIZEPROC, eglInitialize)                       \
    X(PFNEGLCHOOSECONFIGPROC, eglChooseConfig)                   \
    X(PFNEGLCREATEWINDOWSURFACEPROC, eglCreateWindowSurface)     \
    X(PFNEGLCREATECONTEXTPROC, eglCreateContext)                 \
    X(PFNEGLMAKECURRENTPROC, eglMakeCurrent)                     \
    X(PFNEGLSWAPBUFFERSPROC, eglSwapBuffers)                     \
    X(PFNGLCREATESHADERPROC, glCreateShader)                     \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                     \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                   \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                   \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                     \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)         \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                       \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                         \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)         \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                         \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                         \
    X(PFNGLBUFFERDATAPROC, glBufferData)                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)       \
    X(PFNGLVIEWPORTPROC, glViewport)                             \
    X(PFNGLCLEARCOLORPROC, glClearColor)                         \
    X(PFNGLCLEARPROC, glClear)                                   \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                           \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)

GX_ENTRIES(GX_ENTRY)

}  // namespace

int main(int argc, char** argv)
{
    bench::Scene scene;
    if (!scene.Parse(argc, argv, 1))
        return Fail("usage: native_scene [--frames N] [--uniforms N] [--buffer BYTES] [--draws N] [--size WxH]");
    g_egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    g_gles = dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!g_egl || !g_gles)
        return Fail(dlerror());
    GX_ENTRIES(GX_LOAD)

    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return Fail("cannot open the X display");
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(scene.width),
                                        static_cast<unsigned>(scene.height), 0, 0, 0);
    XMapWindow(x, window);
    // EGL opens its own connection to the X server, so the window must exist there before its id
    // is handed over. XSync waits until the server has handled the requests.
    XSync(x, False);

    // Scene::Calls() counts the six EGL calls from here to eglMakeCurrent and the 21 GL calls that
    // follow. A call added or dropped must change there and in the trace writer too.
    EGLDisplay dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor))
        return Fail("eglInitialize failed");
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                                    EGL_BLUE_SIZE,    8,              EGL_ALPHA_SIZE,      8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count is checked as well.
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1)
        return Fail("no window config");
    EGLSurface surface = eglCreateWindowSurface(dpy, config, static_cast<EGLNativeWindowType>(window), nullptr);
    // Without this attribute EGL creates an ES 1 context, which has no shaders.
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, surface, surface, context))
        return Fail("no window surface or context");

    GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vs, 1, &bench::kVertexShader, nullptr);
    glCompileShader(vs);
    GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fs, 1, &bench::kFragmentShader, nullptr);
    glCompileShader(fs);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Takes effect at the link, so it must come before it. It fixes aPos at index 0, the index the
    // attribute calls below use.
    glBindAttribLocation(program, 0, "aPos");
    glLinkProgram(program);
    glUseProgram(program);
    GLint location = glGetUniformLocation(program, "uColor");
    // Needs the program in use. With "--uniforms 0" the triangle keeps this colour.
    glUniform4f(location, bench::kFlatColour[0], bench::kFlatColour[1], bench::kFlatColour[2], 1.0f);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof bench::kTriangle, bench::kTriangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Stride 0 means packed pairs of floats, 8 bytes a vertex. The null is an offset into the
    // bound buffer, not a client pointer.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glViewport(0, 0, scene.width, scene.height);
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);

    std::vector<unsigned char> bytes(scene.bufferBytes);
    // By default a frame is 5000 uniforms, one draw, the clear and the swap, 5003 calls; 200
    // frames and the 27 set-up calls make 1000627.
    for (int f = 0; f < scene.frames; ++f) {
        glClear(GL_COLOR_BUFFER_BIT);
        // Only the last value shows in the draws: for k = 4999 it is 0.92, 0.7, 0.0002, 1.
        for (int k = 0; k < scene.uniforms; ++k) {
            float v[4];
            bench::UniformValue(k, v);
            glUniform4f(location, v[0], v[1], v[2], v[3]);
        }
        if (scene.bufferBytes) {
            // The trace holds each frame's bytes; here they are made in place.
            bench::FillBuffer(bytes.data(), scene.bufferBytes, f);
            // Replaces the storage of the buffer the attribute reads, which is why FillBuffer puts
            // the triangle first. GL copies the bytes before returning, so the vector can be
            // refilled next frame.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene.bufferBytes), bytes.data(), GL_STATIC_DRAW);
        }
        for (int d = 0; d < scene.draws; ++d)
            glDrawArrays(GL_TRIANGLES, 0, 3);
        if (!eglSwapBuffers(dpy, surface))
            return Fail("eglSwapBuffers failed");
    }
    // No EGL or GL teardown is issued, in step with Calls(), which counts none; process exit
    // releases everything.
    return 0;
}
