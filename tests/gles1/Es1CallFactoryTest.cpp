// The ES1 factory and records: the class by call ID and trace version, nothing
// built (and nothing read) outside 3001-3145 or for versions without a layout,
// the pointer calls with their second base, the fields of the irregular records
// in visit order, and records written from the record
// tables at type widths that tell one type-size index from another.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "Es1CallFamily.h"
#include "model/CallInfo.h"

namespace {

// Records of 160 zero bytes: more than any class reads.
const CallFactoryProbe kProbe(CreateEs1Call, 160);

// Each row gives a call ID, a trace version and the class expected, with nullptr where nothing may
// be built. The rows sit on both sides of each change of layout: 13 and 14 for the two draws, 5
// and 6 for the two matrix loads. The kMaxVersion rows show that the newest layout stays in force
// for later versions.
TEST(Es1CallFactory, ChoosesTheLayoutByVersion)
{
    kProbe.ExpectBuilds({
        {3036, 1, &typeid(CEs1_glDrawArrays_v1)},
        {3036, 13, &typeid(CEs1_glDrawArrays_v1)},
        {3036, 14, &typeid(CEs1_glDrawArrays_v14)},
        {3036, kMaxVersion, &typeid(CEs1_glDrawArrays_v14)},
        {3037, 13, &typeid(CEs1_glDrawElements_v1)},
        {3037, 14, &typeid(CEs1_glDrawElements_v14)},
        {3086, 5, nullptr},
        {3086, 6, &typeid(CEs1_glLoadMatrixf_v6)},
        {3087, 5, nullptr},
        {3087, 6, &typeid(CEs1_glLoadMatrixx_v6)},
        {3087, kMaxVersion, &typeid(CEs1_glLoadMatrixx_v6)},
        {3001, 1, &typeid(CEs1_glActiveTexture_v1)},
        {3145, kMaxVersion, &typeid(CEs1_glPointSizePointerOES_v1)},
    });
}

TEST(Es1CallFactory, BuildsNothingOutsideItsIdsOrForVersionZero)
{
    // 3000 and 3146 are the direct neighbours of the valid range, so an off-by-one in either bound
    // shows here. The versions include ones that do have layouts, which leaves the ID as the only
    // reason to build nothing.
    kProbe.ExpectNoneBuilt({0, 2142, 3000, 3146, 4001, 0xFFFF}, {0u, 1u, 14u, kMaxVersion});
    kProbe.ExpectNoneBuilt(CallFactoryProbe::Ids(3001, 3145), {0u});
}

// Every ID builds a call that names itself as the name list does, as an ES1
// call, from a payload of zeros.
TEST(Es1CallFactory, EveryIdBuildsItsNamedCall)
{
    // Both versions are past 6, so the matrix loads have a layout too. Version 7 still picks the
    // older draw classes and 14 the newer ones, and both must carry the same names.
    kProbe.ExpectEveryIdNamed(CallFactoryProbe::Ids(3001, 3145), {7u, 14u}, 2, GetEs1CallName,
                              [](u16 id, const CallFactoryProbe::Built& b) {
                                  EXPECT_NE(nullptr, dynamic_cast<CEs1Call*>(b.call.get())) << id;
                              });
    // The two ends of the name list answer differently: the ID just below the range gives an empty
    // string, the one just above it a null pointer.
    EXPECT_STREQ("", GetEs1CallName(3000));
    EXPECT_EQ(nullptr, GetEs1CallName(3146));
}

// The pointer calls, held as CApiCall like every call: their pointer lives in
// the first base, the playback copy equals it and is the last field, shown only
// with data. Deleting them through CApiCall frees the whole object (asan).
TEST(Es1PointerCalls, PlaybackPointerIsTheRecordedOne)
{
    // The fields are the recorded arguments in visit order. The playback copy is left out here and
    // added below for the visit with data.
    struct Case { u16 id; std::vector<std::string> fields; };
    const Case cases[] = {
        {3022, {"size", "type", "stride", "pointer"}},
        {3100, {"type", "stride", "pointer"}},
        {3126, {"size", "type", "stride", "pointer"}},
        {3143, {"size", "type", "stride", "pointer"}},
        {3145, {"type", "stride", "pointer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetEs1CallName(c.id));
        TraceWriter w(14);
        PayloadBuilder p = w.Payload();
        p.U32(kTypeGLenum, 0);
        // Only the calls with four fields record a size. Writing it for the others would shift
        // type, stride and pointer by one value.
        if (c.fields.size() == 4)
            p.I32(kTypeGLint, 3);
        p.U32(kTypeGLenum, 0x1406).I32(kTypeGLsizei, 12).Pointer(0x1234);
        w.Call(c.id, p);
        Es1RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        ASSERT_NE(nullptr, call);
        // The record holds one pointer, yet both pointer members are checked below. With nothing
        // left unread, the playback copy must come from the recorded value and not from further
        // bytes.
        EXPECT_EQ(0, reader.Unread());
        EXPECT_STREQ(GetEs1CallName(c.id), call->GetName());
        // The call is held through its CApiCall base, so reaching the base with the pointer
        // members takes a cast across the object, which dynamic_cast does at run time.
        XXXYYYPointer* pointer = dynamic_cast<XXXYYYPointer*>(call.get());
        ASSERT_NE(nullptr, pointer);
        EXPECT_EQ(0x1234u, pointer->m_pointer.GetValue());
        EXPECT_EQ(0x1234u, pointer->m_pointerPlayback.GetValue());

        // Each visit gets its own CGenCallInfo, so each field list holds the result of one visit
        // only.
        for (bool withData : {false, true}) {
            CGenCallInfo info;
            call->Visit(&info, withData);
            std::vector<std::string> names = c.fields;
            if (withData)
                names.push_back("pointerPlayback");
            ASSERT_NE(nullptr, info.GetFields());
            // The size is asserted before the loop because the loop indexes the recorded names by
            // the expected count.
            ASSERT_EQ(names.size(), info.GetFields()->size());
            for (size_t k = 0; k < names.size(); ++k)
                EXPECT_EQ(names[k], info.GetFieldNames()[k].c_str()) << k;
            // Addresses are compared, not values: the visit must hand out the call's own member.
            // With four recorded fields the pointer is at index 3, with three at index 2, whether
            // or not the playback copy follows it.
            EXPECT_EQ(&pointer->m_pointer, (*info.GetFields())[c.fields.size() - 1]);
            if (withData) {
                EXPECT_EQ(&pointer->m_pointerPlayback, info.GetFields()->back());
            }
            // The playback copy counts as a field but not as a parameter: a four-argument call
            // visited with data lists five fields and still reports 4.
            EXPECT_EQ(c.fields.size(), info.GetParamCount());
        }
    }
}

// Field names and order of the records that are not a plain list of arguments.
TEST(Es1CallVisit, FieldsOfTheIrregularRecords)
{
    const std::vector<std::string> texImage = {"target", "level", "internalformat", "width", "height",
                                               "border", "format", "type", "pixels"};
    // The alignment of 3133 appears only in the visit with data, and its parameter count is 9 in
    // both rows.
    std::vector<std::string> texImageAligned = texImage;
    texImageAligned.push_back("alignment");
    // Unlike 3133, this call lists its alignment even in a visit without data and counts it, which
    // makes 10 parameters.
    const std::vector<std::string> texSubImage = {"target", "level", "xoffset", "yoffset", "width",
                                                  "height", "format", "type", "pixels", "alignment"};
    // Every record here is recorded with data.
    const std::vector<CallFactoryProbe::FieldCase> cases = {
        {3133, true, true, texImageAligned, 9, false},
        {3133, true, false, texImage, 9, false},
        {3140, true, false, texSubImage, 10, false},
        {3114, true, true, {"x", "y", "width", "height", "format", "type", "pixels"}, 7, false},
        {3072, true, true, {"buffer"}, 1, true},
        {3073, true, true, {"cap"}, 1, true},
        {3074, true, true, {"texture"}, 1, true},
        {3064, true, true, {"name"}, 1, true},
        {3055, true, true, {}, 0, true},
        {3085, true, true, {}, 0, false},
        {3040, true, true, {}, 0, false},
        {3051, true, true, {"pname", "eqn"}, 2, false},
        {3036, true, false, {"mode", "first", "count"}, 3, false},
        {3036, true, true, {"mode", "first", "count", "vertData", "vertIndex"}, 3, false},
        {3037, true, false, {"mode", "count", "type", "indices"}, 4, false},
        {3037, true, true, {"mode", "count", "type", "indices", "indicesOffset", "vertData", "vertIndex"}, 4, false},
    };
    // The draws change class between these two versions. Running the same cases on both proves
    // that their field names, order and parameter counts do not change with the layout.
    for (u32 version : {13u, 14u})
        kProbe.ExpectFields(version, "ES1", cases);
}

// ---- records written from the record tables --------------------------------

// A type-size table on which the indexes the records use differ in width, so a
// value read at the wrong index leaves bytes over or reads too many.
std::vector<i8> MixedWidths()
{
    // Types written with I32 have negative entries, those written with U32 positive ones. GLenum
    // is 4 wide against 2 for GLuint, and GLint 4 against 2 for GLsizei, so confusing such a pair
    // changes the length of the record as well as the value.
    return TypeSizesWith({{kTypePointer, 8}, {kTypeGLenum, 4}, {kTypeGLboolean, 1}, {kTypeGLbitfield, 2},
                          {kTypeGLint, -4}, {kTypeGLsizei, -2}, {kTypeGLubyte, 1}, {kTypeGLuint, 2},
                          {kTypeGLfixed, -4}, {kTypeGLintptr, -8}, {kTypeGLsizeiptr, -2}, {kTypeGLclampx, -4}});
}

// Carries one record from writing to checking: take a payload from Record, add the arguments, then
// pass it to Read once. Read always takes record 0, so a second record needs a second fixture,
// which is why the tests below open a new scope for each call.
struct Fixture
{
    // The widths are set at construction, before Record can ask the writer for a payload.
    explicit Fixture(u32 version = 14) : writer(version) { writer.Header().typeSizes = MixedWidths(); }

    // Starts the payload with the recorded error, which comes before everything else in an ES1
    // record. Without it the first argument would be taken for the error.
    PayloadBuilder Record(u32 error = 0)
    {
        PayloadBuilder p = writer.Payload();
        p.U32(kTypeGLenum, error);
        return p;
    }

    // The call of the one record written, with every byte of it read; it lives
    // as long as the fixture.
    template <typename Cls>
    CApiCall* Read(u16 id, const PayloadBuilder& p, Cls** leaf)
    {
        // The record has to be in the writer before the reader is made from it.
        writer.Call(id, p);
        reader.reset(new Es1RecordReader(writer));
        EXPECT_TRUE(reader->IsOpen());
        call = reader->Read(0);
        // Catches a value read too narrow even when the number itself happens to come out right.
        EXPECT_EQ(0, reader->Unread()) << GetEs1CallName(id);
        *leaf = dynamic_cast<Cls*>(call.get());
        // These are EXPECTs, as ASSERT cannot be used in a function that returns a value. On a
        // wrong class the leaf stays null, so callers assert on it before touching its members.
        EXPECT_NE(nullptr, *leaf) << GetEs1CallName(id);
        return call.get();
    }

    // Members are destroyed in reverse order: the call first, then the reader that built it, then
    // the writer.
    TraceWriter writer;
    std::unique_ptr<Es1RecordReader> reader;
    std::unique_ptr<CApiCall> call;
};

std::string Printed(SApiTypeBase* value)
{
    // The text is local, but its characters are copied into the returned string before it is
    // destroyed.
    CDulmString text;
    value->Print(text, nullptr);
    return text.c_str();
}

TEST(Es1Records, ReturnValuesComeFirst)
{
    {
        Fixture f;
        CEs1_glIsBuffer_v1* c = nullptr;
        // The one-byte result is written ahead of the two-byte buffer name. The values 1 and 7
        // differ, so taking them in the wrong order would show.
        CApiCall* call = f.Read(3072, f.Record().U32(kTypeGLboolean, 1).U32(kTypeGLuint, 7), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(1u, c->m_return.GetValue());
        EXPECT_EQ(7u, c->m_buffer.GetValue());
        CGenCallInfo info;
        call->Visit(&info, true);
        // The result is reported apart from the fields, as the member itself.
        EXPECT_EQ(&c->m_return, info.GetReturn());
        EXPECT_EQ("GL_TRUE", Printed(info.GetReturn()));
    }
    {
        Fixture f;
        CEs1_glGetString_v1* c = nullptr;
        f.Read(3064, f.Record().String(0x40, "OpenGL ES-CM 1.1").U32(kTypeGLenum, 0x1F02), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(0x1F02u, c->m_name.GetValue());
        ASSERT_NE(nullptr, c->m_return.GetData());
        EXPECT_STREQ("OpenGL ES-CM 1.1", c->m_return.GetData());
    }
    {
        // glGetError reads its result at the GLenum width.
        Fixture f;
        CEs1_glGetError_v1* c = nullptr;
        f.Read(3055, f.Record().U32(kTypeGLenum, 0x0505), &c);
        ASSERT_NE(nullptr, c);
        // The printed name checks the type as well as the value: 0x0505 has to be shown as a GL
        // error, not as a plain number.
        EXPECT_EQ("GL_OUT_OF_MEMORY", Printed(&c->m_return));
    }
}

TEST(Es1Records, ScalarArgumentsAtTheirOwnWidths)
{
    {
        Fixture f;
        CEs1_glColor4ub_v1* c = nullptr;
        // 255 and 128 do not fit a signed byte. Read as signed, the blue value would come back as
        // -128.
        f.Read(3019, f.Record().U32(kTypeGLubyte, 255).U32(kTypeGLubyte, 0).U32(kTypeGLubyte, 128).U32(kTypeGLubyte, 9), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(128u, c->m_blue.GetValue());
        EXPECT_EQ(9u, c->m_alpha.GetValue());
    }
    {
        Fixture f;
        CEs1_glStencilFunc_v1* c = nullptr;
        // -3 must keep its sign through the read. The mask after it comes out right only if the
        // reference value took exactly its four bytes.
        f.Read(3123, f.Record().U32(kTypeGLenum, 0x0202).I32(kTypeGLint, -3).U32(kTypeGLuint, 0xFF), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(-3, c->m_ref.GetValue());
        EXPECT_EQ(0xFFu, c->m_mask.GetValue());
    }
    {
        Fixture f;
        CEs1_glScissor_v1* c = nullptr;
        // Two values of four bytes and two of two make 12 bytes. Checking the last one is enough
        // to notice a wrong width in any before it, since that would move its start.
        f.Read(3121, f.Record().I32(kTypeGLint, 1).I32(kTypeGLint, 2).I32(kTypeGLsizei, 30).I32(kTypeGLsizei, 40), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(40, c->m_height.GetValue());
    }
    {
        Fixture f;
        CEs1_glSampleCoveragex_v1* c = nullptr;
        // The value stays the raw integer. In 16.16 fixed point 0x8000 is 0.5, but no conversion
        // takes place on reading.
        f.Read(3118, f.Record().I32(kTypeGLclampx, 0x8000).U32(kTypeGLboolean, 1), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(0x8000, c->m_value.GetValue());
        EXPECT_EQ(1u, c->m_invert.GetValue());
    }
    {
        Fixture f;
        CEs1_glClear_v1* c = nullptr;
        // Both set bits lie above the low eight, so the value needs the full two bytes of
        // GLbitfield.
        f.Read(3009, f.Record().U32(kTypeGLbitfield, 0x4100), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(0x4100u, c->m_mask.GetValue());
    }
}

TEST(Es1Records, BlocksArraysAndMatrices)
{
    {
        Fixture f;
        CEs1_glBufferData_v1* c = nullptr;
        // The size argument and the block's own size are separate values, checked separately. The
        // usage comes after the block, so it is right only if the block ended where its four bytes
        // end.
        f.Read(3007, f.Record().U32(kTypeGLenum, 0x8892).I32(kTypeGLsizeiptr, 4).Block(0x1000, {1, 2, 3, 4})
                         .U32(kTypeGLenum, 0x88E4), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(4, c->m_size.GetValue());
        ASSERT_EQ(4u, c->m_data.GetSize());
        EXPECT_EQ(3, c->m_data.GetData()[2]);
        EXPECT_EQ(0x88E4u, c->m_usage.GetValue());
    }
    {
        Fixture f;
        CEs1_glBufferSubData_v1* c = nullptr;
        f.Read(3008, f.Record().U32(kTypeGLenum, 0x8892).I32(kTypeGLintptr, 8).I32(kTypeGLsizeiptr, 2)
                         .Block(0x1000, {5, 6}), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(8, c->m_offset.GetValue());
        EXPECT_EQ(6, c->m_data.GetData()[1]);
    }
    {
        Fixture f;
        CEs1_glLightfv_v1* c = nullptr;
        // Here each float is an item of its own, so three values give a count of 3.
        f.Read(3080, f.Record().U32(kTypeGLenum, 0x4001).U32(kTypeGLenum, 0x1204)
                         .ArrayF32(kTypeGLfloat, 0x2000, {0.0f, 0.5f, -1.0f}), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(3u, c->m_params.m_count);
        EXPECT_EQ(-1.0f, c->m_params.GetData()[2]);
    }
    {
        Fixture f;
        CEs1_glClipPlanex_v1* c = nullptr;
        // The equation is written as one item of four values without a count to check. The
        // negative third value, -0.5 in 16.16, shows that the sign survives.
        f.Read(3017, f.Record().U32(kTypeGLenum, 0x3002).ItemI32(kTypeGLfixed, 0x2000, {0x10000, 0, -0x8000, 7}), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(-0x8000, c->m_equation.GetData()[2]);
        EXPECT_EQ(7, c->m_equation.GetData()[3]);
    }
    {
        // A null matrix pointer: nothing follows it, and the matrix is 16 zeros.
        Fixture f;
        CEs1_glLoadMatrixf_v6* c = nullptr;
        f.Read(3086, f.Record().Pointer(0), &c);
        ASSERT_NE(nullptr, c);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(0.0f, c->m_m.GetData()[k]) << k;
    }
    {
        Fixture f;
        CEs1_glGetClipPlanef_v1* c = nullptr;
        // The last argument groups four floats into one item, so the count is 1 although four
        // values can be read. Compare glLightfv above, where three floats count as 3.
        f.Read(3051, f.Record().U32(kTypeGLenum, 0x3000).ArrayF32(kTypeGLfloat, 0x2000, {1, 2, 3, 4}, 4), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(1u, c->m_eqn.m_count);
        EXPECT_EQ(4.0f, c->m_eqn.GetData()[3]);
    }
    {
        Fixture f;
        CEs1_glTexImage2D_v1* c = nullptr;
        // One pixel of three bytes, with the alignment recorded after the image. The internal
        // format is read as a GLint although it holds an enum value.
        f.Read(3133, f.Record().U32(kTypeGLenum, 0x0DE1).I32(kTypeGLint, 0).I32(kTypeGLint, 0x1907)
                         .I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 1).I32(kTypeGLint, 0).U32(kTypeGLenum, 0x1907)
                         .U32(kTypeGLenum, 0x1401).Image2D(0x3000, {9, 8, 7}).I32(kTypeGLint, 1), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(0x1907, c->m_internalformat.GetValue());
        EXPECT_EQ(8, c->m_pixels.GetData()[1]);
        EXPECT_EQ(1, c->m_alignment.GetValue());
    }
    {
        Fixture f;
        CEs1_glReadPixels_v1* c = nullptr;
        // The alignment is recorded and kept in the call, though the visit does not list it among
        // the fields even with data.
        f.Read(3114, f.Record().I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 1)
                         .U32(kTypeGLenum, 0x1908).U32(kTypeGLenum, 0x1401).Image2D(0x3000, {1, 2, 3, 4})
                         .I32(kTypeGLint, 4), &c);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(4, c->m_alignment.GetValue());
    }
}

TEST(Es1Records, RecordedErrorIsShownThroughTheVisit)
{
    Fixture f;
    CEs1_glEnable_v1* c = nullptr;
    // The error goes into the head of the record, not among the arguments of the call.
    CApiCall* call = f.Read(3038, f.Record(0x0502).U32(kTypeGLenum, 0x0B71), &c);
    ASSERT_NE(nullptr, c);
    CGenCallInfo info;
    call->Visit(&info, true);
    // The visit passes on the call's own error object; its printed name then shows that the
    // recorded 0x0502 was read into it.
    ASSERT_EQ(call->m_glError, info.GetError());
    EXPECT_EQ("GL_INVALID_OPERATION", Printed(info.GetError()));
}

TEST(Es1Records, CountsBeyondThePayloadFailTheRecord)
{
    // These payloads are built before any writer exists, so they take the default widths directly.
    // They must match the table of the writer that later stores them.
    const std::vector<i8> sizes = DefaultTypeSizes();
    struct Case { u16 id; PayloadBuilder p; };
    std::vector<Case> cases;
    // glLightfv claiming 1000 floats where 8 bytes follow.
    cases.push_back({3080, PayloadBuilder(sizes)});
    cases.back().p.U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x4000).U32(kTypeGLenum, 0x1200).ArrayHeader(0x2000, 1000)
        .Bytes(std::vector<u8>(8, 0));
    // glTexImage2D whose image is larger than the record.
    cases.push_back({3133, PayloadBuilder(sizes)});
    // The declared size is what a 64 by 64 image of three bytes per pixel needs, 64 * 64 * 3 =
    // 12288, while only 16 bytes of it are present.
    cases.back().p.U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x0DE1).I32(kTypeGLint, 0).I32(kTypeGLint, 0x1907)
        .I32(kTypeGLsizei, 64).I32(kTypeGLsizei, 64).I32(kTypeGLint, 0).U32(kTypeGLenum, 0x1907)
        .U32(kTypeGLenum, 0x1401).BlockWithSize(0x3000, 12288, std::vector<u8>(16, 0)).I32(kTypeGLint, 4);
    for (const Case& c : cases) {
        TraceWriter w(14);
        w.Call(c.id, c.p);
        Es1RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        // Written out instead of EXPECT_THROW because the message is checked too. If Read returns,
        // the failure is reported and the loop goes on to the next case.
        try {
            reader.Read(0);
            ADD_FAILURE() << GetEs1CallName(c.id) << " was built";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ("Size readed from memmory is greater than blocksize", e.what()) << GetEs1CallName(c.id);
        }
    }
}

// ---- the client blocks of the draws ------------------------------------------

struct Block
{
    // Written ahead of the block only from version 14 on. In version 13 cases it never reaches the
    // record, and the draw reports -1 for the block.
    i32 id;
    std::vector<u8> bytes;
};

// The head of a glDrawArrays record: no error, mode 4, first 0 and count 3. It stops where the
// client blocks begin, so that each test can add its own.
PayloadBuilder DrawArrays(const TraceWriter& w)
{
    PayloadBuilder p = w.Payload();
    p.U32(kTypeGLenum, 0).U32(kTypeGLenum, 4).I32(kTypeGLint, 0).I32(kTypeGLsizei, 3);
    return p;
}

// Adds the blocks at addresses 0x1000, 0x2000 and so on. ExpectBlocks works out the same sequence,
// so the two must change together.
void Append(PayloadBuilder& p, const std::vector<Block>& blocks, bool withIds)
{
    u32 address = 0x1000;
    for (const Block& b : blocks) {
        if (withIds)
            p.I32(kTypeGLint, b.id);
        p.Block(address, b.bytes);
        address += 0x1000;
    }
}

// A template because the draw classes are used only through the member names they have in common.
// The sizes and ids must have one entry for each block that was kept.
template <typename Draw>
void ExpectBlocks(CApiCall* call, const std::vector<u32>& sizes, const std::vector<int>& ids)
{
    Draw* draw = dynamic_cast<Draw*>(call);
    // A failed ASSERT leaves this helper only; the calling test carries on.
    ASSERT_NE(nullptr, draw);
    const auto& data = draw->m_vertData.m_vector;
    // Checked first, as the loop below indexes the blocks by the expected count.
    ASSERT_EQ(sizes.size(), data.size());
    EXPECT_EQ(ids, std::vector<int>(draw->m_vertIndex.m_vector.begin(), draw->m_vertIndex.m_vector.end()));
    for (size_t k = 0; k < sizes.size(); ++k) {
        EXPECT_EQ(sizes[k], data[k]->GetSize()) << k;
        // Block 0 is expected at 0x1000 and block 1 at 0x2000, which shows that the order of the
        // record is kept.
        EXPECT_EQ(0x1000u * (k + 1), data[k]->m_pointer.GetValue()) << k;
    }
}

TEST(Es1DrawBlocks, BlocksUntilThePayloadEnds)
{
    // The lengths differ, so swapped blocks would be noticed by size alone.
    const std::vector<u8> b48(48, 1), b32(32, 2);
    struct Case
    {
        const char* what;
        u32 version;
        std::vector<Block> blocks;
        std::vector<u8> tail;  // raw bytes after the blocks
        std::vector<u32> sizes;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"two blocks, no ids", 13, {{0, b48}, {0, b32}}, {}, {48, 32}, {-1, -1}},
        {"two blocks with ids", 14, {{2, b48}, {0, b32}}, {}, {48, 32}, {2, 0}},
        {"no blocks", 14, {}, {}, {}, {}},
        {"seven bytes over", 13, {{0, b32}}, std::vector<u8>(7, 0xEE), {32}, {-1}},
        {"an id and a pointer over", 14, {{6, b32}}, std::vector<u8>(11, 0xEE), {32}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TraceWriter w(c.version);
        PayloadBuilder p = DrawArrays(w);
        // This must follow the layout change at 14: ids written for version 13 would be read as
        // the start of a block.
        Append(p, c.blocks, c.version >= 14);
        p.Bytes(c.tail);
        w.Call(3036, p);
        Es1RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        if (c.version >= 14)
            ExpectBlocks<CEs1_glDrawArrays_v14>(call.get(), c.sizes, c.ids);
        else
            ExpectBlocks<CEs1_glDrawArrays_v1>(call.get(), c.sizes, c.ids);
        // The whole tail must stay unread. For the 11-byte tail this means that the reader does
        // not even consume an id when no complete block can follow.
        EXPECT_EQ(static_cast<long>(c.tail.size()), reader.Unread());
    }
}

// A block that declares more bytes than the record has left ends the list; the
// blocks before it stay and the draw is built.
TEST(Es1DrawBlocks, AnOversizedBlockEndsTheList)
{
    // Only 24 bytes follow the declared size. 40 is a near miss; 0x7FFFFFFF is the largest signed
    // 32-bit value, so adding any offset to it in that type would overflow.
    for (u32 size : {0x7FFFFFFFu, 40u}) {
        TraceWriter w(14);
        PayloadBuilder p = DrawArrays(w);
        Append(p, {{2, std::vector<u8>(16, 3)}}, true);
        // The id of the oversized block is present and readable, yet the expected ids hold only
        // the 2 of the first block: a block that is dropped takes its id with it.
        p.I32(kTypeGLint, 0).BlockWithSize(0x2000, size, std::vector<u8>(24, 4));
        w.Call(3036, p);
        Es1RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        // Unlike an oversized image in glTexImage2D, which makes the whole record fail with an
        // exception, this only shortens the list.
        ExpectBlocks<CEs1_glDrawArrays_v14>(call.get(), {16}, {2});
    }
}

TEST(Es1DrawBlocks, IndicesAndTheirOffsetComeBeforeTheBlocks)
{
    for (u32 version : {13u, 14u}) {
        SCOPED_TRACE(version);
        TraceWriter w(version);
        PayloadBuilder p = w.Payload();
        // Three indices of two bytes make the 6-byte block. It has no id in front in either
        // version; ids belong to the client blocks alone. The offset 0x24 is a separate pointer
        // after it.
        p.U32(kTypeGLenum, 0).U32(kTypeGLenum, 4).I32(kTypeGLsizei, 3).U32(kTypeGLenum, 0x1403)
            .Block(0x5000, {0, 0, 1, 0, 2, 0}).Pointer(0x24);
        Append(p, {{2, std::vector<u8>(36, 5)}}, version >= 14);
        w.Call(3037, p);
        Es1RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        ASSERT_NE(nullptr, call);
        EXPECT_EQ(0, reader.Unread());
        if (version >= 14) {
            auto* draw = dynamic_cast<CEs1_glDrawElements_v14*>(call.get());
            ASSERT_NE(nullptr, draw);
            EXPECT_EQ(6u, draw->m_indices.GetSize());
            EXPECT_EQ(0x24u, draw->m_indicesOffset.GetValue());
            ExpectBlocks<CEs1_glDrawElements_v14>(call.get(), {36}, {2});
        } else {
            auto* draw = dynamic_cast<CEs1_glDrawElements_v1*>(call.get());
            ASSERT_NE(nullptr, draw);
            // The data is bytes, not indices: byte 4 is the low half of the third index, which is
            // 2.
            EXPECT_EQ(2, draw->m_indices.GetData()[4]);
            EXPECT_EQ(0x24u, draw->m_indicesOffset.GetValue());
            // The same block was given id 2, but at version 13 that is not written, so -1 is
            // expected.
            ExpectBlocks<CEs1_glDrawElements_v1>(call.get(), {36}, {-1});
        }
    }
}

} // namespace
