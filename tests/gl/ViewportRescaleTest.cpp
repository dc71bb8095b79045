// The viewport rescale that the ES1, ES2 and ES3 players share, on a small
// model of the two entry points it calls.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/Playback.h"
#include "gl/ViewportRescale.h"

namespace {

typedef std::array<int, 4> Box;

// The live context as the rescale sees it.
int g_framebuffer = 0;
Box g_viewport = {0, 0, 0, 0};
std::vector<Box> g_viewportCalls;

void ModelGetIntegerv(unsigned int pname, int* data)
{
    if (pname == 0x8CA6)
        *data = g_framebuffer;
    else if (pname == 0x0BA2)
        for (int i = 0; i < 4; ++i)
            data[i] = g_viewport[i];
}

void ModelViewport(int x, int y, int width, int height)
{
    g_viewport = {x, y, width, height};
    g_viewportCalls.push_back(g_viewport);
}

class ViewportRescale : public testing::Test
{
protected:
    void SetUp() override
    {
        g_framebuffer = 0;
        g_viewport = {0, 0, 0, 0};
        g_viewportCalls.clear();
    }
    void TearDown() override { Sizes(0, 0, 0, 0); }

    void Sizes(int liveW, int liveH, int recW, int recH)
    {
        EGLDisplay display = 0;
        m_playback.m_eglMaps.SyncDrawableSize(&liveW, &liveH, &recW, &recH, &display);
    }
    // A replayed glViewport: the recorded values reach the driver and raise the flag.
    void TraceViewport(const Box& box, bool note = true)
    {
        if (note)
            m_state.NoteRecorded(box[0], box[1], box[2], box[3]);
        g_viewport = box;
        m_changed = 1;
    }
    void Draw() { RescaleViewport(&m_playback, m_changed, m_state, ModelGetIntegerv, ModelViewport); }

    CPlayback m_playback;
    SViewportRescale m_state;
    u8 m_changed = 0;
};

TEST_F(ViewportRescale, ScalesTheRecordedViewportByLiveOverRecordedSize)
{
    struct Case
    {
        int liveW, liveH, recW, recH;
        Box recorded, expected;
    };
    const Case cases[] = {
        {1280, 720, 640, 360, {10, 20, 640, 360}, {20, 40, 1280, 720}},
        {640, 480, 320, 240, {0, 0, 320, 240}, {0, 0, 640, 480}},
        {640, 480, 320, 240, {10, 20, 100, 50}, {20, 40, 200, 100}},
        {800, 600, 640, 480, {0, 0, 333, 333}, {0, 0, 416, 416}},  // 416.25 truncated
        {320, 240, 640, 480, {-3, -5, 101, 99}, {-1, -2, 50, 49}},  // toward zero
    };
    for (const Case& c : cases) {
        SetUp();
        m_state = SViewportRescale();
        Sizes(c.liveW, c.liveH, c.recW, c.recH);
        TraceViewport(c.recorded);
        Draw();
        EXPECT_EQ(0, m_changed);
        ASSERT_EQ(1u, g_viewportCalls.size()) << c.recW;
        EXPECT_EQ(c.expected, g_viewportCalls[0]) << c.recW << "x" << c.recH;
        // Draws until the next change leave the viewport alone.
        Draw();
        EXPECT_EQ(1u, g_viewportCalls.size());
    }
}

TEST_F(ViewportRescale, SettingTheFlagAgainScalesTheRecordedViewportNotItsOwnResult)
{
    Sizes(1280, 720, 640, 360);
    TraceViewport({10, 20, 640, 360});
    Draw();
    // The default framebuffer bound again, twice, each followed by a draw.
    for (int i = 0; i < 2; ++i) {
        m_changed = 1;
        Draw();
    }
    ASSERT_EQ(3u, g_viewportCalls.size());
    for (const Box& call : g_viewportCalls)
        EXPECT_EQ((Box{20, 40, 1280, 720}), call);

    // A new recorded viewport equal to the last result is scaled in its turn.
    TraceViewport({20, 40, 1280, 720});
    Draw();
    EXPECT_EQ((Box{40, 80, 2560, 1440}), g_viewportCalls.back());
}

TEST_F(ViewportRescale, AViewportSetWithoutANoteIsTakenFromTheLiveContext)
{
    Sizes(1280, 720, 640, 360);
    TraceViewport({0, 0, 640, 360}, false);
    Draw();
    m_changed = 1;
    Draw();
    // A restore, say, sets another viewport in recorded coordinates.
    TraceViewport({0, 0, 320, 180}, false);
    Draw();
    ASSERT_EQ(3u, g_viewportCalls.size());
    EXPECT_EQ((Box{0, 0, 1280, 720}), g_viewportCalls[0]);
    EXPECT_EQ((Box{0, 0, 1280, 720}), g_viewportCalls[1]);
    EXPECT_EQ((Box{0, 0, 640, 360}), g_viewportCalls[2]);
}

TEST_F(ViewportRescale, ConsumesTheFlagWithoutScalingWhenThereIsNothingToScale)
{
    struct Case
    {
        const char* what;
        int liveW, liveH, recW, recH;
        int framebuffer;
    };
    const Case cases[] = {
        {"equal sizes", 640, 480, 640, 480, 0},
        {"framebuffer object bound", 1280, 720, 640, 360, 5},
        {"no live surface yet", 0, 0, 640, 360, 0},
        {"recorded window of width 0", 1280, 720, 0, 360, 0},
        {"recorded window of height 0", 1280, 720, 640, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Sizes(c.liveW, c.liveH, c.recW, c.recH);
        g_framebuffer = c.framebuffer;
        TraceViewport({10, 20, 640, 360});
        Draw();
        EXPECT_EQ(0, m_changed) << c.what;
        EXPECT_TRUE(g_viewportCalls.empty()) << c.what;
        Draw();
        EXPECT_TRUE(g_viewportCalls.empty()) << c.what;
    }

    // Missing entry points: the flag goes all the same.
    Sizes(1280, 720, 640, 360);
    m_changed = 1;
    RescaleViewport(&m_playback, m_changed, m_state, nullptr, ModelViewport);
    EXPECT_EQ(0, m_changed);
    EXPECT_TRUE(g_viewportCalls.empty());
}

TEST_F(ViewportRescale, TheDefaultFramebufferIsThePlaybacksNotZero)
{
    Sizes(1280, 720, 640, 360);
    m_playback.m_defaultFramebuffer = 3;
    g_framebuffer = 0;
    TraceViewport({0, 0, 640, 360});
    Draw();
    EXPECT_TRUE(g_viewportCalls.empty());
    g_framebuffer = 3;
    m_changed = 1;
    Draw();
    ASSERT_EQ(1u, g_viewportCalls.size());
    EXPECT_EQ((Box{0, 0, 1280, 720}), g_viewportCalls[0]);
}

TEST_F(ViewportRescale, AFramebufferObjectsViewportIsScaledOnceTheWindowIsBoundAgain)
{
    // The application sets a viewport for a framebuffer object, then draws to
    // the window with it.
    Sizes(1280, 720, 640, 360);
    g_framebuffer = 5;
    TraceViewport({0, 0, 256, 256});
    Draw();
    EXPECT_TRUE(g_viewportCalls.empty());
    g_framebuffer = 0;
    m_changed = 1;
    Draw();
    ASSERT_EQ(1u, g_viewportCalls.size());
    EXPECT_EQ((Box{0, 0, 512, 512}), g_viewportCalls[0]);
}

TEST_F(ViewportRescale, HugeRecordedValuesStayWithin32Bits)
{
    Sizes(4000, 4000, 1, 1);
    TraceViewport({0x7FFFFFFF, -0x7FFFFFFF, 1000000, 1});
    Draw();
    ASSERT_EQ(1u, g_viewportCalls.size());
    EXPECT_EQ((Box{0x7FFFFFFF, -0x7FFFFFFF - 1, 0x7FFFFFFF, 4000}), g_viewportCalls[0]);
}

}  // namespace
