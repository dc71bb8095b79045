#pragma once
// Paths every test target sees (compile definitions of gx_testsupport):
//   GX_FAKEGL_DIR             fake libEGL.so.1, libGLESv2.so.2, libGLESv1_CM.so.1
//   GX_FAKEGL_NOVIEWPORT_DIR  the same three, libGLESv2.so.2 without glViewport
//   GX_CAPTURE_DIR            the frame-capturing libEGL.so.1
//   GX_PLAYER_EXE             the GandolexPlayback executable
//   GX_SOURCE_DIR             the source tree (examples/, tests/ data)
//   GX_EGL_CLEAR_HELPER       helper program: clears a window and swaps (helpers/gx_egl_clear.cpp)
//   GX_LSAN_SUPPRESSIONS      leak suppressions handed to child processes
// Building any test target builds all of them first.
#include <string>

inline std::string SourcePath(const std::string& relative) { return std::string(GX_SOURCE_DIR) + "/" + relative; }
