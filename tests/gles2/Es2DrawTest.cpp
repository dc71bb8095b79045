// The ES2 draws in process: client-side attributes re-pointed at the recorded
// blocks, the checks that keep recorded addresses away from the driver, and
// the viewport rescale on the fake driver. The walk runs against a small model
// of the vertex-attribute state swapped into the ES2 host table; the model's
// draws read every client-side attribute for the vertices they cover, so a
// block shorter than the draw shows under the sanitizers and a recorded
// address is caught before it is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Es2CallReading.h"
#include "Es2TestDriver.h"
#include "Es2TraceCalls.h"
#include "core/Playback.h"
#include "core/TraceModel.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlDrawSizes.h"
#include "gles2/Es2DrawActions.h"
#include "gles2/Es2PlayActions.h"
#include "gl/GlElementBuffers.h"
#include "gl/Es2Host.h"
#include "gl/Es2ObjectMaps.h"
#include "model/CallInfo.h"
#include "model/DataBlocks.h"

namespace {

// ---- the model of the live context --------------------------------------------

struct ModelAttrib
{
    GLint enabled = 0;
    GLint buffer = 0;
    GLint size = 4;
    GLint type = GL_FLOAT;
    GLint normalized = 0;
    const void* pointer = nullptr;
    GLint stride = 0;
    GLint divisor = 0;
};

// An input of the model's program: name, type, location.
struct ModelInput
{
    const char* name;
    GLenum type;
    GLint location;
};

struct ModelDraw
{
    std::string name;
    GLint first = 0;
    GLsizei count = 0;
    const void* indices = nullptr;
};

// Recorded addresses in these tests lie below this; live memory does not.
const uintptr_t kRecordedLimit = 0x100000;

struct ModelGl
{
    ModelAttrib attribs[16];
    GLint arrayBuffer = 0;
    GLint elementBuffer = 0;
    std::vector<u8> elementBytes;  // the bound element-array buffer's store
    std::map<GLint, GLint> sizes;  // of other buffers; 4096 bytes unless set
    u32 sizeQueries = 0;
    GLint program = 0;  // current; its inputs below (none: no program reads)
    std::vector<ModelInput> inputs;
    std::vector<ModelDraw> draws;
    std::vector<std::string> recordedReads;  // attributes a draw would have read at a recorded address
    u64 checksum = 0;

    void Read(GLuint location, const ModelAttrib& a, u64 vertices)
    {
        if (reinterpret_cast<uintptr_t>(a.pointer) < kRecordedLimit) {
            recordedReads.push_back("attribute " + std::to_string(location));
            return;
        }
        const u8* bytes = static_cast<const u8*>(a.pointer);
        const u64 n = vertices * GlVertexElementSize(a.size, static_cast<u32>(a.type));
        for (u64 i = 0; i < n; ++i)
            checksum += bytes[i];
    }
    void ReadClientAttributes(u64 vertices)
    {
        for (GLuint i = 0; i < 16; ++i) {
            if (attribs[i].enabled && attribs[i].buffer == 0)
                Read(i, attribs[i], vertices);
        }
    }
};

ModelGl g_gl;

void GL_APIENTRY ModelGetIntegerv(GLenum pname, GLint* data)
{
    switch (pname) {
    case GL_ARRAY_BUFFER_BINDING: *data = g_gl.arrayBuffer; break;
    case GL_ELEMENT_ARRAY_BUFFER_BINDING: *data = g_gl.elementBuffer; break;
    case GL_MAX_VERTEX_ATTRIBS: *data = 16; break;
    case GL_FRAMEBUFFER_BINDING: *data = 0; break;
    case GL_CURRENT_PROGRAM: *data = g_gl.program; break;
    }
}
GLenum GL_APIENTRY ModelGetError() { return GL_NO_ERROR; }
void GL_APIENTRY ModelBindBuffer(GLenum target, GLuint buffer)
{
    if (target == GL_ARRAY_BUFFER)
        g_gl.arrayBuffer = static_cast<GLint>(buffer);
}
void GL_APIENTRY ModelGetVertexAttribiv(GLuint index, GLenum pname, GLint* params)
{
    if (index >= 16)
        return;  // GL_INVALID_VALUE: output untouched
    const ModelAttrib& a = g_gl.attribs[index];
    switch (pname) {
    case GL_VERTEX_ATTRIB_ARRAY_ENABLED: *params = a.enabled; break;
    case GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING: *params = a.buffer; break;
    case GL_VERTEX_ATTRIB_ARRAY_SIZE: *params = a.size; break;
    case GL_VERTEX_ATTRIB_ARRAY_TYPE: *params = a.type; break;
    case GL_VERTEX_ATTRIB_ARRAY_NORMALIZED: *params = a.normalized; break;
    case GL_VERTEX_ATTRIB_ARRAY_STRIDE: *params = a.stride; break;
    case 0x88FE: *params = a.divisor; break;  // GL_VERTEX_ATTRIB_ARRAY_DIVISOR
    }
}
void GL_APIENTRY ModelGetVertexAttribPointerv(GLuint index, GLenum, void** pointer)
{
    if (index < 16)
        *pointer = const_cast<void*>(g_gl.attribs[index].pointer);
}
void GL_APIENTRY ModelVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei,
                                          const void* pointer)
{
    ModelAttrib& a = g_gl.attribs[index];
    a.size = size;
    a.type = static_cast<GLint>(type);
    a.normalized = normalized;
    a.pointer = pointer;
    a.buffer = g_gl.arrayBuffer;
}
void GL_APIENTRY ModelEnableVertexAttribArray(GLuint index)
{
    if (index < 16)
        g_gl.attribs[index].enabled = 1;
}
void GL_APIENTRY ModelDisableVertexAttribArray(GLuint index)
{
    if (index < 16)
        g_gl.attribs[index].enabled = 0;
}
void GL_APIENTRY ModelGetBufferParameteriv(GLenum target, GLenum pname, GLint* params)
{
    if (pname != GL_BUFFER_SIZE)
        return;
    ++g_gl.sizeQueries;
    const GLint buffer = target == GL_ELEMENT_ARRAY_BUFFER ? g_gl.elementBuffer : g_gl.arrayBuffer;
    if (buffer == 0)
        return;
    if (target == GL_ELEMENT_ARRAY_BUFFER && !g_gl.elementBytes.empty())
        *params = static_cast<GLint>(g_gl.elementBytes.size());
    else
        *params = g_gl.sizes.count(buffer) ? g_gl.sizes[buffer] : 4096;
}
void GL_APIENTRY ModelGetProgramiv(GLuint, GLenum pname, GLint* params)
{
    if (pname == GL_ACTIVE_ATTRIBUTES)
        *params = static_cast<GLint>(g_gl.inputs.size());
}
void GL_APIENTRY ModelGetActiveAttrib(GLuint, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size,
                                      GLenum* type, GLchar* name)
{
    const ModelInput& input = g_gl.inputs.at(index);
    *length = static_cast<GLsizei>(std::snprintf(name, static_cast<size_t>(bufSize), "%s", input.name));
    *size = 1;
    *type = input.type;
}
GLint GL_APIENTRY ModelGetAttribLocation(GLuint, const GLchar* name)
{
    for (const ModelInput& input : g_gl.inputs) {
        if (std::string(input.name) == name)
            return input.location;
    }
    return -1;
}
void GL_APIENTRY ModelDrawArrays(GLenum, GLint first, GLsizei count)
{
    g_gl.draws.push_back({"glDrawArrays", first, count, nullptr});
    g_gl.ReadClientAttributes(static_cast<u64>(first) + static_cast<u64>(count));
}
void GL_APIENTRY ModelDrawElements(GLenum, GLsizei count, GLenum type, const void* indices)
{
    g_gl.draws.push_back({"glDrawElements", 0, count, indices});
    bool client = false;
    for (const ModelAttrib& a : g_gl.attribs)
        client = client || (a.enabled && a.buffer == 0 && a.pointer);
    if (!client)
        return;  // reads no index from client memory
    u32 largest = 0;
    if (g_gl.elementBuffer != 0) {
        // An offset into the buffer's store.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(indices);
        ASSERT_LE(offset, g_gl.elementBytes.size());
        ASSERT_TRUE(GlLargestIndex(type, g_gl.elementBytes.data() + offset, g_gl.elementBytes.size() - offset,
                                    static_cast<u32>(count), largest));
    } else {
        ASSERT_TRUE(GlLargestIndex(type, static_cast<const u8*>(indices), static_cast<u64>(count) * 4,
                                    static_cast<u32>(count), largest));
    }
    g_gl.ReadClientAttributes(static_cast<u64>(largest) + 1);
}

// ---- records -------------------------------------------------------------------

using es2trace::ClientBlock;
using es2trace::Es2Calls;

std::vector<u8> Bytes(size_t n, u8 seed = 1)
{
    std::vector<u8> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<u8>(seed + i);
    return bytes;
}

// A draw record read back through the factory, with what its calls need alive.
class RecordedDraw
{
public:
    RecordedDraw(u32 version, const std::function<void(Es2Calls&)>& write) : m_writer(version)
    {
        Es2Calls calls(m_writer);
        write(calls);
        m_reader.reset(new Es2RecordReader(m_writer));
        m_record.reset(new CCallRecord(m_reader->Read(0).release()));
    }
    CCallRecord* Record() { return m_record.get(); }
    template <typename T>
    T* Call()
    {
        return dynamic_cast<T*>(m_record->m_call);
    }

private:
    TraceWriter m_writer;
    std::unique_ptr<Es2RecordReader> m_reader;
    std::unique_ptr<CCallRecord> m_record;
};

// Version 14 records carry the location of each block, version 13 none.
std::unique_ptr<RecordedDraw> DrawArrays(i32 first, i32 count, const std::vector<ClientBlock>& blocks,
                                         u32 version = 14)
{
    return std::unique_ptr<RecordedDraw>(new RecordedDraw(
        version, [&](Es2Calls& gl) { gl.DrawArrays(GL_TRIANGLES, first, count, blocks); }));
}

std::unique_ptr<RecordedDraw> DrawElements(i32 count, u32 type, const std::vector<u8>& indices, u32 offset,
                                           const std::vector<ClientBlock>& blocks, u32 version = 14)
{
    return std::unique_ptr<RecordedDraw>(new RecordedDraw(
        version, [&](Es2Calls& gl) { gl.DrawElements(GL_TRIANGLES, count, type, indices, offset, blocks); }));
}

std::vector<u8> Ushorts(const std::vector<u16>& values)
{
    std::vector<u8> bytes;
    for (u16 v : values) {
        bytes.push_back(static_cast<u8>(v & 0xFF));
        bytes.push_back(static_cast<u8>(v >> 8));
    }
    return bytes;
}

const char kArraysMessage[] =
    "GANDOLEX(M) glDrawArrays: No enought Data. No Pointer replaced with real memory. glDrawArrays would crash.\n";
const char kElementsMessage[] = "GANDOLEX(M) glDrawElements: No enought Data. No Pointer replaced with real memory. "
                                "glDrawElements would crash.\n";

// Live programs of these tests alone (a map reset keeps attribute locations):
// one without locations, where recorded locations play as they are, and one
// for each test that maps some.
const u32 kUnmappedProgram = 0xD0A0;
const u32 kSwappingProgram = 0xD0A1;
const u32 kPartialProgram = 0xD0A2;

class Es2Draw : public testing::Test
{
protected:
    void SetUp() override
    {
        m_host = GetEs2Host();
        ASSERT_NE(nullptr, m_host);
        Replace(m_host->glGetIntegerv, ModelGetIntegerv);
        Replace(m_host->glGetError, ModelGetError);
        Replace(m_host->glBindBuffer, ModelBindBuffer);
        Replace(m_host->glGetVertexAttribiv, ModelGetVertexAttribiv);
        Replace(m_host->glGetVertexAttribPointerv, ModelGetVertexAttribPointerv);
        Replace(m_host->glVertexAttribPointer, ModelVertexAttribPointer);
        Replace(m_host->glDrawArrays, ModelDrawArrays);
        Replace(m_host->glDrawElements, ModelDrawElements);
        Replace(m_host->glEnableVertexAttribArray, ModelEnableVertexAttribArray);
        Replace(m_host->glDisableVertexAttribArray, ModelDisableVertexAttribArray);
        Replace(m_host->glGetBufferParameteriv, ModelGetBufferParameteriv);
        Replace(m_host->glGetProgramiv, ModelGetProgramiv);
        Replace(m_host->glGetActiveAttrib, ModelGetActiveAttrib);
        Replace(m_host->glGetAttribLocation, ModelGetAttribLocation);
        g_gl = ModelGl();
        CEs2ObjectMaps::UseProgram(kUnmappedProgram, 0);
        CEs2ObjectMaps::ViewportChanged() = 0;
    }
    void TearDown() override
    {
        for (auto restore = m_restore.rbegin(); restore != m_restore.rend(); ++restore)
            (*restore)();
        m_restore.clear();
        CEs2ObjectMaps::Reset();
    }

    // An entry point of the host table, which outlives the test, swapped for
    // the model's until TearDown.
    template <typename F>
    void Replace(F& entry, F model)
    {
        const F live = entry;
        m_restore.push_back([&entry, live] { entry = live; });
        entry = model;
    }

    // A client-side attribute as glVertexAttribPointer left it: the recorded address.
    static void ClientAttribute(GLuint location, GLint size, GLenum type, uintptr_t recorded)
    {
        ModelAttrib& a = g_gl.attribs[location];
        a.enabled = 1;
        a.buffer = 0;
        a.size = size;
        a.type = static_cast<GLint>(type);
        a.pointer = reinterpret_cast<const void*>(recorded);
    }
    // A fresh context, array buffer 6 bound, vec2 float client-side attributes
    // at the locations, recorded at 0x1000 + location.
    static void FreshContext(const std::vector<GLuint>& clientLocations)
    {
        g_gl = ModelGl();
        g_gl.arrayBuffer = 6;
        for (GLuint location : clientLocations)
            ClientAttribute(location, 2, GL_FLOAT, 0x1000 + location);
    }
    static void BufferAttribute(GLuint location, GLint buffer, uintptr_t offset)
    {
        ModelAttrib& a = g_gl.attribs[location];
        a.enabled = 1;
        a.buffer = buffer;
        a.pointer = reinterpret_cast<const void*>(offset);
    }

    EEs2ActionResult Play(RecordedDraw& draw, std::string& out)
    {
        CCallRecord* record = draw.Record();
        SEs2CallContext context = {&m_playback, record, m_host};
        testing::internal::CaptureStdout();
        EEs2ActionResult result = FindEs2Action(record->m_call->m_id)(context);
        out = testing::internal::GetCapturedStdout();
        return result;
    }

    static const void* BlockData(RecordedDraw& draw, size_t k)
    {
        CGenCallInfo* info = draw.Record()->GetCallInfo();
        const size_t field = draw.Record()->m_call->m_id == 2041 ? 3 : 5;
        auto* blocks = dynamic_cast<SVectorData<SDataPtr*>*>(info->GetFields()->at(field));
        return blocks->m_vector.at(k)->GetData();
    }

    FakeEs2Driver m_driver;
    SEs2Host* m_host = nullptr;
    std::vector<std::function<void()>> m_restore;
    CPlayback m_playback;
};

TEST_F(Es2Draw, ClientAttributesDrawFromTheBlocksOfTheirRecordedLocations)
{
    // Three vertices: vec3 floats at location 0, four normalised bytes at 3;
    // location 1 reads from a buffer and takes no block.
    ClientAttribute(0, 3, GL_FLOAT, 0x1000);
    BufferAttribute(1, 9, 16);
    ClientAttribute(3, 4, GL_UNSIGNED_BYTE, 0x2000);
    g_gl.attribs[3].normalized = 1;
    g_gl.arrayBuffer = 7;
    std::unique_ptr<RecordedDraw> draw = DrawArrays(1, 2, {{3, 0x2000, Bytes(12)}, {0, 0x1000, Bytes(36)}});

    std::string out;
    EXPECT_EQ(kEs2Continue, Play(*draw, out));
    EXPECT_EQ("", out);
    ASSERT_EQ(1u, g_gl.draws.size());
    EXPECT_EQ(1, g_gl.draws[0].first);
    EXPECT_EQ(2, g_gl.draws[0].count);
    EXPECT_TRUE(g_gl.recordedReads.empty());
    EXPECT_EQ(BlockData(*draw, 1), g_gl.attribs[0].pointer);
    EXPECT_EQ(BlockData(*draw, 0), g_gl.attribs[3].pointer);
    // Set while the array buffer was unbound, with what the context held.
    EXPECT_EQ(0, g_gl.attribs[0].buffer);
    EXPECT_EQ(0, g_gl.attribs[3].buffer);
    EXPECT_EQ(1, g_gl.attribs[3].normalized);
    EXPECT_EQ(GL_UNSIGNED_BYTE, g_gl.attribs[3].type);
    EXPECT_EQ(reinterpret_cast<const void*>(16), g_gl.attribs[1].pointer);
    EXPECT_EQ(9, g_gl.attribs[1].buffer);
    EXPECT_EQ(7, g_gl.arrayBuffer);

    // Blocks {3, 3}: the last one recorded for a location wins.
    std::unique_ptr<RecordedDraw> twice = DrawArrays(0, 3, {{3, 0x2000, Bytes(12)}, {3, 0x2000, Bytes(12, 7)},
                                                            {0, 0x1000, Bytes(36)}});
    EXPECT_EQ(kEs2Continue, Play(*twice, out));
    EXPECT_EQ(BlockData(*twice, 1), g_gl.attribs[3].pointer);
}

TEST_F(Es2Draw, BlocksGoToTheLiveLocationTheirRecordedLocationMapsTo)
{
    // The live program swapped the two locations of the recorded one.
    CEs2ObjectMaps::SetAttribLocation(kSwappingProgram, 0, 1);
    CEs2ObjectMaps::SetAttribLocation(kSwappingProgram, 1, 0);
    CEs2ObjectMaps::UseProgram(kSwappingProgram, 0);
    ClientAttribute(0, 4, GL_UNSIGNED_BYTE, 0x2000);  // recorded location 1
    ClientAttribute(1, 2, GL_FLOAT, 0x1000);          // recorded location 0
    std::unique_ptr<RecordedDraw> draw = DrawArrays(0, 3, {{0, 0x1000, Bytes(24)}, {1, 0x2000, Bytes(12)}});
    std::string out;
    EXPECT_EQ(kEs2Continue, Play(*draw, out));
    EXPECT_EQ("", out);
    EXPECT_EQ(BlockData(*draw, 0), g_gl.attribs[1].pointer);
    EXPECT_EQ(BlockData(*draw, 1), g_gl.attribs[0].pointer);
    EXPECT_EQ(1u, g_gl.draws.size());
    EXPECT_TRUE(g_gl.recordedReads.empty());
}

TEST_F(Es2Draw, BlocksWithoutLocationsGoToTheClientAttributesInOrder)
{
    ClientAttribute(1, 2, GL_FLOAT, 0x1000);
    BufferAttribute(2, 4, 0);
    ClientAttribute(3, 1, GL_SHORT, 0x2000);
    std::unique_ptr<RecordedDraw> draw = DrawArrays(0, 4, {{0, 0x1000, Bytes(32)}, {0, 0x2000, Bytes(8)}}, 13);
    std::string out;
    EXPECT_EQ(kEs2Continue, Play(*draw, out));
    EXPECT_EQ(BlockData(*draw, 0), g_gl.attribs[1].pointer);
    EXPECT_EQ(BlockData(*draw, 1), g_gl.attribs[3].pointer);
    EXPECT_EQ(nullptr, g_gl.attribs[2].pointer);
    EXPECT_EQ(1u, g_gl.draws.size());
}

TEST_F(Es2Draw, ADrawWithoutClientAttributesNeedsNoBlocks)
{
    BufferAttribute(0, 3, 0);
    g_gl.attribs[2].enabled = 1;  // enabled with a null pointer: nothing to re-point
    std::string out;
    std::unique_ptr<RecordedDraw> arrays = DrawArrays(0, 3, {});
    EXPECT_EQ(kEs2Continue, Play(*arrays, out));
    g_gl.elementBuffer = 5;
    std::unique_ptr<RecordedDraw> elements = DrawElements(6, GL_UNSIGNED_SHORT, {}, 24, {});
    EXPECT_EQ(kEs2Continue, Play(*elements, out));
    EXPECT_EQ("", out);
    ASSERT_EQ(2u, g_gl.draws.size());
    // The recorded offset into the bound element-array buffer.
    EXPECT_EQ(reinterpret_cast<const void*>(24), g_gl.draws[1].indices);
}

// A client-side attribute the record holds no block for was not read by the
// recorded draw: it is disabled for this one (the driver never reads its
// recorded address) and enabled again after it; the others draw from their blocks.
TEST_F(Es2Draw, AClientAttributeWithoutABlockIsDisabledForTheDraw)
{
    struct Case
    {
        const char* what;
        std::vector<GLuint> clientLocations;  // vec2 floats at 0x1000 + location
        std::function<std::unique_ptr<RecordedDraw>()> draw;
        std::vector<GLuint> drawnFromBlocks;
    };
    const Case cases[] = {
        {"no block for location 1", {0, 1, 2},
         [] { return DrawArrays(0, 3, {{0, 0, Bytes(24)}, {2, 0, Bytes(24)}}); }, {0, 2}},
        {"no blocks at all", {0}, [] { return DrawArrays(0, 3, {}); }, {}},
        {"blocks without locations run out", {0, 1}, [] { return DrawArrays(0, 3, {{0, 0, Bytes(24)}}, 13); }, {0}},
        {"indexed, no block for location 0", {0, 1},
         [] { return DrawElements(3, GL_UNSIGNED_BYTE, {0, 1, 2}, 0, {{1, 0, Bytes(24)}}); }, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshContext(c.clientLocations);
        std::unique_ptr<RecordedDraw> draw = c.draw();
        std::string out;
        EXPECT_EQ(kEs2Continue, Play(*draw, out));
        EXPECT_EQ("", out);
        ASSERT_EQ(1u, g_gl.draws.size());
        EXPECT_TRUE(g_gl.recordedReads.empty()) << testing::PrintToString(g_gl.recordedReads);
        for (GLuint location : c.clientLocations) {
            EXPECT_EQ(1, g_gl.attribs[location].enabled) << location;
            const bool fromBlock = std::count(c.drawnFromBlocks.begin(), c.drawnFromBlocks.end(), location) != 0;
            EXPECT_EQ(fromBlock, reinterpret_cast<uintptr_t>(g_gl.attribs[location].pointer) >= kRecordedLimit)
                << location;
        }
        EXPECT_EQ(6, g_gl.arrayBuffer);
    }
}

// Every way a client-side attribute can miss what the draw reads of it: the
// draw never reaches the driver, the message names it, the array buffer is
// back, nothing is left disabled, nothing aborts.
TEST_F(Es2Draw, ADrawWhoseClientAttributesLackDataIsSkipped)
{
    struct Case
    {
        const char* what;
        std::vector<GLuint> clientLocations;  // vec2 floats at 0x1000 + location
        std::function<std::unique_ptr<RecordedDraw>()> draw;
        const char* message;
    };
    const std::vector<u8> sixIndices = Ushorts({0, 1, 2, 2, 1, 3});
    const Case cases[] = {
        {"a block one vertex short", {0, 1}, [] { return DrawArrays(1, 2, {{0, 0, Bytes(23)}}); }, kArraysMessage},
        {"a block without bytes", {0}, [] { return DrawArrays(0, 3, {{0, 0x1000, {}}}); }, kArraysMessage},
        {"largest index beyond the block", {0},
         [sixIndices] { return DrawElements(6, GL_UNSIGNED_SHORT, sixIndices, 0, {{0, 0, Bytes(24)}}); },
         kElementsMessage},
        {"index block short of count", {0},
         [sixIndices] { return DrawElements(7, GL_UNSIGNED_SHORT, sixIndices, 0, {{0, 0, Bytes(32)}}); },
         kElementsMessage},
        {"no index bytes and no element buffer", {},
         [] { return DrawElements(3, GL_UNSIGNED_SHORT, {}, 0x3000, {}); }, kElementsMessage},
        {"an index type without a size", {0},
         [sixIndices] { return DrawElements(3, GL_FLOAT, sixIndices, 0, {{0, 0, Bytes(32)}}); }, kElementsMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshContext(c.clientLocations);
        std::unique_ptr<RecordedDraw> draw = c.draw();
        std::string out;
        EXPECT_EQ(kEs2ReturnFalse, Play(*draw, out));
        EXPECT_EQ(c.message, out);
        EXPECT_TRUE(g_gl.draws.empty());
        EXPECT_EQ(6, g_gl.arrayBuffer);
        for (GLuint location : c.clientLocations)
            EXPECT_EQ(1, g_gl.attribs[location].enabled) << location;
    }
}

TEST_F(Es2Draw, AClientAttributeNoRecordedLocationReachesIsNotDrawnFrom)
{
    // Recorded location 0 plays at live 1; nothing recorded plays at live 0.
    CEs2ObjectMaps::SetAttribLocation(kPartialProgram, 0, 1);
    CEs2ObjectMaps::UseProgram(kPartialProgram, 0);
    ClientAttribute(0, 2, GL_FLOAT, 0x1000);
    ClientAttribute(1, 2, GL_FLOAT, 0x2000);
    std::unique_ptr<RecordedDraw> draw = DrawArrays(0, 3, {{0, 0, Bytes(24)}, {1, 0, Bytes(24)}});
    std::string out;
    EXPECT_EQ(kEs2Continue, Play(*draw, out));
    EXPECT_EQ("", out);
    ASSERT_EQ(1u, g_gl.draws.size());
    EXPECT_TRUE(g_gl.recordedReads.empty());
    EXPECT_EQ(BlockData(*draw, 0), g_gl.attribs[1].pointer);
    EXPECT_EQ(1, g_gl.attribs[0].enabled);
}

TEST_F(Es2Draw, IndexedDrawsReadAsFarAsTheirLargestIndex)
{
    ClientAttribute(0, 2, GL_FLOAT, 0x1000);
    std::string out;
    // Four vertices of 8 bytes, byte, short and int indices up to 3.
    std::unique_ptr<RecordedDraw> bytes = DrawElements(6, GL_UNSIGNED_BYTE, {0, 1, 2, 2, 1, 3}, 0, {{0, 0, Bytes(32)}});
    std::unique_ptr<RecordedDraw> shorts =
        DrawElements(6, GL_UNSIGNED_SHORT, Ushorts({0, 1, 2, 2, 1, 3}), 0, {{0, 0, Bytes(32)}}, 7);
    std::unique_ptr<RecordedDraw> ints =
        DrawElements(3, GL_UNSIGNED_INT, {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, 0, {{0, 0, Bytes(32)}});
    for (RecordedDraw* draw : {bytes.get(), shorts.get(), ints.get()}) {
        g_gl.draws.clear();
        EXPECT_EQ(kEs2Continue, Play(*draw, out));
        EXPECT_EQ("", out);
        ASSERT_EQ(1u, g_gl.draws.size());
        EXPECT_EQ(BlockData(*draw, 0), g_gl.attribs[0].pointer);
    }
    EXPECT_TRUE(g_gl.recordedReads.empty());

}

// Indices in a bound element-array buffer: the bytes the player stored into it
// say how far the draw reads the client-side attributes beside them.
TEST_F(Es2Draw, IndexedDrawsFromAnElementBufferReadAsFarAsItsStoredIndices)
{
    const u32 kBuffer = 5;
    // Index 3 at offset 4, behind two bytes never written.
    const std::vector<u8> store = Ushorts({0, 1, 2, 3, 0, 9});
    struct Case
    {
        const char* what;
        std::function<void()> fill;
        u32 offset;
        i32 count;
        size_t blockBytes;
        bool drawn;
        const char* message = kElementsMessage;  // when refused
    };
    const Case cases[] = {
        {"whole store", [&] { CGlElementBuffers::Store(kBuffer, 12, store.data()); }, 4, 2, 32, true},
        {"largest index beyond the block", [&] { CGlElementBuffers::Store(kBuffer, 12, store.data()); }, 0, 6, 32,
         false},
        {"allocated, then filled in part",
         [&] {
             CGlElementBuffers::Store(kBuffer, 12, nullptr);
             CGlElementBuffers::Update(kBuffer, 4, 4, store.data() + 4);
         },
         4, 2, 32, true},
        {"a byte never written", [&] {
             CGlElementBuffers::Store(kBuffer, 12, nullptr);
             CGlElementBuffers::Update(kBuffer, 4, 3, store.data() + 4);
         },
         4, 2, 32, false},
        {"an update past the store changes nothing", [&] {
             CGlElementBuffers::Store(kBuffer, 12, store.data());
             CGlElementBuffers::Update(kBuffer, 10, 4, Ushorts({0, 0}).data());
         },
         0, 4, 32, true},
        {"nothing stored", [] {}, 4, 2, 32, false},
        {"forgotten", [&] {
             CGlElementBuffers::Store(kBuffer, 12, store.data());
             CGlElementBuffers::Forget(kBuffer);
         },
         4, 2, 32, false},
        {"a store of another size than the live one", [&] { CGlElementBuffers::Store(kBuffer, 14, nullptr); }, 4, 2,
         32, false},
        {"indices past the store", [&] { CGlElementBuffers::Store(kBuffer, 12, store.data()); }, 8, 4, 80, false,
         "GANDOLEX(M) glDrawElements: the indices reach byte 16 of element-array buffer 5, which holds 12. "
         "Not played.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_gl = ModelGl();
        CGlElementBuffers::ForgetAll();
        ClientAttribute(0, 2, GL_FLOAT, 0x1000);
        g_gl.elementBuffer = static_cast<GLint>(kBuffer);
        g_gl.elementBytes = store;
        c.fill();
        std::unique_ptr<RecordedDraw> draw =
            DrawElements(c.count, GL_UNSIGNED_SHORT, {}, c.offset, {{0, 0, Bytes(c.blockBytes)}});
        std::string out;
        EXPECT_EQ(c.drawn ? kEs2Continue : kEs2ReturnFalse, Play(*draw, out));
        EXPECT_EQ(c.drawn ? "" : c.message, out);
        EXPECT_EQ(c.drawn ? 1u : 0u, g_gl.draws.size());
        EXPECT_TRUE(g_gl.recordedReads.empty());
        if (c.drawn) {
            EXPECT_EQ(reinterpret_cast<const void*>(static_cast<uintptr_t>(c.offset)), g_gl.draws[0].indices);
        }
    }
    CGlElementBuffers::ForgetAll();
}

std::string BufferMessage(const char* call, GLuint location, u64 end, GLuint buffer, i64 held)
{
    return std::string("GANDOLEX(M) ") + call + ": vertex attribute " + std::to_string(location) + " reads to byte " +
           std::to_string(end) + " of buffer " + std::to_string(buffer) + ", which holds " + std::to_string(held) +
           ". Not played.\n";
}

// A buffer-backed attribute must hold every vertex the draw reads of it, by
// its offset, stride and type (an attribute read per instance: one element);
// otherwise the draw is refused with a message and the driver never sees it.
TEST_F(Es2Draw, BufferBackedAttributesMustHoldWhatTheDrawReads)
{
    struct Case
    {
        const char* what;
        GLint stride;
        uintptr_t offset;
        GLint divisor;
        i32 first;
        i32 count;
        GLint held;
        u64 end;  // 0: drawn
    };
    // A vec2 of floats at location 0, in buffer 9.
    const Case cases[] = {
        {"tightly packed, exactly held", 0, 0, 0, 0, 3, 24, 0},
        {"one vertex more", 0, 0, 0, 0, 4, 24, 32},
        {"first moves the reach", 0, 0, 0, 1, 3, 24, 32},
        {"stride and offset", 16, 8, 0, 0, 3, 48, 0},
        {"stride and offset, a byte short", 16, 8, 0, 0, 3, 47, 48},
        {"an offset past the buffer", 0, 4096, 0, 0, 1, 24, 4104},
        {"a huge count", 0, 0, 0, 0, 0x7FFFFFFF, 24, 17179869176ull},
        {"read per instance", 0, 0, 1, 0, 1000, 8, 0},
        {"a negative count reads nothing", 0, 0, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_gl = ModelGl();
        CEs2ObjectMaps::Reset();
        g_gl.arrayBuffer = 7;
        BufferAttribute(0, 9, c.offset);
        g_gl.attribs[0].size = 2;
        g_gl.attribs[0].stride = c.stride;
        g_gl.attribs[0].divisor = c.divisor;
        g_gl.sizes[9] = c.held;
        std::unique_ptr<RecordedDraw> draw = DrawArrays(c.first, c.count, {});
        std::string out;
        EXPECT_EQ(c.end ? kEs2ReturnFalse : kEs2Continue, Play(*draw, out));
        EXPECT_EQ(c.end ? BufferMessage("glDrawArrays", 0, c.end, 9, c.held) : "", out);
        EXPECT_EQ(c.end ? 0u : 1u, g_gl.draws.size());
        EXPECT_EQ(7, g_gl.arrayBuffer);
    }
}

// Indexed draws from an element-array buffer: the index range must lie in the
// buffer, and the largest index the player stored there bounds what the
// buffer-backed attributes must hold; indices it does not know bound nothing.
TEST_F(Es2Draw, IndexedDrawsAreCheckedAgainstTheElementBufferAndTheVertexBuffers)
{
    const std::vector<u8> store = Ushorts({0, 1, 2, 3, 0, 9});
    struct Case
    {
        const char* what;
        bool stored;
        u32 offset;
        i32 count;
        const char* message;
    };
    const Case cases[] = {
        {"indices within both", true, 0, 4, ""},
        {"an index past the vertex buffer", true, 0, 6,
         "GANDOLEX(M) glDrawElements: vertex attribute 0 reads to byte 80 of buffer 9, which holds 32. Not played.\n"},
        {"indices past the element buffer", true, 4, 5,
         "GANDOLEX(M) glDrawElements: the indices reach byte 14 of element-array buffer 5, which holds 12. "
         "Not played.\n"},
        {"a huge count", true, 0, 0x7FFFFFFF,
         "GANDOLEX(M) glDrawElements: the indices reach byte 4294967294 of element-array buffer 5, which holds 12. "
         "Not played.\n"},
        {"indices not known", false, 0, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_gl = ModelGl();
        CEs2ObjectMaps::Reset();
        BufferAttribute(0, 9, 0);
        g_gl.attribs[0].size = 2;
        g_gl.sizes[9] = 32;
        g_gl.elementBuffer = 5;
        g_gl.elementBytes = store;
        if (c.stored)
            CGlElementBuffers::Store(5, 12, store.data());
        std::unique_ptr<RecordedDraw> draw = DrawElements(c.count, GL_UNSIGNED_SHORT, {}, c.offset, {});
        std::string out;
        // Twice: the second draw of the range takes its largest index as known.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(*c.message ? kEs2ReturnFalse : kEs2Continue, Play(*draw, out));
            EXPECT_EQ(c.message, out);
        }
        EXPECT_EQ(*c.message ? 0u : 2u, g_gl.draws.size());
    }
}

// A buffer's size is the one its played upload gave it; an upload the driver
// may have refused or failed leaves it to the driver, asked once.
TEST_F(Es2Draw, BufferSizesComeFromThePlayedUploadsElseFromTheDriverOnce)
{
    struct Case
    {
        const char* what;
        i64 size;
        GLenum usage;
        bool asked;
        bool drawn;
    };
    // The draw reads 24 bytes; the driver answers 4096.
    const Case cases[] = {
        {"a played upload too small for the draw", 16, GL_STATIC_DRAW, false, false},
        {"a played upload that holds it", 24, GL_DYNAMIC_DRAW, false, true},
        {"a usage the driver refuses", 16, 0x1234, true, true},
        {"a size the driver may fail to allocate", i64(3) << 30, GL_STATIC_DRAW, true, true},
        {"a negative size keeps the store before it", -1, GL_STATIC_DRAW, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_gl = ModelGl();
        CEs2ObjectMaps::Reset();
        g_gl.arrayBuffer = 7;
        BufferAttribute(0, 9, 0);
        g_gl.attribs[0].size = 2;
        Es2BufferSizes().NoteBufferData(9, c.size, c.usage);
        std::unique_ptr<RecordedDraw> draw = DrawArrays(0, 3, {});
        std::string out;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(c.drawn ? kEs2Continue : kEs2ReturnFalse, Play(*draw, out));
        EXPECT_EQ(c.asked ? 1u : 0u, g_gl.sizeQueries);
        EXPECT_EQ(7, g_gl.arrayBuffer);
    }
}

// Only the locations the current program reads are checked (a matrix input
// takes one location per column); an enabled array it does not read may be
// as short as it likes.
TEST_F(Es2Draw, OnlyTheInputsOfTheCurrentProgramAreChecked)
{
    g_gl.program = 7;
    g_gl.inputs = {{"aPos", GL_FLOAT_VEC2, 0}, {"aM", GL_FLOAT_MAT2, 2}};
    BufferAttribute(0, 9, 0);
    BufferAttribute(1, 10, 0);  // unread
    BufferAttribute(3, 11, 0);  // the second column of aM
    g_gl.sizes[10] = 0;
    g_gl.sizes[11] = 0;
    std::unique_ptr<RecordedDraw> draw = DrawArrays(0, 3, {});
    std::string out;
    EXPECT_EQ(kEs2ReturnFalse, Play(*draw, out));
    EXPECT_EQ(BufferMessage("glDrawArrays", 3, 48, 11, 0), out);
    g_gl.attribs[3].enabled = 0;
    EXPECT_EQ(kEs2Continue, Play(*draw, out));
    EXPECT_EQ("", out);
    EXPECT_EQ(1u, g_gl.draws.size());
}

// With no array to read them from (none enabled, a client-side one without
// its block, or only arrays read per instance), nothing bounds the vertices a
// draw walks but a limit.
TEST_F(Es2Draw, ADrawWithoutVertexArraysIsBoundedByTheLimit)
{
    const i32 limit = static_cast<i32>(kArraylessVertexLimit);
    std::string out;
    std::unique_ptr<RecordedDraw> most = DrawArrays(0, limit, {});
    EXPECT_EQ(kEs2Continue, Play(*most, out));
    EXPECT_EQ("", out);
    std::unique_ptr<RecordedDraw> more = DrawArrays(0, limit + 1, {});
    const std::string message = "GANDOLEX(M) glDrawArrays: " + std::to_string(limit + 1) +
                                " vertices without a vertex array to read them from. Not played.\n";
    EXPECT_EQ(kEs2ReturnFalse, Play(*more, out));
    EXPECT_EQ(message, out);
    // A client-side attribute the record has no block for is no array to the draw.
    ClientAttribute(1, 2, GL_FLOAT, 0x1000);
    EXPECT_EQ(kEs2ReturnFalse, Play(*more, out));
    EXPECT_EQ(message, out);
    EXPECT_EQ(1, g_gl.attribs[1].enabled);
    g_gl.attribs[1].enabled = 0;
    BufferAttribute(0, 9, 0);
    g_gl.attribs[0].divisor = 1;
    EXPECT_EQ(kEs2ReturnFalse, Play(*more, out));
    EXPECT_EQ(message, out);
    // An array read per vertex bounds them by its buffer.
    BufferAttribute(0, 10, 0);
    g_gl.sizes[10] = 0x7FFFFFFF;
    g_gl.attribs[0].divisor = 0;
    g_gl.attribs[0].size = 1;
    g_gl.attribs[0].type = GL_UNSIGNED_BYTE;
    EXPECT_EQ(kEs2Continue, Play(*more, out));
    EXPECT_EQ(2u, g_gl.draws.size());
}

TEST_F(Es2Draw, EveryAttributeTypeIsSizedAsTheDriverReadsIt)
{
    struct Case
    {
        GLint size;
        u32 type;
        u32 bytes;
    };
    const Case cases[] = {
        {1, GL_BYTE, 1},         {3, GL_UNSIGNED_BYTE, 3}, {2, GL_SHORT, 4}, {4, GL_UNSIGNED_SHORT, 8},
        {3, GL_FIXED, 12},       {4, GL_FLOAT, 16},        {2, 0x140B, 4},   {3, 0x8D61, 6},
        {1, GL_INT, 4},          {2, GL_UNSIGNED_INT, 8},  {4, 0x8D9F, 4},   {4, 0x8368, 4},
        {3, 0x8D9F, 0},          {0, GL_FLOAT, 0},         {5, GL_FLOAT, 0}, {4, 0x140A, 0},  // GL_DOUBLE
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, GlVertexElementSize(c.size, c.type)) << c.size << " of 0x" << std::hex << c.type;
}

// The rescale example on the fake driver: what it is handed, by the draw.
TEST(Es2DrawRescale, ScalesTheRecordedViewportOnceWhateverTheRebinds)
{
    FakeEs2Driver driver;
    SEs2Host* host = GetEs2Host();
    CPlayback playback;
    int liveW = 1280, liveH = 720, recW = 640, recH = 360;
    EGLDisplay display = 0;
    playback.m_eglMaps.SyncDrawableSize(&liveW, &liveH, &recW, &recH, &display);

    // glViewport as played, then the default framebuffer bound twice, each followed by a draw.
    NoteEs2Viewport(10, 20, 640, 360);
    host->glViewport(10, 20, 640, 360);
    CEs2ObjectMaps::ViewportChanged() = 1;
    RescaleEs2Viewport(&playback);
    for (int i = 0; i < 2; ++i) {
        CEs2ObjectMaps::ViewportChanged() = 1;
        RescaleEs2Viewport(&playback);
    }
    RescaleEs2Viewport(&playback);  // no change since: nothing
    std::vector<FakeGlCall> calls = driver.Log().All("glViewport");
    ASSERT_EQ(4u, calls.size());
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ("glViewport(20, 40, 1280, 720)", calls[i].line);
    EXPECT_EQ(0, CEs2ObjectMaps::ViewportChanged());

    liveW = liveH = recW = recH = 0;
    playback.m_eglMaps.SyncDrawableSize(&liveW, &liveH, &recW, &recH, &display);
}

}  // namespace
