// The ES3 draws and the transform-feedback upload in process, on the
// recording fake driver with the attribute queries answered by a small model
// of the live attribute state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Es3ActionFixture.h"
#include "core/DulmString.h"
#include "gl/GlBufferSizes.h"
#include "gles3/Es3Calls.h"
#include "model/DataBlocks.h"

namespace {

using namespace es2trace;

// Plays recorded ES3 draws, one ES2 draw and the transform-feedback record against a fake driver,
// then compares the logged GL calls. A test marks attributes in g_attribs, writes a record through
// m_calls and plays it with PlayLast; the player's attribute queries come back through the two
// Model functions, which read that same table. The table is set by hand only: pointer, enable and
// disable calls made during play do not change it. Attributes, buffer sizes and the header flag
// must therefore be in place before PlayLast, which reads and plays the newest record.
typedef std::vector<std::string> Args;

// State of one attribute as the queries report it. An attribute with enabled 1 and buffer 0 is a
// client-side one, whose pointer is an address from the recording; a nonzero buffer means it is
// sourced from that buffer object.
struct ModelAttrib
{
    GLint enabled = 0;
    GLint buffer = 0;
    GLint integer = 0;
    const void* pointer = nullptr;
};
// Global because the GL entry points are plain functions with no argument that could carry a
// fixture. SetUp clears it per test, but the scopes within one test share what earlier scopes have
// set.
ModelAttrib g_attribs[16];

void GL_APIENTRY ModelGetVertexAttribiv(GLuint index, GLenum pname, GLint* params)
{
    // An index outside the table leaves *params as the caller had it, as does a pname not listed
    // in the switch, such as the stride.
    if (index >= 16)
        return;
    const ModelAttrib& a = g_attribs[index];
    switch (pname) {
    case GL_VERTEX_ATTRIB_ARRAY_ENABLED: *params = a.enabled; break;
    case GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING: *params = a.buffer; break;
    // The size is fixed at two components. With 4-byte floats or ints a tightly packed vertex
    // takes 8 bytes, so three vertices need 24.
    case GL_VERTEX_ATTRIB_ARRAY_SIZE: *params = 2; break;
    case GL_VERTEX_ATTRIB_ARRAY_TYPE: *params = a.integer ? GL_INT : GL_FLOAT; break;
    case GL_VERTEX_ATTRIB_ARRAY_NORMALIZED: *params = 0; break;
    case 0x88FD: *params = a.integer; break;  // GL_VERTEX_ATTRIB_ARRAY_INTEGER
    }
}
void GL_APIENTRY ModelGetVertexAttribPointerv(GLuint index, GLenum, void** pointer)
{
    if (index < 16)
        *pointer = const_cast<void*>(g_attribs[index].pointer);
}

// A client-side attribute holding the address it was recorded with.
void ClientAttribute(GLuint index, bool integer = false)
{
    // The buffer field is left alone: it is still 0 from SetUp, and that is what makes the
    // attribute client-side.
    g_attribs[index].enabled = 1;
    g_attribs[index].integer = integer ? 1 : 0;
    // The address differs per index, for example 0x1003 for attribute 3, and points to no real
    // memory, so it must never be dereferenced.
    g_attribs[index].pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(0x1000 + index));
}

// Gives the same text as the pointer arguments in the driver log, so the two can be compared as
// strings.
std::string Hex(const void* p) { return FormatString("0x%llx", (unsigned long long)(uintptr_t)p).c_str(); }

class Es3Draw : public Es3ActionFixture
{
protected:
    void SetUp() override
    {
        Es3ActionFixture::SetUp();
        // The entries are saved and replaced after the base SetUp, and TearDown puts them back
        // before the base TearDown runs.
        SEs2Host* host = GetEs2Host();
        m_getAttrib = host->glGetVertexAttribiv;
        m_getPointer = host->glGetVertexAttribPointerv;
        host->glGetVertexAttribiv = ModelGetVertexAttribiv;
        host->glGetVertexAttribPointerv = ModelGetVertexAttribPointerv;
        for (ModelAttrib& a : g_attribs)
            a = ModelAttrib();
    }
    void TearDown() override
    {
        GetEs2Host()->glGetVertexAttribiv = m_getAttrib;
        GetEs2Host()->glGetVertexAttribPointerv = m_getPointer;
        Es3ActionFixture::TearDown();
    }

    // Plays the last call written and hands it to `check` before it goes.
    bool PlayLast(const std::function<void(CApiCall*)>& check = nullptr, std::string* out = nullptr)
    {
        CallRecordReader reader(m_writer, m_factory);
        // The record owns the call once it is released from the unique_ptr, so the call and its
        // blocks live until PlayLast returns.
        CCallRecord record(reader.Read(m_calls.Count() - 1).release());
        testing::internal::CaptureStdout();
        const bool played = PlayCall(&m_engine, &record, true);
        // Capture ends before the check runs, so failures reported inside the check are not
        // swallowed.
        const std::string printed = testing::internal::GetCapturedStdout();
        if (out)
            *out = printed;
        // Block addresses mean something only while the record is alive; a test that compares them
        // with the log has to copy them out here.
        if (check)
            check(record.m_call);
        return played;
    }

    // glDrawElementsInstanced of three client indices 0, 1, 2 (twice), then
    // the blocks: vec2 floats of three vertices each.
    void DrawElementsInstanced(size_t blocks, size_t blockBytes = 24)
    {
        PayloadBuilder p = m_calls.Fields();
        p.U32(kTypeGLenum, kTriangles).I32(kTypeGLsizei, 3).U32(kTypeGLenum, kUnsignedShort).I32(kTypeGLsizei, 2);
        // The bytes are the little-endian 16-bit indices 0, 1, 2. With client data the index
        // pointer follows the block, and the vertex blocks come after it.
        p.Block(0x4000, {0, 0, 1, 0, 2, 0}).Pointer(0x4000);
        // Block k is filled with the byte k + 1. The default of 24 bytes is three vertices of two
        // 4-byte floats.
        for (size_t k = 0; k < blocks; ++k)
            p.Block(0x2000 + 0x100 * k, std::vector<u8>(blockBytes, static_cast<u8>(k + 1)));
        m_calls.Call(5212, p);
    }

    static const void* Block(CApiCall* call, size_t k)
    {
        // The cast is unchecked, so the call must be a 5212 record; at() throws when there is no
        // block k.
        return static_cast<CEs3_glDrawElementsInstanced_v1*>(call)->m_vertexBlocks.m_vector.at(k)->GetData();
    }

    PFNGLGETVERTEXATTRIBIVPROC m_getAttrib = nullptr;
    PFNGLGETVERTEXATTRIBPOINTERVPROC m_getPointer = nullptr;
};

TEST_F(Es3Draw, InstancedClientAttributesTakeTheBlocksInOrder)
{
    FakeEs2Driver driver(FakeGlScript().Set("glGetIntegerv.GL_ARRAY_BUFFER_BINDING", 6));
    ClientAttribute(1);
    ClientAttribute(3);
    g_attribs[2].enabled = 1;  // from a buffer: takes no block
    g_attribs[2].buffer = 9;
    // Buffer 9 gets a store well beyond the 24 bytes that three vertices take.
    Es2BufferSizes().Set(9, 4096);
    DrawElementsInstanced(2);
    std::string block0, block1, indices;
    EXPECT_TRUE(PlayLast([&](CApiCall* call) {
        block0 = Hex(Block(call, 0));
        block1 = Hex(Block(call, 1));
        indices = Hex(static_cast<CEs3_glDrawElementsInstanced_v1*>(call)->m_indices.GetData());
    }));
    const FakeGlLog log = driver.Log();
    ASSERT_EQ(2u, log.Count("glVertexAttribPointer"));
    EXPECT_EQ(Args({"1", "2", "0x1406", "0", "0", block0}), log.Find("glVertexAttribPointer", 0)->args);
    EXPECT_EQ(Args({"3", "2", "0x1406", "0", "0", block1}), log.Find("glVertexAttribPointer", 1)->args);
    EXPECT_EQ(Args({"0x0004", "3", "0x1403", indices, "2"}), log.Find("glDrawElementsInstanced")->args);
    // The second bind gives back buffer 6, the binding the script reports, and it happens before
    // the draw.
    EXPECT_EQ(Args({"0x8892", "6"}), log.Find("glBindBuffer", 1)->args);
    EXPECT_TRUE(log.InOrder({"glVertexAttribPointer", "glVertexAttribPointer", "glBindBuffer",
                             "glDrawElementsInstanced"}));
}

TEST_F(Es3Draw, IntegerAttributesAreRespecifiedAsIntegers)
{
    FakeEs2Driver driver;
    ClientAttribute(0);
    ClientAttribute(3, true);
    // Blocks go by order among the client attributes, not by index: the first is for attribute 0,
    // the second for attribute 3.
    DrawElementsInstanced(2);
    EXPECT_TRUE(PlayLast());
    const FakeGlLog log = driver.Log();
    EXPECT_EQ(1u, log.Count("glVertexAttribPointer"));
    ASSERT_EQ(1u, log.Count("glVertexAttribIPointer"));
    EXPECT_EQ("3", log.Find("glVertexAttribIPointer")->args.at(0));
    EXPECT_EQ("0x1404", log.Find("glVertexAttribIPointer")->args.at(2));
}

TEST_F(Es3Draw, Es2DrawsRespecifyIntegerAttributesOnceEs3CallsPlayed)
{
    FakeEs2Driver driver;
    ClientAttribute(0, true);
    // glVertexAttribPointer would have the shader see integer data as floats, so the ES2 draw must
    // also use the integer form when the attribute query says so.
    m_calls.DrawArrays(kTriangles, 0, 3, {{0, 0x1000, std::vector<u8>(24, 1)}});
    EXPECT_TRUE(PlayLast());
    ASSERT_EQ(1u, driver.Log().Count("glVertexAttribIPointer"));
    EXPECT_EQ(0u, driver.Log().Count("glVertexAttribPointer"));
}

TEST_F(Es3Draw, ARecordedAddressNeverReachesTheDriver)
{
    const std::string refused = "GANDOLEX(M) glDrawElementsInstanced: No enought Data. No Pointer replaced with real "
                                "memory. glDrawElementsInstanced would crash.\n";
    {
        SCOPED_TRACE("a block shorter than the three vertices");
        FakeEs2Driver driver;
        ClientAttribute(1);
        // One byte short: three vertices need 24 bytes and the block holds 23, so the draw is
        // refused.
        DrawElementsInstanced(1, 23);
        std::string out;
        EXPECT_FALSE(PlayLast(nullptr, &out));
        EXPECT_EQ(refused + "GANDOLEX(M) Error call:glDrawElementsInstanced 5212\n", out);
        EXPECT_EQ(0u, driver.Log().Count("glDrawElementsInstanced"));
    }
    {
        SCOPED_TRACE("three client attributes, two blocks: the third is kept from the draw");
        FakeEs2Driver driver;
        ClientAttribute(0);
        ClientAttribute(1);
        ClientAttribute(2);
        DrawElementsInstanced(2);
        EXPECT_TRUE(PlayLast());
        const FakeGlLog log = driver.Log();
        EXPECT_EQ(Args({"2"}), log.Find("glDisableVertexAttribArray")->args);
        // The attribute is switched off for the draw alone and enabled again after it, so later
        // calls find the state unchanged.
        EXPECT_TRUE(log.InOrder({"glDisableVertexAttribArray", "glDrawElementsInstanced", "glEnableVertexAttribArray"}));
    }
    {
        SCOPED_TRACE("an instanced array draw has no blocks");
        FakeEs2Driver driver;
        // Attributes 0 to 2 are still enabled from the scopes above, and this record has no block
        // for them either.
        ClientAttribute(4);
        m_calls.Call(5211, m_calls.Fields()
                               .U32(kTypeGLenum, kTriangles).I32(kTypeGLint, 0).I32(kTypeGLsizei, 3)
                               .I32(kTypeGLsizei, 5));
        EXPECT_TRUE(PlayLast());
        const FakeGlLog log = driver.Log();
        EXPECT_EQ(Args({"0x0004", "0", "3", "5"}), log.Find("glDrawArraysInstanced")->args);
        EXPECT_TRUE(log.InOrder({"glDisableVertexAttribArray", "glDrawArraysInstanced", "glEnableVertexAttribArray"}));
    }
    {
        SCOPED_TRACE("client indices the record does not hold");
        FakeEs2Driver driver;
        PayloadBuilder p = m_calls.Fields();
        // Four 16-bit indices need 8 bytes, but the block below holds 6.
        p.U32(kTypeGLenum, kTriangles).I32(kTypeGLsizei, 4).U32(kTypeGLenum, kUnsignedShort).I32(kTypeGLsizei, 1);
        p.Block(0x4000, {0, 0, 1, 0, 2, 0}).Pointer(0x4000);
        m_calls.Call(5212, p);
        EXPECT_FALSE(PlayLast());
        EXPECT_EQ(0u, driver.Log().Count("glDrawElementsInstanced"));
    }
}

TEST_F(Es3Draw, RangeDrawFromTheElementBufferPassesTheRecordedOffset)
{
    FakeEs2Driver driver(FakeGlScript().Set("glGetIntegerv.GL_ELEMENT_ARRAY_BUFFER_BINDING", 5));
    auto draw = [&] {
        PayloadBuilder p = m_calls.Fields();
        p.U32(kTypeGLenum, kTriangles).U32(kTypeGLuint, 0).U32(kTypeGLuint, 2).I32(kTypeGLsizei, 3);
        // The index block is empty because an element buffer is bound; the pointer 0x18 is then an
        // offset into it.
        p.U32(kTypeGLenum, kUnsignedShort).Block(0, {}).Pointer(0x18);
        m_calls.Call(5144, p);
    };
    // An exact fit: offset 24 plus three 2-byte indices ends at byte 30, which is 0x1E.
    Es2BufferSizes().Set(5, 0x1E);
    draw();
    EXPECT_TRUE(PlayLast());
    ASSERT_NE(nullptr, driver.Log().Find("glDrawRangeElements"));
    EXPECT_EQ(Args({"0x0004", "0", "2", "3", "0x1403", "0x18"}), driver.Log().Find("glDrawRangeElements")->args);

    // Three indices at 0x18 reach past a store of 0x1D bytes.
    driver.ClearLog();
    Es2BufferSizes().Set(5, 0x1D);
    draw();
    std::string out;
    EXPECT_FALSE(PlayLast(nullptr, &out));
    EXPECT_TRUE(Contains(out, "glDrawRangeElements: the indices reach byte 30 of element-array buffer 5, which "
                              "holds 29. Not played.\n"))
        << out;
    EXPECT_EQ(0u, driver.Log().Count("glDrawRangeElements"));
}

TEST_F(Es3Draw, EndOfTransformFeedbackUploadsTheCapturedBytes)
{
    FakeEs2Driver driver;
    m_calls.Call(5177, m_calls.Fields().Block(0x9000, std::vector<u8>(16, 0x33)));
    EXPECT_TRUE(PlayLast());
    const FakeGlLog log = driver.Log();
    // The call itself is not issued; the 16 captured bytes are uploaded in its place, after a
    // query on the same target.
    EXPECT_EQ(0u, log.Count("glEndTransformFeedback"));
    ASSERT_EQ(1u, log.Count("glBufferData"));
    EXPECT_EQ("0x8c8e", log.Find("glGetBufferParameteriv")->args.at(0));
    EXPECT_EQ("0x8765", log.Find("glGetBufferParameteriv")->args.at(1));
    EXPECT_EQ("0x8c8e", log.Find("glBufferData")->args.at(0));
    EXPECT_EQ("16", log.Find("glBufferData")->args.at(1));
    EXPECT_TRUE(log.InOrder({"glGetBufferParameteriv", "glBufferData"}));
}


// A trace recorded without client data holds the bare pointers alone: the
// indexed draws take their offsets from them, and nothing replaces the store
// transform feedback captured into.
TEST_F(Es3Draw, TracesWithoutClientDataPlayFromTheBarePointers)
{
    // Set before the first PlayLast, since the reader follows this flag: the records below then
    // hold no index block, only the pointer.
    m_writer.Header().recordedWithData = 0;
    FakeEs2Driver driver(FakeGlScript().Set("glGetIntegerv.GL_ELEMENT_ARRAY_BUFFER_BINDING", 5));
    Es2BufferSizes().Set(5, 0x1E);
    {
        SCOPED_TRACE("glDrawRangeElements");
        PayloadBuilder p = m_calls.Fields();
        p.U32(kTypeGLenum, kTriangles).U32(kTypeGLuint, 0).U32(kTypeGLuint, 2).I32(kTypeGLsizei, 3);
        p.U32(kTypeGLenum, kUnsignedShort).Pointer(0x18);
        m_calls.Call(5144, p);
        EXPECT_TRUE(PlayLast());
        ASSERT_NE(nullptr, driver.Log().Find("glDrawRangeElements"));
        EXPECT_EQ(Args({"0x0004", "0", "2", "3", "0x1403", "0x18"}), driver.Log().Find("glDrawRangeElements")->args);
    }
    {
        SCOPED_TRACE("glDrawElementsInstanced");
        PayloadBuilder p = m_calls.Fields();
        p.U32(kTypeGLenum, kTriangles).I32(kTypeGLsizei, 3).U32(kTypeGLenum, kUnsignedShort).I32(kTypeGLsizei, 2);
        // Offset 16 plus 6 bytes of indices ends at byte 22, inside the 30-byte store.
        p.Pointer(0x10);
        m_calls.Call(5212, p);
        EXPECT_TRUE(PlayLast());
        ASSERT_NE(nullptr, driver.Log().Find("glDrawElementsInstanced"));
        EXPECT_EQ(Args({"0x0004", "3", "0x1403", "0x10", "2"}), driver.Log().Find("glDrawElementsInstanced")->args);
    }
    {
        SCOPED_TRACE("glEndTransformFeedback");
        m_calls.Call(5177, m_calls.Fields());
        EXPECT_TRUE(PlayLast());
        EXPECT_EQ(0u, driver.Log().Count("glBufferData"));
    }
}

}  // namespace
