// Which draws the current context takes: a draw of one OpenGL ES family in a
// context of the other would read the other family's client arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl/EglContextApi.h"

namespace {

TEST(EglContextApi, ADrawOfTheOtherFamilyIsRefusedWithAMessage)
{
    struct Case
    {
        const char* what;
        std::vector<EGLint> attribs;  // empty: none given
        bool current;
        u32 family;
        bool fits;
    };
    const Case cases[] = {
        {"no list: EGL's version 1", {}, true, 1, true},
        {"no list, an ES2 draw", {}, true, 2, false},
        {"version 2, an ES2 draw", {0x3098, 2, EGL_NONE}, true, 2, true},
        {"version 3 takes the ES2 and ES3 draws", {0x3098, 3, EGL_NONE}, true, 2, true},
        {"version 2, an ES1 draw", {0x3098, 2, EGL_NONE}, true, 1, false},
        {"the last version of the list wins", {0x3098, 2, 0x3098, 1, EGL_NONE}, true, 1, true},
        {"nothing made current refuses nothing", {0x3098, 2, EGL_NONE}, false, 1, true},
    };
    int handle = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEglContextApi();
        EGLContext context = &handle;
        NoteEglContextCreated(context, c.attribs.empty() ? nullptr : c.attribs.data());
        if (c.current)
            NoteEglContextCurrent(context);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.fits, DrawFitsCurrentContext(c.family, "glDrawArrays"));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.fits, out.empty()) << out;
    }
    NoteEglContextCreated(&handle, nullptr);
    NoteEglContextCurrent(&handle);
    testing::internal::CaptureStdout();
    DrawFitsCurrentContext(2, "glDrawElements");
    EXPECT_EQ("GANDOLEX(M) glDrawElements: an OpenGL ES 2.0+ draw in an OpenGL ES 1.x context. Not played.\n",
              testing::internal::GetCapturedStdout());
    // A context the player did not make is not known: nothing is refused.
    int other = 0;
    NoteEglContextCurrent(&other);
    EXPECT_EQ(0u, CurrentEglContextVersion());
    ResetEglContextApi();
}

}  // namespace
