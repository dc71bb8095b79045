/*
 * Drives the real X11 window layer against a virtual X server and reads the results back from that
 * server. Tests that need the server begin with GX_USE_SHARED_XVFB, which must come before the
 * first X call because it sets the DISPLAY that the process-wide connection follows. WindowSize
 * and WindowTitle query over that same connection, so requests already made on it are handled
 * first. The last test needs the opposite, a display that cannot be opened, and so runs its body
 * in a child process.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "SharedDisplay.h"
#include "core/NativePlatform.h"
#include "platform/X11Window.h"

// After the player's headers: Xlib's macros (DestroyAll, None ...) would clash.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct SGeometry
{
    int width;
    int height;
};

SGeometry WindowSize(EGLNativeWindowType window)
{
    // Zeroed first, so a failed query cannot return uninitialised sizes.
    XWindowAttributes attributes = {};
    XGetWindowAttributes(X11GetConnection(), (Window)window, &attributes);
    return {attributes.width, attributes.height};
}

std::string WindowTitle(EGLNativeWindowType window)
{
    char* name = nullptr;
    std::string title;
    // Xlib allocates the name and the caller must free it, so it is copied before XFree. A window
    // without a title gives an empty string.
    if (XFetchName(X11GetConnection(), (Window)window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

TEST(X11WindowTest, OneRecordedHandleGivesOneTitledWindowAtTheRecordedSize)
{
    GX_USE_SHARED_XVFB();
    CNativePlatform platform;
    const u64 recorded = 0xBEEF0001u;
    EGLNativeWindowType first = platform.GetOrCreateWindow(recorded, 320, 200, platform.GetOrCreateDisplay(1));
    // Passes the display value directly; the recorded handle alone decides that the existing
    // window is returned.
    EGLNativeWindowType second = platform.GetOrCreateWindow(recorded, 320, 200, (EGLNativeDisplayType)0);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(WindowTitle(first), "GandolexPlayback");
    SGeometry size = WindowSize(first);
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 200);
    EXPECT_TRUE(platform.PumpEvents());
}

TEST(X11WindowTest, SizesOutsideTheWireRangeAreClampedNotWrapped)
{
    GX_USE_SHARED_XVFB();
    struct SCase
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // X carries window sizes in 16 bits, so 70000 would wrap to 4464 if it were not clamped. Width
    // and height are treated separately: in the third case -5 becomes the default while 1 stays.
    // The last case sits on the limit and one above it.
    const SCase cases[] = {
        {0, 0, kX11DefaultWidth, kX11DefaultHeight},
        {70000, 70000, kX11MaxWindowSize, kX11MaxWindowSize},
        {-5, 1, kX11DefaultWidth, 1},
        {8192, 8193, 8192, 8192},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EGLNativeWindowType window = X11CreateWindow(c.width, c.height, "GandolexPlayback", 0);
        ASSERT_NE(window, 0u);
        SGeometry size = WindowSize(window);
        EXPECT_EQ(size.width, c.expectedWidth);
        EXPECT_EQ(size.height, c.expectedHeight);
        // These windows were made without CNativePlatform, so the test destroys each one itself.
        X11DestroyWindow(window, 0);
    }
}

// The resize returns once the server has the clamped size; a window that is
// not there fails it.
TEST(X11WindowTest, ResizeReturnsWithTheSizeApplied)
{
    GX_USE_SHARED_XVFB();
    EGLNativeWindowType window = X11CreateWindow(320, 200, "GandolexPlayback", 0);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(X11ResizeWindow(window, 320, 240, 0));
    SGeometry size = WindowSize(window);
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 240);
    // Each side follows the creation rules here too: too large becomes the maximum, zero the
    // default.
    EXPECT_TRUE(X11ResizeWindow(window, 70000, 0, 0));
    size = WindowSize(window);
    EXPECT_EQ(size.width, kX11MaxWindowSize);
    EXPECT_EQ(size.height, kX11DefaultHeight);
    X11DestroyWindow(window, 0);
    // Whatever the refused resize prints is captured and dropped; only its result counts.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(X11ResizeWindow(window, 64, 48, 0));
    testing::internal::GetCapturedStdout();
}

TEST(X11WindowTest, OneConnectionForEveryDisplay)
{
    GX_USE_SHARED_XVFB();
    CNativePlatform platform;
    // No other test in this file uses recorded displays 0x51 and 0x52, so neither is already known
    // from an earlier test.
    EXPECT_EQ(platform.GetOrCreateDisplay(0x51), (EGLNativeDisplayType)0);
    _XDisplay* connection = X11GetConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(platform.GetOrCreateDisplay(0x52), (EGLNativeDisplayType)0);
    EXPECT_EQ(X11GetConnection(), connection);
}

// A bad request is reported, not fatal.
TEST(X11WindowTest, XErrorsDoNotEndTheProcess)
{
    GX_USE_SHARED_XVFB();
    X11CreateDisplay();
    testing::internal::CaptureStdout();
    X11DestroyWindow((EGLNativeWindowType)0x7ffffff, 0);
    // X errors arrive asynchronously. XSync waits until the server has answered, so the handler
    // has printed before the capture ends. Xlib's default handler would have ended the process
    // here.
    XSync(X11GetConnection(), False);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("GANDOLEX(W) ERROR: X error: "), std::string::npos) << out;
}

// A window manager's close request, sent from another client, ends the pump's
// "keep playing" once it arrives; the pump asks the server only now and then,
// so it is pumped until then (a bounded wait, not a timing).
TEST(X11WindowTest, ACloseRequestStopsThePumpOnce)
{
    GX_USE_SHARED_XVFB();
    EGLNativeWindowType window = X11CreateWindow(64, 48, "GandolexPlayback", 0);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(X11ProcessEvents(window, 0));

    // A null name means DISPLAY, so this second client reaches the same server. Atoms are shared
    // by all clients of a server, so the ones interned here match the player's.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = (Window)window;
    close.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)XInternAtom(other, "WM_DELETE_WINDOW", False);
    // With an empty event mask the server sends the event to the client that created the window,
    // which is the player's connection.
    XSendEvent(other, (Window)window, False, NoEventMask, &close);
    XSync(other, False);
    XCloseDisplay(other);

    bool keepPlaying = true;
    // At most 5000 pumps with a millisecond between them, so a request that never arrives fails
    // after some five seconds instead of hanging.
    for (int i = 0; i < 5000 && keepPlaying; ++i) {
        keepPlaying = X11ProcessEvents(window, 0);
        if (keepPlaying)
            usleep(1000);
    }
    EXPECT_FALSE(keepPlaying);
    // Handled: the next pumps play on.
    EXPECT_TRUE(X11ProcessEvents(window, 0));
    X11DestroyWindow(window, 0);
}

TEST(X11WindowDeathTest, NoDisplayIsAClearErrorAndNoWindow)
{
    // The threadsafe style starts the test binary afresh for the child. A plain fork would inherit
    // a connection opened by an earlier test, and the null check on X11GetConnection would fail.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code carries the verdict: 0 only if there is no window, no connection and
    // the expected message. The changed DISPLAY stays in the child, and the empty pattern accepts
    // any stderr text.
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":65000", 1);
            testing::internal::CaptureStdout();
            CNativePlatform platform;
            EGLNativeWindowType window = platform.GetOrCreateWindow(1, 64, 64, platform.GetOrCreateDisplay(1));
            std::string out = testing::internal::GetCapturedStdout();
            bool clear = out.find("GANDOLEX(W) ERROR: Cannot open X display \":65000\"") != std::string::npos;
            std::exit(window == 0 && X11GetConnection() == nullptr && clear ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
