/*
 * Builds small byte payloads, streams them into EGL attribute lists and native descriptors, and
 * checks the stored fields and printed texts. Values must be read in the order the payload was
 * written, since a read starts where the previous one ended. Attribute lists are also filled
 * straight from memory through Assign, without a trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ValueStream.h"
#include "model/EglDescriptors.h"

namespace {

using namespace valuetest;

const i32 kRed = 0x3024, kGreen = 0x3023, kSurfaceType = 0x3033, kRenderableType = 0x3040;
const i32 kClientVersion = 0x3098, kNone = 0x3038;

class EglValues : public ValueStream
{
protected:
    // The count is written even for a null pointer but the items are not, so a null list must be
    // read from its head alone.
    void ReadList(SEglAttribList& list, u32 pointer, const std::vector<i32>& items)
    {
        Payload p;
        p.Head(pointer, static_cast<u32>(items.size()));
        if (pointer)
            for (i32 v : items)
                p.I32(v);
        Open(p) >> list;
    }
};

TEST_F(EglValues, AttribListTexts)
{
    struct Case { std::vector<i32> items; std::string readable; };
    // Long readable texts are shortened: the two rows with dots keep 35 characters inside the
    // braces plus the dots, 38 in all, while the 36 characters of the two-pair row stay whole. The
    // -1 prints as 2^64 - 1, sign-extended to 64 bits and shown unsigned.
    const Case cases[] = {
        {{kRed, 8, kNone}, "{ EGL_RED_SIZE : 8 }"},
        {{kRed, 5, kGreen, 6, kNone}, "{ EGL_RED_SIZE : 5, EGL_GREEN_SIZE : 6 }"},
        {{kSurfaceType, 5, kRenderableType, 4, kNone}, "{ EGL_SURFACE_TYPE : EGL_PBUFFER_BIT ... }"},
        {{kClientVersion, 2, kNone}, "{ EGL_CONTEXT_CLIENT_VERSION : EGL_WR... }"},
        {{kRed, -1, kNone}, "{ EGL_RED_SIZE : 18446744073709551615 }"},
        {{kNone}, "{  }"},
    };
    for (const Case& c : cases) {
        SEglAttribList list;
        ReadList(list, 0x500, c.items);
        EXPECT_EQ(c.readable, Readable(list));
    }
}

TEST_F(EglValues, AttribListRawAndListing)
{
    SEglAttribList list;
    ReadList(list, 0x500, {kRed, 5, kRenderableType, 4, kNone});
    Texts t = TextsOf(list);
    EXPECT_EQ("{ \nEGL_RED_SIZE : 5,\nEGL_RENDERABLE_TYPE : EGL_OPENGL_ES2_BIT\n }", t.raw);
    EXPECT_EQ("EGL_RED_SIZE : 5\nEGL_RENDERABLE_TYPE : EGL_OPENGL_ES2_BIT\n", t.listing);

    // Without a terminator the count alone ends the list. A single pair also keeps the raw text on
    // one line.
    ReadList(list, 0x500, {kRed, 8});
    t = TextsOf(list);
    EXPECT_EQ("{ EGL_RED_SIZE : 8 }", t.raw);

    // A null list prints NULL whatever its count; its listing is empty.
    ReadList(list, 0, {kRed, 8, kNone});
    t = TextsOf(list);
    EXPECT_EQ("NULL", t.readable);
    EXPECT_EQ("NULL", t.raw);
    EXPECT_EQ("", t.listing);

    // A non-null list without items.
    SEglAttribList empty;
    empty.m_pointer = TPointer(0x500);
    EXPECT_EQ("{  }", Readable(empty));
}

TEST_F(EglValues, AssignAndFindValue)
{
    SEglAttribList list;
    // kNone ends the list only where a name is expected. Index 1 is the value of kRed and index 2
    // the terminator, so three items are kept and 7 is left out.
    const i32 odd[] = {kRed, kNone, kNone, 7};
    list.Assign(odd);
    ASSERT_EQ(3u, list.m_count);
    EXPECT_EQ(kNone, list.m_items[1].GetValue());

    // The 99 shows that a failed search leaves the output alone.
    i32 value = 99;
    list.FindValue(kNone, &value);   // only at a value position
    EXPECT_EQ(99, value);
    list.FindValue(kRed, &value);
    EXPECT_EQ(kNone, value);

    // The native copy follows a new assignment.
    EXPECT_EQ(kRed, list.GetData()[0]);
    // GetData has already been called for the shorter list, so a stale native copy would show up
    // in the checks below.
    const i32 other[] = {kGreen, 6, kRed, 5, kNone};
    list.Assign(other);
    ASSERT_EQ(5u, list.m_count);
    EXPECT_EQ(kGreen, list.GetData()[0]);
    EXPECT_EQ(kNone, list.GetData()[4]);
    list.FindValue(kRed, &value);
    EXPECT_EQ(5, value);

    list.Assign(nullptr);
    EXPECT_EQ(0u, list.m_count);
    EXPECT_EQ(nullptr, list.m_items);
    EXPECT_EQ(nullptr, list.GetData());
}

TEST_F(EglValues, AttribListCountIsBounded)
{
    // The head announces three items but only two follow; the refusal must leave no item array
    // behind.
    Payload p;
    p.Head(0x500, 3).I32(kRed).I32(8);
    SEglAttribList list;
    CTrace& trace = Open(p);
    EXPECT_SIZE_REFUSED(trace >> list);
    EXPECT_EQ(nullptr, list.m_items);
}

TEST_F(EglValues, NativeDescriptors)
{
    // The window handle follows its table width; width and height are always 4 bytes.
    m_table[11] = 8;
    m_table[10] = 2;
    Payload p;
    // Only the low four of the 8 handle bytes are kept, so the 0xFFFF must not appear in the
    // value.
    p.U32(0x1234).U32(0xFFFF).I32(640).I32(480);        // window, 8-byte handle
    p.U32(0x99).U32(0).U32(1).U32(2).U32(3).U32(4);     // window (layout 6)
    p.U8(0x21).U8(0x43).U32(3).Text("pix");             // pixmap, 2-byte handle
    // The surface, short surface and display descriptors read no bytes, so this marker comes right
    // after the pixmap name.
    p.U32(0xABCD);
    CTrace& trace = Open(p);
    SEglNativeWindowDesc window;
    SEglNativeWindowDesc6 window6;
    SEglNativePixmapDesc pixmap;
    SEglSurfaceDesc surface;
    SEglSurfaceShortDesc shortSurface;
    SEglDisplayDesc display;
    trace >> window >> window6 >> pixmap >> surface >> shortSurface >> display;
    EXPECT_EQ(0xABCDu, ReadSized<u32>(*trace.GetIO(), 0, 1));

    EXPECT_EQ(0x1234u, window.m_window.GetValue());
    EXPECT_EQ(640, window.m_width);
    EXPECT_EQ(480, window.m_height);
    EXPECT_EQ(0x99u, window6.m_window.GetValue());
    EXPECT_EQ(4u, window6.m_words[3]);
    EXPECT_EQ(0x4321u, pixmap.m_pixmap.GetValue());
    EXPECT_STREQ("pix", pixmap.m_name.c_str());

    Texts t = TextsOf(window);
    EXPECT_EQ("4660", t.readable);
    EXPECT_EQ("4660", t.raw);
    EXPECT_EQ("153", TextsOf(window6).readable);
    EXPECT_EQ("17185", TextsOf(pixmap).readable);

    SEglNativeWindowDesc copy(window);
    EXPECT_EQ(0x1234u, copy.m_window.GetValue());
    EXPECT_EQ(640, copy.m_width);
    EXPECT_EQ(480, copy.m_height);

    CDulmString out("x"), raw("y");
    display.Print(out, &raw);
    EXPECT_STREQ("", out.c_str());
    EXPECT_STREQ("", raw.c_str());
    surface.Print(out);
    EXPECT_STREQ("", out.c_str());
}

TEST_F(EglValues, PixmapNameIsBounded)
{
    Payload p;
    // The name claims 6 bytes while the payload holds 5.
    p.U32(0x10).U32(6).Text("short");
    SEglNativePixmapDesc pixmap;
    CTrace& trace = Open(p);
    EXPECT_SIZE_REFUSED(trace >> pixmap);
}

} // namespace
