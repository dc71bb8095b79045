/*
 * Fills a table of OpenGL ES 2.0 function pointers from the host library and hands out one shared
 * instance of it. The constructor depends on its order: required names first, then the error
 * check, then names that may be absent, and last the extension pointers, which are set to null.
 * GetEs2Host builds the table on first use and keeps it in a file-level holder, so later callers
 * reach the same pointers. A missing entry point is reported through the log and HasError(), not
 * by an exception.
 */
#include "gles2/Es2Host.h"

#include "core/HostConfig.h"
#include "core/Log.h"
#include "gles2/TraceScopedPtr.h"

namespace {

// Fn is deduced from the member, so each pointer keeps its own declared type and no call site
// needs a cast.
template <typename Fn>
void Lookup(SHostLib& lib, Fn& member, const char* name)
{
    // The compiler accepts any signature here, so the member's declared type has to match the real
    // function, calling convention included.
    member = reinterpret_cast<Fn>(lib.GetProc(name));
}

}  // namespace

// The member and the symbol share the name.
#define GX_ES2_LOOKUP(fn) Lookup(*this, fn, #fn)

// The base class receives the configured path before the body runs, which lets the lookups below
// use the library at once. The path is read at construction, so a later change to it does not
// affect a host that already exists.
SEs2Host::SEs2Host() : SHostLib(CHostConfig::GetInstance()->m_es2Path)
{
    // Required entry points. This line becomes Lookup(*this, glActiveTexture, "glActiveTexture"):
    // a misspelt member stops the build, while a symbol the library lacks shows only at run time.
    GX_ES2_LOOKUP(glActiveTexture);
    GX_ES2_LOOKUP(glAttachShader);
    GX_ES2_LOOKUP(glBindAttribLocation);
    GX_ES2_LOOKUP(glBindBuffer);
    GX_ES2_LOOKUP(glBindFramebuffer);
    GX_ES2_LOOKUP(glBindRenderbuffer);
    GX_ES2_LOOKUP(glBindTexture);
    GX_ES2_LOOKUP(glBlendColor);
    GX_ES2_LOOKUP(glBlendEquation);
    GX_ES2_LOOKUP(glBlendEquationSeparate);
    GX_ES2_LOOKUP(glBlendFunc);
    GX_ES2_LOOKUP(glBlendFuncSeparate);
    GX_ES2_LOOKUP(glBufferData);
    GX_ES2_LOOKUP(glBufferSubData);
    GX_ES2_LOOKUP(glCheckFramebufferStatus);
    GX_ES2_LOOKUP(glClear);
    GX_ES2_LOOKUP(glClearColor);
    GX_ES2_LOOKUP(glClearDepthf);
    GX_ES2_LOOKUP(glClearStencil);
    GX_ES2_LOOKUP(glColorMask);
    GX_ES2_LOOKUP(glCompileShader);
    GX_ES2_LOOKUP(glCompressedTexImage2D);
    GX_ES2_LOOKUP(glCompressedTexSubImage2D);
    GX_ES2_LOOKUP(glCopyTexImage2D);
    GX_ES2_LOOKUP(glCopyTexSubImage2D);
    GX_ES2_LOOKUP(glCreateProgram);
    GX_ES2_LOOKUP(glCreateShader);
    GX_ES2_LOOKUP(glCullFace);
    GX_ES2_LOOKUP(glDeleteBuffers);
    GX_ES2_LOOKUP(glDeleteFramebuffers);
    GX_ES2_LOOKUP(glDeleteTextures);
    GX_ES2_LOOKUP(glDeleteProgram);
    GX_ES2_LOOKUP(glDeleteRenderbuffers);
    GX_ES2_LOOKUP(glDeleteShader);
    GX_ES2_LOOKUP(glDetachShader);
    GX_ES2_LOOKUP(glDepthFunc);
    GX_ES2_LOOKUP(glDepthMask);
    GX_ES2_LOOKUP(glDepthRangef);
    GX_ES2_LOOKUP(glDisable);
    GX_ES2_LOOKUP(glDisableVertexAttribArray);
    GX_ES2_LOOKUP(glDrawArrays);
    GX_ES2_LOOKUP(glDrawElements);
    GX_ES2_LOOKUP(glEnable);
    GX_ES2_LOOKUP(glEnableVertexAttribArray);
    GX_ES2_LOOKUP(glFinish);
    GX_ES2_LOOKUP(glFlush);
    GX_ES2_LOOKUP(glFramebufferRenderbuffer);
    GX_ES2_LOOKUP(glFramebufferTexture2D);
    GX_ES2_LOOKUP(glFrontFace);
    GX_ES2_LOOKUP(glGenBuffers);
    GX_ES2_LOOKUP(glGenerateMipmap);
    GX_ES2_LOOKUP(glGenFramebuffers);
    GX_ES2_LOOKUP(glGenRenderbuffers);
    GX_ES2_LOOKUP(glGenTextures);
    GX_ES2_LOOKUP(glGetActiveAttrib);
    GX_ES2_LOOKUP(glGetActiveUniform);
    GX_ES2_LOOKUP(glGetAttachedShaders);
    GX_ES2_LOOKUP(glGetAttribLocation);
    GX_ES2_LOOKUP(glGetBooleanv);
    GX_ES2_LOOKUP(glGetBufferParameteriv);
    GX_ES2_LOOKUP(glGetError);
    GX_ES2_LOOKUP(glGetFloatv);
    GX_ES2_LOOKUP(glGetFramebufferAttachmentParameteriv);
    GX_ES2_LOOKUP(glGetIntegerv);
    GX_ES2_LOOKUP(glGetProgramiv);
    GX_ES2_LOOKUP(glGetProgramInfoLog);
    GX_ES2_LOOKUP(glGetRenderbufferParameteriv);
    GX_ES2_LOOKUP(glGetShaderiv);
    GX_ES2_LOOKUP(glGetShaderInfoLog);
    GX_ES2_LOOKUP(glGetShaderPrecisionFormat);
    GX_ES2_LOOKUP(glGetShaderSource);
    GX_ES2_LOOKUP(glGetString);
    GX_ES2_LOOKUP(glGetTexParameterfv);
    GX_ES2_LOOKUP(glGetTexParameteriv);
    GX_ES2_LOOKUP(glGetUniformfv);
    GX_ES2_LOOKUP(glGetUniformiv);
    GX_ES2_LOOKUP(glGetUniformLocation);
    GX_ES2_LOOKUP(glGetVertexAttribfv);
    GX_ES2_LOOKUP(glGetVertexAttribiv);
    GX_ES2_LOOKUP(glGetVertexAttribPointerv);
    GX_ES2_LOOKUP(glHint);
    GX_ES2_LOOKUP(glIsBuffer);
    GX_ES2_LOOKUP(glIsEnabled);
    GX_ES2_LOOKUP(glIsFramebuffer);
    GX_ES2_LOOKUP(glIsProgram);
    GX_ES2_LOOKUP(glIsRenderbuffer);
    GX_ES2_LOOKUP(glIsShader);
    GX_ES2_LOOKUP(glIsTexture);
    GX_ES2_LOOKUP(glLineWidth);
    GX_ES2_LOOKUP(glLinkProgram);
    GX_ES2_LOOKUP(glPixelStorei);
    GX_ES2_LOOKUP(glPolygonOffset);
    GX_ES2_LOOKUP(glReadPixels);
    GX_ES2_LOOKUP(glReleaseShaderCompiler);
    GX_ES2_LOOKUP(glRenderbufferStorage);
    GX_ES2_LOOKUP(glSampleCoverage);
    GX_ES2_LOOKUP(glScissor);
    GX_ES2_LOOKUP(glShaderBinary);
    GX_ES2_LOOKUP(glShaderSource);
    GX_ES2_LOOKUP(glStencilFunc);
    GX_ES2_LOOKUP(glStencilFuncSeparate);
    GX_ES2_LOOKUP(glStencilMask);
    GX_ES2_LOOKUP(glStencilMaskSeparate);
    GX_ES2_LOOKUP(glStencilOp);
    GX_ES2_LOOKUP(glStencilOpSeparate);
    GX_ES2_LOOKUP(glTexImage2D);
    GX_ES2_LOOKUP(glTexParameterf);
    GX_ES2_LOOKUP(glTexParameterfv);
    GX_ES2_LOOKUP(glTexParameteri);
    GX_ES2_LOOKUP(glTexParameteriv);
    GX_ES2_LOOKUP(glTexSubImage2D);
    GX_ES2_LOOKUP(glUniform1f);
    GX_ES2_LOOKUP(glUniform1fv);
    GX_ES2_LOOKUP(glUniform1i);
    GX_ES2_LOOKUP(glUniform1iv);
    GX_ES2_LOOKUP(glUniform2f);
    GX_ES2_LOOKUP(glUniform2fv);
    GX_ES2_LOOKUP(glUniform2i);
    GX_ES2_LOOKUP(glUniform2iv);
    GX_ES2_LOOKUP(glUniform3f);
    GX_ES2_LOOKUP(glUniform3fv);
    GX_ES2_LOOKUP(glUniform3i);
    GX_ES2_LOOKUP(glUniform3iv);
    GX_ES2_LOOKUP(glUniform4f);
    GX_ES2_LOOKUP(glUniform4fv);
    GX_ES2_LOOKUP(glUniform4i);
    GX_ES2_LOOKUP(glUniform4iv);
    GX_ES2_LOOKUP(glUniformMatrix2fv);
    GX_ES2_LOOKUP(glUniformMatrix3fv);
    GX_ES2_LOOKUP(glUniformMatrix4fv);
    GX_ES2_LOOKUP(glUseProgram);
    GX_ES2_LOOKUP(glValidateProgram);
    GX_ES2_LOOKUP(glVertexAttrib1f);
    GX_ES2_LOOKUP(glVertexAttrib1fv);
    GX_ES2_LOOKUP(glVertexAttrib2f);
    GX_ES2_LOOKUP(glVertexAttrib2fv);
    GX_ES2_LOOKUP(glVertexAttrib3f);
    GX_ES2_LOOKUP(glVertexAttrib3fv);
    GX_ES2_LOOKUP(glVertexAttrib4f);
    GX_ES2_LOOKUP(glVertexAttrib4fv);
    GX_ES2_LOOKUP(glVertexAttribPointer);
    GX_ES2_LOOKUP(glViewport);

    // Asked once after the whole list, so one message covers however many names were absent, and
    // before the optional lookups, so that those have no part in it.
    if (HasError()) {
        // The entry points already found stay callable.
        UnloadKeepingEntryPoints();
        // The failure is logged, not thrown: construction goes on to the optional names and the
        // null assignments, so those members are set either way.
        LogMessage("Gandolex ES2 - ERROR: failed to load entry points from host library\n"
                   "Please check library paths in gandolex.cfg\n");
    }

    // After a failure the handle is closed and these come back null.
    m_ignoreMissing = 1;
    // Extras that an ordinary ES2 library need not export. The flag is raised around these four
    // only; a required lookup added later belongs above the error check, not between the two flag
    // assignments.
    GX_ES2_LOOKUP(Moltry_ToggleWireframe);
    GX_ES2_LOOKUP(Moltry_GetTexImage);
    GX_ES2_LOOKUP(Moltry_GetTexLevelParameteriv);
    GX_ES2_LOOKUP(Moltry_GetTexLevelParameterfv);
    m_ignoreMissing = 0;

    // Extension functions need not be exported by the library itself and are commonly obtained
    // through eglGetProcAddress, so no lookup is made here. Null gives each pointer a defined
    // value that can be tested before a call.
    glRenderbufferStorageMultisampleHUX = nullptr;
    glFramebufferTexture2DMultisampleHUX = nullptr;
    glDiscardFramebufferEXT = nullptr;
    glMultiDrawElementsEXT = nullptr;
    glMultiDrawArraysEXT = nullptr;
    glMapBufferOES = nullptr;
    glUnmapBufferOES = nullptr;
    glGetBufferPointervOES = nullptr;
    glBindVertexArrayOES = nullptr;
    glDeleteVertexArraysOES = nullptr;
    glGenVertexArraysOES = nullptr;
    glIsVertexArrayOES = nullptr;
}

#undef GX_ES2_LOOKUP

namespace {

// Internal linkage keeps GetEs2Host() the only way to this holder from other source files.
TraceScopedPtr<SEs2Host> g_es2Host;

}  // namespace

// Returns the same host for as long as the holder keeps it. A host with missing entry points is
// kept too, so a second call does not try the library again; callers learn of the failure from
// HasError(), not from a null result.
SEs2Host* GetEs2Host()
{
    // Testing the holder, not a separate flag, means that once it has been emptied the next call
    // builds a new host.
    if (g_es2Host.IsEmpty()) {
        // A throwing constructor leaves the holder empty for the next attempt.
        g_es2Host.Reset(new SEs2Host());
        // Runs only for a host just built, so the message is not repeated on later calls. It comes
        // on top of the one the constructor logs.
        if (g_es2Host.Get()->HasError())
            LogMessage("Could not load Host library OGLES2. Please check library paths in gandolex.cfg");
    }
    return g_es2Host.operator->();
}
