// The EGL player in this process, on the fake EGL: what reaches the host,
// what the maps, the drawable sizes and the initialised flag hold afterwards,
// and what is printed.
#include "EglPlayerFixture.h"
#include "egl/EglFamily.h"
#include "egl/EglPlayActions.h"

namespace eglplayer {
namespace {

// ---- window surfaces and the sizes they publish ------------------------------

struct SSizeCase
{
    // Becomes the last part of the test name, so it must be unique and made of letters and digits.
    const char* name;
    // Script entries for the fake: a key with an attribute sets the value reported for it, the
    // bare function name sets what the call returns.
    std::vector<std::pair<const char*, long long>> script;
    // The size expected in the drawable record, which is not always the one the fake reports.
    int surfaceWidth, surfaceHeight;
};

class EglSurfaceSizeTest : public EglPlayerTest, public ::testing::WithParamInterface<SSizeCase>
{
};

TEST_P(EglSurfaceSizeTest, CreationAndMakeCurrentPublishTheLiveSize)
{
    FakeGlScript script;
    for (const auto& entry : GetParam().script)
        script.Set(entry.first, entry.second);
    Script(script);
    EglRecords calls;
    // Surface 2 on display 1 with config 3, for the recorded window 0x77 of 320 x 200. The window
    // size comes from the record and the surface size from the host's answer.
    calls.GetDisplay(1).Initialize(1).CreateWindowSurface(2, 1, 3, 0x77, 320, 200);
    Play(calls);
    SDrawable d = ReadDrawable();
    EXPECT_EQ(d.surfaceWidth, GetParam().surfaceWidth);
    EXPECT_EQ(d.surfaceHeight, GetParam().surfaceHeight);
    EXPECT_EQ(d.windowWidth, 320);
    EXPECT_EQ(d.windowHeight, 200);
    EXPECT_EQ(d.display, FakeDisplay());

    // Make-current stores the size of its read surface again and keeps the window's.
    SyncDrawableSizeTo(7, 7);
    EglRecords current;
    // The 7 x 7 stored just before cannot come from the fake's script, so finding the expected
    // size again proves that make-current wrote it.
    current.CreateContext(4, 1, 3).MakeCurrent(1, 2, 2, 4, 3);
    Play(current);
    d = ReadDrawable();
    EXPECT_EQ(d.surfaceWidth, GetParam().surfaceWidth);
    EXPECT_EQ(d.surfaceHeight, GetParam().surfaceHeight);
    EXPECT_EQ(d.windowWidth, 320);
    EXPECT_EQ(d.windowHeight, 200);
}

// A reported size of 1 in either direction replaces the whole pair: 1 x 300 is stored as 640 x
// 480, and the 300 is lost. A failed query gives 0 x 0, which is not replaced.
INSTANTIATE_TEST_SUITE_P(
    Sizes, EglSurfaceSizeTest,
    ::testing::Values(SSizeCase{"AsReported", {{"eglQuerySurface.EGL_WIDTH", 800}, {"eglQuerySurface.EGL_HEIGHT", 600}}, 800, 600},
                      SSizeCase{"OneWide", {{"eglQuerySurface.EGL_WIDTH", 1}, {"eglQuerySurface.EGL_HEIGHT", 300}}, 640, 480},
                      SSizeCase{"OneHigh", {{"eglQuerySurface.EGL_HEIGHT", 1}}, 640, 480},
                      // The fake then leaves the output unwritten, as Mesa does for a bad surface.
                      SSizeCase{"QueryFails", {{"eglQuerySurface", 0}}, 0, 0}),
    [](const ::testing::TestParamInfo<SSizeCase>& info) { return std::string(info.param.name); });

// Destroying a surface keeps its window: surface 6 is created on the live window that surface 2
// had, so the stub makes just one window.
TEST_F(EglPlayerTest, AWindowSurfaceIsCreatedOncePerRecordedSurfaceAndOneWindowPerRecordedWindow)
{
    EglRecords calls;
    calls.GetDisplay(1)
        .CreateWindowSurface(2, 1, 3, 0x77, 64, 48)
        .CreateWindowSurface(2, 1, 3, 0x77, 64, 48)  // already mapped: only initialises
        .DestroySurface(1, 2)
        .CreateWindowSurface(6, 1, 3, 0x77, 64, 48);  // the trace recreates on the same window
    EXPECT_EQ(Play(calls), std::vector<bool>(5, true)) << m_out;
    FakeGlLog log = Log();
    // The trace has no eglInitialize record. The three calls come from the three window surface
    // records, including the one that is already mapped.
    EXPECT_EQ(log.Count("eglInitialize"), 3u);
    std::vector<FakeGlCall> created = log.All("eglCreateWindowSurface");
    ASSERT_EQ(created.size(), 2u);
    // The third argument is the native window, and both surfaces get the first one the stub handed
    // out, 0x9000 + 1.
    EXPECT_EQ(created[0].args[2], "0x9001");
    EXPECT_EQ(created[1].args[2], "0x9001");
    EXPECT_EQ(created[0].args[3], "NULL");
    EXPECT_EQ(s_windowsCreated, 1);
    EXPECT_EQ(log.Count("eglDestroySurface"), 1u);
    EXPECT_EQ(Maps().FindSurface(FakeDisplay(), 2), EGL_NO_SURFACE);
    EXPECT_NE(Maps().FindSurface(FakeDisplay(), 6), EGL_NO_SURFACE);
    EXPECT_TRUE(Maps().IsEglInitialised());
    EXPECT_EQ(m_out.find("EGL Error Code"), std::string::npos) << m_out;
}

// The stub returns 0 for the window. The player then reports EGL_BAD_NATIVE_WINDOW (0x300b)
// itself, without calling the driver, and the record still counts as played.
TEST_F(EglPlayerTest, AWindowTheNativeLayerCouldNotMakeNeverReachesTheDriver)
{
    s_windowFails = true;
    EglRecords calls;
    calls.GetDisplay(1).CreateWindowSurface(2, 1, 3, 0x78, 64, 48);
    EXPECT_EQ(Play(calls), std::vector<bool>(2, true));
    EXPECT_EQ(Log().Count("eglCreateWindowSurface"), 0u);
    EXPECT_NE(m_out.find("GANDOLEX(W) ERROR: eglCreateWindowSurface EGL Error Code: 0x300b, CallID = 1006\n"),
              std::string::npos)
        << m_out;
    EXPECT_EQ(m_playback->m_lastError, (u32)EGL_BAD_NATIVE_WINDOW);
    EXPECT_EQ(Maps().FindSurface(FakeDisplay(), 2), EGL_NO_SURFACE);
    SDrawable d = ReadDrawable();
    // The recorded window width is stored even though there is no surface, whose width stays 0.
    EXPECT_EQ(d.surfaceWidth, 0);
    EXPECT_EQ(d.windowWidth, 64);
}

TEST_F(EglPlayerTest, PbufferAttributesReachTheHostTerminated)
{
    EglRecords calls;
    // The recorded list lacks its EGL_NONE; the config was never matched, so it is 0.
    calls.GetDisplay(1).CreatePbufferSurface(8, 1, 9, {EGL_WIDTH, 16, EGL_HEIGHT});
    EXPECT_EQ(Play(calls), std::vector<bool>(2, true));
    FakeGlLog log = Log();
    const FakeGlCall* created = log.Find("eglCreatePbufferSurface");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->args[1], "NULL");
    // The last recorded element gives way to the terminator: {EGL_WIDTH, 16, EGL_HEIGHT} goes out
    // as {EGL_WIDTH, 16, EGL_NONE}. The length stays 3 and the name without a value is gone.
    EXPECT_EQ(created->args[2], "{0x3057, 16, 0x3038}");
    EXPECT_NE(Maps().FindSurface(FakeDisplay(), 8), EGL_NO_SURFACE);
}

// The calls on a surface reach the host with the live display and surface and
// their other fields in place.
TEST_F(EglPlayerTest, SurfaceCallsReachTheHostWithTheLiveHandlesAndTheirFieldsInPlace)
{
    EglRecords calls;
    calls.Setup(64, 48);
    Play(calls);
    char surface[32];
    // The fake logs handles as text, so the live surface is printed the same way to build the
    // expected lines.
    snprintf(surface, sizeof surface, "%p", Maps().FindSurface(FakeDisplay(), 2));
    Script(FakeGlScript());
    EglRecords onSurface;
    // The destroy comes last because it removes surface 2 from the map, and the calls before it
    // need the live handle. 1026 binds the texture image and 1027 releases it.
    onSurface.SurfaceAttrib(1, 2, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED)
        .TexImage(1026, 1, 2, EGL_BACK_BUFFER)
        .TexImage(1027, 1, 2, EGL_BACK_BUFFER)
        .BindAPI(EGL_OPENGL_ES_API)
        .DestroySurface(1, 2);
    EXPECT_EQ(Play(onSurface), std::vector<bool>(5, true));
    const std::string s = surface;
    // EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED and EGL_BACK_BUFFER go on as EGLint.
    EXPECT_EQ(Log().Lines(), (std::vector<std::string>{"eglSurfaceAttrib(0x10001, " + s + ", 12435, 12436)",
                                                       "eglBindTexImage(0x10001, " + s + ", 12420)",
                                                       "eglReleaseTexImage(0x10001, " + s + ", 12420)",
                                                       "eglBindAPI(0x30a0)", "eglDestroySurface(0x10001, " + s + ")"}))
        << m_out;
    EXPECT_EQ(Maps().FindSurface(FakeDisplay(), 2), EGL_NO_SURFACE);
}

// ---- make-current -------------------------------------------------------------

TEST_F(EglPlayerTest, ReleasingTheContextOnlyMakesCurrent)
{
    // With sync on, a swap interval set on release would show up in the log.
    m_playback->m_sync = 1;
    EglRecords calls;
    calls.Setup(64, 48);
    Play(calls);
    SyncDrawableSizeTo(7, 7);
    Script(FakeGlScript());
    EglRecords release;
    release.MakeCurrent(1, 0, 0, 0);
    EXPECT_EQ(Play(release), std::vector<bool>{true});
    EXPECT_EQ(Log().Lines(), std::vector<std::string>{"eglMakeCurrent(0x10001, NULL, NULL, NULL)"});
    // With no read surface there is nothing to measure, so the 7 stored above must still be there.
    EXPECT_EQ(ReadDrawable().surfaceWidth, 7);
}

TEST_F(EglPlayerTest, SyncSetsTheSwapIntervalAtMakeCurrentAndDropsRecordedOnes)
{
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "--sync" : "no sync");
        m_playback->m_sync = sync ? 1 : 0;
        Script(FakeGlScript());
        EglRecords calls;
        calls.Setup(64, 48).SwapInterval(1, 2).MakeCurrent(1, 2, 2, 4, 3);
        // Eight results: six from Setup, then the swap interval and the second make-current. A
        // dropped interval also counts as played.
        EXPECT_EQ(Play(calls), std::vector<bool>(8, true)) << m_out;
        FakeGlLog log = Log();
        std::vector<FakeGlCall> intervals = log.All("eglSwapInterval");
        if (sync) {
            ASSERT_EQ(intervals.size(), 2u);
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_EQ(intervals[i].line, "eglSwapInterval(0x10001, 0)");
                // Finds the first make-current for i = 0, and for i = 1 starts one entry after it
                // to find the second. The error read is at current + 1 and the interval at current
                // + 2.
                int current = log.IndexOf("eglMakeCurrent", i == 0 ? 0 : log.IndexOf("eglMakeCurrent") + 1);
                EXPECT_EQ(log.IndexOf("eglSwapInterval", current), current + 2);  // after its error check
            }
        } else {
            ASSERT_EQ(intervals.size(), 1u);
            EXPECT_EQ(intervals[0].line, "eglSwapInterval(0x10001, 2)");
        }
        // Runs the fixture's cleanup by hand so that the second pass starts with empty maps. Each
        // pass has to end with SetUp, because gtest calls TearDown once more after the body.
        TearDown();
        SetUp();
    }
}

// Make-current reports host errors even with m_checkErrors at 0, and the record still succeeds.
// Sync is on to show that a failed make-current sets no swap interval.
TEST_F(EglPlayerTest, MakeCurrentReportsHostErrorsWithoutTheErrorCheck)
{
    EglRecords calls;
    calls.Setup(64, 48);
    Play(calls);
    m_playback->m_sync = 1;
    m_playback->m_checkErrors = 0;
    // The fake answers each error read with EGL_BAD_MATCH (0x3009) and never clears it, so one
    // make-current prints the report four times.
    Script(FakeGlScript().Set("eglGetError", EGL_BAD_MATCH));
    EglRecords again;
    again.MakeCurrent(1, 2, 2, 4, 3);
    EXPECT_EQ(Play(again), std::vector<bool>{true});
    EXPECT_EQ(CountOccurrences(m_out, "GANDOLEX(M) EGL Error Code: 0x3009, Call= eglMakeCurrent\n"), 4u) << m_out;
    EXPECT_EQ(Log().Count("eglSwapInterval"), 0u);
}

// ---- the recorded window size --------------------------------------------------

TEST_F(EglPlayerTest, AOnePixelRecordedWindowTakesItsSizeFromTheRecordedQueries)
{
    const std::string fixing = "GANDOLEX(M) Invalid Screen Size (Android bug). Fixing...\n";
    EglRecords calls;
    // The recorded width of 1 is what triggers the repair; the height of 480 is plausible in
    // itself.
    calls.Setup(1, 480);
    Play(calls);
    Script(FakeGlScript());
    struct SStep
    {
        u32 display;
        i32 attribute;
        // The recorded result of the query; an empty list stands for a query with no value in the
        // record.
        std::vector<i32> value;
        bool fixes;
        int windowWidth, windowHeight;
    };
    // The steps build on each other. The height query replaces 480 by 600 although only the width
    // is 1, and the width query then gives 800 x 600. No side is 1 after that, so the 900 is
    // ignored.
    const SStep steps[] = {
        {5, EGL_WIDTH, {800}, false, 1, 480},   // another display
        {1, EGL_WIDTH, {}, false, 1, 480},      // nothing recorded to take
        {1, EGL_HEIGHT, {600}, true, 1, 600},
        {1, EGL_WIDTH, {800}, true, 800, 600},
        {1, EGL_WIDTH, {900}, false, 800, 600},  // fixed already
    };
    for (const SStep& step : steps) {
        // Packs both sizes into one number to tell the steps apart: 1 x 600 is shown as 10600.
        SCOPED_TRACE(step.windowWidth * 10000 + step.windowHeight);
        EglRecords query;
        query.QuerySurface(step.display, 2, step.attribute, step.value);
        EXPECT_EQ(Play(query), std::vector<bool>{true});
        EXPECT_EQ(m_out, step.fixes ? fixing : "");
        SDrawable d = ReadDrawable();
        EXPECT_EQ(d.windowWidth, step.windowWidth);
        EXPECT_EQ(d.windowHeight, step.windowHeight);
        // Only the window size is repaired; the surface width keeps its value from the setup.
        EXPECT_EQ(d.surfaceWidth, 640);
    }
    // The recorded queries serve only as data for the repair and are not passed to the host.
    EXPECT_EQ(Log().Count("eglQuerySurface"), 0u);
}

// ---- display lifetime and the initialised flag ------------------------------------

TEST_F(EglPlayerTest, EachOfInitializeCreateContextAndCreateWindowSurfaceSetsTheFlag)
{
    // Each turn uses one of the three calls alone, after a GetDisplay that maps display 1, so the
    // flag can only come from that call.
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        EglRecords calls;
        calls.GetDisplay(1);
        if (which == 0)
            calls.Initialize(1);
        else if (which == 1)
            calls.CreateContext(4, 1, 3);
        else
            calls.CreateWindowSurface(2, 1, 3, 0x77, 64, 48);
        // Holds in later turns because TearDown clears the flag, which the process shares.
        EXPECT_FALSE(Maps().IsEglInitialised());
        Play(calls);
        EXPECT_TRUE(Maps().IsEglInitialised());
        TearDown();
        SetUp();
    }
}

// The swap after eglTerminate is still played, but its display and surface are no longer mapped,
// so the host gets NULL for both.
TEST_F(EglPlayerTest, TerminateClearsTheFlagAndForgetsTheDisplayUntilItIsMappedAgain)
{
    EglRecords calls;
    calls.Setup(64, 48).Terminate(1).SwapBuffers(1, 2);
    EXPECT_EQ(Play(calls), std::vector<bool>(8, true));
    EXPECT_FALSE(Maps().IsEglInitialised());
    EXPECT_EQ(Maps().FindDisplay(1), EGL_NO_DISPLAY);
    EXPECT_EQ(Maps().FindSurface(FakeDisplay(), 2), EGL_NO_SURFACE);
    EXPECT_EQ(Maps().FindContext(FakeDisplay(), 4), EGL_NO_CONTEXT);
    FakeGlLog log = Log();
    ASSERT_NE(log.Find("eglTerminate"), nullptr);
    EXPECT_EQ(log.Find("eglTerminate")->line, "eglTerminate(0x10001)");
    EXPECT_EQ(log.Find("eglSwapBuffers")->line, "eglSwapBuffers(NULL, NULL)");

    EglRecords again;
    // Recorded display 1 maps to the same live handle as before, and creating a context sets the
    // flag without an eglInitialize record.
    again.GetDisplay(1).CreateContext(4, 1, 3);
    Play(again);
    EXPECT_EQ(Maps().FindDisplay(1), FakeDisplay());
    EXPECT_TRUE(Maps().IsEglInitialised());
}

// ---- the prologue, unsupported calls and the error check ---------------------------

TEST_F(EglPlayerTest, ACallThatFailedWhenRecordedIsSkippedSilently)
{
    EglRecords calls;
    // Each Error belongs to the record right after it, so the surface creation and the swap both
    // count as failed, and three records are written in all.
    calls.GetDisplay(1).Error(EGL_BAD_ALLOC).CreateWindowSurface(2, 1, 3, 0x77, 64, 48).Error(EGL_BAD_DISPLAY)
        .SwapBuffers(1, 2);
    m_playback->m_checkErrors = 1;
    EXPECT_EQ(Play(calls), std::vector<bool>(3, true));
    EXPECT_EQ(m_out, "");
    // With the check on, the single error read belongs to eglGetDisplay. The skipped records
    // return before the closing check, so they read no error.
    EXPECT_EQ(Log().Names(), (std::vector<std::string>{"eglGetDisplay", "eglGetError"}));
    EXPECT_EQ(s_windowsCreated, 0);
}

TEST_F(EglPlayerTest, UnsupportedAndUnknownCalls)
{
    struct SCase
    {
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*add)(EglRecords&);
        bool result;
        const char* out;
    };
    // Only the unknown call gives false. The pixmap surface prints a warning but counts as played,
    // so it does not look like a failure.
    const SCase cases[] = {
        {[](EglRecords& c) { c.CreatePixmapSurface(2, 1, 3, 0x55); }, true,
         "GANDOLEX(W) WARNING: Pixmaps not supported in playback\n"},
        {[](EglRecords& c) { c.SwapRect(1, 2); }, false, "GANDOLEX(M) EGL Unknown call\n"},
        {[](EglRecords& c) { c.WaitNative(7); }, true, ""},
    };
    for (const SCase& c : cases) {
        // Empties the log for each case, so the check after the loop sees only the last one, where
        // the recorded engine 7 is replaced by 12379.
        Script(FakeGlScript());
        EglRecords calls;
        c.add(calls);
        EXPECT_EQ(Play(calls), std::vector<bool>{c.result});
        EXPECT_EQ(m_out, c.out);
    }
    // eglWaitNative always waits on the core engine.
    EXPECT_EQ(Log().Lines(), std::vector<std::string>{"eglWaitNative(12379)"});
}

// Surface 99 was never mapped, so the swap reaches the host with NULL. The same host error makes
// the record fail with a message when m_checkErrors is 1, and passes unnoticed when it is 0.
TEST_F(EglPlayerTest, TheClosingCheckReportsTheHostErrorOnlyWhenAskedTo)
{
    EglRecords calls;
    calls.Setup(64, 48);
    Play(calls);
    for (int check : {1, 0}) {
        SCOPED_TRACE(check);
        m_playback->m_checkErrors = (u8)check;
        Script(FakeGlScript().Set("eglGetError", EGL_BAD_SURFACE));
        EglRecords swap;
        swap.SwapBuffers(1, 99);
        EXPECT_EQ(Play(swap), std::vector<bool>{check == 0});
        EXPECT_EQ(m_out, check ? "GANDOLEX(M) EGL Error Code: 0x300d, Call= eglSwapBuffers\n\n" : "");
        EXPECT_EQ(Log().Find("eglSwapBuffers")->line, "eglSwapBuffers(0x10001, NULL)");
    }
}

TEST_F(EglPlayerTest, AFailedContextCreationIsReported)
{
    EglRecords calls;
    calls.GetDisplay(1);
    // Played before the failures are scripted, so that the error reads of eglGetDisplay cannot use
    // up the answers meant for the context.
    Play(calls);
    m_playback->m_checkErrors = 1;
    // The error reads get the listed answers in order: the first sees success and the second
    // EGL_BAD_CONFIG (0x3005), the code expected in the output and in m_lastError.
    Script(FakeGlScript().Set("eglCreateContext", 0).Set("eglGetError", {EGL_SUCCESS, EGL_BAD_CONFIG, EGL_SUCCESS}));
    EglRecords create;
    create.CreateContext(4, 1, 3);
    EXPECT_EQ(Play(create), std::vector<bool>{false});
    EXPECT_NE(m_out.find("GANDOLEX(M) EGL Error Code: 0x3005, Call= eglCreateContext\n"), std::string::npos)
        << m_out;
    EXPECT_EQ(m_playback->m_lastError, (u32)EGL_BAD_CONFIG);
    FakeGlLog log = Log();
    const FakeGlCall* created = log.Find("eglCreateContext");
    ASSERT_NE(created, nullptr);
    // Asks for EGL_CONTEXT_CLIENT_VERSION (0x3098) 2 and ends with EGL_NONE (0x3038).
    EXPECT_EQ(created->args[3], "{0x3098, 2, 0x3038}");
}

TEST_F(EglPlayerTest, AMissingEntryPointStopsThePlaybackInsteadOfCrashing)
{
    EglRecords calls;
    calls.Setup(64, 48).SwapBuffers(1, 2);
    // Empties one slot after SetUp has patched the table; TearDown writes the saved pointer back.
    // The setup records still play, and the exception comes at the swap.
    m_host->eglSwapBuffers = nullptr;
    EXPECT_ANY_THROW(Play(calls));
    EXPECT_NE(m_out.find("GANDOLEX(W) ERROR: eglSwapBuffers is missing from the host EGL library"), std::string::npos)
        << m_out;
}

// A played ID the table leaves without an action would fail without a message.
TEST(EglPlayDispatch, EveryPlayedIdHasAnActionAndTheUnplayedClassesNone)
{
    // Comparing the two as booleans catches both mistakes: a played ID without an action, and an
    // action for an ID the family does not play. The failing ID is printed.
    for (u32 id = 1000; id <= 1110; ++id)
        EXPECT_EQ(FindEglAction((u16)id) != nullptr, g_eglFamily.played.Holds((u16)id)) << id;
}

}  // namespace
}  // namespace eglplayer
