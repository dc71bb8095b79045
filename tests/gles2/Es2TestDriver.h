#pragma once
// The fake driver for the in-process ES2 tests: the EGL and ES2 (and ES1) host tables of
// this process are built from the fakes in GX_FAKEGL_DIR (set before either
// table exists; every test of this binary uses the same ones), and each
// FakeEs2Driver gives the fakes a fresh log and script.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/HostConfig.h"
#include "gl/EglHost.h"
#include "gl/Es2Host.h"
#include "support/FakeGl.h"
#include "support/Process.h"
#include "support/TestPaths.h"

inline std::string FakeEs2LibraryPath() { return std::string(GX_FAKEGL_DIR) + "/libGLESv2.so.2"; }
inline std::string FakeEs1LibraryPath() { return std::string(GX_FAKEGL_DIR) + "/libGLESv1_CM.so.1"; }

inline void UseFakeHostLibraries()
{
    CHostConfig* config = CHostConfig::GetInstance();
    config->m_eglPath = (std::string(GX_FAKEGL_DIR) + "/libEGL.so.1").c_str();
    config->m_es2Path = FakeEs2LibraryPath().c_str();
    config->m_es1Path = FakeEs1LibraryPath().c_str();
}

// Builds both tables now, so that what a test captures holds no loading lines.
inline void BuildFakeHostTables()
{
    UseFakeHostLibraries();
    testing::internal::CaptureStdout();
    GetEs2Host();
    GetEglHost();
    testing::internal::GetCapturedStdout();
}

class FakeEs2Driver
{
public:
    explicit FakeEs2Driver(const FakeGlScript& script = FakeGlScript())
    {
        BuildFakeHostTables();
        script.WriteFile(m_dir.File("script"));
        setenv("GX_FAKEGL_LOG", m_dir.File("log").c_str(), 1);
        setenv("GX_FAKEGL_SCRIPT", m_dir.File("script").c_str(), 1);
        m_libs.Reset();
    }
    ~FakeEs2Driver()
    {
        unsetenv("GX_FAKEGL_LOG");
        unsetenv("GX_FAKEGL_SCRIPT");
        m_libs.Reset();
    }
    FakeEs2Driver(const FakeEs2Driver&) = delete;
    FakeEs2Driver& operator=(const FakeEs2Driver&) = delete;

    FakeGlLog Log() const { return FakeGlLog::Load(m_dir.File("log")); }
    // Forgets what was logged so far.
    void ClearLog() const { WriteFileText(m_dir.File("log"), ""); }

private:
    TempDir m_dir;
    FakeGlLibs m_libs;
};
