/*
 * Checks how the table of host EGL functions is filled, both when built directly and through the
 * shared accessor. The direct test points the configured path at a library lacking one function,
 * builds a private table and puts the path back, so that the shared table is not affected. The
 * accessor tests then check that one table is reused and that a failed creation leaves nothing
 * behind to block a later one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/HostConfig.h"
#include "gl/EglHost.h"

namespace {

// The 34 slots in call-ID order, as untyped words.
void* const* Slots(const SEglHost& host) { return (void* const*)&host.eglChooseConfig; }

TEST(EglHostTest, MissingEntryPointIsReportedAndTheOthersStayUsable)
{
    CHostConfig* config = CHostConfig::GetInstance();
    const CDulmString saved = config->m_eglPath;
    const std::string path = std::string(GX_TEST_LIB_DIR) + "/libgxpartialegl.so";
    config->m_eglPath = path.c_str();

    testing::internal::CaptureStdout();
    SEglHost* host = new SEglHost();
    std::string out = testing::internal::GetCapturedStdout();
    config->m_eglPath = saved;

    EXPECT_EQ(out, "GANDOLEX(M) Host Library Loaded: " + path +
                       "\n"
                       "GANDOLEX(M) Error loading library eglCreatePbufferFromClientBuffer\n"
                       "GANDOLEX(M) Gandolex EGL - ERROR: failed to load entry points from host library\n"
                       "Please check library paths in gandolex.cfg\n\n"
                       "GANDOLEX(M) \nGandolex - aborting\n\n");
    EXPECT_EQ(host->m_handle, nullptr);
    EXPECT_EQ(host->eglCreatePbufferFromClientBuffer, nullptr);
    for (int i = 0; i < 34; ++i) {
        // Slot 1031 - 1001 = 30 is the one missing function, already checked by name above.
        if (i != 1031 - 1001) {
            EXPECT_NE(Slots(*host)[i], nullptr) << "call ID " << 1001 + i;
        }
    }
    // The table's handle is closed, yet the library stays mapped.
    EXPECT_EQ(host->eglGetError(), 0x3000);
    EXPECT_EQ(host->eglQueryAPI(), 0x30A0u);
    delete host;
}

TEST(EglHostTest, SingletonOpensTheLibraryOnce)
{
    SEglHost* first = GetEglHost();
    ASSERT_NE(first, nullptr);
    // The capture starts after the first call, which may have to load the library and print its
    // load message. Silence from here on shows that the second call loads nothing.
    testing::internal::CaptureStdout();
    SEglHost* second = GetEglHost();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first->HasError());
    EXPECT_NE(first->m_handle, nullptr);
    for (int i = 0; i < 34; ++i)
        EXPECT_NE(Slots(*first)[i], nullptr) << "call ID " << 1001 + i;
}

// Needs a process without a table yet, hence the fresh child.
TEST(EglHostDeathTest, FailedCreationIsRetriedByTheNextCall)
{
    // This style runs the test binary again for the child, so a table built by an earlier test in
    // this process is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CHostConfig* config = CHostConfig::GetInstance();
            const CDulmString saved = config->m_eglPath;
            config->m_eglPath = "libgx-no-egl-here.so";
            int code = 0;
            try {
                GetEglHost();
            } catch (const CHostLibException& e) {
                // The code stays 0 if nothing is thrown, so the final check for 1 also proves that
                // the first call failed.
                code = e.GetCode();
            }
            config->m_eglPath = saved;
            SEglHost* host = GetEglHost();
            std::exit(code == 1 && host && !host->HasError() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
