// The ES2 host table: the 142 core entry points in call-ID order, the
// extension slots left for the loader, the silent optional names, and the
// failure texts of a library that lacks a core name or cannot be opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

#include "gles2/Es2TestDriver.h"
#include "core/HostLib.h"
#include "gl/Es2Host.h"
#include "gl/TraceScopedPtr.h"

namespace {

// The 142 core members in call-ID order, as untyped words.
void* const* CoreSlots(const SEs2Host& host) { return (void* const*)&host.glActiveTexture; }
// Treats the members from this one on as an array of pointers, which holds only while the
// extension members lie next to each other in the struct. The loop below reads indexes 0 to 11.
void* const* ExtensionSlots(const SEs2Host& host) { return (void* const*)&host.glRenderbufferStorageMultisampleHUX; }

std::string NoViewportLibraryPath() { return std::string(GX_FAKEGL_NOVIEWPORT_DIR) + "/libGLESv2.so.2"; }

// Builds a separate table rather than the process-wide one, so a test can try a library path of
// its own. The caller owns the result and must delete it; whatever the constructor printed comes
// back in out.
SEs2Host* BuildWithPath(const std::string& path, std::string& out)
{
    CHostConfig* config = CHostConfig::GetInstance();
    // A copy, because the next statement overwrites the member and the old path has to be put back
    // afterwards.
    const CDulmString saved = config->m_es2Path;
    config->m_es2Path = path.c_str();
    // The constructor does the loading and the reporting, so capture must already be running when
    // it starts.
    testing::internal::CaptureStdout();
    SEs2Host* host = new SEs2Host();
    out = testing::internal::GetCapturedStdout();
    // The configuration object is shared by the whole process; later tests would otherwise load
    // from this test's path.
    config->m_es2Path = saved;
    return host;
}

TEST(Es2Host, LoadsTheCoreEntryPointsAndLeavesTheExtensionSlotsEmpty)
{
    std::string out;
    SEs2Host* host = BuildWithPath(FakeEs2LibraryPath(), out);
    // The optional emulation-layer names are missing without a word.
    EXPECT_EQ("GANDOLEX(M) Host Library Loaded: " + FakeEs2LibraryPath() + "\n", out);
    EXPECT_FALSE(host->HasError());
    EXPECT_NE(nullptr, host->m_handle);
    // Slot i holds call ID 2001 + i, so the last index, 141, is call ID 2142.
    for (int i = 0; i < 142; ++i)
        EXPECT_NE(nullptr, CoreSlots(*host)[i]) << "call ID " << 2001 + i;
    // Members bear their call's name: spot checks of the ID order's oddities.
    void* lib = dlopen(FakeEs2LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only for a library that is already mapped. A non-null result
    // therefore shows that the constructor loaded it, and the addresses dlsym returns can be
    // compared with the table's.
    ASSERT_NE(nullptr, lib);
    struct Case
    {
        int id;
        const char* name;
    };
    // Not alphabetical: glDeleteTextures comes before glDeleteProgram. Sorting the members would
    // put the wrong function behind an ID without any compile error.
    for (Case c : {Case{2001, "glActiveTexture"}, Case{2031, "glDeleteTextures"}, Case{2032, "glDeleteProgram"},
                   Case{2051, "glGenerateMipmap"}, Case{2052, "glGenFramebuffers"}, Case{2061, "glGetError"},
                   Case{2142, "glViewport"}})
        EXPECT_EQ(dlsym(lib, c.name), CoreSlots(*host)[c.id - 2001]) << c.name;
    // The fake exports the extension functions too; the table still does not take them.
    ASSERT_NE(nullptr, dlsym(lib, "glMapBufferOES"));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(nullptr, ExtensionSlots(*host)[i]) << "extension slot " << i;
    EXPECT_EQ(nullptr, host->Moltry_ToggleWireframe);
    EXPECT_EQ(nullptr, host->Moltry_GetTexLevelParameterfv);
    delete host;
}

TEST(Es2Host, MissingCoreEntryPointIsReportedAndTheOthersStayUsable)
{
    std::string out;
    SEs2Host* host = BuildWithPath(NoViewportLibraryPath(), out);
    // The whole output is compared, so glViewport must be the only name reported, and the summary
    // must follow it once.
    EXPECT_EQ("GANDOLEX(M) Host Library Loaded: " + NoViewportLibraryPath() +
                  "\n"
                  "GANDOLEX(M) Error loading library glViewport\n"
                  "GANDOLEX(M) Gandolex ES2 - ERROR: failed to load entry points from host library\n"
                  "Please check library paths in gandolex.cfg\n\n",
              out);
    EXPECT_TRUE(host->HasError());
    EXPECT_EQ(nullptr, host->m_handle);
    EXPECT_EQ(nullptr, host->glViewport);
    // Stops one short of 142, since glViewport is call ID 2142 and so fills index 141, the one
    // slot expected to be null.
    for (int i = 0; i < 141; ++i)
        EXPECT_NE(nullptr, CoreSlots(*host)[i]) << "call ID " << 2001 + i;
    // The handle is closed, yet the library stays mapped.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), host->glGetError());
    delete host;
}

TEST(Es2Host, SingletonIsBuiltOnce)
{
    // Must come before the first GetEs2Host of the process, because the table built then is the
    // one later calls return.
    UseFakeHostLibraries();
    SEs2Host* first = GetEs2Host();
    ASSERT_NE(nullptr, first);
    // Only the second call is captured. The first may print or stay silent, depending on whether
    // an earlier test has already built the table.
    testing::internal::CaptureStdout();
    SEs2Host* second = GetEs2Host();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(first, second);
}

TEST(TraceScopedPtr, HoldsResetsAndWarnsWhenEmpty)
{
    // Counts destructor runs through a pointer to the test's own counter, which outlives the
    // objects.
    struct Counted
    {
        explicit Counted(int* deaths) : m_deaths(deaths) {}
        ~Counted() { ++*m_deaths; }
        int* m_deaths;
    };
    int deaths = 0;
    {
        TraceScopedPtr<Counted> holder;
        EXPECT_TRUE(holder.IsEmpty());
        testing::internal::CaptureStdout();
        // Called by name to get the raw pointer back; the usual arrow syntax would go on to
        // dereference null.
        EXPECT_EQ(nullptr, holder.operator->());
        EXPECT_EQ("Error refering empty TraceScopedPtr\n", testing::internal::GetCapturedStdout());
        Counted* a = new Counted(&deaths);
        holder.Reset(a);
        EXPECT_FALSE(holder.IsEmpty());
        EXPECT_EQ(a, holder.Get());
        holder.Reset(new Counted(&deaths));
        // Reset deletes the object it held before, so the first Counted is gone and the second is
        // alive.
        EXPECT_EQ(1, deaths);
    }
    // One death from the second Reset and one from the holder's destructor at the end of the inner
    // block.
    EXPECT_EQ(2, deaths);
}

// The process-wide table can only be built once: these run in a fresh child.
TEST(Es2HostDeathTest, MissingCoreEntryPointStillGivesTheTable)
{
    // The threadsafe style runs the test binary again for the child, so no table exists there yet.
    // A plain fork would inherit one built by an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CHostConfig::GetInstance()->m_es2Path = NoViewportLibraryPath().c_str();
            testing::internal::CaptureStdout();
            SEs2Host* host = GetEs2Host();
            const std::string out = testing::internal::GetCapturedStdout();
            const std::string last =
                "GANDOLEX(M) Could not load Host library OGLES2. Please check library paths in gandolex.cfg\n";
            const bool ok = host && host->HasError() && !host->glViewport && host->glClear &&
                            out.find("GANDOLEX(M) Error loading library glViewport\n") != std::string::npos &&
                            out.size() > last.size() &&
                            out.compare(out.size() - last.size(), last.size(), last) == 0 && GetEs2Host() == host;
            if (!ok)
                fprintf(stderr, "%s", out.c_str());
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Es2HostDeathTest, LibraryThatCannotBeOpenedIsTriedAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 2 if an attempt lacks the expected message, 1 if
    // the exception codes or the final table are wrong, 0 if all is well.
    EXPECT_EXIT(
        {
            CHostConfig* config = CHostConfig::GetInstance();
            config->m_es2Path = "libgx-no-gles2-here.so";
            int codes = 0;
            for (int attempt = 0; attempt < 2; ++attempt) {
                // Each attempt has its own capture, ended after the catch, so text printed before
                // the throw is included and the second attempt must print the message afresh.
                testing::internal::CaptureStdout();
                try {
                    GetEs2Host();
                } catch (const CHostLibException& e) {
                    // Two throws with code 1 add up to the 2 checked at the end; an attempt that
                    // returned without throwing would add nothing.
                    codes += e.GetCode();
                }
                const std::string out = testing::internal::GetCapturedStdout();
                if (out.find("GANDOLEX(M) Could not load Host library.... libgx-no-gles2-here.so. Path: "
                             "libgx-no-gles2-here.so Missing dll/so?\n") == std::string::npos)
                    std::exit(2);
            }
            config->m_es2Path = FakeEs2LibraryPath().c_str();
            SEs2Host* host = GetEs2Host();
            std::exit(codes == 2 && host && !host->HasError() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
