#pragma once
// The fake driver for the in-process ES1 tests: the ES2 fixture's fakes, with
// the ES1 host table built from the fake libGLESv1_CM.so.1 as well.
#include <gtest/gtest.h>

#include "gl/Es1Host.h"
#include "gl/Es1ObjectMaps.h"
#include "gles2/Es2TestDriver.h"

// Empties the 29 extension slots of the process's ES1 table, which outlive
// every loader (a test that fills them leaves them to the next otherwise).
inline void ClearEs1ExtensionSlots(SEs1Host* host)
{
    void** slots = reinterpret_cast<void**>(&host->glDiscardFramebufferEXT);
    for (int i = 0; i < 29; ++i)
        slots[i] = nullptr;
}

class FakeEs1Driver : public FakeEs2Driver
{
public:
    explicit FakeEs1Driver(const FakeGlScript& script = FakeGlScript()) : FakeEs2Driver(script)
    {
        testing::internal::CaptureStdout();
        GetEs1Host();
        testing::internal::GetCapturedStdout();
    }
};

// A test that starts and ends with fresh ES1 name maps, no extension loader
// and empty extension slots, on the fakes.
class Es1FreshMapsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UseFakeHostLibraries();
        CEs1ObjectMaps::Reset();
    }
    void TearDown() override
    {
        CEs1ObjectMaps::Reset();
        ClearEs1ExtensionSlots(GetEs1Host());
    }
};
