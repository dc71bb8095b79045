#include "platform/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "core/DulmString.h"
#include "core/Log.h"

namespace {

Display* g_connection = nullptr;
int g_lastXError = 0;

// Xlib's default handler ends the process; a bad request must only fail the
// one window it belongs to.
int OnXError(Display* display, XErrorEvent* event)
{
    char text[256] = {0};
    XGetErrorText(display, event->error_code, text, sizeof(text));
    g_lastXError = event->error_code;
    LogError(FormatString("X error: %s (request %d.%d, resource 0x%lx)", text, (int)event->request_code,
                          (int)event->minor_code, (unsigned long)event->resourceid)
                 .c_str());
    return 0;
}

}  // namespace

int X11ClampWindowSize(int size, int defaultSize)
{
    if (size < 1)
        return defaultSize;
    if (size > kX11MaxWindowSize)
        return kX11MaxWindowSize;
    return size;
}

EGLNativeDisplayType X11CreateDisplay()
{
    if (!g_connection) {
        g_connection = XOpenDisplay(nullptr);
        if (g_connection) {
            XSetErrorHandler(OnXError);
        } else {
            const char* name = getenv("DISPLAY");
            LogError(FormatString("Cannot open X display \"%s\": no window can be created (is DISPLAY set?)",
                                  name ? name : "")
                         .c_str());
        }
    }
    return (EGLNativeDisplayType)0;
}

EGLNativeWindowType X11CreateWindow(int width, int height, const char* title, EGLNativeDisplayType)
{
    if (!g_connection)
        X11CreateDisplay();
    if (!g_connection)
        return 0;

    int w = X11ClampWindowSize(width, kX11DefaultWidth);
    int h = X11ClampWindowSize(height, kX11DefaultHeight);
    int screen = DefaultScreen(g_connection);
    g_lastXError = 0;
    Window window = XCreateSimpleWindow(g_connection, RootWindow(g_connection, screen), 0, 0, (unsigned)w,
                                        (unsigned)h, 0, BlackPixel(g_connection, screen),
                                        BlackPixel(g_connection, screen));
    if (title)
        XStoreName(g_connection, window, title);
    XMapWindow(g_connection, window);
    // The driver crashes on a window the server has not seen yet; the round
    // trip also brings back any error of the requests above.
    XSync(g_connection, False);
    if (g_lastXError != 0 || window == 0) {
        LogError(FormatString("Cannot create a %dx%d X window", w, h).c_str());
        if (window != 0) {
            XDestroyWindow(g_connection, window);
            XSync(g_connection, False);
        }
        return 0;
    }
    return (EGLNativeWindowType)window;
}

void X11DestroyWindow(EGLNativeWindowType window, EGLNativeDisplayType)
{
    if (!g_connection || window == 0)
        return;
    XDestroyWindow(g_connection, (Window)window);
    XFlush(g_connection);
}

bool X11ProcessEvents(EGLNativeWindowType, EGLNativeDisplayType)
{
    if (!g_connection)
        return true;
    while (XPending(g_connection) > 0) {
        XEvent event;
        XNextEvent(g_connection, &event);
    }
    return true;
}

_XDisplay* X11GetConnection() { return g_connection; }
