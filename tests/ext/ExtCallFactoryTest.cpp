// The extension factory and the common part of every extension record: the
// class by call ID and trace version, nothing built (and nothing read) outside
// the 84 IDs or for versions without a layout; the recorded API byte giving
// the API kind and the API name; the recorded error shown while m_glError
// stays 0; the pointer calls held as CApiCall; and records written byte by
// byte from the record tables.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "ExtCallFamily.h"
#include "core/DulmString.h"
#include "model/CallInfo.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"

namespace {

const std::vector<u16> kLateIds = {4080, 4089, 4090, 4126, 4127};

// Records of 64 zero bytes: more than any class reads.
const CallFactoryProbe kProbe(CreateExtCall, 64);

bool HasClass(u16 id) { return (id >= 4001 && id <= 4080) || id == 4089 || id == 4090 || id == 4126 || id == 4127; }

TEST(ExtCallFactory, VersionRules)
{
    kProbe.ExpectBuilds({
        {4001, 0, nullptr},
        {4001, 1, &typeid(CExt_glDiscardFramebufferEXT_v1)},
        {4080, 1, nullptr},
        {4079, 7, &typeid(CExt_glTexParameterxvOES_v1)},
        {4080, 7, nullptr},
        {4089, 7, nullptr},
        {4090, 7, nullptr},
        {4126, 7, nullptr},
        {4127, 7, nullptr},
        {4080, 8, &typeid(CExt_glTranslatexOES_v1)},
        {4089, 8, &typeid(CExt_glRenderbufferStorageMultisampleHUX_v1)},
        {4090, kMaxVersion, &typeid(CExt_glFramebufferTexture2DMultisampleHUX_v1)},
        {4126, 8, &typeid(CExt_glGetProgramBinaryOES_v1)},
        {4127, kMaxVersion, &typeid(CExt_glProgramBinaryOES_v1)},
        {4013, 1, &typeid(CExt_glMatrixIndexPointerOES_v1)},
        {4042, 1, &typeid(CExt_glAlphaFuncxOES_v1)},
    });

    // How many of the 84 each version builds.
    for (u32 version : {0u, 1u, 7u, 8u, kMaxVersion}) {
        size_t built = 0;
        for (u16 id = 4001; id <= 4127; ++id)
            if (kProbe.Build(id, version).call)
                ++built;
        EXPECT_EQ(version == 0 ? 0u : version < 8 ? 79u : 84u, built) << "version " << version;
    }
}

TEST(ExtCallFactory, BuildsNothingForIdsWithoutAClass)
{
    kProbe.ExpectNoneBuilt({0, 3145, 4000, 4081, 4088, 4091, 4125, 4128, 4239, 0xFFFF}, {1u, 8u, kMaxVersion});
}

// Every class names itself as the name list does and is an extension call.
TEST(ExtCallFactory, EveryIdBuildsItsNamedCall)
{
    std::vector<u16> classes;
    for (u16 id : CallFactoryProbe::Ids(4001, 4127)) {
        if (HasClass(id))
            classes.push_back(id);
    }
    EXPECT_EQ(84u, classes.size());
    kProbe.ExpectEveryIdNamed(classes, {8u}, -1, GetExtCallName, [](u16 id, const CallFactoryProbe::Built& b) {
        EXPECT_NE(nullptr, dynamic_cast<CExtCall*>(b.call.get())) << id;
    });
    EXPECT_STREQ("", GetExtCallName(4000));
    EXPECT_STREQ("glGetIntegeri_vEXT", GetExtCallName(4239));
    EXPECT_EQ(nullptr, GetExtCallName(4240));
}

// The API byte decides the API kind (which tracked state the call updates)
// and the API name of the visit; any value but 1 and 2 is shown as EGL.
TEST(ExtCallBase, ApiByteGivesKindAndName)
{
    struct Case { u32 api; u8 kind; const char* name; };
    for (const Case& c : {Case{1, 3, "ES1"}, Case{2, 5, "ES2"}, Case{0, 0, "EGL"}, Case{3, 0, "EGL"}, Case{255, 0, "EGL"}}) {
        SCOPED_TRACE(c.api);
        // glBindVertexArrayOES(7), recorded with GL_INVALID_OPERATION.
        const ExtRecord r = ReadExtRecord(4007, ExtPayload(c.api, 0x0502).U32(kTypeGLuint, 7).Data());
        ASSERT_NE(nullptr, r.Ext());
        EXPECT_EQ(0, r.unread);
        EXPECT_EQ(c.kind, r.call->m_apiKind);
        EXPECT_EQ(c.api, r.Ext()->m_api.GetValue());
        // The recorded error reaches the visit, never m_glError: the trace
        // model applies extension calls whatever they recorded.
        EXPECT_EQ(0x0502u, r.Ext()->m_error.GetValue());
        EXPECT_EQ(0u, r.call->m_glError->GetValue());

        CGenCallInfo info;
        r.call->Visit(&info, true);
        EXPECT_STREQ(c.name, info.GetApiName());
        EXPECT_EQ(&r.Ext()->m_error, info.GetError());
        std::vector<CDulmString> strings;
        info.GetStrings(strings);
        ASSERT_LE(3u, strings.size());
        EXPECT_STREQ(c.name, strings[0].c_str());
        EXPECT_STREQ("glBindVertexArrayOES", strings[1].c_str());
        EXPECT_STREQ("7", strings[2].c_str());
    }
}

// The default hooks change nothing and say so.
TEST(ExtCallBase, DefaultHooksChangeNothing)
{
    const ExtRecord r = ReadExtRecord(4029, ExtPayload(1).U32(kTypeGLenum, 0x0DE1).Data());
    ASSERT_NE(nullptr, r.Ext());
    CEs1AnalysisState es1;
    CEs2AnalysisState es2;
    EXPECT_FALSE(r.Ext()->UpdateState(&es1));
    EXPECT_FALSE(r.Ext()->UpdateState2(&es2));
    EXPECT_EQ(0, es1.framebuffers.GetCount());
    EXPECT_EQ(0, es2.framebuffers.GetCount());
}

// The pointer calls, held as CApiCall like every call: the pointer lives in
// the first base, the playback copy equals it and is the last field, shown
// only with data; the ES1 hook is reached through CExtCall, UpdateState2 is the
// default, and deleting through CApiCall frees the whole object (asan).
TEST(ExtPointerCalls, UsedThroughTheirCallBase)
{
    for (u16 id : {4013, 4014}) {
        SCOPED_TRACE(id);
        ExtRecord r = ReadExtRecord(
            id, ExtPayload(1).I32(kTypeGLint, 3).U32(kTypeGLenum, 0x1401).I32(kTypeGLsizei, 8).Pointer(0x1234).Data());
        ASSERT_NE(nullptr, r.call);
        EXPECT_EQ(0, r.unread);
        XXXYYYPointer* pointer = dynamic_cast<XXXYYYPointer*>(r.call.get());
        ASSERT_NE(nullptr, pointer);
        EXPECT_EQ(0x1234u, pointer->m_pointer.GetValue());
        EXPECT_EQ(0x1234u, pointer->m_pointerPlayback.GetValue());

        for (bool withData : {false, true}) {
            CGenCallInfo info;
            r.call->Visit(&info, withData);
            const std::vector<std::string> names = {"size", "type", "stride", "pointer", "pointerPlayback"};
            ASSERT_NE(nullptr, info.GetFields());
            ASSERT_EQ(withData ? 5u : 4u, info.GetFields()->size());
            for (size_t k = 0; k < info.GetFields()->size(); ++k)
                EXPECT_STREQ(names[k].c_str(), info.GetFieldNames()[k].c_str());
            EXPECT_EQ(&pointer->m_pointer, (*info.GetFields())[3]);
            if (withData) {
                EXPECT_EQ(&pointer->m_pointerPlayback, (*info.GetFields())[4]);
            }
            EXPECT_EQ(4u, info.GetParamCount());
            EXPECT_STREQ("ES1", info.GetApiName());
        }

        CEs1AnalysisState es1;
        CEs2AnalysisState es2;
        CExtCall* ext = static_cast<CExtCall*>(r.call.get());
        EXPECT_TRUE(ext->UpdateState(&es1));
        EXPECT_FALSE(ext->UpdateState2(&es2));
        r.call.reset();
    }
}

// Where the return value goes: not shown by glMapBufferOES and
// glUnmapBufferOES, shown by the Is and status calls and the getters.
TEST(ExtCallVisit, ReturnValuesAndFields)
{
    struct Case { u16 id; CallFactoryProbe::Fields fields; };
    const Case cases[] = {
        {4002, {{}, 0, false}},
        {4004, {{"target", "access"}, 2, false}},
        {4005, {{"target", "data"}, 2, false}},
        {4010, {{"vertexarray"}, 1, true}},
        {4012, {{}, 0, false}},
        {4015, {{"renderbuffer"}, 1, true}},
        {4021, {{"framebuffer"}, 1, true}},
        {4025, {{"target"}, 1, true}},
        {4032, {{"device"}, 1, true}},
        {4037, {{"fence"}, 1, true}},
        {4039, {{"fence"}, 1, true}},
        {4036, {{"fence", "name", "params"}, 3, false}},
        {4126, {{"program", "bufSize", "length", "binaryFormat", "binary"}, 5, false}},
        {4062, {{"m"}, 1, false}},
    };
    for (const Case& c : cases)
        for (bool withData : {false, true})
            kProbe.ExpectFields(c.id, 8, true, withData, c.fields, "EGL");
}

// Records written byte by byte under the default type sizes (GLenum, GLuint,
// GLsizei and pointers 4 bytes, GLubyte 1), as the record tables give them.
TEST(ExtRecordBytes, DiscardFramebufferOnEs1)
{
    const std::vector<u8> bytes = {
        0x02, 0x05, 0x00, 0x00,  // error GL_INVALID_OPERATION
        0x01,                    // recorded on ES1
        0x40, 0x8D, 0x00, 0x00,  // target GL_FRAMEBUFFER
        0x02, 0x00, 0x00, 0x00,  // numAttachments 2
        0x00, 0x10, 0x00, 0x00,  // attachments: pointer 0x1000
        0x02, 0x00, 0x00, 0x00,  //   2 items
        0xE0, 0x8C, 0x00, 0x00,  //   GL_COLOR_ATTACHMENT0
        0x00, 0x8D, 0x00, 0x00,  //   GL_DEPTH_ATTACHMENT
    };
    const ExtRecord r = ReadExtRecord(4001, bytes, 1);
    CExt_glDiscardFramebufferEXT_v1* call = r.As<CExt_glDiscardFramebufferEXT_v1>();
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(0, r.unread);
    EXPECT_EQ(3, call->m_apiKind);
    EXPECT_EQ(0x0502u, call->m_error.GetValue());
    EXPECT_EQ(0x8D40u, call->m_target.GetValue());
    EXPECT_EQ(2, call->m_numAttachments.GetValue());
    ASSERT_EQ(2u, call->m_attachments.m_count);
    EXPECT_EQ(0x8CE0u, call->m_attachments.m_items[0].GetValue());
    EXPECT_EQ(0x8D00u, call->m_attachments.m_items[1].GetValue());
}

TEST(ExtRecordBytes, MultisampleTextureAttachmentOnEs2)
{
    const std::vector<u8> bytes = {
        0x00, 0x00, 0x00, 0x00,  // no error
        0x02,                    // recorded on ES2
        0x40, 0x8D, 0x00, 0x00,  // target GL_FRAMEBUFFER
        0xE2, 0x8C, 0x00, 0x00,  // attachment GL_COLOR_ATTACHMENT2
        0xE1, 0x0D, 0x00, 0x00,  // textarget GL_TEXTURE_2D
        0x09, 0x00, 0x00, 0x00,  // texture 9
        0x00, 0x00, 0x00, 0x00,  // level 0
        0x04, 0x00, 0x00, 0x00,  // samples 4
    };
    const ExtRecord r = ReadExtRecord(4090, bytes);
    CExt_glFramebufferTexture2DMultisampleHUX_v1* call = r.As<CExt_glFramebufferTexture2DMultisampleHUX_v1>();
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(0, r.unread);
    EXPECT_EQ(5, call->m_apiKind);
    EXPECT_EQ(0x8CE2u, call->m_attachment.GetValue());
    EXPECT_EQ(0x0DE1u, call->m_textarget.GetValue());
    EXPECT_EQ(9u, call->m_texture.GetValue());
    EXPECT_EQ(0, call->m_level.GetValue());
    EXPECT_EQ(4, call->m_samples.GetValue());
    EXPECT_STREQ("RenderToTextureMult", call->GetCategory());
}

// A fixed-point value is kept as recorded and shown as value / 65536.
TEST(ExtRecordBytes, TranslatexShowsFixedPointValues)
{
    const std::vector<u8> bytes = {
        0x00, 0x00, 0x00, 0x00,  // no error
        0x01,                    // recorded on ES1
        0x00, 0x00, 0x01, 0x00,  // x 1.0
        0x00, 0x80, 0xFF, 0xFF,  // y -0.5
        0x00, 0x00, 0x00, 0x00,  // z 0
    };
    const ExtRecord r = ReadExtRecord(4080, bytes);
    CExt_glTranslatexOES_v1* call = r.As<CExt_glTranslatexOES_v1>();
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(0, r.unread);
    EXPECT_EQ(65536, call->m_x.GetValue());
    EXPECT_STREQ("Matrix", call->GetCategory());
    CGenCallInfo info;
    call->Visit(&info, false);
    std::vector<CDulmString> strings;
    info.GetStrings(strings);
    ASSERT_EQ(5u, strings.size());
    EXPECT_STREQ("1.000000", strings[2].c_str());
    EXPECT_STREQ("-0.500000", strings[3].c_str());

    CEs1AnalysisState es1;
    EXPECT_FALSE(call->UpdateState(&es1));
}

// glProgramBinaryOES keeps a 1,000-byte binary in its block.
TEST(ExtRecordBytes, ProgramBinaryKeepsItsBytes)
{
    std::vector<u8> binary(1000);
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<u8>(i * 7);
    std::vector<u8> bytes = {
        0x00, 0x00, 0x00, 0x00,  // no error
        0x02,                    // recorded on ES2
        0x05, 0x00, 0x00, 0x00,  // program 5
        0x34, 0x12, 0x00, 0x00,  // binaryFormat 0x1234
        0x00, 0x20, 0x00, 0x00,  // binary: pointer 0x2000
        0xE8, 0x03, 0x00, 0x00,  //   1000 bytes
    };
    for (u8 b : binary)
        bytes.push_back(b);
    for (u8 b : {0xE8, 0x03, 0x00, 0x00})  // length 1000
        bytes.push_back(b);
    const ExtRecord r = ReadExtRecord(4127, bytes);
    CExt_glProgramBinaryOES_v1* call = r.As<CExt_glProgramBinaryOES_v1>();
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(0, r.unread);
    EXPECT_EQ(5u, call->m_program.GetValue());
    EXPECT_EQ(0x1234u, call->m_binaryFormat.GetValue());
    ASSERT_EQ(1000u, call->m_binary.GetSize());
    EXPECT_EQ(binary, std::vector<u8>(call->m_binary.GetData(), call->m_binary.GetData() + 1000));
    EXPECT_EQ(1000, call->m_length.GetValue());
    EXPECT_STREQ("TODO", call->GetCategory());
    CEs2AnalysisState es2;
    EXPECT_FALSE(call->UpdateState2(&es2));
}

// An array longer than its record fails the read with the readers' exception;
// nothing is read past the record (asan).
TEST(ExtRecordBytes, OversizedArrayThrows)
{
    TraceWriter w(8);
    w.Call(4033, ExtPayload(2).I32(kTypeGLsizei, 1).ArrayHeader(0x1000, 0x40000000).Bytes(std::vector<u8>(8, 0)));
    ExtRecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_THROW(reader.Read(0), std::logic_error);
}

} // namespace
