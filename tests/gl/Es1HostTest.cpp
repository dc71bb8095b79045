// The ES1 host table: the 145 core entry points in call-ID order, the 29
// extension slots left for the loader, the silent optional names, and the
// failure texts of a library that lacks a core name or cannot be opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

#include "gles1/Es1TestDriver.h"
#include "core/HostLib.h"
#include "gl/Es1Host.h"

namespace {

// The 145 core members in call-ID order and the 29 extension slots, as untyped words.
void* const* CoreSlots(const SEs1Host& host) { return (void* const*)&host.glActiveTexture; }
// Indexing from the first extension member relies on the slots lying next to each other in the
// struct.
void* const* ExtensionSlots(const SEs1Host& host) { return (void* const*)&host.glDiscardFramebufferEXT; }

// The library here is the one without glLogicOp, which is what the tests below depend on, whatever
// the directory name suggests.
std::string NoLogicOpLibraryPath() { return std::string(GX_FAKEGL_NOVIEWPORT_DIR) + "/libGLESv1_CM.so.1"; }

// Builds a table apart from the one GetEs1Host shares, and gives back in out what the constructor
// printed. The configured path is replaced only while the constructor runs. The caller deletes the
// table.
SEs1Host* BuildWithPath(const std::string& path, std::string& out)
{
    CHostConfig* config = CHostConfig::GetInstance();
    const CDulmString saved = config->m_es1Path;
    config->m_es1Path = path.c_str();
    testing::internal::CaptureStdout();
    SEs1Host* host = new SEs1Host();
    out = testing::internal::GetCapturedStdout();
    config->m_es1Path = saved;
    return host;
}

TEST(Es1Host, LoadsTheCoreEntryPointsAndLeavesTheExtensionSlotsEmpty)
{
    std::string out;
    SEs1Host* host = BuildWithPath(FakeEs1LibraryPath(), out);
    // The optional emulation-layer names are missing without a word.
    EXPECT_EQ("GANDOLEX(M) Host Library Loaded: " + FakeEs1LibraryPath() + "\n", out);
    EXPECT_FALSE(host->HasError());
    for (int i = 0; i < 145; ++i)
        EXPECT_NE(nullptr, CoreSlots(*host)[i]) << "call ID " << 3001 + i;
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so it finds the
    // copy the table loaded and the addresses can be compared.
    void* lib = dlopen(FakeEs1LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, lib);
    struct Case
    {
        int id;
        const char* name;
    };
    // Non-null slots alone would not reveal two swapped entries. These samples compare addresses
    // at the first slot (3001 - 3001 = 0), the last (3145 - 3001 = 144) and three neighbours, 52
    // to 54.
    for (Case c : {Case{3001, "glActiveTexture"}, Case{3053, "glGenBuffers"}, Case{3054, "glGenTextures"},
                   Case{3055, "glGetError"}, Case{3088, "glLogicOp"}, Case{3144, "glViewport"},
                   Case{3145, "glPointSizePointerOES"}})
        EXPECT_EQ(dlsym(lib, c.name), CoreSlots(*host)[c.id - 3001]) << c.name;
    // The fake exports the extension functions too; the table still does not take them.
    ASSERT_NE(nullptr, dlsym(lib, "glBindFramebufferOES"));
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(nullptr, ExtensionSlots(*host)[i]) << "extension slot " << i;
    // Ties the loop above to the struct: if a slot were added or removed before this member, it
    // would no longer sit at index 28.
    EXPECT_EQ((const void*)&host->glGenerateMipmapOES, (const void*)&ExtensionSlots(*host)[28]);
    // A missing optional name leaves a null member without setting the error flag checked above,
    // so a caller has to test the pointer itself.
    EXPECT_EQ(nullptr, host->Moltry_ToggleWireframe);
    EXPECT_EQ(nullptr, host->Moltry_GetTexLevelParameterfv);
    delete host;
}

// One missing core name marks the whole table as failed but does not stop the loading: names after
// it are still looked up.
TEST(Es1Host, MissingCoreEntryPointIsReportedAndTheOthersStayUsable)
{
    std::string out;
    SEs1Host* host = BuildWithPath(NoLogicOpLibraryPath(), out);
    // Built directly, the table reports only this much. The line about Extensions.Ignored is
    // expected only when GetEs1Host does the building, as in the death test below.
    EXPECT_EQ("GANDOLEX(M) Host Library Loaded: " + NoLogicOpLibraryPath() +
                  "\n"
                  "GANDOLEX(M) Error loading library glLogicOp\n"
                  "GANDOLEX(M) Gandolex ES1 - ERROR: failed to load entry points from host library\n"
                  "Please check library paths in gandolex.cfg\n\n",
              out);
    EXPECT_TRUE(host->HasError());
    EXPECT_EQ(nullptr, host->m_handle);
    EXPECT_EQ(nullptr, host->glLogicOp);
    // Both sides are booleans, so the slot must be null at 3088 - 3001 = 87 and filled everywhere
    // else.
    for (int i = 0; i < 145; ++i)
        EXPECT_EQ(i != 3088 - 3001, CoreSlots(*host)[i] != nullptr) << "call ID " << 3001 + i;
    // The handle is closed, yet the library stays mapped.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), host->glGetError());
    delete host;
}

// The process-wide table can only be built once: these run in a fresh child.
TEST(Es1HostDeathTest, MissingCoreEntryPointStillGivesTheTableOnce)
{
    // The child starts the binary afresh, so its first GetEs1Host call really builds the table,
    // from the path set just before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CHostConfig::GetInstance()->m_es1Path = NoLogicOpLibraryPath().c_str();
            testing::internal::CaptureStdout();
            SEs1Host* host = GetEs1Host();
            SEs1Host* again = GetEs1Host();
            const std::string out = testing::internal::GetCapturedStdout();
            const std::string expected =
                "GANDOLEX(M) Host Library Loaded: " + NoLogicOpLibraryPath() +
                "\n"
                "GANDOLEX(M) Error loading library glLogicOp\n"
                "GANDOLEX(M) Gandolex ES1 - ERROR: failed to load entry points from host library\n"
                "Please check library paths in gandolex.cfg\n\n"
                "GANDOLEX(M) Could not load Host library OGLES1. Please check library paths in gandolex.cfg if you "
                "are not using Extensions.Ignored..\n";
            const bool ok = host && host == again && host->HasError() && !host->glLogicOp && host->glClear &&
                            out == expected;
            if (!ok)
                fprintf(stderr, "%s", out.c_str());
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Unlike a missing name, a library that cannot be opened makes GetEs1Host throw, and no table is
// kept. The third call, with a good path, must therefore succeed in the same process.
TEST(Es1HostDeathTest, LibraryThatCannotBeOpenedIsTriedAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CHostConfig* config = CHostConfig::GetInstance();
            config->m_es1Path = "libgx-no-gles1-here.so";
            int codes = 0;
            for (int attempt = 0; attempt < 2; ++attempt) {
                // Each attempt has its own capture, so the second must print the message again and
                // cannot pass on the text of the first.
                testing::internal::CaptureStdout();
                try {
                    GetEs1Host();
                } catch (const CHostLibException& e) {
                    // Each failure adds 1, so the sum reaches 2 only if both attempts throw.
                    codes += e.GetCode();
                }
                const std::string out = testing::internal::GetCapturedStdout();
                // Searching for the line leaves room for other output around it. Exit code 2 means
                // this message was missing, while 1 means a wrong sum or an unusable final table.
                if (out.find("GANDOLEX(M) Could not load Host library.... libgx-no-gles1-here.so. Path: "
                             "libgx-no-gles1-here.so Missing dll/so?\n") == std::string::npos)
                    std::exit(2);
            }
            config->m_es1Path = FakeEs1LibraryPath().c_str();
            SEs1Host* host = GetEs1Host();
            std::exit(codes == 2 && host && !host->HasError() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
