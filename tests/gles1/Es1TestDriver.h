#pragma once
// The fake driver for the in-process ES1 tests: the ES2 fixture's fakes, with
// the ES1 host table built from the fake libGLESv1_CM.so.1 as well.
#include <gtest/gtest.h>

#include "gles1/Es1Host.h"
#include "gles2/Es2TestDriver.h"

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
