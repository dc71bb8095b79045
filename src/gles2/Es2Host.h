/*
 * Lets the player call OpenGL ES 2.0 through a table of function pointers instead of linking to
 * the driver directly. The play actions take the table from their call context, test the pointer
 * they need and answer kEs2ReturnFalse when it is null. Core pointers depend only on what the
 * library exports, but the extension pointers need a current GL context, because the extension
 * string cannot be read without one. A table from GetEs2Host therefore proves only that the
 * library opened, not that a given function is there.
 */
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "core/HostLib.h"

// Entry points of the two multisampled render-to-texture extension functions.
typedef void(GL_APIENTRYP PFNGLRENDERBUFFERSTORAGEMULTISAMPLEHUXPROC)(GLenum target, GLsizei samples,
                                                                       GLenum internalformat, GLsizei width,
                                                                       GLsizei height);
// Has the parameters of glFramebufferTexture2D plus a trailing samples count. GL_APIENTRYP carries
// the platform's calling convention, which must match the driver's or a call through the pointer
// corrupts the stack on 32-bit Windows.
typedef void(GL_APIENTRYP PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEHUXPROC)(GLenum target, GLenum attachment,
                                                                        GLenum textarget, GLuint texture,
                                                                        GLint level, GLsizei samples);
// Optional emulation-layer entry points; nothing calls them.
typedef void(GL_APIENTRYP PFNMOLTRYTOGGLEWIREFRAMEPROC)(void);
// Core OpenGL ES 2.0 has no direct texture readback; the usual way is to attach the texture to a
// framebuffer and call glReadPixels.
typedef void(GL_APIENTRYP PFNMOLTRYGETTEXIMAGEPROC)(GLenum target, GLint level, GLenum format, GLenum type,
                                                     void* pixels);
typedef void(GL_APIENTRYP PFNMOLTRYGETTEXLEVELPARAMETERIVPROC)(GLenum target, GLint level, GLenum pname,
                                                               GLint* params);
typedef void(GL_APIENTRYP PFNMOLTRYGETTEXLEVELPARAMETERFVPROC)(GLenum target, GLint level, GLenum pname,
                                                               GLfloat* params);

// The host's OpenGL ES 2.0 entry points: one per call ID from 2001 to 2142 in
// call-ID order, then the extension entry points (null until the extension
// loader finds them in the live driver), then the optional emulation-layer ones.
// A core member is null when the library lacks that name.
struct SEs2Host : public SHostLib
{
    SEs2Host();
    // There is nothing to free here, since the members are plain addresses. They stay valid only
    // while the library they came from is loaded.
    ~SEs2Host() override {}

    // The IDs run without gaps, so a core member's position is its ID minus 2001: glBindBuffer,
    // 2004, has index 3. Moving or inserting a member breaks that match.
    PFNGLACTIVETEXTUREPROC glActiveTexture;  // 2001
    PFNGLATTACHSHADERPROC glAttachShader;  // 2002
    // A binding counts only from the program's next link, which is why the tracked state copies
    // attribBindings to linkedBindings at glLinkProgram.
    PFNGLBINDATTRIBLOCATIONPROC glBindAttribLocation;  // 2003
    // PlayEs2BindBuffer needs glGenBuffers as well only when the recorded name is still unmapped
    // (0xFFFFFFFF); a mapped name binds without it.
    PFNGLBINDBUFFERPROC glBindBuffer;  // 2004
    // For the recorded name 0xFFFFFFFF the play action puts in the playback's default framebuffer
    // before it tests for an unmapped name, so the window's framebuffer is not mistaken for one to
    // generate. A bind that goes through also sets ViewportChanged to 1.
    PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer;  // 2005
    PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer;  // 2006
    // The texture map marks a missing name with 0, not with 0xFFFFFFFF as the buffer map does.
    // Recorded name 0 is thus excluded from generation, since it means the default texture.
    PFNGLBINDTEXTUREPROC glBindTexture;  // 2007
    PFNGLBLENDCOLORPROC glBlendColor;  // 2008
    PFNGLBLENDEQUATIONPROC glBlendEquation;  // 2009
    PFNGLBLENDEQUATIONSEPARATEPROC glBlendEquationSeparate;  // 2010
    PFNGLBLENDFUNCPROC glBlendFunc;  // 2011
    PFNGLBLENDFUNCSEPARATEPROC glBlendFuncSeparate;  // 2012
    PFNGLBUFFERDATAPROC glBufferData;  // 2013
    PFNGLBUFFERSUBDATAPROC glBufferSubData;  // 2014
    PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus;  // 2015
    PFNGLCLEARPROC glClear;  // 2016
    PFNGLCLEARCOLORPROC glClearColor;  // 2017
    PFNGLCLEARDEPTHFPROC glClearDepthf;  // 2018
    PFNGLCLEARSTENCILPROC glClearStencil;  // 2019
    PFNGLCOLORMASKPROC glColorMask;  // 2020
    PFNGLCOMPILESHADERPROC glCompileShader;  // 2021
    PFNGLCOMPRESSEDTEXIMAGE2DPROC glCompressedTexImage2D;  // 2022
    PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC glCompressedTexSubImage2D;  // 2023
    PFNGLCOPYTEXIMAGE2DPROC glCopyTexImage2D;  // 2024
    PFNGLCOPYTEXSUBIMAGE2DPROC glCopyTexSubImage2D;  // 2025
    PFNGLCREATEPROGRAMPROC glCreateProgram;  // 2026
    PFNGLCREATESHADERPROC glCreateShader;  // 2027
    PFNGLCULLFACEPROC glCullFace;  // 2028
    PFNGLDELETEBUFFERSPROC glDeleteBuffers;  // 2029
    PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers;  // 2030
    // Stands before glDeleteProgram because its ID is 2031; sorting the members by name would
    // break the ID order.
    PFNGLDELETETEXTURESPROC glDeleteTextures;  // 2031
    PFNGLDELETEPROGRAMPROC glDeleteProgram;  // 2032
    PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers;  // 2033
    PFNGLDELETESHADERPROC glDeleteShader;  // 2034
    PFNGLDETACHSHADERPROC glDetachShader;  // 2035
    PFNGLDEPTHFUNCPROC glDepthFunc;  // 2036
    PFNGLDEPTHMASKPROC glDepthMask;  // 2037
    PFNGLDEPTHRANGEFPROC glDepthRangef;  // 2038
    PFNGLDISABLEPROC glDisable;  // 2039
    PFNGLDISABLEVERTEXATTRIBARRAYPROC glDisableVertexAttribArray;  // 2040
    PFNGLDRAWARRAYSPROC glDrawArrays;  // 2041
    PFNGLDRAWELEMENTSPROC glDrawElements;  // 2042
    PFNGLENABLEPROC glEnable;  // 2043
    PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray;  // 2044
    PFNGLFINISHPROC glFinish;  // 2045
    PFNGLFLUSHPROC glFlush;  // 2046
    PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer;  // 2047
    PFNGLFRAMEBUFFERTEXTURE2DPROC glFramebufferTexture2D;  // 2048
    PFNGLFRONTFACEPROC glFrontFace;  // 2049
    // GenerateOne sets the name to 0 before calling this, so a driver that writes nothing leaves 0
    // and not the unmapped marker.
    PFNGLGENBUFFERSPROC glGenBuffers;  // 2050
    PFNGLGENERATEMIPMAPPROC glGenerateMipmap;  // 2051
    PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers;  // 2052
    PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers;  // 2053
    // Reached from both the bind and the generate action. If a bind of recorded texture 7 has
    // already created live name 3, a later recorded glGenTextures for 7 is skipped, so 7 keeps
    // pointing at 3 and its contents survive.
    PFNGLGENTEXTURESPROC glGenTextures;  // 2054
    PFNGLGETACTIVEATTRIBPROC glGetActiveAttrib;  // 2055
    PFNGLGETACTIVEUNIFORMPROC glGetActiveUniform;  // 2056
    PFNGLGETATTACHEDSHADERSPROC glGetAttachedShaders;  // 2057
    PFNGLGETATTRIBLOCATIONPROC glGetAttribLocation;  // 2058
    PFNGLGETBOOLEANVPROC glGetBooleanv;  // 2059
    PFNGLGETBUFFERPARAMETERIVPROC glGetBufferParameteriv;  // 2060
    // Reading an error also clears it, so an extra call takes the error away from whoever asks
    // next.
    PFNGLGETERRORPROC glGetError;  // 2061
    PFNGLGETFLOATVPROC glGetFloatv;  // 2062
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC glGetFramebufferAttachmentParameteriv;  // 2063
    PFNGLGETINTEGERVPROC glGetIntegerv;  // 2064
    PFNGLGETPROGRAMIVPROC glGetProgramiv;  // 2065
    PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog;  // 2066
    PFNGLGETRENDERBUFFERPARAMETERIVPROC glGetRenderbufferParameteriv;  // 2067
    PFNGLGETSHADERIVPROC glGetShaderiv;  // 2068
    PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog;  // 2069
    PFNGLGETSHADERPRECISIONFORMATPROC glGetShaderPrecisionFormat;  // 2070
    PFNGLGETSHADERSOURCEPROC glGetShaderSource;  // 2071
    PFNGLGETSTRINGPROC glGetString;  // 2072
    PFNGLGETTEXPARAMETERFVPROC glGetTexParameterfv;  // 2073
    PFNGLGETTEXPARAMETERIVPROC glGetTexParameteriv;  // 2074
    PFNGLGETUNIFORMFVPROC glGetUniformfv;  // 2075
    PFNGLGETUNIFORMIVPROC glGetUniformiv;  // 2076
    PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation;  // 2077
    PFNGLGETVERTEXATTRIBFVPROC glGetVertexAttribfv;  // 2078
    PFNGLGETVERTEXATTRIBIVPROC glGetVertexAttribiv;  // 2079
    PFNGLGETVERTEXATTRIBPOINTERVPROC glGetVertexAttribPointerv;  // 2080
    PFNGLHINTPROC glHint;  // 2081
    PFNGLISBUFFERPROC glIsBuffer;  // 2082
    PFNGLISENABLEDPROC glIsEnabled;  // 2083
    PFNGLISFRAMEBUFFERPROC glIsFramebuffer;  // 2084
    PFNGLISPROGRAMPROC glIsProgram;  // 2085
    PFNGLISRENDERBUFFERPROC glIsRenderbuffer;  // 2086
    PFNGLISSHADERPROC glIsShader;  // 2087
    PFNGLISTEXTUREPROC glIsTexture;  // 2088
    PFNGLLINEWIDTHPROC glLineWidth;  // 2089
    PFNGLLINKPROGRAMPROC glLinkProgram;  // 2090
    // Alignment decides how many bytes an upload reads. An RGB row of 3 unsigned-byte pixels has 9
    // bytes, padded to 12 at the default alignment of 4 but not at 1, so it must be set before the
    // upload it applies to.
    PFNGLPIXELSTOREIPROC glPixelStorei;  // 2091
    PFNGLPOLYGONOFFSETPROC glPolygonOffset;  // 2092
    PFNGLREADPIXELSPROC glReadPixels;  // 2093
    PFNGLRELEASESHADERCOMPILERPROC glReleaseShaderCompiler;  // 2094
    PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage;  // 2095
    PFNGLSAMPLECOVERAGEPROC glSampleCoverage;  // 2096
    PFNGLSCISSORPROC glScissor;  // 2097
    PFNGLSHADERBINARYPROC glShaderBinary;  // 2098
    PFNGLSHADERSOURCEPROC glShaderSource;  // 2099
    PFNGLSTENCILFUNCPROC glStencilFunc;  // 2100
    PFNGLSTENCILFUNCSEPARATEPROC glStencilFuncSeparate;  // 2101
    PFNGLSTENCILMASKPROC glStencilMask;  // 2102
    // The tracked state keeps slot 0 for the front face and slot 1 for the back. GL_FRONT_AND_BACK
    // writes both, and a later glStencilMask overwrites both.
    PFNGLSTENCILMASKSEPARATEPROC glStencilMaskSeparate;  // 2103
    PFNGLSTENCILOPPROC glStencilOp;  // 2104
    PFNGLSTENCILOPSEPARATEPROC glStencilOpSeparate;  // 2105
    PFNGLTEXIMAGE2DPROC glTexImage2D;  // 2106
    // The tracked state stores the float as a truncated integer: 9729.0 (GL_LINEAR) is kept
    // exactly, while 2.9 becomes 2 and -2.9 becomes -2.
    PFNGLTEXPARAMETERFPROC glTexParameterf;  // 2107
    PFNGLTEXPARAMETERFVPROC glTexParameterfv;  // 2108
    PFNGLTEXPARAMETERIPROC glTexParameteri;  // 2109
    PFNGLTEXPARAMETERIVPROC glTexParameteriv;  // 2110
    PFNGLTEXSUBIMAGE2DPROC glTexSubImage2D;  // 2111
    PFNGLUNIFORM1FPROC glUniform1f;  // 2112
    PFNGLUNIFORM1FVPROC glUniform1fv;  // 2113
    PFNGLUNIFORM1IPROC glUniform1i;  // 2114
    PFNGLUNIFORM1IVPROC glUniform1iv;  // 2115
    PFNGLUNIFORM2FPROC glUniform2f;  // 2116
    PFNGLUNIFORM2FVPROC glUniform2fv;  // 2117
    PFNGLUNIFORM2IPROC glUniform2i;  // 2118
    PFNGLUNIFORM2IVPROC glUniform2iv;  // 2119
    PFNGLUNIFORM3FPROC glUniform3f;  // 2120
    PFNGLUNIFORM3FVPROC glUniform3fv;  // 2121
    PFNGLUNIFORM3IPROC glUniform3i;  // 2122
    PFNGLUNIFORM3IVPROC glUniform3iv;  // 2123
    PFNGLUNIFORM4FPROC glUniform4f;  // 2124
    PFNGLUNIFORM4FVPROC glUniform4fv;  // 2125
    PFNGLUNIFORM4IPROC glUniform4i;  // 2126
    PFNGLUNIFORM4IVPROC glUniform4iv;  // 2127
    PFNGLUNIFORMMATRIX2FVPROC glUniformMatrix2fv;  // 2128
    PFNGLUNIFORMMATRIX3FVPROC glUniformMatrix3fv;  // 2129
    PFNGLUNIFORMMATRIX4FVPROC glUniformMatrix4fv;  // 2130
    // Using a different program is also the moment when the tracked state releases one that was
    // deleted while in use.
    PFNGLUSEPROGRAMPROC glUseProgram;  // 2131
    PFNGLVALIDATEPROGRAMPROC glValidateProgram;  // 2132
    PFNGLVERTEXATTRIB1FPROC glVertexAttrib1f;  // 2133
    PFNGLVERTEXATTRIB1FVPROC glVertexAttrib1fv;  // 2134
    PFNGLVERTEXATTRIB2FPROC glVertexAttrib2f;  // 2135
    PFNGLVERTEXATTRIB2FVPROC glVertexAttrib2fv;  // 2136
    PFNGLVERTEXATTRIB3FPROC glVertexAttrib3f;  // 2137
    PFNGLVERTEXATTRIB3FVPROC glVertexAttrib3fv;  // 2138
    PFNGLVERTEXATTRIB4FPROC glVertexAttrib4f;  // 2139
    PFNGLVERTEXATTRIB4FVPROC glVertexAttrib4fv;  // 2140
    // With a buffer bound to GL_ARRAY_BUFFER the last argument is a byte offset, otherwise a
    // client memory address, so the buffer bind has to come first.
    PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer;  // 2141
    PFNGLVIEWPORTPROC glViewport;  // 2142

    // Filled by CExtLoader, each group only when GL_EXTENSIONS names it.
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEHUXPROC glRenderbufferStorageMultisampleHUX;
    PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEHUXPROC glFramebufferTexture2DMultisampleHUX;
    PFNGLDISCARDFRAMEBUFFEREXTPROC glDiscardFramebufferEXT;
    PFNGLMULTIDRAWELEMENTSEXTPROC glMultiDrawElementsEXT;
    PFNGLMULTIDRAWARRAYSEXTPROC glMultiDrawArraysEXT;
    // The mapped pointer is valid only until glUnmapBufferOES, and the buffer must be unmapped
    // before a draw reads from it.
    PFNGLMAPBUFFEROESPROC glMapBufferOES;
    PFNGLUNMAPBUFFEROESPROC glUnmapBufferOES;
    PFNGLGETBUFFERPOINTERVOESPROC glGetBufferPointervOES;
    // Accepts only 0 or names from glGenVertexArraysOES; unlike glBindBuffer, it does not create
    // an object for an unknown name.
    PFNGLBINDVERTEXARRAYOESPROC glBindVertexArrayOES;
    PFNGLDELETEVERTEXARRAYSOESPROC glDeleteVertexArraysOES;
    PFNGLGENVERTEXARRAYSOESPROC glGenVertexArraysOES;
    PFNGLISVERTEXARRAYOESPROC glIsVertexArrayOES;

    // This and the members after it have no call ID, so the index rule of the core members does
    // not reach them.
    PFNMOLTRYTOGGLEWIREFRAMEPROC Moltry_ToggleWireframe;
    PFNMOLTRYGETTEXIMAGEPROC Moltry_GetTexImage;
    PFNMOLTRYGETTEXLEVELPARAMETERIVPROC Moltry_GetTexLevelParameteriv;
    PFNMOLTRYGETTEXLEVELPARAMETERFVPROC Moltry_GetTexLevelParameterfv;
};

// The process's OpenGL ES 2.0 table, built on first use and kept until exit.
// Throws CHostLibException when the library cannot be opened; the next call
// then tries again. A table with missing core entry points is still returned.
SEs2Host* GetEs2Host();
