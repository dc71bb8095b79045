// The EGL player in this process on Mesa, under the binary's shared Xvfb: the
// window it opens for a recorded window surface.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/SharedDisplay.h"
#include "EglCallReading.h"
#include "core/Playback.h"
#include "core/TraceModel.h"
#include "egl/EglPlayer.h"
#include "platform/X11Window.h"
#include "support/EglRecords.h"

// Last: Xlib defines macros (Status ...) that the headers above use as names.
#include <X11/Xlib.h>

namespace {

// Top-level windows of the server titled GandolexPlayback.
std::vector<Window> PlayerWindows()
{
    std::vector<Window> found;
    // Without a connection the list is empty, just as with no windows; the test's check for one
    // more window than before then fails.
    Display* x = X11GetConnection();
    if (!x)
        return found;
    // Waits until the server has handled the requests sent on this connection, so a window created
    // just before is in the tree.
    XSync(x, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Lists only the direct children of the root, which is what makes the result top-level
    // windows.
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        // Windows without a name are skipped. Xlib allocates the name, so it is freed whether or
        // not it matches.
        if (XFetchName(x, children[i], &name) && name) {
            if (std::string(name) == "GandolexPlayback")
                found.push_back(children[i]);
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Plays a trace up to make-current and checks that the X server, the handle maps and the stored
// drawable size agree on one 120 x 90 window. The recorded IDs differ from the small ones used
// with the fake, as the maps are shared by the whole process.
TEST(EglPlayerMesa, AWindowSurfaceOpensOneTitledWindowOfTheRecordedSize)
{
    GX_USE_SHARED_XVFB();
    CPlayback playback;
    EglRecords calls;
    calls.GetDisplay(0x61)
        .Initialize(0x61)
        .ChooseConfig(0x61, 0x63)
        .CreateWindowSurface(0x62, 0x61, 0x63, 0x7101, 120, 90)
        .CreateContext(0x64, 0x61, 0x63)
        .MakeCurrent(0x61, 0x62, 0x62, 0x64, 0x63);
    EglRecordReader reader(calls.Writer());
    ASSERT_TRUE(reader.IsOpen());
    std::vector<std::unique_ptr<CCallRecord>> records;
    size_t before = 0;
    testing::internal::CaptureStdout();
    for (size_t n = 0; n < calls.Count(); ++n) {
        // Record 3 is the eglCreateWindowSurface, after GetDisplay, Initialize and ChooseConfig.
        // Counting right before it keeps windows left by earlier tests out of the comparison.
        if (n == 3)
            before = PlayerWindows().size();
        records.emplace_back(new CCallRecord(reader.Read(n).release()));
        EXPECT_TRUE(PlayCall(&playback, records.back().get(), true)) << n;
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("EGL Error Code"), std::string::npos) << out;

    std::vector<Window> windows = PlayerWindows();
    ASSERT_EQ(windows.size(), before + 1);
    // Looks up the live window by the recorded ID 0x7101, so the size check below is on the window
    // this trace opened.
    Window window = (Window)playback.m_platform.GetWindow(0x7101);
    ASSERT_NE(window, 0u);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(X11GetConnection(), window, &attributes));
    EXPECT_EQ(attributes.width, 120);
    EXPECT_EQ(attributes.height, 90);

    // A new map object sees the handles the playback stored, because the maps are process-wide.
    CEglHandleMap maps;
    EGLDisplay display = maps.FindDisplay(0x61);
    EXPECT_NE(display, EGL_NO_DISPLAY);
    EXPECT_NE(maps.FindSurface(display, 0x62), EGL_NO_SURFACE);
    EXPECT_NE(maps.FindContext(display, 0x64), EGL_NO_CONTEXT);
    // The -1 values ask for the stored sizes and change nothing.
    int w = -1, h = -1, ww = -1, wh = -1;
    EGLDisplay stored = EGL_NO_DISPLAY;
    maps.SyncDrawableSize(&w, &h, &ww, &wh, &stored);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 90);
    EXPECT_EQ(ww, 120);
    EXPECT_EQ(wh, 90);
    EXPECT_EQ(stored, display);
    // No eglTerminate: unloading the driver would hide its own leaks from the suppressions.
}

}  // namespace
