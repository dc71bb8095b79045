// The ES2 player's frame in process, on the fake driver: the recorded-error
// rule, the context rule, the one-time default-framebuffer query, the call
// name and the closing error check.
#include <gtest/gtest.h>

#include <string>

#include "Es2TestDriver.h"
#include "Es2TraceCalls.h"
#include "support/CallRecordReader.h"
#include "core/Playback.h"
#include "core/Trace.h"
#include "core/TraceModel.h"
#include "gl/Es2Host.h"
#include "gles2/Es2CallFactory.h"
#include "gles2/Es2PlayActions.h"
#include "gles2/Es2Player.h"
#include "model/ApiCall.h"
#include "model/CallInfo.h"

namespace {

// An ES2 call as the player sees it: an ID, a GL name, a recorded error and one
// enum field (the one argument of glEnable and glActiveTexture).
class TestEs2Call : public CApiCall
{
public:
    TestEs2Call(CTrace& trace, u16 id, const char* name, u32 recordedError) : CApiCall(trace), m_name(name)
    {
        // No record is read for this call, so the fields that the player looks at are filled in by
        // hand.
        m_id = id;
        m_apiKind = 4;
        *m_glError = TGLError(recordedError);
    }
    // The recorded error is passed on along with the field, as the player takes both from the
    // CCallInfo that a visit fills.
    void Visit(CCallInfo* info, bool withData) override
    {
        CApiCall::Visit(info, withData);
        info->SetApiName("ES2");
        info->SetError(m_glError);
        info->AddField("cap", &m_field, false);
    }
    const char* GetName() const override { return m_name; }

private:
    // Not owned: the string has to outlive the call, which holds for the literals the tests pass.
    const char* m_name;
    TGLenum m_field;
};

// Each test makes its calls with Record and sends them through Play, which returns the player's
// verdict and its printed text. The fixture owns the engine, whose flags the tests set directly to
// reach one rule at a time.
class Es2Player : public testing::Test
{
protected:
    Es2Player() : m_trace(nullptr, 14, 1, m_sizes, 1) {}
    void SetUp() override { UseFakeHostLibraries(); }
    // Tests switch this flag on by hand, so it is switched off again after each of them.
    void TearDown() override { m_engine.m_eglMaps.SetEglInitialised(false); }

    // A record of its own for each call: the player builds its field list.
    // The calls whose actions run (glActiveTexture, glClear, glEnable) are
    // read from written records: an action reads its call's own class.
    CCallRecord* Record(u16 id, const char* name, u32 recordedError = 0)
    {
        CApiCall* call = nullptr;
        if (id == 2001 || id == 2016 || id == 2043) {
            // The argument is 0 in all three calls, but its recorded type must fit the call:
            // glClear takes a bitfield, the other two an enum.
            m_calls.Error(recordedError).Call(id, m_calls.Fields().U32(id == 2016 ? kTypeGLbitfield : kTypeGLenum, 0));
            m_readers.emplace_back(new CallRecordReader(m_writer, CreateEs2Call));
            // The call just written is the last one, hence Count() - 1. A new reader is made each
            // time because the writer has grown since the one before.
            call = m_readers.back()->Read(m_calls.Count() - 1).release();
            EXPECT_STREQ(name, call->GetName());
        } else {
            call = new TestEs2Call(m_trace, id, name, recordedError);
        }
        m_records.emplace_back(new CCallRecord(call));
        // The vector holds pointers, so the returned record stays where it is when later calls
        // make the vector grow.
        return m_records.back().get();
    }

    // PlayCall as the frame loop makes it, with what it printed.
    bool Play(CCallRecord* record, bool checkErrors, std::string& out)
    {
        testing::internal::CaptureStdout();
        bool played = PlayCall(&m_engine, record, checkErrors);
        out = testing::internal::GetCapturedStdout();
        return played;
    }

    // Must stay declared before m_trace, whose constructor receives this array: members are
    // initialised in the order of their declaration.
    i8 m_sizes[1] = {4};
    CTrace m_trace;
    CPlayback m_engine;
    // Must stay declared before m_calls, which is built on it.
    TraceWriter m_writer;
    es2trace::Es2Calls m_calls{m_writer};
    std::vector<std::unique_ptr<CallRecordReader>> m_readers;
    std::vector<std::unique_ptr<CCallRecord>> m_records;
};

TEST_F(Es2Player, WithoutAnInitialisedDisplayEveryCallFails)
{
    FakeEs2Driver driver;
    m_engine.m_eglMaps.SetEglInitialised(false);
    std::string out;
    EXPECT_FALSE(Play(Record(2016, "glClear"), true, out));
    EXPECT_EQ("GANDOLEX(M) Es2 Call:Error. Invalid context\nGANDOLEX(M) Error call:glClear 2016\n", out);
    // The context check comes first: a call that fails it neither triggers the framebuffer query
    // nor stores its name, and the driver sees nothing.
    EXPECT_EQ(0, m_engine.m_defaultFramebufferKnown);
    EXPECT_STREQ("", m_engine.m_lastCallName);
    EXPECT_EQ(0u, driver.Log().Calls().size());
}

TEST_F(Es2Player, RecordedErrorSkipsTheCallBeforeAnyOtherRule)
{
    FakeEs2Driver driver;
    std::string out;
    // The output is the same with and without a display, so the recorded error is looked at before
    // the context. The loop ends with the display initialised, which the last part of the test
    // needs.
    for (bool initialised : {false, true}) {
        m_engine.m_eglMaps.SetEglInitialised(initialised);
        EXPECT_TRUE(Play(Record(2043, "glEnable", 0x0500), true, out)) << initialised;
        EXPECT_EQ("GANDOLEX(M) Es2 Call: (Original Call return GL_ERROR. Skipped on Playback) glEnable\n", out);
    }
    EXPECT_EQ(0, m_engine.m_defaultFramebufferKnown);
    EXPECT_EQ(0u, driver.Log().Calls().size());

    // With --noSkipCallOnError the call goes on through the frame like any other.
    m_engine.SetSkipCallOnError(false);
    EXPECT_TRUE(Play(Record(2043, "glEnable", 0x0500), true, out));
    EXPECT_EQ(out.find("Skipped on Playback"), std::string::npos) << out;
    EXPECT_EQ(1, m_engine.m_defaultFramebufferKnown);
    EXPECT_STREQ("glEnable", m_engine.m_lastCallName);
    // The count shows that the call reached the driver, and not only that the message is gone.
    EXPECT_EQ(1u, driver.Log().Count("glEnable"));
}

TEST_F(Es2Player, DefaultFramebufferIsQueriedOncePerEngine)
{
    // The script answers successive queries with 3 and then 9, so a second query by the same
    // engine would show as a changed number.
    FakeEs2Driver driver(FakeGlScript().Set("glGetIntegerv.GL_FRAMEBUFFER_BINDING", {3, 9}));
    m_engine.m_eglMaps.SetEglInitialised(true);
    std::string out;
    Play(Record(2043, "glEnable"), false, out);
    EXPECT_EQ("GANDOLEX(M) Default FBO: 3\n", out);
    EXPECT_EQ(3u, m_engine.m_defaultFramebuffer);
    Play(Record(2043, "glEnable"), false, out);
    EXPECT_EQ("", out);
    EXPECT_EQ(3u, m_engine.m_defaultFramebuffer);
    const std::vector<FakeGlCall> queries = driver.Log().All("glGetIntegerv");
    ASSERT_EQ(1u, queries.size());
    // 0x8ca6 is GL_FRAMEBUFFER_BINDING.
    EXPECT_EQ("0x8ca6", queries[0].args.at(0));

    // What is known about the framebuffer belongs to the engine: a new one asks again and gets the
    // second scripted answer, 9.
    CPlayback second;
    testing::internal::CaptureStdout();
    PlayCall(&second, Record(2043, "glEnable"), false);
    EXPECT_EQ("GANDOLEX(M) Default FBO: 9\n", testing::internal::GetCapturedStdout());
}

TEST_F(Es2Player, CallNameIsStoredOnlyWhileErrorsAreChecked)
{
    FakeEs2Driver driver;
    m_engine.m_eglMaps.SetEglInitialised(true);
    std::string out;
    Play(Record(2001, "glActiveTexture"), true, out);
    EXPECT_STREQ("glActiveTexture", m_engine.m_lastCallName);
    // Played without error checks, so the name of the earlier call must remain.
    Play(Record(2043, "glEnable"), false, out);
    EXPECT_STREQ("glActiveTexture", m_engine.m_lastCallName);
}

TEST_F(Es2Player, ErrorCheckReportsAndStoresTheLiveError)
{
    // The first check finds GL_INVALID_OPERATION and the second finds no error.
    FakeEs2Driver driver(FakeGlScript().Set("glGetError", {0x0502, 0}));
    // The name is set directly because no call is played here; the message takes it from the
    // engine.
    CPlayback::SetLastCallName(&m_engine, "glBlendFunc");
    bool clean = true;
    testing::internal::CaptureStdout();
    clean = CheckEs2Error(&m_engine);
    EXPECT_EQ("GANDOLEX(M) OGLES2 Error Code: 0x502, Call= glBlendFunc\n", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(clean);
    EXPECT_EQ(0x502u, m_engine.m_lastError);
    testing::internal::CaptureStdout();
    clean = CheckEs2Error(&m_engine);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(clean);
    // A check without an error also writes its result, so the old 0x502 does not linger.
    EXPECT_EQ(0u, m_engine.m_lastError);
}

TEST_F(Es2Player, CallIdsOutsideTheTableFailSilently)
{
    FakeEs2Driver driver;
    m_engine.m_eglMaps.SetEglInitialised(true);
    // Marked as known so that no framebuffer query is made, which would print a line and put a
    // call in the driver's log.
    m_engine.m_defaultFramebufferKnown = 1;
    // 2000 and 2143 lie just outside the IDs 2001 (glActiveTexture) and 2142 (glViewport), so an
    // index off by one at either end would show; 2500 is far beyond.
    for (u16 id : {2000, 2143, 2500}) {
        testing::internal::CaptureStdout();
        // PlayEs2Call is called directly, without the PlayCall used elsewhere, so the silence
        // checked here is that of the ES2 player alone.
        EXPECT_FALSE(PlayEs2Call(&m_engine, Record(id, "glNothing"))) << id;
        EXPECT_EQ("", testing::internal::GetCapturedStdout()) << id;
        EXPECT_EQ(nullptr, FindEs2Action(id)) << id;
    }
    EXPECT_EQ(0u, driver.Log().Calls().size());
}

}  // namespace
