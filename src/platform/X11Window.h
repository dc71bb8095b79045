#pragma once

#include <EGL/eglplatform.h>

struct _XDisplay;

// The native window functions behind CNativePlatform, on Xlib. EGL opens its
// own X connection through DISPLAY; the native display handed out is always
// EGL_DEFAULT_DISPLAY (0).

// Opens the process's X connection when it is not open yet; always returns 0.
EGLNativeDisplayType X11CreateDisplay();
// A mapped, flushed window at the clamped size; 0 on failure. The display
// argument is not used.
EGLNativeWindowType X11CreateWindow(int width, int height, const char* title, EGLNativeDisplayType display);
void X11DestroyWindow(EGLNativeWindowType window, EGLNativeDisplayType display);
// Asks for the clamped size and waits (a bounded time) until the server has
// applied it; false when it did not, or without a connection.
bool X11ResizeWindow(EGLNativeWindowType window, int width, int height, EGLNativeDisplayType display);
// Handles the X events that are queued, asking the server for new ones about
// once a millisecond; false once a window was asked to close.
bool X11ProcessEvents(EGLNativeWindowType window, EGLNativeDisplayType display);

// The process's X connection, null while none is open.
_XDisplay* X11GetConnection();

// X sizes are 16-bit on the wire and a 0 size is an X error.
const int kX11DefaultWidth = 640;
const int kX11DefaultHeight = 480;
const int kX11MaxWindowSize = 8192;
int X11ClampWindowSize(int size, int defaultSize);
