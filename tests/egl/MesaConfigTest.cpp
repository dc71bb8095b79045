/*
 * Maps a config attribute list recorded on another machine to a config of the local EGL, then
 * proves the result usable. The chosen config is queried for its depth, stencil and surface type,
 * and a window surface is created on it and measured. Display, config, native window and surface
 * are obtained in that order, since each step needs the handles before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "../platform/SharedDisplay.h"
#include "core/EglHandleMap.h"
#include "core/NativePlatform.h"
#include "gl/EglHost.h"

namespace {

// Every attribute a recorder dumps from an RGBA8888 D24S8 window config of
// another machine, its config ID included.
const EGLint kRecordedDump[] = {
    EGL_BUFFER_SIZE, 32, EGL_ALPHA_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_RED_SIZE, 8,
    EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_CONFIG_CAVEAT, EGL_NONE, EGL_CONFIG_ID, 3, EGL_LEVEL, 0,
    EGL_MAX_PBUFFER_HEIGHT, 4096, EGL_MAX_PBUFFER_PIXELS, 16777216, EGL_MAX_PBUFFER_WIDTH, 4096,
    EGL_NATIVE_RENDERABLE, 0, EGL_NATIVE_VISUAL_ID, 0, EGL_NATIVE_VISUAL_TYPE, 0, EGL_SAMPLES, 0,
    EGL_SAMPLE_BUFFERS, 0, EGL_SURFACE_TYPE, 5, EGL_TRANSPARENT_TYPE, EGL_NONE, EGL_TRANSPARENT_BLUE_VALUE, 0,
    EGL_TRANSPARENT_GREEN_VALUE, 0, EGL_TRANSPARENT_RED_VALUE, 0, EGL_BIND_TO_TEXTURE_RGB, 0,
    EGL_BIND_TO_TEXTURE_RGBA, 1, EGL_MIN_SWAP_INTERVAL, 0, EGL_MAX_SWAP_INTERVAL, 1, EGL_LUMINANCE_SIZE, 0,
    EGL_ALPHA_MASK_SIZE, 0, EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER, EGL_RENDERABLE_TYPE, 5, EGL_CONFORMANT, 5,
    EGL_NONE};

TEST(MesaConfigTest, RecordedDumpMatchesADepthAndStencilWindowConfig)
{
    GX_USE_SHARED_XVFB();
    SEglHost* host = GetEglHost();
    CNativePlatform platform;
    CEglHandleMap maps;
    EGLNativeDisplayType native = platform.GetOrCreateDisplay(0x1);
    EGLDisplay display = host->eglGetDisplay(native);
    ASSERT_NE(display, EGL_NO_DISPLAY);
    ASSERT_EQ(host->eglInitialize(display, nullptr, nullptr), EGL_TRUE);

    // Output is captured only around the match, so that what it prints can be attached to the
    // assertions that follow.
    testing::internal::CaptureStdout();
    // The count is in EGLints, not pairs: 32 attribute/value pairs plus the closing EGL_NONE make
    // 65.
    EGLConfig config = maps.MatchConfig(display, 0x2, kRecordedDump, sizeof(kRecordedDump) / sizeof(EGLint));
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(config, nullptr) << out;

    // Starting from 0 makes a query that writes nothing fail the checks below.
    EGLint depth = 0, stencil = 0, surfaceType = 0;
    host->eglGetConfigAttrib(display, config, EGL_DEPTH_SIZE, &depth);
    host->eglGetConfigAttrib(display, config, EGL_STENCIL_SIZE, &stencil);
    host->eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surfaceType);
    EXPECT_GE(depth, 24) << out;
    EXPECT_GE(stencil, 8) << out;
    // The recorded surface type 5 is window (4) plus pbuffer (1); only the window bit is required
    // here.
    EXPECT_TRUE(surfaceType & EGL_WINDOW_BIT);

    // The cached answer, and a window of the native layer that EGL accepts.
    EXPECT_EQ(maps.MatchConfig(display, 0x2, kRecordedDump, 4), config);
    // The window is requested on the same native display that EGL was given, and its 96x64 size is
    // what the surface must report.
    EGLNativeWindowType window = platform.GetOrCreateWindow(0x3, 96, 64, native);
    ASSERT_NE(window, 0u);
    EGLSurface surface = host->eglCreateWindowSurface(display, config, window, nullptr);
    ASSERT_NE(surface, EGL_NO_SURFACE) << std::hex << host->eglGetError();
    EGLint width = 0, height = 0;
    host->eglQuerySurface(display, surface, EGL_WIDTH, &width);
    host->eglQuerySurface(display, surface, EGL_HEIGHT, &height);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 64);
    host->eglDestroySurface(display, surface);
    // No eglTerminate: it unloads the driver, whose own leaks would then show
    // up under LeakSanitizer without a module to tell them apart.
}

}  // namespace
