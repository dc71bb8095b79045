#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "core/HostLib.h"
#include "gl/EmulationEntries.h"
#include "gl/Es2HostEntries.h"

// Entry points of the two multisampled render-to-texture extension functions.
typedef void(GL_APIENTRYP PFNGLRENDERBUFFERSTORAGEMULTISAMPLEHUXPROC)(GLenum target, GLsizei samples,
                                                                       GLenum internalformat, GLsizei width,
                                                                       GLsizei height);
typedef void(GL_APIENTRYP PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEHUXPROC)(GLenum target, GLenum attachment,
                                                                        GLenum textarget, GLuint texture,
                                                                        GLint level, GLsizei samples);
// The host's OpenGL ES 2.0 entry points: one per call ID from 2001 to 2142 in
// call-ID order (the list comes from the call table), then the extension entry
// points (null until the extension loader finds them in the live driver), then
// the optional emulation-layer ones.
// A core member is null when the library lacks that name.
struct SEs2Host : public SHostLib
{
    SEs2Host();
    ~SEs2Host() override {}

#define GX_ES2_HOST_MEMBER(id, name, type) type name;
    GX_ES2_HOST_ENTRIES(GX_ES2_HOST_MEMBER)
#undef GX_ES2_HOST_MEMBER

    // Filled by CExtLoader, each group only when GL_EXTENSIONS names it.
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEHUXPROC glRenderbufferStorageMultisampleHUX;
    PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEHUXPROC glFramebufferTexture2DMultisampleHUX;
    PFNGLDISCARDFRAMEBUFFEREXTPROC glDiscardFramebufferEXT;
    PFNGLMULTIDRAWELEMENTSEXTPROC glMultiDrawElementsEXT;
    PFNGLMULTIDRAWARRAYSEXTPROC glMultiDrawArraysEXT;
    PFNGLMAPBUFFEROESPROC glMapBufferOES;
    PFNGLUNMAPBUFFEROESPROC glUnmapBufferOES;
    PFNGLGETBUFFERPOINTERVOESPROC glGetBufferPointervOES;
    PFNGLBINDVERTEXARRAYOESPROC glBindVertexArrayOES;
    PFNGLDELETEVERTEXARRAYSOESPROC glDeleteVertexArraysOES;
    PFNGLGENVERTEXARRAYSOESPROC glGenVertexArraysOES;
    PFNGLISVERTEXARRAYOESPROC glIsVertexArrayOES;

    GX_EMULATION_ENTRY_MEMBERS
};

// The process's OpenGL ES 2.0 table, built on first use and kept until exit.
// Throws CHostLibException when the library cannot be opened; the next call
// then tries again. A table with missing core entry points is still returned.
SEs2Host* GetEs2Host();
