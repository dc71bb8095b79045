#pragma once

#include "core/Types.h"

// Finds the extension entry points of the live driver for one API and stores
// them in that API's host table: for each known extension that the current
// context's GL_EXTENSIONS string names, its functions are asked of
// eglGetProcAddress. The string is tested first because eglGetProcAddress
// answers a non-null stub for any gl* name, offered or not.
class CExtLoader
{
public:
    // 1 = OpenGL ES 1.x, 2 = OpenGL ES 2.0.
    explicit CExtLoader(u8 api) : m_api(api) {}

    // False when the API's extension string is null (no current context) or the
    // API is unknown; slots of extensions not named keep their values.
    bool LoadExtensions();

    // Whole-word test of a blank-separated extension list.
    static bool HasExtension(const char* extensions, const char* name);

    u8 m_api;

private:
    bool LoadEs1Extensions();
    bool LoadEs2Extensions();
};
