// The ES3 host table: one table for the process, every member looked up
// under its own name in the ES2 library.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "gl/Es3Host.h"
#include "gles3/Es3ActionFixture.h"

namespace {

TEST(Es3Host, OneTableWhoseMembersBearTheirNames)
{
    // Comes before the first GetEs3Host, so that a table built here takes its functions from the
    // fake library.
    UseFakeHostLibraries();
    testing::internal::CaptureStdout();
    SEs3Host* host = GetEs3Host();
    // The text is dropped, since what gets printed depends on whether an earlier test already
    // built the table.
    testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, host);
    EXPECT_TRUE(HasEs3Host());
    EXPECT_EQ(host, GetEs3Host());
    EXPECT_FALSE(host->HasError());
    void* lib = dlopen(FakeEs2LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD succeeds only if the ES2 library is already mapped.
    ASSERT_NE(nullptr, lib);
    struct Case
    {
        void* member;
        const char* name;
    };
    // Mixes names that ES2 already has, such as glViewport, with ones new in ES3, such as
    // glFenceSync.
    const Case cases[] = {
        {(void*)host->glActiveTexture, "glActiveTexture"},
        {(void*)host->glViewport, "glViewport"},
        {(void*)host->glReadBuffer, "glReadBuffer"},
        {(void*)host->glDrawElementsInstanced, "glDrawElementsInstanced"},
        {(void*)host->glFenceSync, "glFenceSync"},
        {(void*)host->glTexStorage3D, "glTexStorage3D"},
        {(void*)host->glGetInternalformativ, "glGetInternalformativ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dlsym(lib, c.name), c.member) << c.name;
}

}  // namespace
