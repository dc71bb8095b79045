/*
 * Moves the live EGL objects from one analysed state to another. RestoreEglState compares the
 * recorded handles of target and current, makes what the target has in addition, destroys what
 * only the current state has, and binds the target's context and surfaces. The helpers share the
 * handle maps and a released flag, which tells RestoreCurrent that something was unbound on the
 * way. MakeRecordedContextCurrent is a separate entry that binds one recorded context on its own.
 */
#include "egl/EglRestore.h"

#include <vector>

#include "core/EglHandleMap.h"
#include "core/NativePlatform.h"
#include "egl/EglPlayer.h"
#include "gl/EglContextApi.h"
#include "gl/EglHost.h"
#include "state/EglAnalysisState.h"

namespace {

// Throws away pending EGL errors, so that a failure inside the restore is not reported later
// against a played call.
void Drain()
{
    ClearEglError();
    ClearEglError();
}

// A handle that was reused with another config or display does not match: the old surface is
// destroyed and a new one is made.
bool SameSurface(const CEglSurfaceRecord& a, const CEglSurfaceRecord& b)
{
    return a.surface == b.surface && a.display == b.display && a.config == b.config;
}

bool SameContext(const CEglContextRecord& a, const CEglContextRecord& b)
{
    return a.context == b.context && a.display == b.display && a.config == b.config;
}

// For every target record, the first current record that matches it is
// marked; `targetMatched` says which target records found one.
template <typename R, typename Same>
void Match(CKeyedPtrMap<u64, R>& target, CKeyedPtrMap<u64, R>& current, Same same, std::vector<u8>& targetMatched,
           std::vector<u8>& currentMatched)
{
    targetMatched.assign(target.GetCount(), 0);
    currentMatched.assign(current.GetCount(), 0);
    for (i32 i = 0; i < target.GetCount(); ++i) {
        const R* t = target.ValueAt(i);
        for (i32 j = 0; j < current.GetCount(); ++j) {
            if (same(*t, *current.ValueAt(j))) {
                targetMatched[i] = 1;
                currentMatched[j] = 1;
                break;
            }
        }
    }
}

// Nothing current on the calling thread, so that surfaces and contexts can go.
void Release(SEglHost* host, EGLDisplay display)
{
    host->eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    NoteEglContextCurrent(EGL_NO_CONTEXT);
}

// Brings each target display to life and marks in currentMatched the current displays that are
// still wanted; TerminateGoneDisplays later ends the unmarked ones. A display is matched by its
// recorded handle alone.
void RestoreDisplays(SEglHost* host, CEglHandleMap& maps, CNativePlatform& platform, CEglAnalysisState& target,
                     CEglAnalysisState& current, std::vector<u8>& currentMatched)
{
    currentMatched.assign(current.displays.GetCount(), 0);
    for (i32 i = 0; i < target.displays.GetCount(); ++i) {
        const CEglDisplayRecord& t = *target.displays.ValueAt(i);
        i32 match = -1;
        for (i32 j = 0; j < current.displays.GetCount(); ++j) {
            if (current.displays.ValueAt(j)->display == t.display) {
                match = j;
                break;
            }
        }
        if (match >= 0) {
            currentMatched[match] = 1;
            const CEglDisplayRecord& c = *current.displays.ValueAt(match);
            EGLDisplay live = maps.FindDisplay(t.display);
            // For a matched display only the step from uninitialised to initialised needs work.
            // One that the target wants uninitialised is left as it is.
            if (t.initialized == 1 && c.initialized == 0 && live != 0) {
                host->eglInitialize(live, nullptr, nullptr);
                maps.SetEglInitialised(true);
                if (target.boundApi != 0)
                    host->eglBindAPI(target.boundApi);
            }
            continue;
        }
        EGLDisplay live = maps.FindDisplay(t.display);
        // A display may still be in the maps though the current state does not list it; then it is
        // reused and not added twice.
        if (live == 0) {
            EGLNativeDisplayType native = platform.GetOrCreateDisplay(t.nativeDisplay);
            live = host->eglGetDisplay(native);
            maps.AddDisplay(t.display, live, native);
        }
        if (t.initialized == 1) {
            host->eglInitialize(live, nullptr, nullptr);
            maps.SetEglInitialised(true);
        }
        if (target.boundApi != 0)
            host->eglBindAPI(target.boundApi);
        Drain();
    }
}

// Surfaces that are gone are destroyed before new ones are made: a window
// takes one surface at a time, and a replaced handle must not find the new
// surface when the old one is removed.
void RestoreSurfaces(SEglHost* host, CEglHandleMap& maps, CNativePlatform& platform, CEglAnalysisState& target,
                     CEglAnalysisState& current, bool* released)
{
    std::vector<u8> targetMatched, currentMatched;
    Match(target.surfaces, current.surfaces, SameSurface, targetMatched, currentMatched);

    for (i32 j = 0; j < current.surfaces.GetCount(); ++j) {
        if (currentMatched[j])
            continue;
        const CEglSurfaceRecord& c = *current.surfaces.ValueAt(j);
        EGLDisplay d = maps.FindDisplay(c.display);
        if (d == 0)
            continue;
        // EGL puts off destroying a surface while it is current, so the thread is unbound first.
        // Once is enough, as nothing is bound again before RestoreCurrent.
        if (!*released) {
            Release(host, d);
            *released = true;
        }
        host->eglDestroySurface(d, maps.FindSurface(d, c.surface));
        maps.RemoveSurface(d, c.surface);
    }

    for (i32 i = 0; i < target.surfaces.GetCount(); ++i) {
        if (targetMatched[i])
            continue;
        const CEglSurfaceRecord& t = *target.surfaces.ValueAt(i);
        EGLDisplay d = maps.FindDisplay(t.display);
        if (d == 0)
            continue;
        EGLConfig config = maps.MatchConfig(d, t.config, t.configAttribs.GetData(), t.configAttribs.GetCount());
        SEglNativeWindowDesc window(t.window);
        // The description may come back with the size of the frame's swap; that size is stored as
        // the window size below.
        EGLNativeWindowType native =
            GetSurfaceWindow(platform, maps, t.display, t.surface, window, maps.FindNativeDisplay(d));
        // The driver dies on a window it was not given by the native layer.
        EGLSurface surface = native != 0 ? host->eglCreateWindowSurface(d, config, native, nullptr) : EGL_NO_SURFACE;
        Drain();
        EGLint w = 0, h = 0;
        host->eglQuerySurface(d, surface, EGL_WIDTH, &w);
        host->eglQuerySurface(d, surface, EGL_HEIGHT, &h);
        if (w == 1 || h == 1) {
            w = 640;
            h = 480;
        }
        int windowWidth = window.m_width;
        int windowHeight = window.m_height;
        maps.SyncDrawableSize(&w, &h, &windowWidth, &windowHeight, &d);
        maps.AddSurface(d, t.surface, surface);
        maps.SetSurfaceWindow(surface, native);
    }
}

// Makes the missing contexts before it destroys the surplus ones, so that a share context that is
// about to go can still be found. Shared GL objects live on as long as one context of the group
// does.
void RestoreContexts(SEglHost* host, CEglHandleMap& maps, CEglAnalysisState& target, CEglAnalysisState& current,
                     bool* released)
{
    std::vector<u8> targetMatched, currentMatched;
    Match(target.contexts, current.contexts, SameContext, targetMatched, currentMatched);

    for (i32 i = 0; i < target.contexts.GetCount(); ++i) {
        if (targetMatched[i])
            continue;
        const CEglContextRecord& t = *target.contexts.ValueAt(i);
        EGLDisplay d = maps.FindDisplay(t.display);
        if (d == 0)
            continue;
        EGLConfig config = maps.MatchConfig(d, t.config, t.configAttribs.GetData(), t.configAttribs.GetCount());
        EGLContext context =
            host->eglCreateContext(d, config, maps.FindContext(d, t.shareContext), t.contextAttribs.GetData());
        ClearEglError();
        maps.AddContext(d, t.context, context);
        NoteEglContextCreated(context, t.contextAttribs.GetData());
    }

    for (i32 j = 0; j < current.contexts.GetCount(); ++j) {
        if (currentMatched[j])
            continue;
        const CEglContextRecord& c = *current.contexts.ValueAt(j);
        EGLDisplay d = maps.FindDisplay(c.display);
        if (d == 0)
            continue;
        EGLContext context = maps.FindContext(d, c.context);
        // Unbound for each destroyed context, since a current context would only be marked for
        // deletion. The released flag then makes RestoreCurrent bind again even if the target's
        // binding equals the old one.
        Release(host, d);
        *released = true;
        host->eglDestroyContext(d, context);
        ClearEglError();
        maps.RemoveContext(d, c.context);
    }
}

// Made current again after anything was released, so that a frame never
// plays with nothing current.
void RestoreCurrent(SEglHost* host, CEglHandleMap& maps, CEglAnalysisState& target, CEglAnalysisState& current,
                    bool released)
{
    // A target with no current display asks for no binding, so nothing is bound here.
    if (target.currentDisplay == 0)
        return;
    const bool sameTuple = target.currentDisplay == current.currentDisplay &&
                           target.currentContext == current.currentContext &&
                           target.drawSurface == current.drawSurface && target.readSurface == current.readSurface;
    // An equal binding still stands if nothing was released, so make-current is then skipped.
    if (sameTuple && !released)
        return;
    EGLDisplay d = maps.FindDisplay(target.currentDisplay);
    if (d == 0)
        return;
    // Looked up only now, since the steps before may have made new live objects for these recorded
    // handles.
    EGLContext context = maps.FindContext(d, target.currentContext);
    EGLSurface draw = maps.FindSurface(d, target.drawSurface);
    EGLSurface read = maps.FindSurface(d, target.readSurface);
    if (host->eglMakeCurrent(d, draw, read, context) == EGL_TRUE)
        NoteEglContextCurrent(context);
    ClearEglError();
    EGLint w = 0, h = 0;
    host->eglQuerySurface(d, draw, EGL_WIDTH, &w);
    host->eglQuerySurface(d, draw, EGL_HEIGHT, &h);
    int keep = -1, keepToo = -1;
    maps.SyncDrawableSize(&w, &h, &keep, &keepToo, &d);
}

// A null state holds no display: the loop condition tests the pointer, so the answer is false.
bool HasDisplay(const CEglAnalysisState* state, u32 recorded)
{
    for (i32 i = 0; state && i < state->displays.GetCount(); ++i) {
        if (state->displays.ValueAt(i)->display == recorded)
            return true;
    }
    return false;
}

// Runs last, after surfaces and contexts are gone, and drops the map entry of each unmatched
// display. The frameEnd state decides how: a display it still lists stays initialised with the
// thread unbound, one it lacks is terminated. Either way the display has to be added to the maps
// again before it can be found.
void TerminateGoneDisplays(SEglHost* host, CEglHandleMap& maps, CEglAnalysisState& target,
                           CEglAnalysisState& current, const std::vector<u8>& currentMatched,
                           const CEglAnalysisState* frameEnd)
{
    for (i32 j = 0; j < current.displays.GetCount(); ++j) {
        if (currentMatched[j])
            continue;
        const u32 recorded = current.displays.ValueAt(j)->display;
        EGLDisplay live = maps.FindDisplay(recorded);
        if (live != 0) {
            // Nothing stays current on a terminated display.
            if (target.currentDisplay == recorded)
                target.currentDisplay = 0;
            // The frame gets this display again: it stays initialised, with
            // nothing current (its surfaces and contexts are gone already).
            if (HasDisplay(frameEnd, recorded))
                Release(host, live);
            else
                host->eglTerminate(live);
            maps.ForgetDisplay(recorded);
        }
        Drain();
    }
}

}  // namespace

// Reading the error resets it in EGL, so the value itself is dropped.
void ClearEglError() { GetEglHost()->eglGetError(); }

// The order matters: surfaces and contexts need their displays in the maps, the binding needs
// both, and displays may end only after their objects have been destroyed. The target is not
// const, because its currentDisplay is set to 0 when that display goes.
void RestoreEglState(CEglAnalysisState& target, u16 frame, CEglAnalysisState& current,
                     const CEglAnalysisState* frameEnd)
{
    (void)frame;
    SEglHost* host = GetEglHost();
    CEglHandleMap maps;
    CNativePlatform platform;
    std::vector<u8> displaysMatched;
    bool released = false;

    Drain();
    RestoreDisplays(host, maps, platform, target, current, displaysMatched);
    Drain();
    RestoreSurfaces(host, maps, platform, target, current, &released);
    Drain();
    RestoreContexts(host, maps, target, current, &released);
    Drain();
    RestoreCurrent(host, maps, target, current, released);
    TerminateGoneDisplays(host, maps, target, current, displaysMatched, frameEnd);
    Drain();
}

// Binds the live counterpart of one recorded context. Returns false without touching the binding
// when the state has no such record or the maps no live context; otherwise the result is that of
// eglMakeCurrent.
bool MakeRecordedContextCurrent(const CEglAnalysisState& state, u32 context)
{
    const CEglContextRecord* record = state.contexts.Find(context);
    if (!record)
        return false;
    SEglHost* host = GetEglHost();
    CEglHandleMap maps;
    EGLDisplay d = maps.FindDisplay(record->display);
    EGLContext live = d != 0 ? maps.FindContext(d, context) : EGL_NO_CONTEXT;
    if (live == EGL_NO_CONTEXT)
        return false;
    const bool sameDisplay = record->display == state.currentDisplay;
    // The state's surfaces belong to its current display and would be wrong handles on another. A
    // context from another display is therefore bound without surfaces, which succeeds only where
    // the driver allows that.
    EGLSurface draw = sameDisplay ? maps.FindSurface(d, state.drawSurface) : EGL_NO_SURFACE;
    EGLSurface read = sameDisplay ? maps.FindSurface(d, state.readSurface) : EGL_NO_SURFACE;
    const EGLBoolean made = host->eglMakeCurrent(d, draw, read, live);
    ClearEglError();
    return made == EGL_TRUE;
}
