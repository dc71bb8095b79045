/*
 * Drives the fake EGL/GLES libraries and compares what they return and log with what a script or
 * their defaults call for. The first test calls them inside this process, the second lets a child
 * program find them by name, and the third turns on argument checking and expects bad calls to end
 * the process. The in-process tests share the environment and the libraries' counters, so they set
 * the variables before loading, call Reset before the first GL call, and unset the variables at
 * the end.
 */
#include "support/FakeGl.h"
#include "support/TestPaths.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// A missing symbol is recorded as a test failure that names it, and null is still returned. Most
// callers invoke the result at once, so the name must exist in the library they pass.
template <typename Fn>
Fn Gl(void* lib, const char* name)
{
    Fn fn = FakeGlLibs::Sym<Fn>(lib, name);
    if (!fn)
        ADD_FAILURE() << "missing " << name;
    return fn;
}

}  // namespace

TEST(FakeGl, InProcessCallsAreLoggedAndFollowTheScript)
{
    TempDir tmp;
    // Config keys count from 1, so config.2 describes configs[1]. A list is a sequence taken one
    // value per call, with the last value repeating. The 0 for eglGetProcAddress.glViewport makes
    // that lookup return null.
    FakeGlScript()
        .Comment("errors: success once, then bad surface for ever")
        .Set("eglGetError", "EGL_SUCCESS, EGL_BAD_SURFACE")
        .Set("configs", 2)
        .Set("config.2.EGL_RED_SIZE", 5)
        .Set("eglQuerySurface.EGL_WIDTH", {1, 800})
        .Set("glGetString.GL_EXTENSIONS", "GL_OES_foo GL_EXT_bar")
        .Set("glGetShaderiv.GL_COMPILE_STATUS", "GL_FALSE")
        .Set("glGetShaderInfoLog", "bad shader")
        .Set("glGetUniformLocation.uColor", 7)
        .Set("eglGetProcAddress.glViewport", 0)
        .WriteFile(tmp.File("script"));
    // The script has to be written and both variables set before Reset, so that the first call
    // below already logs and follows the script.
    setenv("GX_FAKEGL_LOG", tmp.File("log").c_str(), 1);
    setenv("GX_FAKEGL_SCRIPT", tmp.File("script").c_str(), 1);
    FakeGlLibs libs;
    ASSERT_TRUE(libs.Loaded());
    libs.Reset();
    void* egl = libs.Egl();
    void* gl = libs.Gles2();

    EGLDisplay dpy = Gl<PFNEGLGETDISPLAYPROC>(egl, "eglGetDisplay")(EGL_DEFAULT_DISPLAY);
    EXPECT_EQ(dpy, Gl<PFNEGLGETDISPLAYPROC>(egl, "eglGetDisplay")(EGL_DEFAULT_DISPLAY));
    EGLint major = 0, minor = 0;
    EXPECT_TRUE(Gl<PFNEGLINITIALIZEPROC>(egl, "eglInitialize")(dpy, &major, &minor));
    // Packs both numbers into one check: version 1.4 gives 1 * 10 + 4 = 14.
    EXPECT_EQ(major * 10 + minor, 14);
    const EGLint attribs[] = {EGL_RED_SIZE, 8, EGL_NONE};
    // There is room for four configs but the script offers two, so n must be the number found and
    // not the capacity.
    EGLConfig configs[4] = {};
    EGLint n = 0;
    EXPECT_TRUE(Gl<PFNEGLCHOOSECONFIGPROC>(egl, "eglChooseConfig")(dpy, attribs, configs, 4, &n));
    ASSERT_EQ(n, 2);
    // Starts from -1 so that a call that writes nothing shows up as a wrong value.
    auto attrib = [&](EGLConfig c, EGLint a) {
        EGLint v = -1;
        Gl<PFNEGLGETCONFIGATTRIBPROC>(egl, "eglGetConfigAttrib")(dpy, c, a, &v);
        return v;
    };
    // Only the second config has a scripted red size. The first keeps the default 8, and the depth
    // of 24 is a default too.
    EXPECT_EQ(attrib(configs[0], EGL_RED_SIZE), 8);
    EXPECT_EQ(attrib(configs[1], EGL_RED_SIZE), 5);
    EXPECT_EQ(attrib(configs[1], EGL_CONFIG_ID), 2);
    EXPECT_EQ(attrib(configs[0], EGL_DEPTH_SIZE), 24);
    // 0x77 is no real window; it only has to reappear in the log line checked below.
    EGLSurface surf = Gl<PFNEGLCREATEWINDOWSURFACEPROC>(egl, "eglCreateWindowSurface")(dpy, configs[0], 0x77, nullptr);
    EGLContext ctx = Gl<PFNEGLCREATECONTEXTPROC>(egl, "eglCreateContext")(dpy, configs[0], EGL_NO_CONTEXT, attribs);
    EXPECT_NE(surf, nullptr);
    EXPECT_NE(ctx, nullptr);
    EXPECT_NE(static_cast<void*>(surf), static_cast<void*>(ctx));
    EXPECT_TRUE(Gl<PFNEGLMAKECURRENTPROC>(egl, "eglMakeCurrent")(dpy, surf, surf, ctx));
    EXPECT_EQ(Gl<PFNEGLGETCURRENTCONTEXTPROC>(egl, "eglGetCurrentContext")(), ctx);
    // Three reads of a two-value sequence give 1, 800 and 800 again. The height has no script
    // entry, so the default 480 comes back.
    EGLint w[3] = {}, h = 0;
    for (EGLint& v : w)
        Gl<PFNEGLQUERYSURFACEPROC>(egl, "eglQuerySurface")(dpy, surf, EGL_WIDTH, &v);
    Gl<PFNEGLQUERYSURFACEPROC>(egl, "eglQuerySurface")(dpy, surf, EGL_HEIGHT, &h);
    EXPECT_EQ(std::vector<EGLint>(w, w + 3), (std::vector<EGLint>{1, 800, 800}));
    EXPECT_EQ(h, 480);
    auto getError = Gl<PFNEGLGETERRORPROC>(egl, "eglGetError");
    EXPECT_EQ(getError(), EGL_SUCCESS);
    EXPECT_EQ(getError(), EGL_BAD_SURFACE);
    EXPECT_EQ(getError(), EGL_BAD_SURFACE);

    auto gpa = Gl<PFNEGLGETPROCADDRESSPROC>(egl, "eglGetProcAddress");
    // The pointers must be the very symbols the three libraries export, so that a call lands in
    // the same function whichever way it was looked up.
    EXPECT_EQ(reinterpret_cast<void*>(gpa("glClear")), FakeGlLibs::RawSym(gl, "glClear"));
    EXPECT_EQ(reinterpret_cast<void*>(gpa("glAlphaFunc")), FakeGlLibs::RawSym(libs.Gles1(), "glAlphaFunc"));
    EXPECT_EQ(reinterpret_cast<void*>(gpa("eglSwapBuffers")), FakeGlLibs::RawSym(egl, "eglSwapBuffers"));
    EXPECT_EQ(gpa("glViewport"), nullptr);  // scripted away
    EXPECT_EQ(gpa("glNoSuchFunction"), nullptr);

    auto getString = Gl<const GLubyte* (*)(GLenum)>(gl, "glGetString");
    EXPECT_STREQ(reinterpret_cast<const char*>(getString(GL_EXTENSIONS)), "GL_OES_foo GL_EXT_bar");
    EXPECT_STREQ(reinterpret_cast<const char*>(getString(GL_VERSION)), "OpenGL ES 3.2 fake");
    GLuint tex[2] = {}, buf = 0;
    Gl<void (*)(GLsizei, GLuint*)>(gl, "glGenTextures")(2, tex);
    Gl<void (*)(GLsizei, GLuint*)>(gl, "glGenBuffers")(1, &buf);
    // Names count up from 1, so the two textures are 1 and 2, and 1 * 10 + 2 = 12. Buffers have a
    // counter of their own and start at 1 again.
    EXPECT_EQ(tex[0] * 10 + tex[1], 12u);
    EXPECT_EQ(buf, 1u);
    GLuint shader = Gl<GLuint (*)(GLenum)>(gl, "glCreateShader")(GL_VERTEX_SHADER);
    GLuint program = Gl<GLuint (*)()>(gl, "glCreateProgram")();
    // Shaders and programs draw on one counter, as in real GL where they share a name space: the
    // shader is 1 and the program 2.
    EXPECT_EQ(shader, 1u);
    EXPECT_EQ(program, 2u);
    const char* sources[] = {"void main() {}\n", "xyz"};
    // A negative length means the string ends at its terminator, while 2 takes just "xy" from
    // "xyz". The log line below must show both.
    const GLint lengths[] = {-1, 2};
    Gl<void (*)(GLuint, GLsizei, const GLchar* const*, const GLint*)>(gl, "glShaderSource")(shader, 2, sources,
                                                                                            lengths);
    GLint compiled = -1, linked = -1, logLength = -1;
    Gl<void (*)(GLuint, GLenum, GLint*)>(gl, "glGetShaderiv")(shader, GL_COMPILE_STATUS, &compiled);
    Gl<void (*)(GLuint, GLenum, GLint*)>(gl, "glGetShaderiv")(shader, GL_INFO_LOG_LENGTH, &logLength);
    Gl<void (*)(GLuint, GLenum, GLint*)>(gl, "glGetProgramiv")(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(compiled, GL_FALSE);
    EXPECT_EQ(linked, GL_TRUE);
    // The length includes the terminator: "bad shader" has 10 characters, so 11.
    EXPECT_EQ(logLength, 11);
    // Four bytes hold three characters and the terminator, so the text is cut to "bad". The
    // reported length leaves the terminator out and is 3.
    char log[4];
    GLsizei logLen = -1;
    Gl<void (*)(GLuint, GLsizei, GLsizei*, GLchar*)>(gl, "glGetShaderInfoLog")(shader, 4, &logLen, log);
    EXPECT_STREQ(log, "bad");
    EXPECT_EQ(logLen, 3);
    auto uniform = Gl<GLint (*)(GLuint, const GLchar*)>(gl, "glGetUniformLocation");
    // uColor is scripted. Other names are numbered from 0 in the order they are first asked for,
    // and asking for uA again must give its old location.
    EXPECT_EQ(uniform(program, "uColor"), 7);
    EXPECT_EQ(uniform(program, "uA"), 0);
    EXPECT_EQ(uniform(program, "uB"), 1);
    EXPECT_EQ(uniform(program, "uA"), 0);
    GLint fbo = -1;
    Gl<void (*)(GLenum, GLint*)>(gl, "glGetIntegerv")(GL_FRAMEBUFFER_BINDING, &fbo);
    EXPECT_EQ(fbo, 0);
    EXPECT_EQ(Gl<GLenum (*)(GLenum)>(gl, "glCheckFramebufferStatus")(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(Gl<GLenum (*)()>(gl, "glGetError")(), GLenum(GL_NO_ERROR));
    Gl<void (*)(GLenum, GLuint)>(gl, "glBindTexture")(GL_TEXTURE_2D, tex[1]);
    Gl<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>(gl, "glClearColor")(1.0f, 0.5f, 0.0f, 1.0f);
    Gl<void (*)(GLbitfield)>(gl, "glClear")(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(Gl<PFNEGLSWAPBUFFERSPROC>(egl, "eglSwapBuffers")(dpy, surf));

    FakeGlLog calls = FakeGlLog::Load(tmp.File("log"));
    // EGL_DEFAULT_DISPLAY is a zero handle, which the log writes as NULL.
    EXPECT_EQ(calls.Calls().front().line, "eglGetDisplay(NULL)");
    const FakeGlCall* choose = calls.Find("eglChooseConfig");
    ASSERT_NE(choose, nullptr);
    ASSERT_EQ(choose->args.size(), 5u);
    // Attribute lists are logged with names in hex and values in decimal, up to and including the
    // closing EGL_NONE, 0x3038.
    EXPECT_EQ(choose->args[1], "{0x3024, 8, 0x3038}");
    EXPECT_EQ(choose->args[3], "4");
    // Handles are kind << 16 | n: 0x10001 is the first display and 0x20001 the first config.
    EXPECT_EQ(calls.Find("eglCreateWindowSurface")->line, "eglCreateWindowSurface(0x10001, 0x20001, 0x77, NULL)");
    // The last argument is the address of lengths, which changes from run to run, so the expected
    // line borrows it from the logged call. The remaining arguments are compared in full,
    // including the escaped newline.
    EXPECT_EQ(calls.Find("glShaderSource")->line, "glShaderSource(1, 2, {\"void main() {}\\n\", \"xy\"}, " +
                                                      calls.Find("glShaderSource")->args[3] + ")");
    // The index counts matching calls from 0, so 1 is the lookup of uA that followed uColor.
    EXPECT_EQ(calls.Find("glGetUniformLocation", 1)->line, "glGetUniformLocation(2, \"uA\")");
    EXPECT_EQ(calls.Find("glBindTexture")->line, "glBindTexture(0x0de1, 2)");
    EXPECT_EQ(calls.Find("glClearColor")->line, "glClearColor(1, 0.5, 0, 1)");
    // The colour bit 0x4000 and the depth bit 0x100 together give 0x4100.
    EXPECT_EQ(calls.Find("glClear")->line, "glClear(0x4100)");
    EXPECT_EQ(calls.Count("eglGetError"), 3u);
    // Three width reads and one height read.
    EXPECT_EQ(calls.Count("eglQuerySurface"), 4u);
    EXPECT_TRUE(calls.InOrder({"eglInitialize", "eglCreateContext", "glClear", "eglSwapBuffers"}));
    EXPECT_FALSE(calls.InOrder({"eglSwapBuffers", "glClear"}));

    // A reset starts the counters and the script again.
    libs.Reset();
    Gl<void (*)(GLsizei, GLuint*)>(gl, "glGenTextures")(1, tex);
    EXPECT_EQ(tex[0], 1u);
    // The function pointer from before the reset still works, and the error sequence is back at
    // its first value.
    EXPECT_EQ(getError(), EGL_SUCCESS);
    unsetenv("GX_FAKEGL_LOG");
    unsetenv("GX_FAKEGL_SCRIPT");
}

// The libraries as a child gets them: through LD_LIBRARY_PATH, by name.
TEST(FakeGl, ChildProcessFindsTheFakesByName)
{
    TempDir tmp;
    ProcessOptions opt;
    opt.env = FakeGlEnvironment(tmp.File("log"));
    // --no-x lets the child run without an X server. The helper gets its GL functions from
    // eglGetProcAddress, so that path is covered as well.
    ProcessResult r = RunProcess(GX_EGL_CLEAR_HELPER, {"--no-x", "--frames", "3", "--color", "0,1,0,1"}, opt);
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    FakeGlLog log = FakeGlLog::Load(tmp.File("log"));
    EXPECT_TRUE(log.InOrder({"eglGetDisplay", "eglInitialize", "eglChooseConfig", "eglCreateWindowSurface",
                             "eglCreateContext", "eglMakeCurrent", "glViewport", "glClearColor", "glClear",
                             "eglSwapBuffers", "eglTerminate"}))
        << r.out;
    EXPECT_EQ(log.Count("eglSwapBuffers"), 3u);
    // The list follows the order in the helper: surface type and renderable type, both with the
    // value 4, then four colour sizes of 8.
    EXPECT_EQ(log.Find("eglChooseConfig")->args[1],
              "{0x3033, 4, 0x3040, 4, 0x3024, 8, 0x3023, 8, 0x3022, 8, 0x3021, 8, 0x3038}");
    EXPECT_EQ(log.Find("eglCreateContext")->args[3], "{0x3098, 2, 0x3038}");
    EXPECT_EQ(log.Find("glClearColor")->line, "glClearColor(0, 1, 0, 1)");

    // Scripted failure reaches the program.
    FakeGlScript().Set("eglInitialize", "EGL_FALSE").WriteFile(tmp.File("script"));
    // Each run gets its own log file, so its counts cannot mix with those of an earlier run.
    opt.env = FakeGlEnvironment(tmp.File("log2"), tmp.File("script"));
    r = RunProcess(GX_EGL_CLEAR_HELPER, {"--no-x"}, opt);
    // The helper returns 2 for a failure and names the failed step on stderr.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("eglInitialize failed"), std::string::npos) << r.Describe();

    // The no-glViewport set is complete on its own; only its libGLESv2.so.2
    // lacks the symbol.
    opt.env = FakeGlEnvironment(tmp.File("log3"), {}, GX_FAKEGL_NOVIEWPORT_DIR);
    r = RunProcess(GX_EGL_CLEAR_HELPER, {"--no-x"}, opt);
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    // Without --frames the helper draws two frames, hence two clears. It gets that far because it
    // skips a null glViewport.
    EXPECT_EQ(FakeGlLog::Load(tmp.File("log3")).Count("glClear"), 2u);
    FakeGlLibs noViewport(GX_FAKEGL_NOVIEWPORT_DIR);
    ASSERT_TRUE(noViewport.Loaded());
    // RawSym is used here because Gl would turn the expected null into a test failure.
    EXPECT_EQ(FakeGlLibs::RawSym(noViewport.Gles2(), "glViewport"), nullptr);
    EXPECT_NE(FakeGlLibs::RawSym(noViewport.Gles2(), "glScissor"), nullptr);
}

// The checking fake answers from the state it was given and stops the
// process on what would hurt a real driver.
TEST(FakeGl, TheCheckingFakeStopsOnWhatWouldHurtADriver)
{
    // Checking is switched on before the libraries are loaded and reset. Log and script are unset
    // so that a value from outside cannot change the answers.
    setenv("GX_FAKEGL_CHECK", "1", 1);
    unsetenv("GX_FAKEGL_LOG");
    unsetenv("GX_FAKEGL_SCRIPT");
    FakeGlLibs libs;
    ASSERT_TRUE(libs.Loaded());
    libs.Reset();
    void* gl = libs.Gles2();
    auto genBuffers = Gl<PFNGLGENBUFFERSPROC>(gl, "glGenBuffers");
    auto bindBuffer = Gl<PFNGLBINDBUFFERPROC>(gl, "glBindBuffer");
    auto bufferData = Gl<PFNGLBUFFERDATAPROC>(gl, "glBufferData");
    auto drawArrays = Gl<PFNGLDRAWARRAYSPROC>(gl, "glDrawArrays");
    auto drawElements = Gl<PFNGLDRAWELEMENTSPROC>(gl, "glDrawElements");
    auto getIntegerv = Gl<PFNGLGETINTEGERVPROC>(gl, "glGetIntegerv");
    auto getAttrib = Gl<PFNGLGETVERTEXATTRIBIVPROC>(gl, "glGetVertexAttribiv");
    auto getBufferParameter = Gl<PFNGLGETBUFFERPARAMETERIVPROC>(gl, "glGetBufferParameteriv");
    auto enable = Gl<PFNGLENABLEVERTEXATTRIBARRAYPROC>(gl, "glEnableVertexAttribArray");
    auto disable = Gl<PFNGLDISABLEVERTEXATTRIBARRAYPROC>(gl, "glDisableVertexAttribArray");

    GLuint buffers[2] = {0, 0};
    genBuffers(2, buffers);
    bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    const float vertices[6] = {0, 0, 1, 0, 0, 1};
    bufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    // Two floats with stride 0 are tightly packed, 8 bytes per vertex, and the null pointer is
    // offset 0 in the bound buffer. The six floats make 24 bytes, exactly three vertices.
    Gl<PFNGLVERTEXATTRIBPOINTERPROC>(gl, "glVertexAttribPointer")(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    enable(0);
    GLint value = -1;
    getIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(static_cast<GLint>(buffers[0]), value);
    getAttrib(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(static_cast<GLint>(buffers[0]), value);
    getBufferParameter(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &value);
    EXPECT_EQ(24, value);
    drawArrays(GL_TRIANGLES, 0, 3);
    // Starting at vertex 1, three vertices end with vertex 3, and (3 + 1) * 8 = 32. EXPECT_DEATH
    // runs the call in a child process, so this process and its GL state carry on unchanged.
    EXPECT_DEATH(drawArrays(GL_TRIANGLES, 1, 3), "attribute 0 reads to byte 32 of buffer 1, which holds 24");
    EXPECT_DEATH(Gl<PFNGLBINDTEXTUREPROC>(gl, "glBindTexture")(GL_TEXTURE_2D, 77),
                 "glBindTexture: name 77 was never generated");

    // Three 16-bit indices fill 6 bytes, so a draw with four needs 4 * 2 = 8.
    const GLushort indices[3] = {0, 1, 2};
    bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    EXPECT_DEATH(drawElements(GL_TRIANGLES, 4, GL_UNSIGNED_SHORT, nullptr),
                 "the indices reach byte 8 of element buffer 2, which holds 6");
    // An array read per instance: as many elements as instances.
    typedef void(GL_APIENTRYP DivisorFn)(GLuint, GLuint);
    typedef void(GL_APIENTRYP InstancedFn)(GLenum, GLint, GLsizei, GLsizei);
    // With divisor 1 the attribute advances once per instance. A thousand vertices in 3 instances
    // read 3 * 8 = 24 bytes and pass, while 3 vertices in 4 instances need 32 and stop.
    Gl<DivisorFn>(gl, "glVertexAttribDivisor")(0, 1);
    auto instanced = Gl<InstancedFn>(gl, "glDrawArraysInstanced");
    instanced(GL_TRIANGLES, 0, 1000, 3);
    EXPECT_DEATH(instanced(GL_TRIANGLES, 0, 3, 4), "attribute 0 reads to byte 32 of buffer 1, which holds 24");
    // Back to one element per vertex, so the divisor does not affect the draws that follow.
    Gl<DivisorFn>(gl, "glVertexAttribDivisor")(0, 0);
    // A vertex-array object holds attributes of its own.
    typedef void(GL_APIENTRYP BindVaoFn)(GLuint);
    GLuint vao = 0;
    // glGenVertexArrays takes the same parameters as glGenBuffers, so that function type serves
    // for both.
    Gl<PFNGLGENBUFFERSPROC>(gl, "glGenVertexArrays")(1, &vao);
    Gl<BindVaoFn>(gl, "glBindVertexArray")(vao);
    // Attribute 0 was enabled on the default object, so it must read as disabled in the new one
    // and as enabled again once 0 is bound.
    getAttrib(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(0, value);
    Gl<BindVaoFn>(gl, "glBindVertexArray")(0);
    getAttrib(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(1, value);
    EXPECT_DEATH(Gl<BindVaoFn>(gl, "glBindVertexArray")(vao + 5), "was never generated");
    // With attribute 0 disabled there is no buffer to measure the draw against, so the vertex
    // count itself is what stops it: 1 << 25 is 33554432.
    disable(0);
    EXPECT_DEATH(drawArrays(GL_TRIANGLES, 0, 1 << 25), "33554432 vertices without a vertex array");

    // ES1: the client-state arrays, answered and checked the same way.
    void* gl1 = libs.Gles1();
    typedef void(GL_APIENTRYP PointerFn)(GLint, GLenum, GLsizei, const void*);
    typedef void(GL_APIENTRYP ClientStateFn)(GLenum);
    typedef GLboolean(GL_APIENTRYP IsEnabledFn)(GLenum);
    // The ES1 library hands out names of its own, so buffers[0] is overwritten and the old ES2
    // names must not be used after this.
    Gl<PFNGLGENBUFFERSPROC>(gl1, "glGenBuffers")(1, buffers);
    Gl<PFNGLBINDBUFFERPROC>(gl1, "glBindBuffer")(GL_ARRAY_BUFFER, buffers[0]);
    Gl<PFNGLBUFFERDATAPROC>(gl1, "glBufferData")(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    Gl<PointerFn>(gl1, "glVertexPointer")(2, GL_FLOAT, 0, nullptr);
    Gl<ClientStateFn>(gl1, "glEnableClientState")(0x8074);  // GL_VERTEX_ARRAY
    EXPECT_EQ(GL_TRUE, Gl<IsEnabledFn>(gl1, "glIsEnabled")(0x8074));
    Gl<PFNGLGETINTEGERVPROC>(gl1, "glGetIntegerv")(0x8896, &value);  // GL_VERTEX_ARRAY_BUFFER_BINDING
    EXPECT_EQ(static_cast<GLint>(buffers[0]), value);
    auto drawArrays1 = Gl<PFNGLDRAWARRAYSPROC>(gl1, "glDrawArrays");
    drawArrays1(GL_TRIANGLES, 0, 3);
    // Four vertices of two floats need 4 * 8 = 32 bytes, against the 24 uploaded. The message
    // calls the vertex pointer attribute 2.
    EXPECT_DEATH(drawArrays1(GL_TRIANGLES, 0, 4), "attribute 2 reads to byte 32 of buffer 1, which holds 24");

    // The environment and the loaded libraries' state can outlive this test, so both are put back
    // for tests that run later in the process.
    unsetenv("GX_FAKEGL_CHECK");
    libs.Reset();
}
