#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ValueStream.h"
#include "model/DataBlocks.h"

namespace {

using namespace valuetest;

class DataBlocks : public ValueStream
{
};

TEST_F(DataBlocks, DataPtrTexts)
{
    struct Case { u32 pointer; u32 size; const char* readable; const char* raw; };
    const Case cases[] = {
        {0x1000, 0, "0x1000", "0x1000"},
        {0x1000, 512, "~Data(512 bytes)~", "0x1000"},
        {0, 3, "NULL", "NULL"},
        {0, 0, "NULL", "NULL"},
    };
    for (const Case& c : cases) {
        Payload p;
        p.Head(c.pointer, c.size).Fill(c.size, 0xAB);
        CTrace& trace = Open(p);
        SDataPtr data;
        trace >> data;
        Texts t = TextsOf(data);
        EXPECT_EQ(c.readable, t.readable) << c.readable;
        EXPECT_EQ(c.raw, t.raw) << c.readable;
        EXPECT_EQ(c.readable, t.listing) << c.readable;
        EXPECT_EQ(c.size, data.GetSize());
        // A null pointer with a size still carries the bytes.
        EXPECT_EQ(c.size != 0, data.GetData() != nullptr);
        if (c.size) {
            EXPECT_EQ(0xAB, data.GetData()[c.size - 1]);
        }
        EXPECT_EQ(c.size ? 8 + c.size : 0u, data.m_streamPos);
        EXPECT_EQ(8 + c.size, Tell());
    }
}

// Sizes are held against what is left of the record, not the whole payload.
TEST_F(DataBlocks, SizeCheckedAgainstBytesLeft)
{
    auto record = [](u32 declared, u32 present) {
        Payload p;
        p.U32(0x77).Head(0x1000, declared).Fill(present, 0x5A);
        return p;
    };
    {
        CTrace& trace = Open(record(20, 20));
        ReadSized<u32>(*trace.GetIO(), 0, 1);
        SDataPtr data;
        trace >> data;
        ASSERT_NE(nullptr, data.GetData());
        EXPECT_EQ(0x5A, data.GetData()[19]);
    }
    const u32 refused[] = {21, 32 /* the whole payload */, 0xFFFFFFF0u};
    for (u32 declared : refused) {
        CTrace& trace = Open(record(declared, 20));
        ReadSized<u32>(*trace.GetIO(), 0, 1);
        SDataPtr data;
        EXPECT_SIZE_REFUSED(trace >> data);
        EXPECT_EQ(nullptr, data.GetData()) << declared;
        EXPECT_EQ(declared, data.GetSize());
        EXPECT_EQ(0x1000u, data.m_pointer.GetValue());
    }
}

TEST_F(DataBlocks, ImagesReadAndPrint)
{
    {
        Payload p;
        p.Head(0x2000, 0).Head(0x3000, 4).Fill(4, 9).Head(0, 2).Fill(2, 1).U32(0xCAFE);
        CTrace& trace = Open(p);
        SImage2D empty, full;
        SImage3D nullPtr;
        trace >> empty >> full >> nullPtr;
        EXPECT_EQ(0xCAFEu, ReadSized<u32>(*trace.GetIO(), 0, 1));
        EXPECT_EQ(nullptr, empty.GetData());
        ASSERT_NE(nullptr, full.GetData());
        EXPECT_EQ(9, full.GetData()[3]);
        ASSERT_NE(nullptr, nullPtr.GetData());

        Texts t = TextsOf(empty);
        EXPECT_EQ("0x2000", t.readable);
        EXPECT_EQ("0x2000", t.raw);
        t = TextsOf(full);
        EXPECT_EQ("~Image(4 bytes)~", t.readable);
        EXPECT_EQ("0x3000", t.raw);
        t = TextsOf(nullPtr);
        EXPECT_EQ("NULL", t.readable);
        EXPECT_EQ("NULL", t.raw);
    }
    {
        Payload p;
        p.Head(0x3000, 9).Fill(8, 0);
        CTrace& trace = Open(p);
        SImage3D image;
        EXPECT_SIZE_REFUSED(trace >> image);
        EXPECT_EQ(nullptr, image.GetData());
    }
}

class Strings : public ValueStream
{
protected:
    Texts Read(u32 pointer, const std::string& text)
    {
        Payload p;
        p.Head(pointer, static_cast<u32>(text.size())).Text(text);
        CTrace& trace = Open(p);
        SString s;
        trace >> s;
        return TextsOf(s);
    }
};

TEST_F(Strings, ReadableText)
{
    const std::string s25 = "abcdefghijklmnopqrstuvwxy";
    const std::string s26 = s25 + "z";
    struct Case { const char* name; u32 pointer; std::string text; std::string readable; };
    const Case cases[] = {
        {"25 whole", 0x10, s25, "\"" + s25 + "\""},
        {"26 cut", 0x10, s26, "\"" + s26.substr(0, 24) + "...\""},
        {"tab", 0x10, "a\tb", "\"a  \""},
        {"cr", 0x10, "a\rb", "\"a b\""},
        {"lf", 0x10, "a\nb", "\"a\\nb\""},
        // Tabs widen the text; only m_length characters of it are shown.
        {"tabs shift the cut", 0x10, std::string(13, '\t') + "x", "\"" + std::string(14, ' ') + "\""},
        {"null pointer", 0, "abc", "NULL"},
        {"empty", 0x10, "", "\"\""},
    };
    for (const Case& c : cases) {
        Texts t = Read(c.pointer, c.text);
        EXPECT_EQ(c.readable, t.readable) << c.name;
    }
}

TEST_F(Strings, ReadRules)
{
    // A null pointer reads no characters: the next value starts right after the length.
    Payload p;
    p.Head(0, 5).U32(0x1234).Head(0x10, 0).U32(0x5678);
    CTrace& trace = Open(p);
    SString nullText, empty;
    trace >> nullText;
    EXPECT_EQ(0x1234u, ReadSized<u32>(*trace.GetIO(), 0, 1));
    trace >> empty;
    EXPECT_EQ(0x5678u, ReadSized<u32>(*trace.GetIO(), 0, 1));
    EXPECT_EQ(nullptr, nullText.GetData());
    EXPECT_EQ(nullptr, empty.GetData());
    EXPECT_EQ("\"\"", TextsOf(nullText).raw);

    // A length equal to the bytes left is taken; one more is refused.
    p = Payload();
    p.Head(0x10, 3).Text("abc");
    CTrace& t2 = Open(p);
    SString ok;
    t2 >> ok;
    EXPECT_STREQ("abc", ok.GetData());
    p = Payload();
    p.Head(0x10, 4).Text("abc");
    CTrace& t3 = Open(p);
    SString refused;
    EXPECT_SIZE_REFUSED(t3 >> refused);
    EXPECT_EQ(nullptr, refused.GetData());
}

// A text is NUL-terminated however it was recorded and wherever it is read
// from: one recorded with its NUL is used where a mapped trace holds it, any
// other is a copy of its own; both outlive the reading of the next value.
TEST_F(Strings, TextsEndWithTheirNulMappedOrStreamed)
{
    struct Case { const char* what; std::string recorded; bool whole; bool inFile; };
    const Case cases[] = {
        {"mapped, without NUL", "uColor", true, false},
        {"mapped, with NUL", std::string("uColor\0", 7), true, true},
        {"streamed, without NUL", "uColor", false, false},
        {"streamed, with NUL", std::string("uColor\0", 7), false, false},
    };
    for (const Case& c : cases) {
        m_whole = c.whole;
        Payload p;
        const u32 length = static_cast<u32>(c.recorded.size());
        // The byte after the text is not a NUL, and a second value follows.
        p.Head(0x10, length).Text(c.recorded).Head(0x20, 4).Text("next");
        CTrace& trace = Open(p);
        SString text, next;
        trace >> text >> next;
        ASSERT_NE(nullptr, text.GetData()) << c.what;
        EXPECT_STREQ("uColor", text.GetData()) << c.what;
        EXPECT_STREQ("next", next.GetData()) << c.what;
        EXPECT_EQ(length, text.m_length) << c.what;
        EXPECT_EQ(8u, text.GetDataValue()) << c.what;
        EXPECT_EQ(c.inFile, text.m_textBytes == 0) << c.what;
    }
}

TEST_F(Strings, ListingAndSetText)
{
    Texts t = Read(0x10, "line 1\r\nline 2\r\n");
    EXPECT_EQ("line 1\nline 2\n", t.listing);

    SString s;
    s.SetText("void main() {}", 14);
    EXPECT_EQ(15u, s.m_length);
    EXPECT_STREQ("void main() {}", s.GetData());
    // Its identity is a place in a trace, which a text set here has not.
    EXPECT_EQ(0u, s.GetDataValue());
    s.SetText("x", 1);
    EXPECT_STREQ("x", s.GetData());
}

TEST_F(Strings, RawTextWraps)
{
    const std::string s69(69, 'q');
    const std::string s70(70, 'q');
    EXPECT_EQ("\"" + s69 + "\"", Read(0x10, s69).raw);
    EXPECT_EQ("\n\"" + s70 + "\"", Read(0x10, s70).raw);
    // Tabs and carriage returns are edited before wrapping.
    EXPECT_EQ("\"a  b c\"", Read(0x10, "a\tb\rc").raw);
}

TEST(QuoteAndWrap, BreaksLines)
{
    auto wrap = [](const std::string& s) {
        return std::string(QuoteAndWrap(CDulmString(s.c_str(), static_cast<u32>(s.size()))).c_str());
    };
    const std::string a65(65, 'a');
    // The break goes after the last blank of the line, moving the word down.
    EXPECT_EQ("\n\"" + a65 + " \\\n" + std::string(10, 'b') + "\"", wrap(a65 + " " + std::string(10, 'b')));
    // No blank: the line is broken where it is full.
    EXPECT_EQ("\n\"" + std::string(70, 'c') + "\\\n" + std::string(30, 'c') + "\"", wrap(std::string(100, 'c')));
    // A CR right after a line feed is dropped.
    EXPECT_EQ("\n\"" + std::string(69, 'd') + "\nx\"", wrap(std::string(69, 'd') + "\n\rx"));

    // More lines than the width: the walk starts again with wider lines (87 here).
    std::string lines;
    for (int i = 0; i < 72; ++i)
        lines += "x\n";
    EXPECT_EQ("\n\"" + lines + std::string(87, 'y') + "\\\n" + std::string(13, 'y') + "\"",
              wrap(lines + std::string(100, 'y')));

    // Past 210 lines the text ends with " ....".
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "x\n";
    EXPECT_EQ("\n\"" + many.substr(0, 2 * 211) + " ....\"", wrap(many));
}

// Printed into the text of the field before it, it leaves an empty field.
TEST(VectorData, PrintsAnEmptyText)
{
    SVectorData<int> indexes;
    indexes.GetVector().push_back(3);
    CDulmString out("previous"), raw("previous raw");
    indexes.Print(out, &raw);
    EXPECT_STREQ("", out.c_str());
    EXPECT_EQ(0u, out.length());
    EXPECT_STREQ("", raw.c_str());
    SVectorData<SDataPtr*> blocks;
    EXPECT_TRUE(blocks.GetVector().empty());
}

} // namespace
