// The extension loader on the ES1 side: which of the 29 ES1 slots a load
// fills (only extensions the ES1 string names, even though eglGetProcAddress
// answers for any name), that the ES2 table is left alone, and the
// once-per-reset loading of CEs1ObjectMaps.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

#include "gl/Es1Host.h"
#include "gl/Es1ObjectMaps.h"
#include "gl/Es2Host.h"
#include "gl/ExtLoader.h"
#include "gles1/Es1TestDriver.h"

namespace {

void** Es1Slots(SEs1Host* host) { return reinterpret_cast<void**>(&host->glDiscardFramebufferEXT); }
void** Es2Slots(SEs2Host* host) { return reinterpret_cast<void**>(&host->glRenderbufferStorageMultisampleHUX); }

void ClearSlots(SEs1Host* host) { ClearEs1ExtensionSlots(host); }

void* FakeEs1Symbol(const char* name)
{
    void* lib = dlopen(FakeEs1LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    return lib ? dlsym(lib, name) : nullptr;
}

const GLubyte* GL_APIENTRY NoExtensionString(GLenum) { return nullptr; }

class Es1ExtensionLoad : public Es1FreshMapsTest
{
};

TEST_F(Es1ExtensionLoad, FillsTheSlotsOfTheExtensionsTheStringNames)
{
    FakeEs1Driver driver(FakeGlScript()
                             .Set("glGetString.GL_EXTENSIONS",
                                  "GL_OES_mapbuffer_extra GL_OES_framebuffer_object "
                                  "GL_HUX_multisampled_render_to_texture GL_OES_matrix_palette "
                                  "GL_EXT_discard_framebuffer")
                             .Set("eglGetProcAddress.glWeightPointerOES", 0));
    SEs1Host* host = GetEs1Host();
    SEs2Host* es2 = GetEs2Host();
    ClearSlots(host);
    void* before = reinterpret_cast<void*>(&NoExtensionString);
    host->glMapBufferOES = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(before);
    void* es2Before[12];
    for (int i = 0; i < 12; ++i)
        es2Before[i] = Es2Slots(es2)[i];
    driver.ClearLog();

    EXPECT_TRUE(CExtLoader(1).LoadExtensions());

    // Only the start of a longer word: the mapbuffer slots keep what they held.
    EXPECT_EQ(before, reinterpret_cast<void*>(host->glMapBufferOES));
    EXPECT_EQ(nullptr, host->glUnmapBufferOES);
    // All 15 framebuffer-object slots (14 to 28).
    for (int i = 14; i < 29; ++i)
        EXPECT_NE(nullptr, Es1Slots(host)[i]) << "slot " << i;
    EXPECT_EQ(FakeEs1Symbol("glBindFramebufferOES"), reinterpret_cast<void*>(host->glBindFramebufferOES));
    EXPECT_EQ(FakeEs1Symbol("glGenerateMipmapOES"), reinterpret_cast<void*>(host->glGenerateMipmapOES));
    // A null answer for one entry point leaves the others of its extension filled.
    EXPECT_EQ(nullptr, host->glWeightPointerOES);
    EXPECT_EQ(FakeEs1Symbol("glMatrixIndexPointerOES"), reinterpret_cast<void*>(host->glMatrixIndexPointerOES));
    // Names both fakes export may come from either: the fake EGL answers from the ES2 one first.
    EXPECT_NE(nullptr, host->glDiscardFramebufferEXT);
    EXPECT_EQ(nullptr, host->glMultiDrawArraysEXT);
    EXPECT_EQ(nullptr, host->glBindVertexArrayOES);
    // ES1 has no multisampled render-to-texture slots, and the ES2 table is not touched.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(es2Before[i], Es2Slots(es2)[i]) << "ES2 slot " << i;

    std::vector<std::string> asked;
    for (const FakeGlCall& c : driver.Log().All("eglGetProcAddress"))
        asked.push_back(c.args.at(0));
    ASSERT_EQ(20u, asked.size());  // 4 matrix-palette, 15 framebuffer-object, 1 discard
    EXPECT_EQ("\"glCurrentPaletteMatrixOES\"", asked.front());
    EXPECT_EQ("\"glIsRenderbufferOES\"", asked[4]);
    EXPECT_EQ("\"glGenerateMipmapOES\"", asked[18]);
    EXPECT_EQ("\"glDiscardFramebufferEXT\"", asked.back());
    EXPECT_EQ(1u, driver.Log().Count("glGetString"));
}

TEST_F(Es1ExtensionLoad, MapsLoadOncePerResetAndRetryWithoutAString)
{
    FakeEs1Driver driver(FakeGlScript().Set("glGetString.GL_EXTENSIONS", "GL_OES_vertex_array_object"));
    SEs1Host* host = GetEs1Host();
    ClearSlots(host);
    auto realGetString = host->glGetString;
    driver.ClearLog();

    // No extension string (no current context): no loader is kept, the next call tries again.
    host->glGetString = NoExtensionString;
    CEs1ObjectMaps::LoadEs1Extensions();
    EXPECT_EQ(nullptr, CEs1ObjectMaps::GetExtLoader());
    EXPECT_EQ(nullptr, host->glBindVertexArrayOES);
    host->glGetString = realGetString;

    CEs1ObjectMaps::LoadEs1Extensions();
    ASSERT_NE(nullptr, CEs1ObjectMaps::GetExtLoader());
    EXPECT_EQ(1, CEs1ObjectMaps::GetExtLoader()->m_api);
    EXPECT_NE(nullptr, host->glIsVertexArrayOES);
    CEs1ObjectMaps::LoadEs1Extensions();
    EXPECT_EQ(1u, driver.Log().Count("glGetString"));

    // A reset drops the loader; the next use loads (and refreshes) again.
    host->glBindVertexArrayOES = nullptr;
    CEs1ObjectMaps::Reset();
    EXPECT_EQ(nullptr, CEs1ObjectMaps::GetExtLoader());
    CEs1ObjectMaps::LoadEs1Extensions();
    EXPECT_EQ(2u, driver.Log().Count("glGetString"));
    EXPECT_NE(nullptr, host->glBindVertexArrayOES);
}

}  // namespace
