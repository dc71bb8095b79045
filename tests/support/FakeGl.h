#pragma once
// The fake driver libraries (libEGL.so.1, libGLESv2.so.2, libGLESv1_CM.so.1 in
// GX_FAKEGL_DIR; the same set with a libGLESv2.so.2 lacking glViewport and a
// libGLESv1_CM.so.1 lacking glLogicOp in
// GX_FAKEGL_NOVIEWPORT_DIR) and the test side of them: the log reader, the
// script writer and an in-process loader.
//
// Child process:
//   TempDir tmp;
//   FakeGlScript().Set("eglGetError", {0x3000, 0x3003}).WriteFile(tmp.File("script"));
//   ProcessOptions opt;
//   opt.env = FakeGlEnvironment(tmp.File("log"), tmp.File("script"));
//   RunProcess(GX_PLAYER_EXE, {trace}, opt);
//   FakeGlLog log = FakeGlLog::Load(tmp.File("log"));
//   EXPECT_EQ(log.Count("eglSwapBuffers"), 3u);
//
// Log: one line per call, `name(arg, arg, ...)`: integers in decimal, GLenum,
// EGLenum and GLbitfield as 0x%04x, floats %g, pointers and handles 0x%llx or
// NULL, `name`/`procname` strings quoted, EGL attribute lists as
// {0x3024, 8, 0x3038} (keys hex, values decimal, up to EGL_NONE), the strings
// of glShaderSource as {"...", "..."} (\n, \t, \" escaped).
//
// Script (env GX_FAKEGL_SCRIPT): lines `key = value`, '#' comments. A value
// is a comma-separated sequence consumed one per call, the last repeating;
// numbers are decimal, 0x hex, floats or enum names (EGL_BAD_SURFACE,
// GL_TRUE ...). String keys take the whole text after '='. In a key, a last
// part after '.' that is an enum name or number names that enum.
//   <function> = v,...              return value of any function returning
//                                   something (eglGetError, glGetError,
//                                   eglMakeCurrent, eglCreateContext, ...; 0 = NULL
//                                   for handles); names of glGen*/glCreateShader/
//                                   glCreateProgram (default increasing from 1)
//   configs = N                     configs eglChooseConfig/eglGetConfigs give (1)
//   config.ATTR = v                 attribute of every config (RGBA 8888, depth 24,
//   config.N.ATTR = v               stencil 8, window|pbuffer, ES|ES2, CONFIG_ID N);
//                                   of config N (from 1)
//   eglInitialize.major/.minor      version written (1, 4)
//   eglQuerySurface.ATTR = v,...    EGL_WIDTH 640, EGL_HEIGHT 480, EGL_CONFIG_ID 1
//   eglQueryContext.ATTR = v,...    EGL_CONTEXT_CLIENT_VERSION 2, EGL_CONFIG_ID 1
//   eglQueryString.NAME = text      EGL_VENDOR, EGL_VERSION "1.4 fake", EGL_EXTENSIONS ""
//   eglGetProcAddress.glFoo = 0     NULL for that name (default: the fake's entry)
//   glGetString.NAME = text         GL_VERSION "OpenGL ES 3.2 fake" (ES1 library:
//                                   "OpenGL ES-CM 1.1 fake"), GL_EXTENSIONS ""
//   glGetIntegerv.PNAME = v,...     also glGetFloatv/glGetBooleanv/glGetFixedv;
//                                   default 0 but for a few limits
//                                   (GL_MAX_VERTEX_ATTRIBS 16 ...); glGetIntegerv
//                                   GL_VIEWPORT writes four values (scripted ones
//                                   in sequence, else the last glViewport's)
//   glGetShaderiv.PNAME = v,...     also glGetProgramiv; status GL_TRUE, info-log
//                                   length from the log below
//   glGetShaderInfoLog = text       also glGetProgramInfoLog
//   glGetUniformLocation.NAME = v,... also glGetAttribLocation; default: a new name
//                                   gets the next number from 0, a known name its own
//   crash = name                    that function ends the process with SIGSEGV
//                                   once its call is logged
// Handles are distinct and non-null: displays 0x1000N (one per native display),
// configs 0x2000N, surfaces 0x3000N, contexts 0x4000N, images 0x5000N, syncs
// 0x6000N. glCheckFramebufferStatus gives GL_FRAMEBUFFER_COMPLETE,
// glMapBufferRange a zeroed buffer of the length asked for.
#include <initializer_list>
#include <string>
#include <vector>

#include "support/Process.h"

// A pointer argument as the fake logs it: "NULL" or 0x%llx.
std::string FakeGlPointer(const void* pointer);

struct FakeGlCall {
    std::string line;               // the whole line, without the newline
    std::string name;               // "glViewport"
    std::vector<std::string> args;  // top-level arguments as logged: {"0", "0", "640", "480"}
};

class FakeGlLog {
public:
    static FakeGlLog Load(const std::string& path);  // a missing file gives an empty log
    static FakeGlLog Parse(const std::string& text);

    const std::vector<FakeGlCall>& Calls() const { return m_calls; }
    std::vector<std::string> Lines() const;
    std::vector<std::string> Names() const;
    size_t Count(const std::string& name) const;
    // The n-th (0-based) call of that name, or nullptr.
    const FakeGlCall* Find(const std::string& name, size_t nth = 0) const;
    std::vector<FakeGlCall> All(const std::string& name) const;
    // Index in Calls() of the first call of that name at or after `from`, or -1.
    int IndexOf(const std::string& name, size_t from = 0) const;
    // True when the calls occur in this order (other calls may come between).
    bool InOrder(const std::vector<std::string>& names) const;

private:
    std::vector<FakeGlCall> m_calls;
};

class FakeGlScript {
public:
    FakeGlScript& Set(const std::string& key, const std::string& text);  // raw value text
    FakeGlScript& Set(const std::string& key, long long value);
    FakeGlScript& Set(const std::string& key, std::initializer_list<long long> sequence);
    FakeGlScript& Comment(const std::string& text);
    std::string Text() const { return m_text; }
    bool WriteFile(const std::string& path) const;

private:
    std::string m_text;
};

// LD_LIBRARY_PATH (the fake dir, or `libraryDir`), GX_FAKEGL_LOG and, when
// given, GX_FAKEGL_SCRIPT, for ProcessOptions::env.
EnvList FakeGlEnvironment(const std::string& logPath, const std::string& scriptPath = {},
                          const std::string& libraryDir = GX_FAKEGL_DIR);

// Loads the fakes into this process by absolute path. Set GX_FAKEGL_LOG and
// GX_FAKEGL_SCRIPT (setenv) first, then call Reset() so each library drops
// its counters, handles and script and re-reads the script on the next call.
class FakeGlLibs {
public:
    explicit FakeGlLibs(const std::string& dir = GX_FAKEGL_DIR);
    ~FakeGlLibs();  // the libraries stay loaded (dlclose is not called)
    bool Loaded() const { return m_egl && m_gles2 && m_gles1; }
    void Reset();
    void* Egl() const { return m_egl; }
    void* Gles2() const { return m_gles2; }
    void* Gles1() const { return m_gles1; }
    // A function of one library, e.g. libs.Sym<PFNEGLGETDISPLAYPROC>(libs.Egl(), "eglGetDisplay").
    template <typename Fn>
    static Fn Sym(void* lib, const char* name)
    {
        return reinterpret_cast<Fn>(RawSym(lib, name));
    }
    static void* RawSym(void* lib, const char* name);

private:
    void* m_egl = nullptr;
    void* m_gles2 = nullptr;
    void* m_gles1 = nullptr;
};
