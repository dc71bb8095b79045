/*
 * Loads a throwaway library through SHostLib and checks its fallback order by the exact lines it
 * prints. The name is tried as given, then behind "./", then both ways again with its last
 * character cut off; the first success ends the sequence, and four failures make the constructor
 * throw. The expected system messages come from repeating the failing dlopen calls in the test, so
 * none is spelled out. Entry point lookup, unloading and the defaults of CHostConfig are covered
 * as well.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/DulmString.h"
#include "core/HostConfig.h"
#include "core/HostLib.h"
#include "support/Process.h"

namespace {

// Makes dlopen fail on the given name and returns the system's own text. dlerror reports the
// latest failure, so it has to be read before any other dl call.
std::string DlopenError(const std::string& name)
{
    void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    EXPECT_EQ(handle, nullptr) << name;
    const char* err = dlerror();
    return err ? err : "";
}

// Runs in the directory of the throwaway libraries, where the "./" form finds them.
class HostLibTest : public ::testing::Test
{
protected:
    // The current directory belongs to the whole process, so the old one is kept for TearDown to
    // restore; otherwise later tests would run in the library directory.
    void SetUp() override
    {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
        m_oldDir = buffer;
        ASSERT_EQ(chdir(GX_TEST_LIB_DIR), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(m_oldDir.c_str()), 0); }

    std::string m_oldDir;
};

TEST_F(HostLibTest, LibraryOnlyInCurrentDirectoryOpensThroughDotSlash)
{
    const std::string name = "libgxthrowaway.so";
    // A name without a slash sends dlopen through its search paths, not to the current directory,
    // so this attempt fails. With "./" in front, the name is taken as a path.
    const std::string firstError = DlopenError(name);

    testing::internal::CaptureStdout();
    SHostLib lib{CDulmString(name.c_str())};
    std::vector<std::string> out = SplitLines(testing::internal::GetCapturedStdout());

    std::vector<std::string> expected = {
        "GANDOLEX(W) ERROR: dlopen failed with error: " + firstError + " => " + name,
        "GANDOLEX(M) dlopen loaded (MOD PATH) ./" + name,
        "GANDOLEX(M) Host Library Loaded: " + name,
    };
    EXPECT_EQ(out, expected);
    ASSERT_NE(lib.m_handle, nullptr);
    EXPECT_FALSE(lib.HasError());

    auto answer = (int (*)())lib.GetProc("gx_throwaway_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
}

TEST_F(HostLibTest, TrailingLineBreakIsCutOffOnTheSecondTry)
{
    const std::string path = std::string(GX_TEST_LIB_DIR) + "/libgxthrowaway.so";
    const std::string withBreak = path + "\n";
    // Both forms of the unshortened name fail, the shortened one opens; the
    // success line shows the path with its line break.
    std::string expected;
    for (const std::string& form : {withBreak, "./" + withBreak})
        expected += "GANDOLEX(W) ERROR: dlopen failed with error: " + DlopenError(form) + " => " + form + "\n";
    expected += "GANDOLEX(M) Host Library Loaded: " + withBreak + "\n";

    testing::internal::CaptureStdout();
    // The third attempt drops the last character, here the line break, which leaves the real path.
    SHostLib lib{CDulmString(withBreak.c_str())};
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_NE(lib.m_handle, nullptr);
}

TEST_F(HostLibTest, LibraryFoundNowhereThrowsAfterFourAttempts)
{
    const std::string name = "libgx-nowhere.so";
    std::vector<std::string> expected;
    // The last character is cut whatever it is: the final two attempts ask for "libgx-nowhere.s".
    for (const std::string& form : {name, "./" + name, name.substr(0, name.size() - 1),
                                    "./" + name.substr(0, name.size() - 1)})
        expected.push_back("GANDOLEX(W) ERROR: dlopen failed with error: " + DlopenError(form) + " => " + form);
    expected.push_back("GANDOLEX(M) Could not load Host library.... " + name + ". Path: " + name +
                       " Missing dll/so?");
    expected.push_back("GANDOLEX(M) Exception ERROR__LOADLIBFAILD ...");

    testing::internal::CaptureStdout();
    // Starts at 0, so the 1 expected below can only come from the caught exception.
    int code = 0;
    try {
        SHostLib lib{CDulmString(name.c_str())};
    } catch (const CHostLibException& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(SplitLines(testing::internal::GetCapturedStdout()), expected);
    EXPECT_EQ(code, 1);
}

TEST_F(HostLibTest, MissingEntryPointsAndUnload)
{
    SHostLib lib{CDulmString("./libgxthrowaway.so")};

    // Optional entry points: null, silent, no error.
    lib.m_ignoreMissing = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(lib.GetProc("gx_not_there"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(lib.HasError());

    // The same lookup with the flag off: still null, but now it prints a line and sets the error
    // state.
    lib.m_ignoreMissing = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(lib.GetProc("gx_not_there"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GANDOLEX(M) Error loading library gx_not_there\n");
    EXPECT_TRUE(lib.HasError());

    // A closed library answers nothing, and closing twice is harmless.
    lib.Unload();
    EXPECT_EQ(lib.m_handle, nullptr);
    lib.Unload();
    testing::internal::CaptureStdout();
    // This entry point does exist in the library, so null here comes from the unloading. The
    // message appears because m_ignoreMissing is still 0.
    EXPECT_EQ(lib.GetProc("gx_throwaway_answer"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GANDOLEX(M) Error loading library gx_throwaway_answer\n");
}

TEST(HostConfigTest, DefaultsAndSingleton)
{
    CHostConfig* config = CHostConfig::GetInstance();
    EXPECT_EQ(config, CHostConfig::GetInstance());
    // The instance is shared by the whole process, so these defaults hold only while nothing that
    // ran earlier has changed them.
    EXPECT_STREQ(config->m_eglPath.c_str(), "libEGL.so.1");
    EXPECT_STREQ(config->m_es1Path.c_str(), "libGLESv1_CM.so.1");
    EXPECT_STREQ(config->m_es2Path.c_str(), "libGLESv2.so.2");
    EXPECT_EQ(config->m_es3Path.length(), 0u);
    EXPECT_STREQ(g_traceFileName.c_str(), "trace.dulm");

    // The three libraries stay loaded with global binding.
    for (const char* name : {"libEGL.so.1", "libGLESv1_CM.so.1", "libGLESv2.so.2"}) {
        // RTLD_NOLOAD loads nothing and gives a handle only if the library is already resident, so
        // non-null proves that it was loaded before.
        void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(handle, nullptr) << name;
        // A successful dlopen adds a reference even with RTLD_NOLOAD; closing gives that one back
        // and leaves the earlier ones in place.
        if (handle)
            dlclose(handle);
    }
}

}  // namespace
