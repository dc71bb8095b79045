#include "platform/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <time.h>

#include <cstdlib>

#include "core/DulmString.h"
#include "core/Log.h"

namespace {

Display* g_connection = nullptr;
int g_lastXError = 0;
// The window manager's close request, which every window accepts.
Atom g_deleteWindow = 0;
// When the pump next asks the server for events (CLOCK_MONOTONIC_COARSE, ns).
long long g_nextPoll = 0;
const long long kPollInterval = 1000000;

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
    if (!g_deleteWindow)
        g_deleteWindow = XInternAtom(g_connection, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(g_connection, window, &g_deleteWindow, 1);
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

bool X11ResizeWindow(EGLNativeWindowType window, int width, int height, EGLNativeDisplayType)
{
    if (!g_connection || window == 0)
        return false;
    const unsigned w = static_cast<unsigned>(X11ClampWindowSize(width, kX11DefaultWidth));
    const unsigned h = static_cast<unsigned>(X11ClampWindowSize(height, kX11DefaultHeight));
    g_lastXError = 0;
    XResizeWindow(g_connection, (Window)window, w, h);
    // A window manager may apply the request some time after the server got it.
    for (int tries = 0; tries < 100; ++tries) {
        Window root = 0;
        int x = 0, y = 0;
        unsigned gotW = 0, gotH = 0, border = 0, depth = 0;
        if (!XGetGeometry(g_connection, (Window)window, &root, &x, &y, &gotW, &gotH, &border, &depth) ||
            g_lastXError != 0)
            return false;
        if (gotW == w && gotH == h)
            return true;
        const timespec pause = {0, 5000000};
        nanosleep(&pause, nullptr);
    }
    LogError(FormatString("The X window was not resized to %ux%u", w, h).c_str());
    return false;
}

bool X11ProcessEvents(EGLNativeWindowType, EGLNativeDisplayType)
{
    if (!g_connection)
        return true;
    // The pump runs for every call: the connection (its lock, its queue, the
    // server) is looked at about once a millisecond of the coarse clock, which
    // is read without a system call; what is queued then is handled at once.
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    if (ns < g_nextPoll)
        return true;
    g_nextPoll = ns + kPollInterval;
    if (XEventsQueued(g_connection, QueuedAlready) == 0 && XPending(g_connection) == 0)
        return true;
    bool keepPlaying = true;
    while (XEventsQueued(g_connection, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(g_connection, &event);
        if (event.type == ClientMessage && g_deleteWindow != 0 &&
            static_cast<Atom>(event.xclient.data.l[0]) == g_deleteWindow)
            keepPlaying = false;
    }
    return keepPlaying;
}

_XDisplay* X11GetConnection() { return g_connection; }
