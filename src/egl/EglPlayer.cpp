/*
 * Replays recorded EGL calls on the host's EGL library. PlayEglCall filters a record, finds the
 * action for its ID and runs it with the engine, the record and the host table. The action
 * translates recorded handles to live ones through CEglHandleMap, calls the host and stores new
 * handles for later calls; its result and an error check then go to FinishAction. Alongside this,
 * FitWindowToFrame and GetSurfaceWindow keep window and drawable sizes in step with the sizes that
 * the swaps record.
 */
#include "egl/EglPlayer.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/DulmString.h"
#include "core/Log.h"
#include "core/PlayerEngine.h"
#include "core/TraceModel.h"
#include "egl/EglActions.h"
#include "egl/EglCalls.h"
#include "egl/EglFamily.h"
#include "egl/EglPlayActions.h"
#include "gl/EglContextApi.h"
#include "gl/EglHost.h"
#include "gl/Es1ObjectMaps.h"
#include "gl/Es2ObjectMaps.h"
#include "model/ApiCall.h"
#include "model/CallInfo.h"

namespace {

// A table slot the library lacked would be a call through null: stop the
// playback with a message instead.
template <typename F>
F Need(F entry, const char* name)
{
    if (!entry) {
        LogError(FormatString("%s is missing from the host EGL library", name).c_str());
        // The thrown value is a plain C string, not a std::exception, so a handler has to catch
        // const char* to see it.
        throw "Missing EGL entry point";
    }
    return entry;
}
#define GX_EGL(host, fn) Need((host)->fn, #fn)

// The host reports a 1x1 surface for windows it sizes itself.
void FixSurfaceSize(EGLint& width, EGLint& height)
{
    // One side equal to 1 is enough: 1x1080 becomes 640x480 as a whole. A size of 0x0, from a
    // failed query, passes unchanged.
    if (width == 1 || height == 1) {
        width = 640;
        height = 480;
    }
}

// Width and height of a live surface; 0 for what the host does not report.
void QuerySurfaceSize(SEglHost* host, EGLDisplay display, EGLSurface surface, EGLint& width, EGLint& height)
{
    width = 0;
    height = 0;
    if (GX_EGL(host, eglQuerySurface)(display, surface, EGL_WIDTH, &width) != EGL_TRUE)
        width = 0;
    if (GX_EGL(host, eglQuerySurface)(display, surface, EGL_HEIGHT, &height) != EGL_TRUE)
        height = 0;
}

// Some recorders saw a 1-pixel window; the application's own size query of
// that window tells the real size.
void FixRecordedWindowSize(CPlayerEngine* playback, const SEglArgs_eglQuerySurface& args)
{
    CEglHandleMap& maps = playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.dpy());
    int surfaceWidth = -1, surfaceHeight = -1, windowWidth = -1, windowHeight = -1;
    EGLDisplay stored = EGL_NO_DISPLAY;
    // Passing -1 for each size leaves the stored values as they are and hands them back, along
    // with the display they belong to.
    maps.SyncDrawableSize(&surfaceWidth, &surfaceHeight, &windowWidth, &windowHeight, &stored);
    if (stored != d)
        return;
    // Worked through for a stored window of 1x1: a recorded width of 1080 makes it 1080x1, which
    // still passes this test, and a following height query of 1920 completes it to 1080x1920.
    // Later queries then return here.
    if (windowWidth != 1 && windowHeight != 1)
        return;
    SArrayPtr<TEGLintEnum, 1, 1>& value = args.value();
    const int* recorded = value.GetData();
    if (!recorded)
        return;
    LogMessage("Invalid Screen Size (Android bug). Fixing...");
    EGLint attribute = static_cast<EGLint>(args.attribute());
    if (attribute == EGL_WIDTH)
        windowWidth = recorded[0];
    else if (attribute == EGL_HEIGHT)
        windowHeight = recorded[0];
    // Back to -1, so that only the window size is written and the surface size keeps its stored
    // value.
    surfaceWidth = -1;
    surfaceHeight = -1;
    maps.SyncDrawableSize(&surfaceWidth, &surfaceHeight, &windowWidth, &windowHeight, &stored);
}

// A recorded size of 1 is the recorders' unknown size (see above).
bool HasRecordedSize(const SRecordedSwap& swap) { return swap.width > 1 && swap.height > 1; }

bool Streaming(CPlayerEngine* playback) { return playback->m_traceModel && playback->m_traceModel->Streaming(); }

// Streamed: the next swap, when the read window holds it.
bool ReadAheadToSwap(CPlayerEngine* playback, SRecordedSwap& swap)
{
    // The call read ahead is owned here and freed on return, which is why its handles and size are
    // copied into swap. A null pointer gives false as well, since GetRecordedSwap casts it first.
    std::unique_ptr<CApiCall> next(playback->m_traceModel->ReadAheadToSwap());
    return GetRecordedSwap(next.get(), swap);
}

// A streamed swap has played: the next frame is drawn at the size its own swap
// records when that record is inside the read window, else at this one's.
void FitWindowToStreamedFrame(CPlayerEngine* playback, CApiCall* played)
{
    SRecordedSwap swap;
    // Falling back to the swap just played keeps its size for the next frame. The result is not
    // tested, since FitWindowToFrame leaves the window alone for a swap without a size.
    if (!ReadAheadToSwap(playback, swap))
        GetRecordedSwap(played, swap);
    FitWindowToFrame(playback->m_platform, swap);
}

}  // namespace

bool GetRecordedSwap(const CApiCall* call, SRecordedSwap& swap)
{
    // Only a version 10 record is read for a size. A null call fails the cast too, which lets
    // callers pass an absent frame end.
    const CEgl_eglSwapBuffers_v10* record = dynamic_cast<const CEgl_eglSwapBuffers_v10*>(call);
    if (!record)
        return false;
    swap.display = (u64)record->m_dpy.GetValue();
    swap.surface = (u64)record->m_surface.GetValue();
    swap.width = static_cast<i32>(record->m_width.GetValue());
    swap.height = static_cast<i32>(record->m_height.GetValue());
    return HasRecordedSize(swap);
}

void FitWindowToFrame(CNativePlatform& platform, const SRecordedSwap& swap)
{
    CEglHandleMap maps;
    // Stored before the size test, so that a frame without a usable swap replaces the swap of the
    // frame before; GetSurfaceWindow would otherwise size a new surface by a stale record. It
    // reads the swap through another CEglHandleMap object, so the maps rely on sharing their
    // state.
    maps.SetFrameSwap(swap);
    if (!HasRecordedSize(swap))
        return;
    EGLDisplay d = maps.FindDisplay(swap.display);
    EGLSurface surface = maps.FindSurface(d, swap.surface);
    // When FitWindow returns false the drawable size is left as it was, so that it does not claim
    // a size the window did not take.
    if (!platform.FitWindow(maps.FindSurfaceWindow(surface), swap.width, swap.height))
        return;
    EGLint width = 0, height = 0;
    // The live surface is asked for its size after the resize, as the host may give another than
    // the recorded one. The recorded size is stored as the window size, the live one as the
    // surface size.
    QuerySurfaceSize(GetEglHost(), d, surface, width, height);
    FixSurfaceSize(width, height);
    int windowWidth = swap.width, windowHeight = swap.height;
    maps.SyncDrawableSize(&width, &height, &windowWidth, &windowHeight, &d);
}

EGLNativeWindowType GetSurfaceWindow(CNativePlatform& platform, CEglHandleMap& maps, u64 recordedDisplay,
                                     u64 recordedSurface, SEglNativeWindowDesc& desc, EGLNativeDisplayType native)
{
    // The frame's swap counts only when both recorded handles agree with the surface being made.
    // In a frame that swaps another surface, desc keeps the size from its own record.
    const SRecordedSwap& swap = maps.GetFrameSwap();
    const bool sized = HasRecordedSize(swap) && swap.display == recordedDisplay && swap.surface == recordedSurface;
    if (sized) {
        // Written into desc before the window is requested, so that the platform sees this size
        // and the caller stores the same one with the drawable size.
        desc.m_width = swap.width;
        desc.m_height = swap.height;
    }
    EGLNativeWindowType window = platform.GetOrCreateWindow(desc, native);
    // A window made for an earlier surface keeps its size otherwise.
    if (sized)
        platform.FitWindow(window, desc.m_width, desc.m_height);
    return window;
}

namespace {

// The display of a surface-creating call, initialised; whether the recorded
// surface is live already.
template <typename Args>
bool SurfaceMadeAlready(SEglCallContext& call, const Args& args, EGLDisplay& d)
{
    CEglHandleMap& maps = call.playback->m_eglMaps;
    d = maps.FindDisplay(args.dpy());
    // EGL lets an initialised display be initialised again without effect, so no test is needed
    // for whether an eglInitialize record was played before.
    GX_EGL(call.host, eglInitialize)(d, nullptr, nullptr);
    maps.SetEglInitialised(true);
    // A live surface means the work is done, for instance by the state restore. EGL would refuse a
    // second surface on the same native window.
    return maps.FindSurface(d, args.result()) != EGL_NO_SURFACE;
}

}  // namespace

// A record of version 6 holds no config attributes to match the config with:
// the playback stops there.
EEglActionResult PlayEglCreateWindowSurface(SEglCallContext& call, const SEglArgs_eglCreateWindowSurface_v6& args)
{
    EGLDisplay d = EGL_NO_DISPLAY;
    if (SurfaceMadeAlready(call, args, d))
        return kEglReturnTrue;
    throw std::out_of_range("window surface record without config attributes");
}

// Makes the window surface in a fixed order: matching config, native window, surface, then the
// size and handle bookkeeping. A host failure is logged and stored in m_lastError, but playback
// goes on, with EGL_NO_SURFACE entered for the recorded handle.
EEglActionResult PlayEglCreateWindowSurface(SEglCallContext& call, const SEglArgs_eglCreateWindowSurface_v7& args)
{
    CPlayerEngine* playback = call.playback;
    SEglHost* host = call.host;
    const u64 recordedSurface = args.result();
    const u16 id = call.record->m_call->m_id;
    CEglHandleMap& maps = playback->m_eglMaps;
    EGLDisplay d = EGL_NO_DISPLAY;
    if (SurfaceMadeAlready(call, args, d))
        return kEglReturnTrue;

    SEglAttribList& configList = args.configAttribList();
    EGLConfig config = maps.MatchConfig(d, args.config(), configList.GetData(), configList.m_count);
    SEglNativeWindowDesc desc = args.win();
    // Streamed, the window may hold the swap of this frame only now.
    SRecordedSwap swap;
    if (Streaming(playback) && ReadAheadToSwap(playback, swap))
        maps.SetFrameSwap(swap);
    EGLNativeWindowType window =
        GetSurfaceWindow(playback->m_platform, maps, args.dpy(), recordedSurface, desc, maps.FindNativeDisplay(d));

    // Reading the error also resets it, so the read after the creation cannot report a failure of
    // an earlier call.
    playback->m_lastError = (u32)GX_EGL(host, eglGetError)();
    EGLSurface surface = EGL_NO_SURFACE;
    if (window) {
        surface = GX_EGL(host, eglCreateWindowSurface)(d, config, window, nullptr);
        playback->m_lastError = (u32)GX_EGL(host, eglGetError)();
    } else {
        // The recorded handle names a window of the recording machine: only
        // windows of our own reach the driver.
        playback->m_lastError = EGL_BAD_NATIVE_WINDOW;
    }
    if (playback->m_lastError != EGL_SUCCESS)
        LogError(FormatString("eglCreateWindowSurface EGL Error Code: 0x%lx, CallID = %d\n",
                              (unsigned long)playback->m_lastError, (int)id)
                     .c_str());

    EGLint width = 0, height = 0;
    if (surface != EGL_NO_SURFACE)
        QuerySurfaceSize(host, d, surface, width, height);
    FixSurfaceSize(width, height);
    int windowWidth = desc.m_width, windowHeight = desc.m_height;
    maps.SyncDrawableSize(&width, &height, &windowWidth, &windowHeight, &d);
    maps.AddSurface(d, recordedSurface, surface);
    // Kept so that FitWindowToFrame can go from the surface back to its native window.
    maps.SetSurfaceWindow(surface, window);
    // The host error was consumed above, so a check after this call would find nothing; hence no
    // kEglContinue.
    return kEglReturnTrue;
}

namespace {

// Binds the recorded context and surfaces, then refreshes the stored surface size from the read
// surface. The two record versions share it as a template because it needs only their dpy, draw,
// read and ctx.
template <typename Args>
EEglActionResult MakeCurrent(SEglCallContext& call, const Args& args)
{
    CPlayerEngine* playback = call.playback;
    SEglHost* host = call.host;
    CEglHandleMap& maps = playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.dpy());
    EGLSurface draw = maps.FindSurface(d, args.draw());
    EGLSurface read = maps.FindSurface(d, args.read());
    EGLContext context = maps.FindContext(d, args.ctx());
    // The context is noted only on success; after a failure the previous one is still current.
    if (GX_EGL(host, eglMakeCurrent)(d, draw, read, context) == EGL_TRUE)
        NoteEglContextCurrent(context);
    if (context == EGL_NO_CONTEXT)
        return kEglContinue;

    // The interval applies to the surface bound to the current context, so it can only be set
    // after make-current. CheckEglError stands first because it must report the make-current
    // itself, whether or not m_sync is set.
    if (CheckEglError(playback) && playback->m_sync)
        GX_EGL(host, eglSwapInterval)(d, 0);
    CheckEglError(playback);
    EGLint width = 0, height = 0;
    if (GX_EGL(host, eglQuerySurface)(d, read, EGL_WIDTH, &width) != EGL_TRUE)
        width = 0;
    CheckEglError(playback);
    if (GX_EGL(host, eglQuerySurface)(d, read, EGL_HEIGHT, &height) != EGL_TRUE)
        height = 0;
    CheckEglError(playback);
    FixSurfaceSize(width, height);
    int keep = -1, keepToo = -1;
    maps.SyncDrawableSize(&width, &height, &keep, &keepToo, &d);
    return kEglContinue;
}

EEglActionResult CopyBuffers()
{
    LogWarning("Not Implemented. Call using pixmap, skipping");
    return kEglReturnTrue;
}

EEglActionResult Initialize(SEglCallContext& call, u64 recordedDisplay)
{
    CEglHandleMap& maps = call.playback->m_eglMaps;
    GX_EGL(call.host, eglInitialize)(maps.FindDisplay(recordedDisplay), nullptr, nullptr);
    maps.SetEglInitialised(true);
    return kEglContinue;
}

// The recorded native display is only a key for the platform, which supplies a live one. The
// native handle is stored next to the EGL display, since creating a window later needs it through
// FindNativeDisplay.
EEglActionResult GetDisplay(SEglCallContext& call, u64 recordedNative, u64 recordedDisplay)
{
    CPlayerEngine* playback = call.playback;
    EGLNativeDisplayType native = playback->m_platform.GetOrCreateDisplay(recordedNative);
    EGLDisplay live = GX_EGL(call.host, eglGetDisplay)(native);
    playback->m_eglMaps.AddDisplay(recordedDisplay, live, native);
    return kEglContinue;
}

// Looks up the surface under its live display and swaps it. The window is fitted after the swap,
// so the finished frame is still shown at its own size.
EEglActionResult SwapBuffers(SEglCallContext& call, u64 recordedDisplay, u64 recordedSurface)
{
    CEglHandleMap& maps = call.playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(recordedDisplay);
    GX_EGL(call.host, eglSwapBuffers)(d, maps.FindSurface(d, recordedSurface));
    // In memory every frame starts with its own swap known; streamed, the frames
    // run on without a start of their own.
    if (Streaming(call.playback))
        FitWindowToStreamedFrame(call.playback, call.record->m_call);
    return kEglContinue;
}

// eglBindTexImage and eglReleaseTexImage take the same (display, surface, buffer).
template <typename Args, typename Fn>
EEglActionResult TexImage(SEglCallContext& call, const Args& args, Fn fn)
{
    CEglHandleMap& maps = call.playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.dpy());
    EGLSurface s = maps.FindSurface(d, args.surface());
    fn(d, s, static_cast<EGLint>(args.buffer()));
    return kEglContinue;
}

}  // namespace

EEglActionResult PlayEglMakeCurrent(SEglCallContext& call, const SEglArgs_eglMakeCurrent_v1& args)
{
    return MakeCurrent(call, args);
}

EEglActionResult PlayEglMakeCurrent(SEglCallContext& call, const SEglArgs_eglMakeCurrent_v2& args)
{
    return MakeCurrent(call, args);
}

EEglActionResult PlayEglCopyBuffers(SEglCallContext&, const SEglArgs_eglCopyBuffers_v1&) { return CopyBuffers(); }

EEglActionResult PlayEglCopyBuffers(SEglCallContext&, const SEglArgs_eglCopyBuffers_v6&) { return CopyBuffers(); }

// Creates the context with the config, share context and attributes of the record, then enters it
// in the maps. The error is read right here and handled by hand, as a second read through
// CheckEglError would find EGL_SUCCESS.
EEglActionResult PlayEglCreateContext(SEglCallContext& call, const SEglArgs_eglCreateContext& args)
{
    CPlayerEngine* playback = call.playback;
    SEglHost* host = call.host;
    CEglHandleMap& maps = playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.dpy());
    SEglAttribList& configList = args.attribListConfig();
    EGLConfig config = maps.MatchConfig(d, args.config(), configList.GetData(), configList.m_count);
    EGLContext share = maps.FindContext(d, args.shareContext());
    GX_EGL(host, eglInitialize)(d, nullptr, nullptr);
    maps.SetEglInitialised(true);
    CAttribArray attribs = EglAttribs(args.attribListContex());
    EGLContext context = GX_EGL(host, eglCreateContext)(d, config, share, attribs.GetData());
    EGLint error = GX_EGL(host, eglGetError)();
    playback->m_lastError = (u32)error;
    maps.AddContext(d, args.result(), context);
    NoteEglContextCreated(context, attribs.GetData());
    if (!playback->m_checkErrors || error == EGL_SUCCESS)
        return kEglReturnTrue;
    // The error was taken from the host above: report that one.
    LogMessage(FormatString("EGL Error Code: 0x%lx, Call= %s\n", (unsigned long)(u32)error,
                            playback->m_lastCallName)
                   .c_str());
    return kEglReturnFalse;
}

// The record holds no config attributes.
EEglActionResult PlayEglCreatePbufferSurface(SEglCallContext& call, const SEglArgs_eglCreatePbufferSurface& args)
{
    CEglHandleMap& maps = call.playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.dpy());
    EGLConfig config = maps.MatchConfig(d, args.config(), nullptr, 0);
    CAttribArray attribs = EglAttribs(args.attribList());
    EGLSurface surface = GX_EGL(call.host, eglCreatePbufferSurface)(d, config, attribs.GetData());
    maps.AddSurface(d, args.result(), surface);
    return kEglContinue;
}

EEglActionResult PlayEglCreatePixmapSurface(SEglCallContext&, const SEglArgs_eglCreatePixmapSurface&)
{
    LogWarning("Pixmaps not supported in playback");
    return kEglReturnTrue;
}

EEglActionResult PlayEglDestroyContext(SEglCallContext& call, const SEglArgs_eglDestroyContext& args)
{
    CEglHandleMap& maps = call.playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.dpy());
    u64 recorded = args.ctx();
    // The live handle has to be looked up before RemoveContext drops the entry.
    GX_EGL(call.host, eglDestroyContext)(d, maps.FindContext(d, recorded));
    maps.RemoveContext(d, recorded);
    return kEglContinue;
}

EEglActionResult PlayEglDestroySurface(SEglCallContext& call, const SEglArgs_eglDestroySurface& args)
{
    CEglHandleMap& maps = call.playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.dpy());
    u64 recorded = args.surface();
    GX_EGL(call.host, eglDestroySurface)(d, maps.FindSurface(d, recorded));
    maps.RemoveSurface(d, recorded);
    return kEglContinue;
}

EEglActionResult PlayEglGetDisplay(SEglCallContext& call, const SEglArgs_eglGetDisplay_v1& args)
{
    return GetDisplay(call, args.displayId(), args.result());
}

EEglActionResult PlayEglGetDisplay(SEglCallContext& call, const SEglArgs_eglGetDisplay_v6& args)
{
    return GetDisplay(call, args.nativeDisplayType(), args.result());
}

EEglActionResult PlayEglInitialize(SEglCallContext& call, const SEglArgs_eglInitialize_v6& args)
{
    return Initialize(call, args.dpy());
}

EEglActionResult PlayEglInitialize(SEglCallContext& call, const SEglArgs_eglInitialize_v7& args)
{
    return Initialize(call, args.dpy());
}

// Makes no host call: the record's own answer serves to correct a stored window size.
EEglActionResult PlayEglQuerySurface(SEglCallContext& call, const SEglArgs_eglQuerySurface& args)
{
    FixRecordedWindowSize(call.playback, args);
    return kEglContinue;
}

EEglActionResult PlayEglSwapBuffers(SEglCallContext& call, const SEglArgs_eglSwapBuffers_v1& args)
{
    return SwapBuffers(call, args.dpy(), args.surface());
}

EEglActionResult PlayEglSwapBuffers(SEglCallContext& call, const SEglArgs_eglSwapBuffers_v6& args)
{
    return SwapBuffers(call, args.dpy(), args.surface());
}

EEglActionResult PlayEglSwapBuffers(SEglCallContext& call, const SEglArgs_eglSwapBuffers_v9& args)
{
    return SwapBuffers(call, args.dpy(), args.surface());
}

EEglActionResult PlayEglSwapBuffers(SEglCallContext& call, const SEglArgs_eglSwapBuffers_v10& args)
{
    return SwapBuffers(call, args.dpy(), args.surface());
}

// Ends the display and what the maps hold for it. The live handle is looked up first, because the
// host and ClearDisplayObjects need it and ForgetDisplay takes away the way to find it.
EEglActionResult PlayEglTerminate(SEglCallContext& call, const SEglArgs_eglTerminate& args)
{
    CEglHandleMap& maps = call.playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.dpy());
    GX_EGL(call.host, eglTerminate)(d);
    maps.ClearDisplayObjects(d);
    maps.ForgetDisplay(args.dpy());
    maps.SetEglInitialised(false);
    NoteEglContextCurrent(EGL_NO_CONTEXT);
    // Objects of the ended contexts are gone, so the ES 1 and ES 2 object maps are reset along
    // with the noted context.
    CEs2ObjectMaps::Reset();
    CEs1ObjectMaps::Reset();
    return kEglContinue;
}

EEglActionResult PlayEglWaitGL(SEglCallContext& call, const SEglArgs_eglWaitGL&)
{
    GX_EGL(call.host, eglWaitGL)();
    return kEglContinue;
}

EEglActionResult PlayEglWaitNative(SEglCallContext& call, const SEglArgs_eglWaitNative&)
{
    GX_EGL(call.host, eglWaitNative)(EGL_CORE_NATIVE_ENGINE);
    return kEglReturnTrue;
}

EEglActionResult PlayEglBindTexImage(SEglCallContext& call, const SEglArgs_eglBindTexImage& args)
{
    return TexImage(call, args, GX_EGL(call.host, eglBindTexImage));
}

EEglActionResult PlayEglReleaseTexImage(SEglCallContext& call, const SEglArgs_eglReleaseTexImage& args)
{
    return TexImage(call, args, GX_EGL(call.host, eglReleaseTexImage));
}

EEglActionResult PlayEglSurfaceAttrib(SEglCallContext& call, const SEglArgs_eglSurfaceAttrib& args)
{
    CEglHandleMap& maps = call.playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.dpy());
    GX_EGL(call.host, eglSurfaceAttrib)(d, maps.FindSurface(d, args.surface()), static_cast<EGLint>(args.attribute()),
                                        static_cast<EGLint>(args.value()));
    return kEglContinue;
}

// Under --sync the player sets the interval itself at make-current.
EEglActionResult PlayEglSwapInterval(SEglCallContext& call, const SEglArgs_eglSwapInterval& args)
{
    if (!call.playback->m_sync)
        GX_EGL(call.host, eglSwapInterval)(call.playback->m_eglMaps.FindDisplay(args.dpy()), args.interval());
    return kEglContinue;
}

EEglActionResult PlayEglBindAPI(SEglCallContext& call, const SEglArgs_eglBindAPI& args)
{
    GX_EGL(call.host, eglBindAPI)(args.api());
    return kEglContinue;
}

// The surface is neither made nor entered in the maps, so its recorded handle gets no live
// counterpart here.
EEglActionResult PlayEglCreatePbufferFromClientBuffer(SEglCallContext&,
                                                     const SEglArgs_eglCreatePbufferFromClientBuffer&)
{
    LogWarning("Pbuffers not supported in playback (client)");
    return kEglReturnTrue;
}

EEglActionResult PlayEglReleaseThread(SEglCallContext& call, const SEglArgs_eglReleaseThread&)
{
    GX_EGL(call.host, eglReleaseThread)();
    return kEglContinue;
}

EEglActionResult PlayEglWaitClient(SEglCallContext& call, const SEglArgs_eglWaitClient&)
{
    GX_EGL(call.host, eglWaitClient)();
    return kEglContinue;
}

bool CheckEglError(CPlayerEngine* playback)
{
    // eglGetError resets the error as it returns it, so a failure is reported once and m_lastError
    // is where it remains.
    EGLint error = GX_EGL(GetEglHost(), eglGetError)();
    playback->m_lastError = (u32)error;
    if (error == EGL_SUCCESS)
        return true;
    LogMessage(FormatString("EGL Error Code: 0x%lx, Call= %s\n", (unsigned long)(u32)error,
                            playback->m_lastCallName)
                   .c_str());
    return false;
}

// Tests the record before touching the host: without call info, with an unplayed ID or without an
// action the result is false. After that the action and the error check decide.
bool PlayEglCall(CPlayerEngine* playback, CCallRecord* record, bool /*android*/)
{
    CApiCall* call = record->m_call;
    CGenCallInfo* info = record->GetCallInfo();
    if (!info)
        return false;
    // A call that failed while recording is skipped and counts as played, since running it could
    // succeed here and leave state the application never had.
    if (TintType<1>* recordedError = dynamic_cast<TintType<1>*>(info->GetError())) {
        if (recordedError->GetValue() != EGL_SUCCESS)
            return true;
    }
    const u16 id = call->m_id;
    // ID 1100 belongs to the family range 1001-1200 but not to the played range 1001-1034, so it
    // ends here with false.
    if (!g_eglFamily.played.Holds(id)) {
        LogMessage("EGL Unknown call");
        return false;
    }
    // Named whatever the error-check byte says: make-current and window-surface
    // creation report host errors in any case, and must not quote an older call.
    CPlayerEngine::SetLastCallName(playback, call->GetName());

    EglAction action = FindEglAction(id);
    if (!action)
        return false;
    SEglCallContext context = {playback, record, GetEglHost()};
    // The check is passed as a function so that FinishAction can run it after the action; actions
    // that consumed the error themselves return kEglReturnTrue or kEglReturnFalse instead of
    // kEglContinue. With m_checkErrors off it yields true without reading the host's error.
    return FinishAction(action(context), [playback] { return !playback->m_checkErrors || CheckEglError(playback); });
}
