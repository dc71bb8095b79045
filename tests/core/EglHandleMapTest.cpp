/*
 * Checks the tables that translate handles recorded in a trace into live EGL objects. A display is
 * found by its recorded handle; surfaces and contexts are found by live display plus recorded
 * handle, and the native display by the live one. Zero or unknown handles give null. State
 * outlives a CEglHandleMap object, so a new instance does not mean empty tables, and a new test
 * needs display numbers that the others do not use. The drawable size and the initialised flag are
 * tested as further state of the same class.
 */
#include <gtest/gtest.h>

#include "core/EglHandleMap.h"

namespace {

// The tables are process-wide: each test works on displays of its own.
EGLDisplay Live(uintptr_t n) { return (EGLDisplay)(0xD1500000u + n); }
// The values need 47 bits, so a table that kept only 32 bits of a pointer would return something
// else. They are only compared, never dereferenced.
void* Handle(uintptr_t n) { return (void*)(0x7f0000000000ull + n); }

TEST(EglHandleMapTest, RecordedZeroAndUnknownHandlesGiveZero)
{
    CEglHandleMap maps;
    EGLDisplay live = Live(1);
    maps.AddDisplay(0x10, live, (EGLNativeDisplayType)0);
    maps.AddSurface(live, 0x20, Handle(2));
    maps.AddContext(live, 0x30, Handle(3));

    EXPECT_EQ(maps.FindDisplay(0), nullptr);
    EXPECT_EQ(maps.FindSurface(live, 0), nullptr);
    EXPECT_EQ(maps.FindContext(live, 0), nullptr);
    // This lookup is keyed by the live display, unlike FindDisplay, which takes the recorded
    // handle.
    EXPECT_EQ(maps.FindNativeDisplay(0), nullptr);

    EXPECT_EQ(maps.FindDisplay(0x11), nullptr);
    EXPECT_EQ(maps.FindContext(live, 0x31), nullptr);
    EXPECT_EQ(maps.FindSurface(Live(99), 0x20), nullptr);  // a display without a table
    // The lookups entered nothing.
    EXPECT_EQ(maps.FindContext(live, 0x31), nullptr);
    EXPECT_EQ(maps.FindContext(live, 0x30), Handle(3));
}

TEST(EglHandleMapTest, LiveValuesArePointerWideAndKeysZeroExtended)
{
    CEglHandleMap maps;
    EGLDisplay live = Live(2);
    // A recorded handle with the top bit set, as every caller widens it.
    const u64 recorded = (u64)(u32)0x80000004u;
    // The key is 0x0000000080000004. Had a caller sign-extended the handle, it would be
    // 0xFFFFFFFF80000004 and the lookup would miss.
    maps.AddDisplay(recorded, live, (EGLNativeDisplayType)Handle(0x44));
    maps.AddSurface(live, recorded, Handle(0x123456789));
    EXPECT_EQ(maps.FindDisplay((u64)(u32)0x80000004u), live);
    EXPECT_EQ(maps.FindSurface(live, recorded), Handle(0x123456789));
    EXPECT_EQ(maps.FindNativeDisplay(live), (EGLNativeDisplayType)Handle(0x44));
    // The same low half with a high half is another key.
    EXPECT_EQ(maps.FindDisplay(recorded | (1ull << 32)), nullptr);
}

TEST(EglHandleMapTest, AddingTwiceKeepsTheNewerValueAndRemovalForgetsOne)
{
    CEglHandleMap maps;
    EGLDisplay live = Live(3);
    maps.AddSurface(live, 5, Handle(1));
    // The second value replaces the first, so removing key 5 once leaves nothing behind: Handle(1)
    // does not come back.
    maps.AddSurface(live, 5, Handle(2));
    maps.AddSurface(live, 6, Handle(3));
    maps.AddContext(live, 5, Handle(4));
    EXPECT_EQ(maps.FindSurface(live, 5), Handle(2));

    maps.RemoveSurface(live, 5);
    maps.RemoveSurface(live, 77);         // unknown: no change
    maps.RemoveContext(Live(98), 5);      // display without a table: no change
    EXPECT_EQ(maps.FindSurface(live, 5), nullptr);
    EXPECT_EQ(maps.FindSurface(live, 6), Handle(3));
    // Surfaces and contexts have separate key spaces: context 5 survives the removal of surface 5.
    EXPECT_EQ(maps.FindContext(live, 5), Handle(4));
}

TEST(EglHandleMapTest, ClearAndForgetDisplay)
{
    CEglHandleMap maps;
    EGLDisplay live = Live(4);
    EGLDisplay other = Live(5);
    maps.AddDisplay(0x40, live, (EGLNativeDisplayType)Handle(9));
    maps.AddDisplay(0x41, other, (EGLNativeDisplayType)0);
    maps.AddSurface(live, 1, Handle(1));
    maps.AddContext(live, 2, Handle(2));
    // The same recorded number as the surface under live, to show that clearing one display leaves
    // the other's entries alone.
    maps.AddSurface(other, 1, Handle(3));

    // Takes the live display and drops its surfaces and contexts, but keeps the display's own
    // entry, so FindDisplay still answers.
    maps.ClearDisplayObjects(live);
    EXPECT_EQ(maps.FindSurface(live, 1), nullptr);
    EXPECT_EQ(maps.FindContext(live, 2), nullptr);
    EXPECT_EQ(maps.FindDisplay(0x40), live);
    EXPECT_EQ(maps.FindSurface(other, 1), Handle(3));

    // Entered again so that ForgetDisplay has an object to drop. That call takes the recorded
    // handle and removes the display, its native display and its objects together.
    maps.AddSurface(live, 1, Handle(1));
    maps.ForgetDisplay(0x40);
    EXPECT_EQ(maps.FindDisplay(0x40), nullptr);
    EXPECT_EQ(maps.FindNativeDisplay(live), nullptr);
    EXPECT_EQ(maps.FindSurface(live, 1), nullptr);
    EXPECT_EQ(maps.FindDisplay(0x41), other);

    maps.ForgetDisplay(0x4242);  // unknown: nothing happens
    EXPECT_EQ(maps.FindDisplay(0x41), other);
    EXPECT_EQ(maps.FindSurface(other, 1), Handle(3));
}

TEST(EglHandleMapTest, SyncDrawableSizeReadsMinusOneAndWritesEverythingElse)
{
    CEglHandleMap maps;
    int sw = 320, sh = 240, ww = 800, wh = 600;
    EGLDisplay d = Live(6);
    // No size is -1 and the display is not 0, so this call stores all five values.
    maps.SyncDrawableSize(&sw, &sh, &ww, &wh, &d);

    // For the sizes -1 asks for the stored value, for the display 0 does. Each argument is handled
    // on its own, so one call can write some values and read others.
    sw = sh = ww = wh = -1;
    d = 0;
    maps.SyncDrawableSize(&sw, &sh, &ww, &wh, &d);
    EXPECT_EQ(sw, 320);
    EXPECT_EQ(sh, 240);
    EXPECT_EQ(ww, 800);
    EXPECT_EQ(wh, 600);
    EXPECT_EQ(d, Live(6));

    // Only the width changes.
    int width = 1024, h1 = -1, w2 = -1, h2 = -1;
    EGLDisplay none = 0;
    maps.SyncDrawableSize(&width, &h1, &w2, &h2, &none);
    EXPECT_EQ(h1, 240);
    EXPECT_EQ(none, Live(6));
    // Reads everything back to show that the mixed call replaced the width 320 with 1024 and left
    // the other four alone.
    sw = sh = ww = wh = -1;
    d = 0;
    maps.SyncDrawableSize(&sw, &sh, &ww, &wh, &d);
    EXPECT_EQ(sw, 1024);
    EXPECT_EQ(sh, 240);
    EXPECT_EQ(ww, 800);
    EXPECT_EQ(wh, 600);
    EXPECT_EQ(d, Live(6));
}

TEST(EglHandleMapTest, EglInitialisedFlag)
{
    CEglHandleMap maps;
    maps.SetEglInitialised(true);
    EXPECT_EQ(maps.IsEglInitialised(), 1);
    EXPECT_EQ(CEglHandleMap().IsEglInitialised(), 1);  // shared by every instance
    // Also leaves the shared flag cleared for whatever runs later in this process.
    maps.SetEglInitialised(false);
    EXPECT_EQ(maps.IsEglInitialised(), 0);
}

}  // namespace
