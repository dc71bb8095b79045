// libFuzzer target over the players: each input is loaded as a trace file and
// played through every family's player on the checking fake driver
// (GX_FAKEGL_CHECK: it reads all that it is handed and stops the process on
// what would hurt a real driver), three ways: every frame in memory, streamed
// through the read window, and a few frames sought after a restore of their
// tracked state. Windows are stand-ins: no display is needed.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "core/AdvancedPlaybackInterface.h"
#include "core/HostConfig.h"
#include "core/MemoryManager.h"
#include "core/NativePlatform.h"
#include "core/PlaybackInterface.h"
#include "core/TraceModel.h"
#include "gl/Es1ObjectMaps.h"
#include "gl/Es2ObjectMaps.h"

namespace {

CFuzzInput g_input;
unsigned long g_windows = 0;
typedef void (*ResetFn)();
ResetFn g_fakeResets[3] = {nullptr, nullptr, nullptr};

EGLNativeDisplayType StandInDisplay() { return (EGLNativeDisplayType)0; }
EGLNativeWindowType StandInWindow(int, int, const char*, EGLNativeDisplayType)
{
    return (EGLNativeWindowType)++g_windows;
}
void StandInDestroy(EGLNativeWindowType, EGLNativeDisplayType) {}
bool StandInEvents(EGLNativeWindowType, EGLNativeDisplayType) { return true; }

std::string FakeLibrary(const char* name) { return std::string(GX_FAKEGL_DIR) + "/" + name; }

// What one input left behind: the players' name maps and the fakes' state.
void ResetPlayersAndDriver()
{
    CEs2ObjectMaps::Reset();
    CEs1ObjectMaps::Reset();
    for (ResetFn reset : g_fakeResets) {
        if (reset)
            reset();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("GX_FAKEGL_CHECK", "1", 1);
    unsetenv("GX_FAKEGL_LOG");
    unsetenv("GX_FAKEGL_SCRIPT");

    CHostConfig* config = CHostConfig::GetInstance();
    config->m_eglPath = FakeLibrary("libEGL.so.1").c_str();
    config->m_es1Path = FakeLibrary("libGLESv1_CM.so.1").c_str();
    config->m_es2Path = FakeLibrary("libGLESv2.so.2").c_str();
    const char* libraries[3] = {"libEGL.so.1", "libGLESv2.so.2", "libGLESv1_CM.so.1"};
    for (int i = 0; i < 3; ++i) {
        void* lib = dlopen(FakeLibrary(libraries[i]).c_str(), RTLD_NOW);
        if (!lib) {
            fprintf(stderr, "play_fuzz: cannot load %s: %s\n", libraries[i], dlerror());
            return 1;
        }
        g_fakeResets[i] = reinterpret_cast<ResetFn>(dlsym(lib, "GxFakeReset"));
    }

    CNativePlatform standIns;
    standIns.CreateDisplay = StandInDisplay;
    standIns.CreateWindow = StandInWindow;
    standIns.DestroyWindow = StandInDestroy;
    standIns.ProcessEvents = StandInEvents;
    CNativePlatform::SetDefaults(standIns);
    return g_input.Open() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!g_input.Write(data, size))
        return 0;
    const char* path = g_input.Path();
    const u32 window = CFuzzInput::Window(data, size);

    try {
        MemoryManager::Instance().Allocate(window);
        {
            PlaybackInterface playback;
            if (playback.Load(path, true))
                playback.Play();
        }
        ResetPlayersAndDriver();

        MemoryManager::Instance().Allocate(window);
        {
            PlaybackInterface playback;
            if (playback.Load(path, false))
                playback.Play();
        }
        ResetPlayersAndDriver();

        MemoryManager::Instance().Allocate(window);
        {
            AdvancedPlaybackInterface playback;
            if (playback.LoadTrace(path, true)) {
                CTraceModel* model = playback.GetTrace();
                const u32 frames = model ? model->GetFrameCount() : 0;
                if (frames > 0) {
                    // The last frame, then the first, then one the input picks: each
                    // restore starts from what the one before left.
                    const u32 picked = 1 + (size ? data[0] : 0u) % frames;
                    for (u32 frame : {frames, 1u, picked})
                        playback.AnalyseFrame(frame);
                }
            }
        }
        ResetPlayersAndDriver();
    } catch (...) {
        // A load that throws past the front ends is reported by them; nothing
        // of it is a finding unless the sanitizers or the fake say so.
        ResetPlayersAndDriver();
    }
    return 0;
}
