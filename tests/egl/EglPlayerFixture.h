/*
 * Swaps the process's host EGL table for the fake library's functions while a test runs, and puts
 * the saved pointers back afterwards. One macro list of entry points drives the saving, the
 * patching and the restoring, so the three always cover the same set. A test scripts the fake with
 * Script, runs records with Play, then compares the log, the captured output and the handle maps.
 * The host table, the maps and the window counters outlive a test object, so SetUp and TearDown
 * have to reset them.
 */
#pragma once
// Plays EGL records in this process through PlayEglCall, on the fake EGL
// library (its entry points put into the host table) and a native window layer
// that hands out made-up windows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EglCallReading.h"
#include "core/NativePlatform.h"
#include "core/Playback.h"
#include "core/TraceModel.h"
#include "gl/EglHost.h"
#include "egl/EglPlayer.h"
#include "support/EglRecords.h"
#include "support/FakeGl.h"

namespace eglplayer {

// The entry points of the host table, by name.
#define GX_EGL_ENTRY_POINTS(X)                                                                               \
    X(eglChooseConfig) X(eglCopyBuffers) X(eglCreateContext) X(eglCreatePbufferSurface)                       \
    X(eglCreatePixmapSurface) X(eglCreateWindowSurface) X(eglDestroyContext) X(eglDestroySurface)             \
    X(eglGetConfigAttrib) X(eglGetConfigs) X(eglGetCurrentContext) X(eglGetCurrentDisplay)                   \
    X(eglGetCurrentSurface) X(eglGetDisplay) X(eglGetError) X(eglGetProcAddress) X(eglInitialize)            \
    X(eglMakeCurrent) X(eglQueryContext) X(eglQueryString) X(eglQuerySurface) X(eglSwapBuffers)              \
    X(eglTerminate) X(eglWaitGL) X(eglWaitNative) X(eglBindTexImage) X(eglReleaseTexImage)                   \
    X(eglSurfaceAttrib) X(eglSwapInterval) X(eglBindAPI) X(eglCreatePbufferFromClientBuffer) X(eglQueryAPI)  \
    X(eglReleaseThread) X(eglWaitClient)

struct SDrawable
{
    // Passing -1 makes SyncDrawableSize hand back the stored value instead of replacing it, so a
    // default SDrawable works as a pure read.
    int surfaceWidth = -1, surfaceHeight = -1, windowWidth = -1, windowHeight = -1;
    EGLDisplay display = EGL_NO_DISPLAY;
};

inline SDrawable ReadDrawable()
{
    SDrawable d;
    CEglHandleMap().SyncDrawableSize(&d.surfaceWidth, &d.surfaceHeight, &d.windowWidth, &d.windowHeight,
                                     &d.display);
    return d;
}

// Stores a live surface size, leaving the rest of the record.
inline void SyncDrawableSizeTo(int width, int height)
{
    // Left at the read-only values, so the stored window size and display survive while the
    // surface size is replaced.
    int windowWidth = -1, windowHeight = -1;
    EGLDisplay display = EGL_NO_DISPLAY;
    CEglHandleMap().SyncDrawableSize(&width, &height, &windowWidth, &windowHeight, &display);
}

// The live handles the fake gives its first display, surface and context.
inline EGLDisplay FakeDisplay(int n = 1) { return (EGLDisplay)(uintptr_t)(0x10000 + n); }

class EglPlayerTest : public ::testing::Test
{
protected:
    // Static because the platform callbacks are plain function pointers and carry no pointer to
    // the test.
    static inline int s_windowsCreated = 0;
    static inline bool s_windowFails = false;

    static EGLNativeDisplayType CreateDisplay() { return (EGLNativeDisplayType)0; }
    static EGLNativeWindowType CreateWindow(int, int, const char*, EGLNativeDisplayType)
    {
        // Counts failed attempts too. The first window after SetUp is 0x9000 + 1 = 0x9001, the
        // value to expect in the fake's log.
        ++s_windowsCreated;
        return s_windowFails ? 0 : (EGLNativeWindowType)(0x9000 + s_windowsCreated);
    }
    static void DestroyWindow(EGLNativeWindowType, EGLNativeDisplayType) {}
    static bool ProcessEvents(EGLNativeWindowType, EGLNativeDisplayType) { return true; }

    void SetUp() override
    {
        ASSERT_TRUE(m_libs.Loaded());
        setenv("GX_FAKEGL_LOG", m_dir.File("log").c_str(), 1);
        setenv("GX_FAKEGL_SCRIPT", m_dir.File("script").c_str(), 1);
        Script(FakeGlScript());
        m_host = GetEglHost();
        // Must come before the patching; otherwise TearDown would put the fake's own functions
        // back.
        Save(*m_host);
#define GX_PATCH(name) m_host->name = FakeGlLibs::Sym<decltype(m_host->name)>(m_libs.Egl(), #name);
        GX_EGL_ENTRY_POINTS(GX_PATCH)
#undef GX_PATCH
        m_playback.reset(new CPlayback());
        // Set before anything is played, so window records reach the stubs above.
        m_playback->m_platform.CreateDisplay = CreateDisplay;
        m_playback->m_platform.CreateWindow = CreateWindow;
        m_playback->m_platform.DestroyWindow = DestroyWindow;
        m_playback->m_platform.ProcessEvents = ProcessEvents;
        s_windowsCreated = 0;
        s_windowFails = false;
    }

    void TearDown() override
    {
        // The maps are process-wide: leave them as the next test expects them.
        CEglHandleMap maps;
        // The recorded display IDs the tests on this fixture use. A test with another ID must add
        // it here, or its handles stay mapped for the next test.
        for (u64 display : {1u, 5u})
            maps.ForgetDisplay(display);
        maps.SetEglInitialised(false);
        // The same rule holds for recorded window IDs. Windows go before the display they were
        // made on.
        for (u64 window : {0x77u, 0x78u})
            m_playback->m_platform.DestroyWindowFor(window);
        m_playback->m_platform.DestroyDisplayFor(0);
        m_records.clear();
        m_readers.clear();
        m_playback.reset();
#define GX_RESTORE(name) m_host->name = m_saved.name;
        GX_EGL_ENTRY_POINTS(GX_RESTORE)
#undef GX_RESTORE
    }

    // Replaces the fake's script and counters (and its log).
    void Script(const FakeGlScript& script)
    {
        script.WriteFile(m_dir.File("script"));
        // Emptying the log lets a test play its setup first, call Script, and then check only the
        // calls made after it.
        WriteFileText(m_dir.File("log"), "");
        m_libs.Reset();
    }

    // Plays every record of calls in order; stdout goes to m_out. The records
    // stay alive until the test ends.
    std::vector<bool> Play(EglRecords& calls)
    {
        // Each Play reads its own trace from record 0, but the playback and the maps carry on, so
        // a later Play can use handles mapped by an earlier one.
        m_readers.emplace_back(new EglRecordReader(calls.Writer()));
        EglRecordReader& reader = *m_readers.back();
        EXPECT_TRUE(reader.IsOpen());
        std::vector<bool> results;
        testing::internal::CaptureStdout();
        try {
            for (size_t n = 0; n < calls.Count(); ++n) {
                m_records.emplace_back(new CCallRecord(reader.Read(n).release()));
                results.push_back(PlayEglCall(m_playback.get(), m_records.back().get(), false));
            }
        } catch (...) {
            // The capture has to end on an exception as well, since gtest allows one stdout
            // capture at a time. Tests that expect the throw can then still read m_out.
            m_out = testing::internal::GetCapturedStdout();
            throw;
        }
        m_out = testing::internal::GetCapturedStdout();
        return results;
    }

    // Reads the file again at each call, so a returned log does not grow with later plays.
    FakeGlLog Log() const { return FakeGlLog::Load(m_dir.File("log")); }
    CEglHandleMap& Maps() { return m_playback->m_eglMaps; }

    TempDir m_dir;
    FakeGlLibs m_libs;
    SEglHost* m_host = nullptr;
    std::unique_ptr<CPlayback> m_playback;
    std::vector<std::unique_ptr<EglRecordReader>> m_readers;
    std::vector<std::unique_ptr<CCallRecord>> m_records;
    std::string m_out;

private:
    struct SSaved
    {
// Takes each slot's type from SEglHost, so a changed signature there needs no edit here.
#define GX_SLOT(name) decltype(SEglHost::name) name = nullptr;
        GX_EGL_ENTRY_POINTS(GX_SLOT)
#undef GX_SLOT
    };
    SSaved m_saved;
    void Save(const SEglHost& host)
    {
#define GX_COPY(name) m_saved.name = host.name;
        GX_EGL_ENTRY_POINTS(GX_COPY)
#undef GX_COPY
    }
};

}  // namespace eglplayer
