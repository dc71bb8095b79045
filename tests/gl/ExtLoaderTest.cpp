// The extension loader on the ES2 side: the whole-word test of the extension
// string, which slots a load fills (only extensions the string names, even
// though eglGetProcAddress answers for any name), and the once-per-reset
// loading of CEs2ObjectMaps.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

#include "gles2/Es2TestDriver.h"
#include "gl/EglHost.h"
#include "gl/ExtLoader.h"
#include "gl/Es2Host.h"
#include "gl/Es2ObjectMaps.h"

namespace {

TEST(ExtLoader, HasExtensionMatchesWholeWordsOnly)
{
    struct Case
    {
        const char* list;
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"GL_A GL_B GL_C", "GL_B", true},
        {"GL_A GL_B GL_C", "GL_A", true},
        {"GL_A GL_B GL_C", "GL_C", true},  // the end of the list ends a word
        {"GL_B", "GL_B", true},
        {"GL_B_long GL_A", "GL_B", false},        // only the start of a longer word
        {"XGL_B GL_A", "GL_B", false},            // only the tail of a longer word
        {"XGL_B GL_B_x GL_B", "GL_B", true},      // the search goes on after each rejected hit
        {"GL_A  GL_B ", "GL_B", true},
        {"", "GL_B", false},
        {nullptr, "GL_B", false},
        {"GL_A GL_B", "", false},
        {"GL_A GL_B", "GL_A GL_B", false},  // a name with a blank
        {"GL_A GL_B", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, CExtLoader::HasExtension(c.list, c.name))
            << (c.list ? c.list : "(null)") << " / " << (c.name ? c.name : "(null)");
}

// The 12 ES2 extension slots as untyped words, cleared for a test.
void** ExtensionSlots(SEs2Host* host) { return reinterpret_cast<void**>(&host->glRenderbufferStorageMultisampleHUX); }

void ClearExtensionSlots(SEs2Host* host)
{
    for (int i = 0; i < 12; ++i)
        ExtensionSlots(host)[i] = nullptr;
}

void* FakeSymbol(const char* name)
{
    void* lib = dlopen(FakeEs2LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    return lib ? dlsym(lib, name) : nullptr;
}

const GLubyte* GL_APIENTRY NoExtensionString(GLenum) { return nullptr; }

class Es2ExtensionLoad : public testing::Test
{
protected:
    void SetUp() override
    {
        UseFakeHostLibraries();
        CEs2ObjectMaps::Reset();
    }
    void TearDown() override
    {
        CEs2ObjectMaps::Reset();
        ClearExtensionSlots(GetEs2Host());
    }
};

TEST_F(Es2ExtensionLoad, FillsTheSlotsOfTheExtensionsTheStringNames)
{
    FakeEs2Driver driver(FakeGlScript()
                             .Set("glGetString.GL_EXTENSIONS",
                                  "GL_OES_mapbuffer_extra GL_EXT_multi_draw_arrays GL_HUX_multisampled_render_to_texture "
                                  "GL_OES_vertex_array_object GL_EXT_discard_framebuffer")
                             .Set("eglGetProcAddress.glMultiDrawArraysEXT", 0));
    SEs2Host* host = GetEs2Host();
    ClearExtensionSlots(host);
    void* before = reinterpret_cast<void*>(&NoExtensionString);
    host->glMapBufferOES = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(before);
    driver.ClearLog();

    EXPECT_TRUE(CExtLoader(2).LoadExtensions());

    // Absent extension: its slots keep what they held; eglGetProcAddress is not asked.
    EXPECT_EQ(before, reinterpret_cast<void*>(host->glMapBufferOES));
    EXPECT_EQ(nullptr, host->glUnmapBufferOES);
    EXPECT_EQ(nullptr, host->glGetBufferPointervOES);
    // A null answer for one entry point leaves the others of its extension filled.
    EXPECT_EQ(nullptr, host->glMultiDrawArraysEXT);
    EXPECT_EQ(FakeSymbol("glMultiDrawElementsEXT"), reinterpret_cast<void*>(host->glMultiDrawElementsEXT));
    EXPECT_EQ(FakeSymbol("glGenVertexArraysOES"), reinterpret_cast<void*>(host->glGenVertexArraysOES));
    EXPECT_EQ(FakeSymbol("glIsVertexArrayOES"), reinterpret_cast<void*>(host->glIsVertexArrayOES));
    EXPECT_EQ(FakeSymbol("glDiscardFramebufferEXT"), reinterpret_cast<void*>(host->glDiscardFramebufferEXT));
    // The fake lacks the vendor functions: asked for, and null.
    EXPECT_EQ(nullptr, host->glRenderbufferStorageMultisampleHUX);

    std::vector<std::string> asked;
    for (const FakeGlCall& c : driver.Log().All("eglGetProcAddress"))
        asked.push_back(c.args.at(0));
    EXPECT_EQ((std::vector<std::string>{"\"glMultiDrawElementsEXT\"", "\"glMultiDrawArraysEXT\"",
                                        "\"glBindVertexArrayOES\"", "\"glDeleteVertexArraysOES\"",
                                        "\"glGenVertexArraysOES\"", "\"glIsVertexArrayOES\"",
                                        "\"glFramebufferTexture2DMultisampleHUX\"",
                                        "\"glRenderbufferStorageMultisampleHUX\"", "\"glDiscardFramebufferEXT\""}),
              asked);
}

TEST_F(Es2ExtensionLoad, EmptyStringLoadsNothingAndUnknownApisNothingAtAll)
{
    FakeEs2Driver driver;
    SEs2Host* host = GetEs2Host();
    ClearExtensionSlots(host);
    driver.ClearLog();
    EXPECT_TRUE(CExtLoader(2).LoadExtensions());
    EXPECT_EQ(1u, driver.Log().Count("glGetString"));
    EXPECT_EQ(0u, driver.Log().Count("eglGetProcAddress"));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(nullptr, ExtensionSlots(host)[i]);

    driver.ClearLog();
    for (u8 api : {0, 3})  // 1 is OpenGL ES 1.x (tests/gles1)
        EXPECT_FALSE(CExtLoader(api).LoadExtensions()) << int(api);
    EXPECT_EQ(0u, driver.Log().Calls().size());
}

TEST_F(Es2ExtensionLoad, MapsLoadOncePerResetAndRetryWithoutAString)
{
    FakeEs2Driver driver(FakeGlScript().Set("glGetString.GL_EXTENSIONS", "GL_EXT_discard_framebuffer"));
    SEs2Host* host = GetEs2Host();
    ClearExtensionSlots(host);
    auto realGetString = host->glGetString;
    driver.ClearLog();

    // No extension string (no current context): no loader is kept, the next call tries again.
    host->glGetString = NoExtensionString;
    CEs2ObjectMaps::LoadEs2Extensions();
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetExtLoader());
    EXPECT_EQ(nullptr, host->glDiscardFramebufferEXT);
    host->glGetString = realGetString;

    CEs2ObjectMaps::LoadEs2Extensions();
    ASSERT_NE(nullptr, CEs2ObjectMaps::GetExtLoader());
    EXPECT_EQ(2, CEs2ObjectMaps::GetExtLoader()->m_api);
    EXPECT_EQ(FakeSymbol("glDiscardFramebufferEXT"), reinterpret_cast<void*>(host->glDiscardFramebufferEXT));
    CEs2ObjectMaps::LoadEs2Extensions();
    EXPECT_EQ(1u, driver.Log().Count("glGetString"));

    // A reset drops the loader; the next use loads (and refreshes) again.
    host->glDiscardFramebufferEXT = nullptr;
    CEs2ObjectMaps::Reset();
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetExtLoader());
    CEs2ObjectMaps::LoadEs2Extensions();
    EXPECT_EQ(2u, driver.Log().Count("glGetString"));
    EXPECT_NE(nullptr, host->glDiscardFramebufferEXT);
}

}  // namespace
