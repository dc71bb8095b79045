/*
 * Checks how RestoreEglState turns one recorded EGL state into another by reading the calls that a
 * logging fake of the EGL library received. The fixture saves the process's EGL table, points it
 * at the fake and puts it back afterwards. Tests that need live objects first restore from an
 * empty state, which fills the handle maps, then restore a second state over it and examine the
 * log of that second run alone. Recorded handles are looked up in the maps to get the live handles
 * that the log should show.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/EglHandleMap.h"
#include "core/NativePlatform.h"
#include "egl/EglRestore.h"
#include "gl/EglHost.h"
#include "state/EglAnalysisState.h"
#include "support/FakeGl.h"
#include "support/Process.h"

namespace {

const i32 kNone = 0x3038;
const i32 kConfigAttribs[] = {EGL_RED_SIZE, 8, EGL_DEPTH_SIZE, 24, kNone};
// Counts words, not pairs: two pairs and the terminator make 5.
const u32 kConfigCount = 5;
const u32 kEs = 0x30A0;  // EGL_OPENGL_ES_API

// One list expanded four times, to declare, save, swap and restore the pointers, so a name added
// here takes part in all four steps. A function left out would keep calling whatever library the
// table opened.
#define GX_EGL_ENTRY_POINTS(X)                                                                                     \
    X(eglChooseConfig) X(eglCopyBuffers) X(eglCreateContext) X(eglCreatePbufferSurface) X(eglCreatePixmapSurface)  \
    X(eglCreateWindowSurface) X(eglDestroyContext) X(eglDestroySurface) X(eglGetConfigAttrib) X(eglGetConfigs)     \
    X(eglGetCurrentContext) X(eglGetCurrentDisplay) X(eglGetCurrentSurface) X(eglGetDisplay) X(eglGetError)        \
    X(eglGetProcAddress) X(eglInitialize) X(eglMakeCurrent) X(eglQueryContext) X(eglQueryString)                   \
    X(eglQuerySurface) X(eglSwapBuffers) X(eglTerminate) X(eglWaitGL) X(eglWaitNative) X(eglBindTexImage)          \
    X(eglReleaseTexImage) X(eglSurfaceAttrib) X(eglSwapInterval) X(eglBindAPI)                                     \
    X(eglCreatePbufferFromClientBuffer) X(eglQueryAPI) X(eglReleaseThread) X(eglWaitClient)

// The process's EGL table pointed at the logging fake for one test, whatever
// library the table opened; the native layer's maps are seeded so that no X
// server is needed.
class EglRestoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_libs.Loaded());
        // The log and script paths and an empty script are in place before Reset; WriteScript
        // keeps the same order.
        setenv("GX_FAKEGL_LOG", m_tmp.File("log").c_str(), 1);
        setenv("GX_FAKEGL_SCRIPT", m_tmp.File("script").c_str(), 1);
        WriteFileText(m_tmp.File("script"), "");
        m_libs.Reset();
        m_host = GetEglHost();
// The originals must be saved before the swap below overwrites them, since TearDown has no other
// source for them.
#define GX_SAVE(name) m_saved.name = m_host->name;
        GX_EGL_ENTRY_POINTS(GX_SAVE)
#undef GX_SAVE
#define GX_SWAP(name) m_host->name = FakeGlLibs::Sym<decltype(m_host->name)>(m_libs.Egl(), #name);
        GX_EGL_ENTRY_POINTS(GX_SWAP)
#undef GX_SWAP
        // Fresh recorded handles per test: the maps are process-wide.
        static u32 serial = 0;
        // The first test gets base 0x100000 and the second 0x200000, so in the first test
        // Display(1) is 0x1000D1 and Surface(1) is 0x100051. The small ordinals used here add less
        // than 0x100, which keeps the ranges of different tests apart.
        m_base = 0x100000u * ++serial;
        m_native = m_base + 0x9;
        *g_nativeDisplays.GetOrInsert(m_native) = (EGLNativeDisplayType)0;
        *g_nativeWindows.GetOrInsert(Window(1)) = (EGLNativeWindowType)0x7701;
        *g_nativeWindows.GetOrInsert(Window(2)) = (EGLNativeWindowType)0x7702;
    }
    // Clears this test's entries from the shared maps, then puts the saved entry points back. Both
    // displays are named whether or not the test used the second, so no test has to clean up after
    // itself.
    void TearDown() override
    {
        for (u32 d : {Display(1), Display(2)})
            m_maps.ForgetDisplay(d);
        g_nativeDisplays.Erase(m_native);
        g_nativeWindows.Erase(Window(1));
        g_nativeWindows.Erase(Window(2));
#define GX_RESTORE(name) m_host->name = m_saved.name;
        GX_EGL_ENTRY_POINTS(GX_RESTORE)
#undef GX_RESTORE
        unsetenv("GX_FAKEGL_LOG");
        unsetenv("GX_FAKEGL_SCRIPT");
    }

    // These four turn a small ordinal into a recorded handle of this test. Ordinals must stay
    // below 0x10: Context(0x11) would equal Display(1).
    u32 Display(u32 n) const { return m_base + 0xD0 + n; }
    u32 Surface(u32 n) const { return m_base + 0x50 + n; }
    u32 Context(u32 n) const { return m_base + 0xC0 + n; }
    u32 Window(u32 n) const { return m_base + 0x70 + n; }

    // An existing record is updated in place. Passing 0 for initialized gives a display that was
    // obtained but not yet initialised.
    void AddDisplay(CEglAnalysisState& s, u32 n, u8 initialized = 1)
    {
        CEglDisplayRecord* d = s.displays.GetOrInsert(Display(n));
        d->display = Display(n);
        d->nativeDisplay = m_native;
        d->initialized = initialized;
    }
    // The display and window arguments are ordinals, while config is stored as given. The default
    // size of 320 by 200 differs from the 640 by 480 that the tests expect for the host surface,
    // so the two cannot be mistaken for each other.
    void AddSurface(CEglAnalysisState& s, u32 n, u32 display, u32 window, u32 config = 3, i32 width = 320,
                    i32 height = 200)
    {
        SEglNativeWindowDesc desc;
        desc.m_window = Window(window);
        desc.m_width = width;
        desc.m_height = height;
        *s.surfaces.GetOrInsert(Surface(n)) =
            CEglSurfaceRecord(Surface(n), Display(display), config, desc, nullptr, 0, kConfigAttribs, kConfigCount);
    }
    // Unlike display, share is a full recorded handle, so 0 can mean no sharing and a test can
    // name a context that has no record.
    void AddContext(CEglAnalysisState& s, u32 n, u32 display, u32 share = 0, u32 config = 3)
    {
        const i32 attribs[] = {0x3098, 2, kNone};
        *s.contexts.GetOrInsert(Context(n)) = CEglContextRecord(Context(n), Display(display), config, share, attribs,
                                                                3, kConfigAttribs, kConfigCount);
    }
    // Takes full handles, not ordinals, and does not check that they have records; one test relies
    // on this to make a missing display current.
    static void SetCurrent(CEglAnalysisState& s, u32 display, u32 draw, u32 read, u32 context)
    {
        s.currentDisplay = display;
        s.drawSurface = draw;
        s.readSurface = read;
        s.currentContext = context;
    }

    // A display with one window surface and one context, current, ES bound.
    CEglAnalysisState OneWindow()
    {
        // Each call builds an equal state from the same handles, so a test can call this twice and
        // change one part to get a precise difference.
        CEglAnalysisState s;
        AddDisplay(s, 1);
        AddSurface(s, 1, 1, 1);
        AddContext(s, 1, 1);
        SetCurrent(s, Display(1), Surface(1), Surface(1), Context(1));
        s.boundApi = kEs;
        return s;
    }

    // Runs the restore; the fake's log of it alone.
    FakeGlLog Restore(CEglAnalysisState& target, CEglAnalysisState& current,
                      const CEglAnalysisState* frameEnd = nullptr)
    {
        // Empties the log so that calls made by an earlier restore in the same test are not
        // counted.
        WriteFileText(m_tmp.File("log"), "");
        testing::internal::CaptureStdout();
        // Both states are passed by non-const reference, and the restore can change the target: it
        // may clear a current display that it has just terminated.
        RestoreEglState(target, 1, current, frameEnd);
        testing::internal::GetCapturedStdout();
        return FakeGlLog::Load(m_tmp.File("log"));
    }
    // Keeps the order of the remaining names. Filtering out eglGetError lets a test state the
    // exact sequence of meaningful calls without listing the error drains between them.
    static std::vector<std::string> Without(const FakeGlLog& log, const std::string& name)
    {
        std::vector<std::string> names;
        for (const std::string& n : log.Names())
            if (n != name)
                names.push_back(n);
        return names;
    }
    // Writes a handle as the log does, so that live handles and logged arguments compare as text:
    // 0x7701 gives "0x7701" and a null handle gives "NULL".
    static std::string Hex(const void* handle)
    {
        char text[32];
        snprintf(text, sizeof text, "0x%llx", (unsigned long long)(uintptr_t)handle);
        return handle ? text : "NULL";
    }
    // Has to come before the Restore whose replies it should shape, because SetUp left the script
    // empty.
    void WriteScript(const FakeGlScript& script)
    {
        script.WriteFile(m_tmp.File("script"));
        m_libs.Reset();
    }

    TempDir m_tmp;
    FakeGlLibs m_libs;
    SEglHost* m_host = nullptr;
    // Holds one pointer per listed entry point, with the type taken from SEglHost, so that the
    // save and restore macros can use the same name on both sides.
    struct SSaved
    {
#define GX_FIELD(name) decltype(SEglHost::name) name = nullptr;
        GX_EGL_ENTRY_POINTS(GX_FIELD)
#undef GX_FIELD
    } m_saved;
    // Never handed to RestoreEglState, yet it finds the handles stored there: this object is a
    // view of the shared maps, not a separate copy.
    CEglHandleMap m_maps;
    u32 m_base = 0;
    u32 m_native = 0;
};

TEST_F(EglRestoreTest, FirstRestoreMapsInitialisesCreatesAndMakesCurrent)
{
    CEglAnalysisState target = OneWindow();
    AddContext(target, 2, 1, Context(1));   // shares the first context
    AddContext(target, 3, 1, Context(9));   // shares an unknown one
    CEglAnalysisState current;
    // The flag is shared by the whole process and may still be set from an earlier test; clearing
    // it makes the check at the end prove that this restore set it.
    m_maps.SetEglInitialised(false);
    FakeGlLog log = Restore(target, current);

    EXPECT_TRUE(log.InOrder(
        {"eglGetDisplay", "eglInitialize", "eglBindAPI", "eglCreateWindowSurface", "eglCreateContext", "eglMakeCurrent"}))
        << testing::PrintToString(log.Lines());
    EXPECT_EQ(1u, log.Count("eglGetDisplay"));
    EXPECT_EQ(1u, log.Count("eglCreateWindowSurface"));
    EXPECT_EQ(3u, log.Count("eglCreateContext"));
    EXPECT_EQ(1u, log.Count("eglMakeCurrent"));
    // The counts cannot be negative, so a sum of 0 means that none of the three was called.
    EXPECT_EQ(0u, log.Count("eglDestroySurface") + log.Count("eglDestroyContext") + log.Count("eglTerminate"));

    EGLDisplay d = m_maps.FindDisplay(Display(1));
    ASSERT_NE(d, EGL_NO_DISPLAY);
    EGLSurface surface = m_maps.FindSurface(d, Surface(1));
    EGLContext first = m_maps.FindContext(d, Context(1));
    ASSERT_NE(surface, EGL_NO_SURFACE);
    ASSERT_NE(first, EGL_NO_CONTEXT);
    // Argument 2 of eglCreateWindowSurface is the native window; 0x7701 is what SetUp mapped to
    // Window(1).
    EXPECT_EQ(Hex((void*)(uintptr_t)0x7701), log.Find("eglCreateWindowSurface")->args[2]);
    // Argument 2 of eglCreateContext is the share context. The second creation gets the live
    // handle of the first, so the shared context has to exist by then; an unknown share handle
    // becomes NULL and the context is still created.
    EXPECT_EQ(Hex(first), log.Find("eglCreateContext", 1)->args[2]);
    EXPECT_EQ("NULL", log.Find("eglCreateContext", 2)->args[2]);
    EXPECT_EQ((std::vector<std::string>{Hex(d), Hex(surface), Hex(surface), Hex(first)}),
              log.Find("eglMakeCurrent")->args);
    EXPECT_TRUE(m_maps.IsEglInitialised());

    // Starting at -1 shows any value that the call leaves unwritten. The first pair is the size of
    // the host surface and the second is the recorded size.
    int sw = -1, sh = -1, ww = -1, wh = -1;
    EGLDisplay published = 0;
    m_maps.SyncDrawableSize(&sw, &sh, &ww, &wh, &published);
    EXPECT_EQ((std::vector<int>{640, 480, 320, 200}), (std::vector<int>{sw, sh, ww, wh}));
    EXPECT_EQ(d, published);
}

TEST_F(EglRestoreTest, EqualStateMakesOnlyTheErrorDrains)
{
    CEglAnalysisState target = OneWindow();
    CEglAnalysisState current;
    Restore(target, current);
    // Copied after the first restore, so that it includes whatever the restore changed in the
    // target.
    CEglAnalysisState same = target;
    FakeGlLog log = Restore(target, same);
    EXPECT_TRUE(Without(log, "eglGetError").empty()) << testing::PrintToString(log.Lines());
    // An exact count: adding or removing one error drain in the restore changes it, even when
    // nothing else differs.
    EXPECT_EQ(10u, log.Count("eglGetError"));
}

TEST_F(EglRestoreTest, ReplacedWindowSurfaceIsDestroyedBeforeItsSuccessorIsCreated)
{
    CEglAnalysisState current = OneWindow();
    CEglAnalysisState empty;
    Restore(current, empty);
    EGLDisplay d = m_maps.FindDisplay(Display(1));
    EGLSurface old = m_maps.FindSurface(d, Surface(1));

    // The next frame's surface is a new one on the same window.
    CEglAnalysisState target = OneWindow();
    // Surface(1) is now only in the current state and Surface(2) only in the target, so one must
    // be destroyed and the other created.
    target.surfaces.Clear();
    AddSurface(target, 2, 1, 1);
    SetCurrent(target, Display(1), Surface(2), Surface(2), Context(1));
    FakeGlLog log = Restore(target, current);

    // EGL allows one surface per native window at a time, so creating the successor first would
    // fail on a real driver. The release comes before the destruction because the old surface is
    // still current.
    EXPECT_EQ((std::vector<std::string>{"eglMakeCurrent", "eglDestroySurface", "eglCreateWindowSurface", "eglQuerySurface", "eglQuerySurface",
                                        "eglMakeCurrent", "eglQuerySurface", "eglQuerySurface"}),
              Without(log, "eglGetError"));
    EXPECT_EQ((std::vector<std::string>{Hex(d), "NULL", "NULL", "NULL"}), log.Find("eglMakeCurrent")->args);
    EXPECT_EQ(Hex(old), log.Find("eglDestroySurface")->args[1]);
    EGLSurface fresh = m_maps.FindSurface(d, Surface(2));
    ASSERT_NE(fresh, EGL_NO_SURFACE);
    EXPECT_EQ(EGL_NO_SURFACE, m_maps.FindSurface(d, Surface(1)));
    // The context is in both states, so it keeps its live handle and is made current again with
    // the new surface.
    EXPECT_EQ((std::vector<std::string>{Hex(d), Hex(fresh), Hex(fresh), Hex(m_maps.FindContext(d, Context(1)))}),
              log.Find("eglMakeCurrent", 1)->args);
}

// The same recorded handle under another config: the new surface stays mapped.
TEST_F(EglRestoreTest, SurfaceRecreatedUnderItsOwnHandleStaysMapped)
{
    CEglAnalysisState current = OneWindow();
    CEglAnalysisState empty;
    Restore(current, empty);
    CEglAnalysisState target = OneWindow();
    target.surfaces.Clear();
    // Only the config differs, 4 against the default 3. A handle comparison alone would miss the
    // change, and dropping the old mapping after the creation would lose the new surface.
    AddSurface(target, 1, 1, 1, 4);
    FakeGlLog log = Restore(target, current);
    EGLDisplay d = m_maps.FindDisplay(Display(1));
    ASSERT_NE(m_maps.FindSurface(d, Surface(1)), EGL_NO_SURFACE);
    EXPECT_NE(log.Find("eglDestroySurface")->args[1], Hex(m_maps.FindSurface(d, Surface(1))));
    // The first eglMakeCurrent is the release, so the second carries the new surface as its draw
    // argument.
    EXPECT_EQ(Hex(m_maps.FindSurface(d, Surface(1))), log.Find("eglMakeCurrent", 1)->args[1]);
}

TEST_F(EglRestoreTest, DestroyedContextIsReleasedFirstAndTheTargetMadeCurrentAgain)
{
    CEglAnalysisState current = OneWindow();
    AddContext(current, 2, 1);
    CEglAnalysisState empty;
    Restore(current, empty);
    EGLDisplay d = m_maps.FindDisplay(Display(1));
    // Read before the second restore, which removes the mapping.
    EGLContext gone = m_maps.FindContext(d, Context(2));

    CEglAnalysisState target = OneWindow();  // same current tuple, context 2 gone
    FakeGlLog log = Restore(target, current);
    // Context 2 was not the current one and the current handles do not differ, yet the binding is
    // released before the destruction and then has to be set again.
    EXPECT_EQ((std::vector<std::string>{"eglMakeCurrent", "eglDestroyContext", "eglMakeCurrent", "eglQuerySurface",
                                        "eglQuerySurface"}),
              Without(log, "eglGetError"));
    EXPECT_EQ("NULL", log.Find("eglMakeCurrent")->args[3]);
    EXPECT_EQ(Hex(gone), log.Find("eglDestroyContext")->args[1]);
    EXPECT_EQ(Hex(m_maps.FindContext(d, Context(1))), log.Find("eglMakeCurrent", 1)->args[3]);
    EXPECT_EQ(EGL_NO_CONTEXT, m_maps.FindContext(d, Context(2)));
}

TEST_F(EglRestoreTest, ChangedCurrentObjectsAreMadeCurrentOnTheSameDisplay)
{
    CEglAnalysisState current = OneWindow();
    AddContext(current, 2, 1);
    CEglAnalysisState empty;
    Restore(current, empty);
    // Copied after the first restore, so the current context is the only difference. Nothing is
    // destroyed, and the log therefore shows one eglMakeCurrent with no release before it.
    CEglAnalysisState target = current;
    target.currentContext = Context(2);
    FakeGlLog log = Restore(target, current);
    EXPECT_EQ((std::vector<std::string>{"eglMakeCurrent", "eglQuerySurface", "eglQuerySurface"}),
              Without(log, "eglGetError"));
    EGLDisplay d = m_maps.FindDisplay(Display(1));
    EXPECT_EQ(Hex(m_maps.FindContext(d, Context(2))), log.Find("eglMakeCurrent")->args[3]);
}

TEST_F(EglRestoreTest, OneByOneSurfacePublishes640By480ButMakeCurrentPublishesTheHostSize)
{
    WriteScript(FakeGlScript().Set("eglQuerySurface.EGL_WIDTH", {1, 1, 1}).Set("eglQuerySurface.EGL_HEIGHT", 1));
    CEglAnalysisState target = OneWindow();
    target.currentDisplay = 0;  // nothing made current: the creation's sizes stay
    CEglAnalysisState current;
    Restore(target, current);
    int sw = -1, sh = -1, ww = -1, wh = -1;
    EGLDisplay published = 0;
    m_maps.SyncDrawableSize(&sw, &sh, &ww, &wh, &published);
    // A host size of 1 by 1 is replaced by 640 by 480 when the surface is created, while the
    // recorded 320 by 200 stays as it is.
    EXPECT_EQ((std::vector<int>{640, 480, 320, 200}), (std::vector<int>{sw, sh, ww, wh}));

    CEglAnalysisState next = OneWindow();
    // The surface is in both states, so it is not created again. Only the current display differs,
    // which isolates the size that making it current publishes.
    Restore(next, target);
    sw = sh = ww = wh = -1;
    m_maps.SyncDrawableSize(&sw, &sh, &ww, &wh, &published);
    EXPECT_EQ((std::vector<int>{1, 1, 320, 200}), (std::vector<int>{sw, sh, ww, wh}));
}

TEST_F(EglRestoreTest, DisplayOnlyInTheCurrentStateIsTerminatedAndForgotten)
{
    CEglAnalysisState current = OneWindow();
    AddDisplay(current, 2);
    // Gives the second display an object of its own, so that its removal involves more than a bare
    // display.
    AddSurface(current, 2, 2, 2);
    CEglAnalysisState empty;
    Restore(current, empty);
    EGLDisplay second = m_maps.FindDisplay(Display(2));
    ASSERT_NE(second, EGL_NO_DISPLAY);

    CEglAnalysisState target = OneWindow();
    target.currentDisplay = Display(2);  // a display the target itself terminates
    FakeGlLog log = Restore(target, current);
    ASSERT_NE(log.Find("eglTerminate"), nullptr);
    EXPECT_EQ(Hex(second), log.Find("eglTerminate")->args[0]);
    EXPECT_EQ(EGL_NO_DISPLAY, m_maps.FindDisplay(Display(2)));
    // The target named a display for which it holds no record. The restore clears that field in
    // the caller's state, so no handle of a terminated display stays current.
    EXPECT_EQ(0u, target.currentDisplay);
    EXPECT_NE(EGL_NO_DISPLAY, m_maps.FindDisplay(Display(1)));
}

// A frame that starts without the display but makes it again (the first
// frame of a trace sought after a later one): released, never terminated, so
// that the driver is not unloaded only to be loaded again by the frame.
TEST_F(EglRestoreTest, GoneDisplayTheFrameMakesAgainIsReleasedNotTerminated)
{
    CEglAnalysisState current = OneWindow();
    CEglAnalysisState empty;
    Restore(current, empty);
    const EGLDisplay live = m_maps.FindDisplay(Display(1));
    ASSERT_NE(live, EGL_NO_DISPLAY);
    CEglAnalysisState start;  // before eglGetDisplay
    const CEglAnalysisState end = OneWindow();
    // The end state is the only thing that turns termination into release; the other tests pass
    // none.
    FakeGlLog log = Restore(start, current, &end);
    EXPECT_EQ(nullptr, log.Find("eglTerminate"));
    ASSERT_NE(nullptr, log.Find("eglMakeCurrent"));
    // The last eglMakeCurrent is examined, as the release may not be the only one. It names the
    // live display with a NULL context.
    EXPECT_EQ(Hex(live), log.All("eglMakeCurrent").back().args.at(0));
    EXPECT_EQ("NULL", log.All("eglMakeCurrent").back().args.at(3));
    // The mapping is dropped although the display was not terminated.
    EXPECT_EQ(EGL_NO_DISPLAY, m_maps.FindDisplay(Display(1)));
}

TEST_F(EglRestoreTest, DisplayInitialisedOnlyInTheTargetIsInitialisedOnce)
{
    CEglAnalysisState current;
    AddDisplay(current, 1, 0);
    CEglAnalysisState empty;
    Restore(current, empty);
    CEglAnalysisState target;
    AddDisplay(target, 1, 1);
    // The current state has no bound API set, so eglBindAPI is expected as well.
    target.boundApi = kEs;
    m_maps.SetEglInitialised(false);
    FakeGlLog log = Restore(target, current);
    // No eglGetDisplay appears: the first restore already mapped the display, and only its
    // initialised mark changed.
    EXPECT_EQ((std::vector<std::string>{"eglInitialize", "eglBindAPI"}), Without(log, "eglGetError"));
    EXPECT_TRUE(m_maps.IsEglInitialised());
}

}  // namespace
