/*
 * Drives OnCallHook through process-wide settings and checks the state struct it fills and the
 * lines it prints. Each call derives the state again from the globals, so the tests change a
 * global, call again and compare. The fixture resets those globals first, because they outlive a
 * single test.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CallHook.h"
#include "core/ConfigFile.h"

namespace {

class CallHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_recordFrame = 0;
        g_startFrame = 0;
        g_configRead = 0;
        g_recordData = 0;
        g_saveFrameBuffer = 0;
        g_hookEnabled = 1;
        g_hookTimer = 0;
        g_callTrace = 1;
    }
};

TEST_F(CallHookTest, StateFollowsTheSettings)
{
    SCallHookState state;
    // A nonzero start value shows that the hook writes this field itself: it must read 0 after the
    // call.
    state.reserved = 7;
    OnCallHook(2001, &state, 0);
    EXPECT_EQ(state.active, 0);
    EXPECT_EQ(state.enabled, 1);
    EXPECT_EQ(state.beforeStartFrame, 0);
    EXPECT_EQ(state.reserved, 0);
    EXPECT_EQ(state.recordData, 0);
    EXPECT_EQ(state.saveFrameBuffer, 0);
    EXPECT_EQ(state.timer, nullptr);

    g_configRead = 1;
    g_hookEnabled = 0;
    g_startFrame = 3;
    g_recordData = 1;
    g_saveFrameBuffer = 1;
    OnCallHook(2001, &state, 0);
    EXPECT_EQ(state.active, 1);
    EXPECT_EQ(state.enabled, 0);
    EXPECT_EQ(state.beforeStartFrame, 1);
    EXPECT_EQ(state.recordData, 1);
    EXPECT_EQ(state.saveFrameBuffer, 1);

    // The start frame itself already counts as reached: frame 0 of 3 was before it, frame 3 of 3
    // is not.
    g_recordFrame = 3;
    EXPECT_FALSE(IsBeforeStartFrame());
    OnCallHook(2001, &state, 0);
    EXPECT_EQ(state.beforeStartFrame, 0);
}

TEST_F(CallHookTest, TimerIsOneForTheProcess)
{
    g_hookTimer = 1;
    SCallHookState first, second;
    OnCallHook(1022, &first, 0);
    OnCallHook(1023, &second, 0);
    ASSERT_NE(first.timer, nullptr);
    EXPECT_EQ(first.timer, second.timer);
    EXPECT_EQ(first.hookObject, nullptr);
}

TEST_F(CallHookTest, CallTraceLogsTheCallName)
{
    SCallHookState state;
    testing::internal::CaptureStdout();
    OnCallHook(1022, &state, 0);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    // Level 1 printed nothing above; level 2 prints a line per call. An unnamed ID is printed as a
    // signed number, so 0xFFFFFFFF appears as -1.
    g_callTrace = 2;
    testing::internal::CaptureStdout();
    OnCallHook(1022, &state, 0);
    OnCallHook(999, &state, 0);
    OnCallHook(0xFFFFFFFFu, &state, 0);
    EXPECT_EQ("GANDOLEX(M) Calling function eglSwapBuffers\n"
              "GANDOLEX(M) Calling function with unknown ID 999\n"
              "GANDOLEX(M) Calling function with unknown ID -1\n",
              testing::internal::GetCapturedStdout());
}

}  // namespace
