#include <gtest/gtest.h>

#include <vector>

#include "core/NativePlatform.h"
#include "model/EglDescriptors.h"

namespace {

// Replaces the four native functions with recorders, on empty maps.
struct SCalls
{
    int displays = 0;
    std::vector<std::vector<long>> windows;  // width, height per creation
    std::vector<std::string> titles;
    std::vector<std::pair<EGLNativeWindowType, EGLNativeDisplayType>> destroyed;
    std::vector<EGLNativeWindowType> pumped;
    std::vector<std::vector<long>> resized;  // window, width, height per resize
    EGLNativeWindowType nextWindow = 0x100;
    EGLNativeWindowType closing = 0;  // the window whose pump reports a close request
};
SCalls* g_calls = nullptr;

EGLNativeDisplayType FakeDisplay()
{
    ++g_calls->displays;
    return (EGLNativeDisplayType)0;
}
EGLNativeWindowType FakeWindow(int width, int height, const char* title, EGLNativeDisplayType)
{
    g_calls->windows.push_back({width, height});
    g_calls->titles.push_back(title ? title : "");
    EGLNativeWindowType w = g_calls->nextWindow;
    if (w)
        g_calls->nextWindow = w + 1;
    return w;
}
void FakeDestroy(EGLNativeWindowType window, EGLNativeDisplayType display)
{
    g_calls->destroyed.push_back({window, display});
}
bool FakeEvents(EGLNativeWindowType window, EGLNativeDisplayType)
{
    g_calls->pumped.push_back(window);
    return window == 0 || window != g_calls->closing;
}

bool FakeResize(EGLNativeWindowType window, int width, int height, EGLNativeDisplayType)
{
    g_calls->resized.push_back({(long)window, width, height});
    return true;
}

class NativePlatformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_nativeDisplays.Clear();
        g_nativeWindows.Clear();
        g_calls = &m_calls;
        m_platform.CreateDisplay = FakeDisplay;
        m_platform.CreateWindow = FakeWindow;
        m_platform.DestroyWindow = FakeDestroy;
        m_platform.ProcessEvents = FakeEvents;
        m_platform.ResizeWindow = FakeResize;
    }
    void TearDown() override
    {
        g_nativeDisplays.Clear();
        g_nativeWindows.Clear();
        g_calls = nullptr;
    }

    SCalls m_calls;
    CNativePlatform m_platform;
};

TEST_F(NativePlatformTest, OneWindowPerRecordedHandleTitledAtTheRecordedSize)
{
    EXPECT_EQ(m_platform.GetWindow(~0ull), 0u);  // nothing created yet

    EGLNativeWindowType a = m_platform.GetOrCreateWindow(0xA0, 320, 200, 0);
    EXPECT_EQ(m_platform.GetOrCreateWindow(0xA0, 999, 999, 0), a);
    EGLNativeWindowType b = m_platform.GetOrCreateWindow(0x80000000u, 0, 70000, 0);
    EXPECT_NE(a, b);
    ASSERT_EQ(m_calls.windows.size(), 2u);
    EXPECT_EQ(m_calls.windows[0], (std::vector<long>{320, 200}));
    EXPECT_EQ(m_calls.windows[1], (std::vector<long>{0, 70000}));  // clamping is the X11 layer's
    EXPECT_EQ(m_calls.titles, (std::vector<std::string>{"GandolexPlayback", "GandolexPlayback"}));

    EXPECT_EQ(m_platform.GetWindow(~0ull), a);  // the first one created
    EXPECT_EQ(m_platform.GetWindow(0x80000000u), b);
    // An unknown key answers 0 and does not block its later creation.
    EXPECT_EQ(m_platform.GetWindow(0xC0), 0u);
    EXPECT_NE(m_platform.GetOrCreateWindow(0xC0, 64, 64, 0), 0u);
}

TEST_F(NativePlatformTest, RecordedDescriptorNamesTheWindowAndItsSize)
{
    SEglNativeWindowDesc desc;
    desc.m_window = TuintType<11>(0x90000001u);
    desc.m_width = 800;
    desc.m_height = 600;
    EGLNativeWindowType window = m_platform.GetOrCreateWindow(desc, 0);
    ASSERT_EQ(m_calls.windows.size(), 1u);
    EXPECT_EQ(m_calls.windows[0], (std::vector<long>{800, 600}));
    // The handle is a zero-extended key, shared with the plain form.
    EXPECT_EQ(m_platform.GetOrCreateWindow(0x90000001ull, 1, 1, 0), window);
    EXPECT_EQ(m_calls.windows.size(), 1u);
}

// A window is resized only to a size it was not last asked for: the check at
// each frame costs the window system nothing.
TEST_F(NativePlatformTest, FitWindowAsksOnlyForANewSize)
{
    EGLNativeWindowType w = m_platform.GetOrCreateWindow(0xA1, 320, 200, 0);
    EXPECT_FALSE(m_platform.FitWindow(w, 320, 200));
    EXPECT_TRUE(m_platform.FitWindow(w, 320, 240));
    EXPECT_FALSE(m_platform.FitWindow(w, 320, 240));
    EXPECT_TRUE(m_platform.FitWindow(w, 320, 200));
    EXPECT_FALSE(m_platform.FitWindow(0, 64, 64));         // no window
    EXPECT_FALSE(m_platform.FitWindow(w + 99, 64, 64));    // not one of ours
    EXPECT_EQ(m_calls.resized, (std::vector<std::vector<long>>{{(long)w, 320, 240}, {(long)w, 320, 200}}));
    // A window made again for the handle starts from its own size.
    m_platform.DestroyWindowFor(0xA1);
    m_calls.nextWindow = w;
    EXPECT_EQ(m_platform.GetOrCreateWindow(0xA1, 64, 48, 0), w);
    EXPECT_TRUE(m_platform.FitWindow(w, 320, 240));
}

TEST_F(NativePlatformTest, FailedCreationIsRememberedAndNotRetried)
{
    m_calls.nextWindow = 0;
    EXPECT_EQ(m_platform.GetOrCreateWindow(7, 64, 64, 0), 0u);
    m_calls.nextWindow = 0x500;
    EXPECT_EQ(m_platform.GetOrCreateWindow(7, 64, 64, 0), 0u);
    EXPECT_EQ(m_calls.windows.size(), 1u);
}

TEST_F(NativePlatformTest, DisplaysAreDefaultAndCreatedOncePerRecordedDisplay)
{
    EXPECT_EQ(m_platform.GetDisplay(1), (EGLNativeDisplayType)0);
    EXPECT_EQ(m_platform.GetOrCreateDisplay(1), (EGLNativeDisplayType)0);
    EXPECT_EQ(m_platform.GetOrCreateDisplay(1), (EGLNativeDisplayType)0);
    EXPECT_EQ(m_platform.GetOrCreateDisplay(2), (EGLNativeDisplayType)0);
    EXPECT_EQ(m_calls.displays, 2);
    EXPECT_EQ(g_nativeDisplays.GetCount(), 2);
}

TEST_F(NativePlatformTest, DestroyAndPumpWalkTheMapsInSlotOrder)
{
    EGLNativeWindowType a = m_platform.GetOrCreateWindow(1, 8, 8, 0);
    EGLNativeWindowType b = m_platform.GetOrCreateWindow(2, 8, 8, 0);
    m_platform.GetOrCreateDisplay(9);

    EXPECT_TRUE(m_platform.PumpEvents());
    EXPECT_EQ(m_calls.pumped, (std::vector<EGLNativeWindowType>{a, b, 0}));

    // A close request of the first window ends the playback, and the other
    // windows are pumped all the same.
    m_calls.pumped.clear();
    m_calls.closing = a;
    EXPECT_FALSE(m_platform.PumpEvents());
    EXPECT_EQ(m_calls.pumped, (std::vector<EGLNativeWindowType>{a, b, 0}));

    m_platform.DestroyAll();
    ASSERT_EQ(m_calls.destroyed.size(), 3u);
    EXPECT_EQ(m_calls.destroyed[0].first, a);
    EXPECT_EQ(m_calls.destroyed[1].first, b);
    EXPECT_EQ(m_calls.destroyed[2].first, 0u);
    EXPECT_EQ(g_nativeWindows.GetCount(), 2);  // the maps keep their entries

    m_calls.destroyed.clear();
    m_platform.DestroyWindowFor(1);
    m_platform.DestroyWindowFor(1);  // already gone: nothing more
    m_platform.DestroyDisplayFor(9);
    ASSERT_EQ(m_calls.destroyed.size(), 2u);
    EXPECT_EQ(m_calls.destroyed[0].first, a);
    EXPECT_EQ(m_calls.destroyed[1].first, 0u);
    EXPECT_EQ(m_platform.GetWindow(~0ull), b);
    EXPECT_EQ(g_nativeDisplays.GetCount(), 0);
}

}  // namespace
