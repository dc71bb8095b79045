/*
 * Keeps the process-wide tables that turn recorded EGL handles into live ones, with a few values
 * shared between players. A recorded display is first translated to a live one, whose address then
 * selects the inner table where a recorded surface, context or config is looked up. Native
 * displays and windows are found the other way, from the live handle. Removal therefore has to
 * resolve the live handle while its entry still exists, and drop the window entries before the
 * surfaces that lead to them. The tables are plain globals without any locking here.
 */
#include "core/EglHandleMap.h"

#include <cstdint>

#include "core/KeyedPtrMap.h"

namespace {

// Live handles are pointers, so their address serves as the key; recorded handles are used as keys
// directly.
u64 LiveKey(const void* live) { return (u64)(uintptr_t)live; }

typedef CKeyedPtrMap<u64, EGLSurface> SurfaceTable;
typedef CKeyedPtrMap<u64, EGLContext> ContextTable;
typedef CKeyedPtrMap<u64, EGLConfig> ConfigTable;

// Constructed in this order, destroyed in reverse at exit.
CKeyedPtrMap<u64, EGLDisplay> g_displays;
CKeyedPtrMap<u64, EGLNativeDisplayType> g_nativeDisplayOf;
CKeyedPtrMap<u64, SurfaceTable> g_surfaces;
CKeyedPtrMap<u64, ContextTable> g_contexts;
CKeyedPtrMap<u64, ConfigTable> g_configs;
// Keyed by the live surface alone, with no display level, so entries must be removed one by one
// when a display's surfaces go.
CKeyedPtrMap<u64, EGLNativeWindowType> g_surfaceWindows;
SRecordedSwap g_frameSwap;

u8 g_eglInitialised = 0;

struct SDrawableSize
{
    EGLDisplay display;
    i32 surfaceWidth;
    i32 surfaceHeight;
    i32 windowWidth;
    i32 windowHeight;
};
// A single record for the whole process, not one for each display; sizes read as 0 until a call
// writes them.
SDrawableSize g_drawable = {nullptr, 0, 0, 0, 0};

// An unknown display, an unknown handle and recorded handle 0 give the same result, 0, so callers
// cannot tell them apart.
template <typename V>
V FindIn(CKeyedPtrMap<u64, CKeyedPtrMap<u64, V>>& outer, EGLDisplay live, u64 recorded)
{
    if (recorded == 0)
        return 0;
    CKeyedPtrMap<u64, V>* table = outer.Find(LiveKey(live));
    if (!table)
        return 0;
    V* value = table->Find(recorded);
    return value ? *value : 0;
}

template <typename V>
void AddTo(CKeyedPtrMap<u64, CKeyedPtrMap<u64, V>>& outer, EGLDisplay live, u64 recorded, V value)
{
    *outer.GetOrInsert(LiveKey(live))->GetOrInsert(recorded) = value;
}

template <typename V>
void RemoveFrom(CKeyedPtrMap<u64, CKeyedPtrMap<u64, V>>& outer, EGLDisplay live, u64 recorded)
{
    // A display with no table yet is left alone; removal does not create one.
    if (CKeyedPtrMap<u64, V>* table = outer.Find(LiveKey(live)))
        table->Erase(recorded);
}

// A live surface that goes loses its window: the driver may hand its address out again.
void ForgetWindowsOf(const SurfaceTable& surfaces)
{
    for (i32 i = 0; i < surfaces.GetCount(); ++i)
        g_surfaceWindows.Erase(LiveKey(*surfaces.ValueAt(i)));
}

// With field at 640, an argument of -1 comes back as 640, while 800 is stored and replaces it. -1
// itself can thus not be stored.
void SyncField(int* arg, i32& field)
{
    if (*arg == -1)
        *arg = field;
    else
        field = *arg;
}

}  // namespace

// Fills both directions: recorded to live for FindDisplay, and live to native for
// FindNativeDisplay.
void CEglHandleMap::AddDisplay(u64 recordedDisplay, EGLDisplay live, EGLNativeDisplayType native)
{
    *g_displays.GetOrInsert(recordedDisplay) = live;
    *g_nativeDisplayOf.GetOrInsert(LiveKey(live)) = native;
}

void CEglHandleMap::AddSurface(EGLDisplay live, u64 recordedSurface, EGLSurface surface)
{
    AddTo(g_surfaces, live, recordedSurface, surface);
}

void CEglHandleMap::AddContext(EGLDisplay live, u64 recordedContext, EGLContext context)
{
    AddTo(g_contexts, live, recordedContext, context);
}

EGLDisplay CEglHandleMap::FindDisplay(u64 recordedDisplay)
{
    if (recordedDisplay == 0)
        return 0;
    EGLDisplay* live = g_displays.Find(recordedDisplay);
    return live ? *live : 0;
}

EGLNativeDisplayType CEglHandleMap::FindNativeDisplay(EGLDisplay live)
{
    if (live == 0)
        return 0;
    EGLNativeDisplayType* native = g_nativeDisplayOf.Find(LiveKey(live));
    return native ? *native : 0;
}

EGLSurface CEglHandleMap::FindSurface(EGLDisplay live, u64 recordedSurface)
{
    return FindIn(g_surfaces, live, recordedSurface);
}

EGLContext CEglHandleMap::FindContext(EGLDisplay live, u64 recordedContext)
{
    return FindIn(g_contexts, live, recordedContext);
}

void CEglHandleMap::RemoveSurface(EGLDisplay live, u64 recordedSurface)
{
    // The window is keyed by the live surface, which can be found only while the entry erased
    // below is still there.
    if (EGLSurface surface = FindSurface(live, recordedSurface))
        g_surfaceWindows.Erase(LiveKey(surface));
    RemoveFrom(g_surfaces, live, recordedSurface);
}

void CEglHandleMap::RemoveContext(EGLDisplay live, u64 recordedContext)
{
    RemoveFrom(g_contexts, live, recordedContext);
}

void CEglHandleMap::ClearDisplayObjects(EGLDisplay live)
{
    if (SurfaceTable* surfaces = g_surfaces.Find(LiveKey(live))) {
        // Must run before Clear, because it walks the live surfaces in this table.
        ForgetWindowsOf(*surfaces);
        surfaces->Clear();
    }
    if (ContextTable* contexts = g_contexts.Find(LiveKey(live)))
        contexts->Clear();
}

void CEglHandleMap::ForgetDisplay(u64 recordedDisplay)
{
    // Looked up before the erase, since the other tables are keyed by the live display. An unknown
    // display ends here with nothing changed.
    EGLDisplay live = FindDisplay(recordedDisplay);
    if (live == 0)
        return;
    g_displays.Erase(recordedDisplay);
    u64 key = LiveKey(live);
    if (SurfaceTable* surfaces = g_surfaces.Find(key))
        ForgetWindowsOf(*surfaces);
    g_nativeDisplayOf.Erase(key);
    g_surfaces.Erase(key);
    g_contexts.Erase(key);
    g_configs.Erase(key);
}

// Each field is handled by itself, so one call may read some and write others. All five pointers
// are dereferenced and must not be null.
void CEglHandleMap::SyncDrawableSize(int* surfaceWidth, int* surfaceHeight, int* windowWidth, int* windowHeight,
                                     EGLDisplay* display)
{
    SyncField(surfaceWidth, g_drawable.surfaceWidth);
    SyncField(surfaceHeight, g_drawable.surfaceHeight);
    SyncField(windowWidth, g_drawable.windowWidth);
    SyncField(windowHeight, g_drawable.windowHeight);
    if (*display == 0)
        *display = g_drawable.display;
    else
        g_drawable.display = *display;
}

void CEglHandleMap::SetSurfaceWindow(EGLSurface surface, EGLNativeWindowType window)
{
    // EGL_NO_SURFACE is not stored, and FindSurfaceWindow answers 0 for it.
    if (surface != EGL_NO_SURFACE)
        *g_surfaceWindows.GetOrInsert(LiveKey(surface)) = window;
}

EGLNativeWindowType CEglHandleMap::FindSurfaceWindow(EGLSurface surface)
{
    EGLNativeWindowType* window = surface != EGL_NO_SURFACE ? g_surfaceWindows.Find(LiveKey(surface)) : nullptr;
    return window ? *window : 0;
}

void CEglHandleMap::SetFrameSwap(const SRecordedSwap& swap) { g_frameSwap = swap; }

// Refers to the shared record itself, so a reference held across SetFrameSwap shows the new swap.
const SRecordedSwap& CEglHandleMap::GetFrameSwap() { return g_frameSwap; }

void CEglHandleMap::SetEglInitialised(bool initialised) { g_eglInitialised = initialised ? 1 : 0; }

u8 CEglHandleMap::IsEglInitialised() { return g_eglInitialised; }

// Does its own lookup instead of using FindIn, which would turn recorded handle 0 away before
// searching.
EGLConfig CEglHandleMap::FindConfig(EGLDisplay live, u64 recordedConfig)
{
    ConfigTable* table = g_configs.Find(LiveKey(live));
    EGLConfig* config = table ? table->Find(recordedConfig) : nullptr;
    return config ? *config : 0;
}

void CEglHandleMap::AddConfig(EGLDisplay live, u64 recordedConfig, EGLConfig config)
{
    AddTo(g_configs, live, recordedConfig, config);
}
