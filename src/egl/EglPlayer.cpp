#include "egl/EglPlayer.h"

#include <stdexcept>
#include <vector>

#include "core/CallRanges.h"
#include "core/DulmString.h"
#include "core/Log.h"
#include "core/Playback.h"
#include "core/TraceModel.h"
#include "egl/EglHost.h"
#include "gles1/Es1ObjectMaps.h"
#include "gles2/Es2ObjectMaps.h"
#include "model/ApiCall.h"
#include "model/CallArgs.h"
#include "model/CallInfo.h"
#include "model/EglDescriptors.h"
#include "state/AttribArray.h"

namespace {

// The recorded arguments of one EGL call, with the handle and list readings
// the actions share.
class CEglArgs : public CCallArgs
{
public:
    explicit CEglArgs(CGenCallInfo* info) : CCallArgs(info) {}

    // Recorded handles become map keys by zero extension.
    u64 Handle(size_t k) const { return (u64)Get<TuintType<6>>(k).GetValue(); }
    u64 Surface(size_t k) const { return (u64)Get<TuintType<7>>(k).GetValue(); }
    u64 Context(size_t k) const { return (u64)Get<TuintType<5>>(k).GetValue(); }
    u64 Config(size_t k) const { return (u64)Get<TuintType<4>>(k).GetValue(); }
    EGLint Int(size_t k) const { return (EGLint)Get<TintType<1>>(k).GetValue(); }

    // A bounded, terminated copy of a recorded attribute list; empty when none was recorded.
    CAttribArray List(size_t k) const
    {
        SEglAttribList& list = Get<SEglAttribList>(k);
        return CAttribArray(list.GetData(), list.m_count);
    }
};

// A table slot the library lacked would be a call through null: stop the
// playback with a message instead.
template <typename F>
F Need(F entry, const char* name)
{
    if (!entry) {
        LogError(FormatString("%s is missing from the host EGL library", name).c_str());
        throw "Missing EGL entry point";
    }
    return entry;
}
#define GX_EGL(host, fn) Need((host)->fn, #fn)

// The host reports a 1x1 surface for windows it sizes itself.
void FixSurfaceSize(EGLint& width, EGLint& height)
{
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

// The recorded context, display or surface that a creating call returned.
u64 ReturnedHandle(CGenCallInfo* info)
{
    SApiTypeBase* value = info->GetReturn();
    if (TuintType<5>* context = dynamic_cast<TuintType<5>*>(value))
        return (u64)context->GetValue();
    if (TuintType<6>* display = dynamic_cast<TuintType<6>*>(value))
        return (u64)display->GetValue();
    if (TuintType<7>* surface = dynamic_cast<TuintType<7>*>(value))
        return (u64)surface->GetValue();
    throw std::logic_error("EGL call without a recorded handle");
}

bool ClosingCheck(CPlayback* playback) { return playback->m_checkErrors ? CheckEglError(playback) : true; }

bool CreateWindowSurface(CPlayback* playback, SEglHost* host, const CEglArgs& args, u64 recordedSurface, u16 id)
{
    CEglHandleMap& maps = playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.Handle(0));
    GX_EGL(host, eglInitialize)(d, nullptr, nullptr);
    maps.SetEglInitialised(true);
    if (maps.FindSurface(d, recordedSurface) != EGL_NO_SURFACE)
        return true;

    SEglAttribList& configList = args.Get<SEglAttribList>(4);
    EGLConfig config = maps.MatchConfig(d, args.Config(1), configList.GetData(), configList.m_count);
    SEglNativeWindowDesc desc = args.Get<SEglNativeWindowDesc>(2);
    EGLNativeWindowType window = playback->m_platform.GetOrCreateWindow(desc, maps.FindNativeDisplay(d));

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
    return true;
}

bool MakeCurrent(CPlayback* playback, SEglHost* host, const CEglArgs& args)
{
    CEglHandleMap& maps = playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.Handle(0));
    EGLSurface draw = maps.FindSurface(d, args.Surface(1));
    EGLSurface read = maps.FindSurface(d, args.Surface(2));
    EGLContext context = maps.FindContext(d, args.Context(3));
    GX_EGL(host, eglMakeCurrent)(d, draw, read, context);
    if (context == EGL_NO_CONTEXT)
        return ClosingCheck(playback);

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
    return ClosingCheck(playback);
}

// Some recorders saw a 1-pixel window; the application's own size query of
// that window tells the real size.
void FixRecordedWindowSize(CPlayback* playback, const CEglArgs& args)
{
    CEglHandleMap& maps = playback->m_eglMaps;
    EGLDisplay d = maps.FindDisplay(args.Handle(0));
    int surfaceWidth = -1, surfaceHeight = -1, windowWidth = -1, windowHeight = -1;
    EGLDisplay stored = EGL_NO_DISPLAY;
    maps.SyncDrawableSize(&surfaceWidth, &surfaceHeight, &windowWidth, &windowHeight, &stored);
    if (stored != d)
        return;
    if (windowWidth != 1 && windowHeight != 1)
        return;
    SArrayPtr<TEGLintEnum, 1, 1>& value = args.Get<SArrayPtr<TEGLintEnum, 1, 1>>(3);
    const int* recorded = value.GetData();
    if (!recorded)
        return;
    LogMessage("Invalid Screen Size (Android bug). Fixing...");
    EGLint attribute = args.Int(2);
    if (attribute == EGL_WIDTH)
        windowWidth = recorded[0];
    else if (attribute == EGL_HEIGHT)
        windowHeight = recorded[0];
    surfaceWidth = -1;
    surfaceHeight = -1;
    maps.SyncDrawableSize(&surfaceWidth, &surfaceHeight, &windowWidth, &windowHeight, &stored);
}

}  // namespace

bool CheckEglError(CPlayback* playback)
{
    EGLint error = GX_EGL(GetEglHost(), eglGetError)();
    playback->m_lastError = (u32)error;
    if (error == EGL_SUCCESS)
        return true;
    LogMessage(FormatString("EGL Error Code: 0x%lx, Call= %s\n", (unsigned long)(u32)error,
                            playback->m_lastCallName.c_str())
                   .c_str());
    return false;
}

bool PlayEglCall(CPlayback* playback, CCallRecord* record, bool /*android*/)
{
    CApiCall* call = record->m_call;
    CGenCallInfo* info = record->GetCallInfo();
    if (!info)
        return false;
    if (TintType<1>* recordedError = dynamic_cast<TintType<1>*>(info->GetError())) {
        if (recordedError->GetValue() != EGL_SUCCESS)
            return true;
    }
    const u16 id = call->m_id;
    if (!GxCallIds::kEglPlayed.Holds(id)) {
        LogMessage("EGL Unknown call");
        return false;
    }
    // Named whatever the error-check byte says: make-current and window-surface
    // creation report host errors in any case, and must not quote an older call.
    CPlayback::SetLastCallName(playback, call->GetName());

    SEglHost* host = GetEglHost();
    CEglHandleMap& maps = playback->m_eglMaps;
    const CEglArgs args(info);
    auto display = [&]() { return maps.FindDisplay(args.Handle(0)); };
    auto recordedReturn = [&]() { return ReturnedHandle(info); };

    switch (id) {
    case 1001:  // eglChooseConfig: configs are matched where they are used
        return ClosingCheck(playback);
    case 1002:
        LogWarning("Not Implemented. Call using pixmap, skipping");
        return true;
    case 1003: {  // eglCreateContext
        EGLDisplay d = display();
        SEglAttribList& configList = args.Get<SEglAttribList>(4);
        EGLConfig config = maps.MatchConfig(d, args.Config(1), configList.GetData(), configList.m_count);
        EGLContext share = maps.FindContext(d, args.Context(2));
        GX_EGL(host, eglInitialize)(d, nullptr, nullptr);
        maps.SetEglInitialised(true);
        CAttribArray attribs = args.List(3);
        EGLContext context = GX_EGL(host, eglCreateContext)(d, config, share, attribs.GetData());
        EGLint error = GX_EGL(host, eglGetError)();
        playback->m_lastError = (u32)error;
        maps.AddContext(d, recordedReturn(), context);
        if (!playback->m_checkErrors || error == EGL_SUCCESS)
            return true;
        // The error was taken from the host above: report that one.
        LogMessage(FormatString("EGL Error Code: 0x%lx, Call= %s\n", (unsigned long)(u32)error,
                                playback->m_lastCallName.c_str())
                       .c_str());
        return false;
    }
    case 1004: {  // eglCreatePbufferSurface: the record holds no config attributes
        EGLDisplay d = display();
        EGLConfig config = maps.MatchConfig(d, args.Config(1), nullptr, 0);
        CAttribArray attribs = args.List(2);
        EGLSurface surface = GX_EGL(host, eglCreatePbufferSurface)(d, config, attribs.GetData());
        maps.AddSurface(d, recordedReturn(), surface);
        return ClosingCheck(playback);
    }
    case 1005:
        LogWarning("Pixmaps not supported in playback");
        return true;
    case 1006:
        return CreateWindowSurface(playback, host, args, recordedReturn(), id);
    case 1007: {
        EGLDisplay d = display();
        u64 recorded = args.Context(1);
        GX_EGL(host, eglDestroyContext)(d, maps.FindContext(d, recorded));
        maps.RemoveContext(d, recorded);
        return ClosingCheck(playback);
    }
    case 1008: {
        EGLDisplay d = display();
        u64 recorded = args.Surface(1);
        GX_EGL(host, eglDestroySurface)(d, maps.FindSurface(d, recorded));
        maps.RemoveSurface(d, recorded);
        return ClosingCheck(playback);
    }
    case 1009:
    case 1010:
    case 1011:
    case 1012:
    case 1013:
        return true;
    case 1014: {  // eglGetDisplay
        u64 recordedNative = (u64)args.Get<TuintType<9>>(0).GetValue();
        EGLNativeDisplayType native = playback->m_platform.GetOrCreateDisplay(recordedNative);
        EGLDisplay live = GX_EGL(host, eglGetDisplay)(native);
        maps.AddDisplay(recordedReturn(), live, native);
        return ClosingCheck(playback);
    }
    case 1015:
    case 1016:
        return true;
    case 1017:
        GX_EGL(host, eglInitialize)(display(), nullptr, nullptr);
        maps.SetEglInitialised(true);
        return ClosingCheck(playback);
    case 1018:
        return MakeCurrent(playback, host, args);
    case 1019:
    case 1020:
        return ClosingCheck(playback);
    case 1021:
        FixRecordedWindowSize(playback, args);
        return ClosingCheck(playback);
    case 1022: {
        EGLDisplay d = display();
        GX_EGL(host, eglSwapBuffers)(d, maps.FindSurface(d, args.Surface(1)));
        return ClosingCheck(playback);
    }
    case 1023: {
        EGLDisplay d = display();
        GX_EGL(host, eglTerminate)(d);
        maps.ClearDisplayObjects(d);
        maps.ForgetDisplay(args.Handle(0));
        maps.SetEglInitialised(false);
        CEs2ObjectMaps::Reset();
        CEs1ObjectMaps::Reset();
        return ClosingCheck(playback);
    }
    case 1024:
        GX_EGL(host, eglWaitGL)();
        return ClosingCheck(playback);
    case 1025:
        GX_EGL(host, eglWaitNative)(EGL_CORE_NATIVE_ENGINE);
        return true;
    case 1026:
    case 1027: {
        EGLDisplay d = display();
        EGLSurface s = maps.FindSurface(d, args.Surface(1));
        if (id == 1026)
            GX_EGL(host, eglBindTexImage)(d, s, args.Int(2));
        else
            GX_EGL(host, eglReleaseTexImage)(d, s, args.Int(2));
        return ClosingCheck(playback);
    }
    case 1028: {
        EGLDisplay d = display();
        GX_EGL(host, eglSurfaceAttrib)(d, maps.FindSurface(d, args.Surface(1)), args.Int(2), args.Int(3));
        return ClosingCheck(playback);
    }
    case 1029:  // under --sync the player sets the interval itself at make-current
        if (!playback->m_sync)
            GX_EGL(host, eglSwapInterval)(display(), args.Int(1));
        return ClosingCheck(playback);
    case 1030:
        GX_EGL(host, eglBindAPI)((EGLenum)args.Get<TuintType<3>>(0).GetValue());
        return ClosingCheck(playback);
    case 1031:
        LogWarning("Pbuffers not supported in playback (client)");
        return true;
    case 1032:
        return true;
    case 1033:
        GX_EGL(host, eglReleaseThread)();
        return ClosingCheck(playback);
    default:  // 1034
        GX_EGL(host, eglWaitClient)();
        return ClosingCheck(playback);
    }
}
