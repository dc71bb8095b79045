// The playback engine and the simple front end in process: dispatch results,
// option routing, the record search, the field-visitor release rules and the
// exception path of the frame loop.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>

#include "core/Playback.h"
#include "core/PlaybackInterface.h"
#include "core/Trace.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "model/ApiCall.h"
#include "support/EglRecords.h"

namespace {

class TestCall : public CApiCall
{
public:
    TestCall(CTrace& trace, u16 id) : CApiCall(trace) { m_id = id; }
    const char* GetName() const override { return "glTestCall"; }
};

// Loads a trace in memory through the reader and closes it afterwards.
class LoadedTrace
{
public:
    explicit LoadedTrace(EglRecords& b)
    {
        std::string path = b.Write(m_dir);
        testing::internal::CaptureStdout();
        m_status = CTraceReader::Instance().Open(CDulmString(path.c_str()), true);
        testing::internal::GetCapturedStdout();
        m_model = CTraceReader::Instance().GetTrace();
    }
    ~LoadedTrace() { CTraceReader::Instance().Close(); }

    CTraceModel* Model() const { return m_model; }
    int Status() const { return m_status; }

private:
    TempDir m_dir;
    int m_status;
    CTraceModel* m_model;
};

template <typename Fn>
std::string Stdout(Fn fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

TEST(PlayCall, ResultsAndMessagesByCallId)
{
    i8 sizes[1] = {4};
    CTrace trace(nullptr, 14, 1, sizes, 1);
    CPlayback engine;
    struct Case
    {
        u16 id;
        bool played;
    };
    // 2, 3 and 4 succeed without a player; IDs outside every player's range
    // fail, the EGL extension IDs 1100-1105 and extension IDs above 4090 among
    // them.
    for (Case c : {Case{2, true}, Case{3, true}, Case{4, true}, Case{0, false}, Case{1, false}, Case{5, false},
                   Case{1000, false}, Case{1100, false}, Case{1105, false}, Case{4091, false}, Case{5000, false},
                   Case{5247, false}, Case{65535, false}}) {
        CCallRecord record(new TestCall(trace, c.id));
        bool result = true;
        std::string out = Stdout([&] { result = PlayCall(&engine, &record, c.id % 2 == 0); });
        EXPECT_EQ(c.played, result) << c.id;
        EXPECT_EQ(c.played ? "" : "GANDOLEX(M) Error call:glTestCall " + std::to_string(c.id) + "\n", out) << c.id;
        EXPECT_EQ(c.id % 2 == 0 ? 1 : 0, engine.m_checkErrors) << c.id;
    }

    bool result = true;
    std::string out = Stdout([&] { result = PlayCall(&engine, nullptr, false); });
    EXPECT_FALSE(result);
    EXPECT_EQ("GANDOLEX(W) ERROR: PlayCall Error: Unrecognized/Error call\n", out);
}

class ExposedInterface : public PlaybackInterface
{
public:
    CPlayback* EngineNow() { return m_playback; }
    CPlayback* MakeEngine() { return Engine(); }
};

TEST(PlaybackInterface, OptionsReachTheEngine)
{
    struct Settings
    {
        u8 sync, skipOnError, hook, range;
        i32 start, end;
        bool operator==(const Settings& o) const
        {
            return sync == o.sync && skipOnError == o.skipOnError && hook == o.hook && range == o.range &&
                   start == o.start && end == o.end;
        }
    };
    auto settings = [](const CPlayback* e) {
        return Settings{e->m_sync, e->m_skipCallOnError, e->m_frameEndHook, e->m_skipFrameRange, e->m_skipFrameStart,
                        e->m_skipFrameEnd};
    };
    struct Case
    {
        std::vector<std::pair<int, int>> options;
        Settings want;
    };
    const Settings defaults{0, 1, 0, 0, 0, 0};
    const std::vector<Case> cases = {
        {{}, defaults},
        {{{0, 1}}, {1, 1, 0, 0, 0, 0}},
        {{{0, 1}, {0, -3}}, defaults},
        {{{2, 0}}, {0, 0, 0, 0, 0, 0}},
        {{{2, 7}}, defaults},
        {{{2, -1}}, {0, 0, 0, 0, 0, 0}},
        {{{3, 7}, {4, 9}}, {0, 1, 0, 1, 7, 9}},
        {{{3, 7}, {3, -1}}, {0, 1, 0, 1, 7, 0}},
        {{{4, -1}}, defaults},
        {{{5, -3}}, {0, 1, 1, 0, 0, 0}},
        {{{5, 1}, {5, 0}}, defaults},
        {{{1, 1}, {6, 1}, {-1, 1}, {100, 1}}, defaults},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ExposedInterface front;
        EXPECT_EQ(nullptr, front.EngineNow());
        for (auto o : cases[i].options)
            front.SetOption(o.first, o.second);
        EXPECT_TRUE(settings(front.MakeEngine()) == cases[i].want) << "case " << i;
    }
}

TEST(PlaybackInterface, PlayWithoutALoadedTraceFails)
{
    ExposedInterface front;
    EXPECT_FALSE(front.Play());
    EXPECT_NE(nullptr, front.EngineNow());
    front.Release();
    EXPECT_EQ(nullptr, front.EngineNow());
}

TEST(Playback, SetLastCallName)
{
    CPlayback engine;
    CPlayback::SetLastCallName(&engine, "glDrawArrays");
    EXPECT_STREQ("glDrawArrays", engine.m_lastCallName);
    CPlayback::SetLastCallName(&engine, nullptr);
    EXPECT_STREQ("", engine.m_lastCallName);
}

TEST(Playback, FindCallByIdAndTheAndroidProbe)
{
    EglRecords withInit;
    withInit.Frames(2).Initialize(1).BindAPI(0x30A0).SwapBuffers(1, 2, 3, 64, 48).WaitGL();
    LoadedTrace trace(withInit);
    ASSERT_NE(nullptr, trace.Model());
    CPlayback engine;
    engine.SetTrace(trace.Model());

    CCallRecord* found = engine.FindCallById(1017, true);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(trace.Model()->GetCall(5), found);
    EXPECT_EQ(trace.Model()->GetCall(6), engine.FindCallById(1030, true));
    EXPECT_EQ(trace.Model()->GetCall(1), engine.FindCallById(1100, true));
    // in the last frame, after the last swap
    EXPECT_EQ(trace.Model()->GetCall(8), engine.FindCallById(1024, true));
    EXPECT_EQ(nullptr, engine.FindCallById(1103, true));

    bool android = true;
    EXPECT_EQ("", Stdout([&] { android = engine.ProbeAndroid(); }));
    EXPECT_FALSE(android);
    EXPECT_EQ(0, engine.m_androidDetected);
}

TEST(Playback, AndroidProbeWithoutEglInitialize)
{
    EglRecords b;
    b.Frames(2);
    LoadedTrace trace(b);
    CPlayback engine;
    engine.SetTrace(trace.Model());
    bool android = false;
    EXPECT_EQ("GANDOLEX(M) Android Java used. Searching for a compatible enviroment.\n",
              Stdout([&] { android = engine.ProbeAndroid(); }));
    EXPECT_TRUE(android);
    EXPECT_EQ("", Stdout([&] { android = engine.ProbeAndroid(); }));
    EXPECT_TRUE(android);
}

// A successful unmarked call releases its field list, a failed one keeps it; a
// marked call releases it once played, an overridden one is not played. The
// model holds one call built at a time, so each case ends its trace.
TEST(Playback, FieldListsReleasedAsTheCallsEnd)
{
    const struct
    {
        u32 calls;
        bool kept;
    } cases[] = {
        {1, true},   // failed: no player takes it
        {2, false},  // marked by a blob, played
        {3, true},   // overridden: logged, not played
        {4, true},   // failed
    };
    for (const auto& c : cases) {
        EglRecords b;
        b.Writer().Header().overrides = {3};
        b.Writer().Header().blobs = {{2, {'x'}, {}}};
        b.SwapRect(1, 2, 0, 0, 1, 1);
        if (c.calls >= 2)
            b.SwapRect(1, 2, 0, 0, 2, 2);
        if (c.calls >= 3)
            b.SwapRect(1, 2, 0, 0, 3, 3);
        if (c.calls >= 4)
            b.UnlockSurface(1, 2);
        LoadedTrace trace(b);
        ASSERT_EQ(CTraceReader::kLoaded, trace.Status());
        CPlayback engine;
        engine.SetTrace(trace.Model());
        std::string out = Stdout([&] { engine.PlayAllFrames(); });
        EXPECT_EQ(c.kept, trace.Model()->GetCall(c.calls)->m_info != nullptr) << "call " << c.calls;
        if (c.calls == 4) {
            EXPECT_EQ(3u, engine.m_callIndex);  // the marked call last reached
        }
    }
}

bool ThrowingPump(EGLNativeWindowType, EGLNativeDisplayType)
{
    throw std::runtime_error("pump");
}

// An exception while a call is played stops the frame and the playback,
// which reports the failure (the player's exit status).
TEST(Playback, ExceptionWhilePlayingAbortsThePlayback)
{
    EglRecords b;
    b.Frames(3);
    LoadedTrace trace(b);
    CPlayback engine;
    engine.SetTrace(trace.Model());
    engine.m_platform.ProcessEvents = ThrowingPump;
    bool played = true;
    std::string out = Stdout([&] { played = engine.PlayAllFrames(); });
    EXPECT_FALSE(played);
    EXPECT_EQ(0u, out.find("GANDOLEX(M) Frame(P): 1 Call:")) << out;
    EXPECT_NE(std::string::npos, out.find(" , ) => EGL_TRUE :: Error: EGL_SUCCESS \n"
                                          "GANDOLEX(W) ERROR: Exception drawing call\n\n"
                                          "GANDOLEX(M) Aborting Playback....\n"))
        << out;
    EXPECT_EQ(std::string::npos, out.find("Frame(P): 2")) << out;
    EXPECT_EQ(std::string::npos, out.find("Error call")) << out;
}

// The lines written on their own thread make the log the playing thread
// writes itself: messages between the lines, a record that the read window
// cannot keep whole past two refills (streamed, its header leaves the window
// and its line is written by the playing thread), a ring wrapped several
// times, and the report of an exception.
TEST(Playback, TheLogThreadWritesWhatThePlayingThreadWould)
{
    EglRecords many;
    for (u32 k = 0; k < 12000; ++k) {
        many.SwapRect(1, 2, 0, 0, 1, static_cast<i32>(k));
        if (k % 97 == 0)
            many.UnlockSurface(1, 2);  // no player takes it: "Error call"
        if (k == 3000)
            many.CreatePbufferSurface(5, 1, 1, EglRecords::List(600000, 0x3057));  // 2.4 MB
    }
    EglRecords thrown;
    thrown.Frames(3);
    const struct
    {
        const char* name;
        EglRecords& records;
        bool streamed;
        bool throws;
    } cases[] = {{"many", many, false, false}, {"many, streamed", many, true, false}, {"thrown", thrown, false, true}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = c.records.Write(dir);
        auto play = [&](bool thread) {
            CPlayback::UseLogThread(thread);
            testing::internal::CaptureStdout();
            CTraceReader::Instance().Open(CDulmString(path.c_str()), !c.streamed);
            testing::internal::GetCapturedStdout();
            CPlayback engine;
            engine.SetTrace(CTraceReader::Instance().GetTrace());
            if (c.throws)
                engine.m_platform.ProcessEvents = ThrowingPump;
            std::string out =
                Stdout([&] { c.streamed ? engine.PlayFirstFrame() : engine.PlayAllFrames(); });
            CTraceReader::Instance().Close();
            CPlayback::UseLogThread(false);
            // The call numbers run on from one playback to the next.
            return std::regex_replace(out, std::regex("Call:[0-9]+ "), "Call:# ");
        };
        play(false);  // the host library's loading is reported once
        const std::string alone = play(false);
        EXPECT_EQ(alone, play(true)) << c.name;
        EXPECT_NE(std::string::npos, alone.find(c.throws ? "Exception drawing call" : "Error call")) << c.name;
    }
}

// Frame numbers the model does not have play nothing, wherever the cursor stands.
TEST(Playback, FramesOutsideTheTracePlayNothing)
{
    EglRecords b;
    b.Frames(2);
    LoadedTrace trace(b);
    CPlayback engine;
    engine.SetTrace(trace.Model());
    ASSERT_NE(std::string::npos, Stdout([&] { EXPECT_TRUE(engine.PlayFrame(1)); }).find("Frame(P): 1"));
    for (u32 frame : {0u, 3u, 4u, 65537u}) {
        bool played = false;
        EXPECT_EQ("", Stdout([&] { played = engine.PlayFrame(frame); })) << frame;
        EXPECT_TRUE(played);
    }
    CPlayback idle;
    EXPECT_TRUE(idle.PlayFrame(1));
}

} // namespace
