#include "core/NativePlatform.h"

#include "model/EglDescriptors.h"
#include "platform/X11Window.h"

CKeyedPtrMap<u64, EGLNativeDisplayType> g_nativeDisplays;
CKeyedPtrMap<u64, EGLNativeWindowType> g_nativeWindows;

namespace {
// The size each window of ours was last asked for, by window.
struct SAskedSize
{
    i32 width;
    i32 height;
};
CKeyedPtrMap<u64, SAskedSize> g_askedSizes;

const char* const kWindowTitle = "GandolexPlayback";

struct SNativeFunctions
{
    EGLNativeDisplayType (*createDisplay)();
    EGLNativeWindowType (*createWindow)(int, int, const char*, EGLNativeDisplayType);
    void (*destroyWindow)(EGLNativeWindowType, EGLNativeDisplayType);
    bool (*processEvents)(EGLNativeWindowType, EGLNativeDisplayType);
    bool (*resizeWindow)(EGLNativeWindowType, int, int, EGLNativeDisplayType);
};
SNativeFunctions g_defaults = {X11CreateDisplay, X11CreateWindow, X11DestroyWindow, X11ProcessEvents,
                               X11ResizeWindow};
}  // namespace

CNativePlatform::CNativePlatform()
    : CreateDisplay(g_defaults.createDisplay), CreateWindow(g_defaults.createWindow),
      DestroyWindow(g_defaults.destroyWindow), ProcessEvents(g_defaults.processEvents),
      ResizeWindow(g_defaults.resizeWindow)
{
}

void CNativePlatform::SetDefaults(const CNativePlatform& functions)
{
    g_defaults = {functions.CreateDisplay, functions.CreateWindow, functions.DestroyWindow, functions.ProcessEvents,
                  functions.ResizeWindow};
}

EGLNativeDisplayType CNativePlatform::GetOrCreateDisplay(u64 recordedDisplay)
{
    if (EGLNativeDisplayType* known = g_nativeDisplays.Find(recordedDisplay))
        return *known;
    EGLNativeDisplayType display = CreateDisplay();
    *g_nativeDisplays.GetOrInsert(recordedDisplay) = display;
    return display;
}

EGLNativeWindowType CNativePlatform::GetOrCreateWindow(u64 recordedWindow, i32 width, i32 height,
                                                       EGLNativeDisplayType display)
{
    if (EGLNativeWindowType* known = g_nativeWindows.Find(recordedWindow))
        return *known;
    EGLNativeWindowType window = CreateWindow(width, height, kWindowTitle, display);
    *g_nativeWindows.GetOrInsert(recordedWindow) = window;
    if (window)
        *g_askedSizes.GetOrInsert((u64)window) = {width, height};
    return window;
}

EGLNativeWindowType CNativePlatform::GetOrCreateWindow(const SEglNativeWindowDesc& window,
                                                       EGLNativeDisplayType display)
{
    return GetOrCreateWindow((u64)window.m_window.GetValue(), window.m_width, window.m_height, display);
}

EGLNativeWindowType CNativePlatform::GetWindow(u64 recordedWindow)
{
    if (g_nativeWindows.GetCount() == 0)
        return 0;
    if (recordedWindow == ~(u64)0)
        return *g_nativeWindows.ValueAt(0);
    // A plain lookup: entering the key here would later read as a failed creation.
    EGLNativeWindowType* known = g_nativeWindows.Find(recordedWindow);
    return known ? *known : 0;
}

EGLNativeDisplayType CNativePlatform::GetDisplay(u64 recordedDisplay)
{
    EGLNativeDisplayType* known = g_nativeDisplays.Find(recordedDisplay);
    return known ? *known : (EGLNativeDisplayType)0;
}

bool CNativePlatform::FitWindow(EGLNativeWindowType window, i32 width, i32 height)
{
    SAskedSize* asked = window ? g_askedSizes.Find((u64)window) : nullptr;
    if (!asked || (asked->width == width && asked->height == height))
        return false;
    // Asked once whatever the answer: a refused size is not asked for again every frame.
    *asked = {width, height};
    ResizeWindow(window, width, height, (EGLNativeDisplayType)0);
    return true;
}

void CNativePlatform::DestroyWindowFor(u64 recordedWindow)
{
    if (EGLNativeWindowType* known = g_nativeWindows.Find(recordedWindow)) {
        g_askedSizes.Erase((u64)*known);
        DestroyWindow(*known, (EGLNativeDisplayType)0);
        g_nativeWindows.Erase(recordedWindow);
    }
}

void CNativePlatform::DestroyDisplayFor(u64 recordedDisplay)
{
    if (EGLNativeDisplayType* known = g_nativeDisplays.Find(recordedDisplay)) {
        DestroyWindow(0, *known);
        g_nativeDisplays.Erase(recordedDisplay);
    }
}

void CNativePlatform::DestroyAll()
{
    for (i32 i = 0; i < g_nativeWindows.GetCount(); ++i)
        DestroyWindow(*g_nativeWindows.ValueAt(i), (EGLNativeDisplayType)0);
    for (i32 i = 0; i < g_nativeDisplays.GetCount(); ++i)
        DestroyWindow(0, *g_nativeDisplays.ValueAt(i));
}

bool CNativePlatform::PumpEvents()
{
    // Every window is pumped even after one asked to close; a close request
    // (an X11 window's WM_DELETE_WINDOW) ends the playback.
    bool keepPlaying = true;
    for (i32 i = 0; i < g_nativeWindows.GetCount(); ++i)
        keepPlaying &= ProcessEvents(*g_nativeWindows.ValueAt(i), (EGLNativeDisplayType)0);
    keepPlaying &= ProcessEvents(0, (EGLNativeDisplayType)0);
    return keepPlaying;
}
