// Test helper: makes an OpenGL ES 1.x context current in an X window, reads
// what the driver reports of its state, restores a new tracked ES1 state on
// it, and reads again. Prints every value that changed, one per line, and
// exits 1 when any did (2 when the context cannot be made).
//
//   gx_es1_state_probe          (DISPLAY names the X server)
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gl/Es1Host.h"
#include "gles1/Es1Restore.h"
#include "state/Es1AnalysisState.h"

namespace {

// Maps a query's name to its result as text. Two reports can be compared entry by entry without
// knowing which GL type a value had, and differences print in key order because the map is sorted.
typedef std::map<std::string, std::string> Report;

// Returns 2 so that main can end with "return Fail(...)". The message goes to stderr, which keeps
// stdout for the report lines.
int Fail(const char* what)
{
    fprintf(stderr, "gx_es1_state_probe: %s\n", what);
    return 2;
}

// T must be a pointer type as wide as void*. Copying the bytes avoids a direct cast from an object
// pointer to a function pointer; a name dlsym can't find comes back as a null T.
template <typename T>
T Sym(void* lib, const char* name)
{
    void* p = dlsym(lib, name);
    T fn;
    std::memcpy(&fn, &p, sizeof fn);
    return fn;
}

// Xlib's default handler ends the process on a protocol error. With this one installed the probe
// carries on, and Xlib ignores the returned value.
int XErrorIgnored(Display*, XErrorEvent*) { return 0; }

// Reads the reported state into a report: one entry per query, its values and
// the error it raised.
class Reader
{
public:
    // Keeps the table pointer and a reference to the report, so both must outlive the reader.
    Reader(SEs1Host* h, Report& r) : m_h(h), m_r(r) {}

    // Call this straight after the query: glGetError is read here, and an error left by an earlier
    // call would be booked under this name. Two integers 1 and 0 without an error become "1 0
    // error 0". std::to_string writes floats with six decimals, so a smaller difference doesn't
    // show. A name used twice keeps only the later text, hence the prefixes.
    template <typename T>
    void Put(const std::string& name, const T* v, int n)
    {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += std::to_string(v[i]) + " ";
        text += "error " + std::to_string(m_h->glGetError());
        m_r[name] = text;
    }
    // n may be at most 16, the size of the buffer. The zeros make a query that fails and writes
    // nothing give the same text on each run, with its error code beside it.
    void Integers(GLenum pname, int n, const std::string& prefix = "")
    {
        GLint v[16] = {};
        m_h->glGetIntegerv(pname, v);
        Put(prefix + "int " + Hex(pname), v, n);
    }
    // Sixteen values is what a matrix query writes, so the buffer must not be made smaller.
    void Floats(GLenum pname, int n, const std::string& prefix = "")
    {
        GLfloat v[16] = {};
        m_h->glGetFloatv(pname, v);
        Put(prefix + "float " + Hex(pname), v, n);
    }
    void Booleans(GLenum pname, int n)
    {
        GLboolean v[4] = {};
        m_h->glGetBooleanv(pname, v);
        Put("bool " + Hex(pname), v, n);
    }
    void Enabled(GLenum cap, const std::string& prefix = "")
    {
        const GLboolean on = m_h->glIsEnabled(cap);
        Put(prefix + "enabled " + Hex(cap), &on, 1);
    }
    // Eight hex digits, "0x" and the terminator take 11 characters, so 16 are enough for any u32.
    static std::string Hex(u32 v)
    {
        char text[16];
        snprintf(text, sizeof text, "0x%x", v);
        return text;
    }

    SEs1Host* m_h;
    Report& m_r;
};

// Pairs of pname and number of values to report. The count shares the GLenum element type and is
// cast back to int in ReadState; it must not exceed the 16 values Integers has room for.
const GLenum kIntegers[][2] = {
    {GL_MATRIX_MODE, 1}, {GL_MODELVIEW_STACK_DEPTH, 1}, {GL_PROJECTION_STACK_DEPTH, 1},
    {GL_ARRAY_BUFFER_BINDING, 1}, {GL_ELEMENT_ARRAY_BUFFER_BINDING, 1}, {GL_VERTEX_ARRAY_BUFFER_BINDING, 1},
    {GL_NORMAL_ARRAY_BUFFER_BINDING, 1}, {GL_COLOR_ARRAY_BUFFER_BINDING, 1}, {GL_VERTEX_ARRAY_SIZE, 1},
    {GL_VERTEX_ARRAY_TYPE, 1}, {GL_VERTEX_ARRAY_STRIDE, 1}, {GL_NORMAL_ARRAY_TYPE, 1}, {GL_NORMAL_ARRAY_STRIDE, 1},
    {GL_COLOR_ARRAY_SIZE, 1}, {GL_COLOR_ARRAY_TYPE, 1}, {GL_COLOR_ARRAY_STRIDE, 1},
    {GL_POINT_SIZE_ARRAY_TYPE_OES, 1}, {GL_POINT_SIZE_ARRAY_STRIDE_OES, 1}, {GL_ALPHA_TEST_FUNC, 1},
    {GL_BLEND_SRC, 1}, {GL_BLEND_DST, 1}, {GL_CULL_FACE_MODE, 1}, {GL_DEPTH_FUNC, 1}, {GL_FRONT_FACE, 1},
    {GL_FOG_MODE, 1}, {GL_LOGIC_OP_MODE, 1}, {GL_SHADE_MODEL, 1}, {GL_STENCIL_FUNC, 1}, {GL_STENCIL_REF, 1},
    {GL_STENCIL_VALUE_MASK, 1}, {GL_STENCIL_WRITEMASK, 1}, {GL_STENCIL_FAIL, 1}, {GL_STENCIL_PASS_DEPTH_FAIL, 1},
    {GL_STENCIL_PASS_DEPTH_PASS, 1}, {GL_STENCIL_CLEAR_VALUE, 1}, {GL_PACK_ALIGNMENT, 1}, {GL_UNPACK_ALIGNMENT, 1},
    {GL_FOG_HINT, 1}, {GL_GENERATE_MIPMAP_HINT, 1}, {GL_LINE_SMOOTH_HINT, 1}, {GL_PERSPECTIVE_CORRECTION_HINT, 1},
    {GL_POINT_SMOOTH_HINT, 1}, {GL_VIEWPORT, 4}, {GL_SCISSOR_BOX, 4}, {GL_ACTIVE_TEXTURE, 1},
    {GL_CLIENT_ACTIVE_TEXTURE, 1}, {GL_FRAMEBUFFER_BINDING_OES, 1}, {GL_RENDERBUFFER_BINDING_OES, 1},
    {GL_VERTEX_ARRAY_BINDING_OES, 1},
};

const GLenum kFloats[][2] = {
    {GL_ALPHA_TEST_REF, 1}, {GL_COLOR_CLEAR_VALUE, 4}, {GL_DEPTH_CLEAR_VALUE, 1}, {GL_DEPTH_RANGE, 2},
    {GL_CURRENT_COLOR, 4}, {GL_CURRENT_NORMAL, 3}, {GL_FOG_COLOR, 4}, {GL_FOG_DENSITY, 1}, {GL_FOG_START, 1},
    {GL_FOG_END, 1}, {GL_LIGHT_MODEL_AMBIENT, 4}, {GL_LIGHT_MODEL_TWO_SIDE, 1}, {GL_LINE_WIDTH, 1},
    {GL_POINT_SIZE, 1}, {GL_POINT_SIZE_MIN, 1}, {GL_POINT_SIZE_MAX, 1}, {GL_POINT_FADE_THRESHOLD_SIZE, 1},
    {GL_POINT_DISTANCE_ATTENUATION, 3}, {GL_POLYGON_OFFSET_FACTOR, 1}, {GL_POLYGON_OFFSET_UNITS, 1},
    {GL_SAMPLE_COVERAGE_VALUE, 1}, {GL_MODELVIEW_MATRIX, 16}, {GL_PROJECTION_MATRIX, 16},
};

// Capabilities and client arrays the driver knows (not the palette arrays).
const GLenum kCapabilities[] = {
    GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_POINT_SIZE_ARRAY_OES,
};

const GLenum kTexEnvFloats[][2] = {{GL_RGB_SCALE, 1}, {GL_ALPHA_SCALE, 1}, {GL_TEXTURE_ENV_COLOR, 4}};

// Needs a current ES1 context. An error still pending on entry lands in the first entry,
// GL_MATRIX_MODE, so one left behind by the restore shows up as a change there.
void ReadState(SEs1Host* h, Report& r)
{
    typedef CEs1AnalysisState State;
    Reader read(h, r);
    for (const auto& q : kIntegers)
        read.Integers(q[0], static_cast<int>(q[1]));
    for (const auto& q : kFloats)
        read.Floats(q[0], static_cast<int>(q[1]));
    read.Booleans(GL_COLOR_WRITEMASK, 4);
    read.Booleans(GL_DEPTH_WRITEMASK, 1);
    read.Booleans(GL_SAMPLE_COVERAGE_INVERT, 1);
    for (u32 cap : State::Es1CapabilityTable)
        read.Enabled(cap);
    for (GLenum cap : kCapabilities)
        read.Enabled(cap);
    // Four values are stored for every pname. One that returns a single value, such as a spot
    // exponent, leaves the other three at zero in both reports.
    for (GLenum light = GL_LIGHT0; light < GL_LIGHT0 + State::kLights; ++light)
        for (u32 pname : State::Es1LightParamTable) {
            GLfloat v[4] = {};
            h->glGetLightfv(light, pname, v);
            read.Put("light " + Reader::Hex(light) + " " + Reader::Hex(pname), v, 4);
        }
    // The faces are read one at a time because glGetMaterialfv doesn't accept GL_FRONT_AND_BACK.
    for (GLenum face : {GL_FRONT, GL_BACK})
        for (u32 pname : State::Es1MaterialParamTable) {
            GLfloat v[4] = {};
            h->glGetMaterialfv(face, pname, v);
            read.Put("material " + Reader::Hex(face) + " " + Reader::Hex(pname), v, 4);
        }
    for (GLenum plane = GL_CLIP_PLANE0; plane < GL_CLIP_PLANE0 + State::kClipPlanes; ++plane) {
        GLfloat v[4] = {};
        h->glGetClipPlanef(plane, v);
        read.Put("plane " + Reader::Hex(plane), v, 4);
    }
    // Each unit's state with the unit active; unit 0 active again at the end.
    GLint units = 0;
    h->glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Drops an error from the units query, which would otherwise be booked under the first entry
    // of the highest unit. If that query fails, units stays 0 and the loop is skipped.
    h->glGetError();
    // Counts down so that unit 0 comes last: with two units the order is 1, 0. The restore and the
    // second read then start from the selection a new context has.
    for (GLint u = units - 1; u >= 0; --u) {
        const std::string unit = "unit " + std::to_string(u) + " ";
        h->glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        // The texture coordinate array queries follow the client selector, which is separate from
        // the one glActiveTexture sets, so both have to move together.
        h->glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        read.Enabled(GL_TEXTURE_2D, unit);
        read.Enabled(GL_TEXTURE_COORD_ARRAY, unit);
        read.Integers(GL_TEXTURE_BINDING_2D, 1, unit);
        read.Integers(GL_TEXTURE_STACK_DEPTH, 1, unit);
        read.Integers(GL_TEXTURE_COORD_ARRAY_SIZE, 1, unit);
        read.Integers(GL_TEXTURE_COORD_ARRAY_TYPE, 1, unit);
        read.Integers(GL_TEXTURE_COORD_ARRAY_STRIDE, 1, unit);
        read.Integers(GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, 1, unit);
        read.Floats(GL_CURRENT_TEXTURE_COORDS, 4, unit);
        read.Floats(GL_TEXTURE_MATRIX, 16, unit);
        for (u32 pname : State::texEnvPnameTable) {
            GLint v = 0;
            h->glGetTexEnviv(GL_TEXTURE_ENV, pname, &v);
            read.Put(unit + "texenv " + Reader::Hex(pname), &v, 1);
        }
        for (const auto& q : kTexEnvFloats) {
            GLfloat v[4] = {};
            h->glGetTexEnvfv(GL_TEXTURE_ENV, q[0], v);
            read.Put(unit + "texenv " + Reader::Hex(q[0]), v, static_cast<int>(q[1]));
        }
        // Coordinate replacement belongs to the point sprite target, not GL_TEXTURE_ENV, so the
        // loops above can't cover it.
        GLint replace = 0;
        h->glGetTexEnviv(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, &replace);
        read.Put(unit + "coord replace", &replace, 1);
    }
}

}  // namespace

int main()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return Fail("no X display");
    XSetErrorHandler(XErrorIgnored);
    const Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 64, 48, 0, 0, 0);
    XMapWindow(dpy, win);
    // Waits until the server has handled the window requests, so the window exists before EGL is
    // given its ID.
    XSync(dpy, False);

    void* egl = dlopen("libEGL.so.1", RTLD_NOW);
    if (!egl)
        return Fail("no libEGL.so.1");
    auto getDisplay = Sym<PFNEGLGETDISPLAYPROC>(egl, "eglGetDisplay");
    auto initialize = Sym<PFNEGLINITIALIZEPROC>(egl, "eglInitialize");
    auto chooseConfig = Sym<PFNEGLCHOOSECONFIGPROC>(egl, "eglChooseConfig");
    auto createSurface = Sym<PFNEGLCREATEWINDOWSURFACEPROC>(egl, "eglCreateWindowSurface");
    auto createContext = Sym<PFNEGLCREATECONTEXTPROC>(egl, "eglCreateContext");
    auto makeCurrent = Sym<PFNEGLMAKECURRENTPROC>(egl, "eglMakeCurrent");
    EGLDisplay d = getDisplay(reinterpret_cast<EGLNativeDisplayType>(dpy));
    if (d == EGL_NO_DISPLAY || !initialize(d, nullptr, nullptr))
        return Fail("eglInitialize failed");
    const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, so the count is tested as well.
    if (!chooseConfig(d, attribs, &config, 1, &count) || count < 1)
        return Fail("no ES1 window config");
    EGLSurface surface = createSurface(d, config, static_cast<EGLNativeWindowType>(win), nullptr);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = createContext(d, config, EGL_NO_CONTEXT, contextAttribs);
    // The tests run left to right, so eglMakeCurrent is reached only with a surface and a context
    // that were created.
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !makeCurrent(d, surface, surface, context))
        return Fail("no current ES1 context");

    SEs1Host* host = GetEs1Host();
    Report before, after;
    ReadState(host, before);
    // Both states are newly constructed and the context has had no state set except the unit
    // selectors, put back to 0. A value that moves therefore points to a difference between the
    // driver's defaults and what the restore sets.
    CEs1AnalysisState target, current;
    SetEs1ContextState(target, 1, current);
    ReadState(host, after);

    int changed = 0;
    for (const auto& entry : before) {
        // Indexing adds an empty string for a name the second read lacks. Put never stores an
        // empty text, so such an entry counts as changed.
        const std::string& now = after[entry.first];
        if (now != entry.second) {
            printf("%s: %s -> %s\n", entry.first.c_str(), entry.second.c_str(), now.c_str());
            ++changed;
        }
    }
    printf("%zu values read, %d changed\n", before.size(), changed);
    // The number of changes isn't used as the exit status, since 2 already means the set-up
    // failed.
    return changed == 0 ? 0 : 1;
}
