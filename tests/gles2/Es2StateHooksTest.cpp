// What the binding, blend, buffer, framebuffer, program and shader calls do to
// the tracked ES2 state: records written with the trace writer, read back
// through the factory and applied in order, as the trace model applies them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Es2HookFixture.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "gles2/Es2Call.h"
#include "gles2/Es2Calls.h"
#include "state/Es2AnalysisState.h"
#include "support/EglRecords.h"

namespace {

using namespace es2trace;

// Scripts short runs of ES2 calls and compares the tracked state they leave with values worked out
// by hand. In the first group ApplyEs2Calls returns the final state together with one result per
// call; results are indexed by the call's position in the script, so inserting a call shifts the
// indices checked below it. The Es2StateLoad tests instead write a whole trace with EGL setup and
// buffer swaps to a file, open it with CTraceReader and ask the model for the state at a frame's
// start. The helpers up to CountLevels write calls by numeric id or look into the texture tables.
const u32 kTexture0 = 0x84C0;
const u32 kCubeMap = 0x8513;
// Cube faces are numbered from positive X, so this one is face 0x8518 - 0x8515 = 3 in the texture
// tables.
const u32 kCubeNegY = 0x8518;
const u32 kCubePosX = 0x8515;
const u32 kColorAttachment0 = 0x8CE0;
const u32 kDepthAttachment = 0x8D00;
const u32 kDepthStencilAttachment = 0x821A;
const u32 kTexture = 0x1702;

Es2Calls& OneEnum(Es2Calls& c, u16 id, u32 value) { return c.Call(id, c.Fields().U32(kTypeGLenum, value)); }

// The target is fixed to kFramebuffer, so the call acts on whichever framebuffer the script bound
// last.
Es2Calls& FramebufferTexture2D(Es2Calls& c, u32 attachment, u32 textarget, u32 texture, i32 level = 0)
{
    return c.Call(2048, c.Fields()
                            .U32(kTypeGLenum, kFramebuffer)
                            .U32(kTypeGLenum, attachment)
                            .U32(kTypeGLenum, textarget)
                            .U32(kTypeGLuint, texture)
                            .I32(kTypeGLint, level));
}

Es2Calls& FramebufferRenderbuffer(Es2Calls& c, u32 attachment, u32 renderbuffer)
{
    return c.Call(2047, c.Fields()
                            .U32(kTypeGLenum, kFramebuffer)
                            .U32(kTypeGLenum, attachment)
                            .U32(kTypeGLenum, kRenderbuffer)
                            .U32(kTypeGLuint, renderbuffer));
}

// The size is passed apart from the bytes, so a script can claim more than the block holds. An
// empty block is written with a null address.
Es2Calls& BufferSubData(Es2Calls& c, u32 target, i32 offset, i32 size, const std::vector<u8>& bytes)
{
    return c.Call(2014, c.Fields()
                            .U32(kTypeGLenum, target)
                            .I32(kTypeGLintptr, offset)
                            .I32(kTypeGLsizeiptr, size)
                            .Block(bytes.empty() ? 0 : 0x5000, bytes));
}

// Textures are kept by name, then face, then level. A missing texture or face counts as 0 levels,
// so callers need no null checks of their own.
u32 CountLevels(const CEs2AnalysisState& s, u32 texture, u32 face)
{
    const CEs2FaceMap* faces = s.textures.Find(texture);
    const CEs2LevelMap* levels = faces ? faces->Find(face) : nullptr;
    return levels ? static_cast<u32>(levels->GetCount()) : 0;
}

TEST(Es2StateHooks, TextureUnitsStayWithinTheTables)
{
    // Ten calls: selecting unit 40 is number 2, the one whose result is checked. Texture 5 is
    // bound on units 1 and 31 before it is deleted, so the deletion has to clear it from more than
    // the active unit.
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        OneEnum(c, 2001, kTexture0 + 3);
        OneEnum(c, 2001, kTexture0 + 1);
        OneEnum(c, 2001, kTexture0 + 40);  // beyond the 32 units: nothing
        c.BindTexture(kTexture2D, 5).BindTexture(kTexture2D, 5).BindTexture(kCubeMap, 6);
        OneEnum(c, 2001, kTexture0 + 31);
        c.BindTexture(kTexture2D, 5);
        c.Names(2031, 4, {5});  // "n" above the array's one name
        c.BindTexture(kTexture2D, 0);
    });
    const CEs2AnalysisState& s = a->state;
    EXPECT_FALSE(a->results[2]);
    EXPECT_EQ(kTexture0 + 31, s.activeTexture);
    // The count is the highest unit selected plus one, here 31 + 1; the refused unit 40 does not
    // raise it.
    EXPECT_EQ(32u, s.textureUnitsUsed);
    EXPECT_EQ(0u, s.texture2D[1]);  // deleted
    EXPECT_EQ(0u, s.texture2D[31]);
    EXPECT_EQ(6u, s.textureCube[1]);
    EXPECT_EQ(nullptr, s.textures.Find(5));
    // Binding 0 unbinds and must not create a texture record under that name.
    EXPECT_EQ(nullptr, s.textures.Find(0));
    // The bind alone gives a new texture a face 0, level 0 record, which holds the target it was
    // bound to before an image is loaded.
    EXPECT_EQ(1u, CountLevels(s, 6, 0));
    EXPECT_EQ(kCubeMap, s.textures.Find(6)->Find(0)->Find(0)->bindTarget);

    auto b = ApplyEs2Calls([](Es2Calls& c) {
        OneEnum(c, 2001, kTexture0 + 3);
        OneEnum(c, 2001, kTexture0 + 1);
        c.BindTexture(kTexture2D, 5).BindTexture(kTexture2D, 5);
    });
    // Selecting unit 3 counts even though nothing is bound there and unit 1 is active at the end:
    // 3 + 1 = 4. Binding the same texture twice leaves one level.
    EXPECT_EQ(4u, b->state.textureUnitsUsed);
    EXPECT_EQ(kTexture0 + 1, b->state.activeTexture);
    EXPECT_EQ(1u, CountLevels(b->state, 5, 0));
}

TEST(Es2StateHooks, CompressedImagesKeepTheirFaceAndSamplerWords)
{
    const std::vector<u8> bytes(8, 7);
    auto a = ApplyEs2Calls([&](Es2Calls& c) {
        c.BindTexture(kCubeMap, 9);
        // The second claims more than the block holds: the players refuse it,
        // and the first image stays.
        for (i32 size : {8, 64}) {
            // Both calls carry the same 8 byte block. The first claims 8 bytes and height 4, the
            // second 64 bytes and height 8, so the height read back tells which of the two was
            // kept.
            c.Call(2022, c.Fields()
                             .U32(kTypeGLenum, kCubeNegY)
                             .I32(kTypeGLint, 0)
                             .U32(kTypeGLenum, 0x8D64)
                             .I32(kTypeGLsizei, 4)
                             .I32(kTypeGLsizei, size == 8 ? 4 : 8)
                             .I32(kTypeGLint, 0)
                             .I32(kTypeGLsizei, size)
                             .Image2D(0x6000, bytes));
        }
    });
    // Face 3, level 0. The record keeps the cube map as its bind target, not the single face named
    // in the call.
    const CEs2TexImageRecord* image = a->state.textures.Find(9)->Find(3)->Find(0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(kCubeMap, image->bindTarget);
    EXPECT_EQ(1, image->compressed);
    EXPECT_EQ(4u, image->height);
    EXPECT_EQ(8u, image->dataSize);
    EXPECT_EQ(1, image->borrowed);
}

TEST(Es2StateHooks, FixedFunctionValues)
{
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        OneEnum(c, 2009, 0x800A);  // glBlendEquation(GL_FUNC_SUBTRACT)
        c.Call(2011, c.Fields().U32(kTypeGLenum, 0x0302).U32(kTypeGLenum, 0x0303));
        // 0x101 has a nonzero second byte and a low byte of 1: the mask must come out as 1, which
        // shows the upper bytes are dropped.
        c.Call(2020, c.Fields()
                         .U32(kTypeGLboolean, 0x101)
                         .U32(kTypeGLboolean, 0)
                         .U32(kTypeGLboolean, 1)
                         .U32(kTypeGLboolean, 0));
        OneEnum(c, 2039, 0x0BD0);  // disable GL_DITHER
        OneEnum(c, 2043, 0x0B90);  // enable GL_STENCIL_TEST
        OneEnum(c, 2043, kTexture2D);  // not a tracked capability
        OneEnum(c, 2049, 0x0900);
        c.ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    });
    const CEs2AnalysisState& s = a->state;
    EXPECT_EQ(0x800Au, s.blendEquationRGB);
    EXPECT_EQ(0x800Au, s.blendEquationAlpha);
    // One glBlendFunc call fills both pairs: entries 0 and 1 are source and destination for
    // colour, 2 and 3 the same for alpha.
    EXPECT_EQ(0x0302u, s.blendFunc[0]);
    EXPECT_EQ(0x0303u, s.blendFunc[1]);
    EXPECT_EQ(0x0302u, s.blendFunc[2]);
    EXPECT_EQ(0x0303u, s.blendFunc[3]);
    EXPECT_EQ(1, s.colorMask[0]);  // the low byte
    EXPECT_EQ(0, s.colorMask[1]);
    // The whole table is compared, so a flag set in the wrong slot shows too. Stencil test is the
    // last of the nine.
    EXPECT_EQ((std::vector<u8>{0, 0, 0, 0, 0, 0, 0, 0, 1}), std::vector<u8>(s.enabled, s.enabled + 9));
    // Enabling an untracked capability still succeeds; it just leaves no flag. This differs from
    // an out-of-range texture unit, which gives a false result.
    EXPECT_TRUE(a->results[5]);
    EXPECT_EQ(0x0900u, s.frontFace);
    EXPECT_EQ(0.75f, s.clearColor[2]);
}

TEST(Es2StateHooks, BuffersFollowTheBoundVertexArrayAndStayWithinTheirBlocks)
{
    const std::vector<u8> data = {1, 2, 3, 4, 5, 6, 7, 8};
    auto a = ApplyEs2Calls([&](Es2Calls& c) {
        c.BindBuffer(kArrayBuffer, 4).BufferData(kArrayBuffer, 8, 0x7000, data);
        // 6 + 4 = 10 is beyond the 8 bytes, so the whole update is dropped rather than cut to fit.
        // The next one, 2 + 2, replaces bytes 2 and 3.
        BufferSubData(c, kArrayBuffer, 6, 4, {9, 9, 9, 9});  // ends past the buffer
        BufferSubData(c, kArrayBuffer, 2, 2, {9, 9});
        // 2 GiB declared without data, then small updates.
        c.BindBuffer(kElementArrayBuffer, 5).BufferData(kElementArrayBuffer, 0x7FFFFFFF, 0, {});
        BufferSubData(c, kElementArrayBuffer, 0, 4, {1, 1, 1, 1});
        // Within the declared size, but far past the bytes held so far. Storing it would mean
        // allocating nearly 2 GiB.
        BufferSubData(c, kElementArrayBuffer, 0x7FFFFF00, 4, {2, 2, 2, 2});
        c.BufferData(0x1234, 8, 0x7000, data);
        c.Names(2029, 1, {77});
    });
    const CEs2AnalysisState& s = a->state;
    const CBufferRecord* vbo = s.buffers.Find(4);
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(kArrayBuffer, vbo->target);
    EXPECT_EQ(8, vbo->size);
    EXPECT_EQ((std::vector<u8>{1, 2, 9, 9, 5, 6, 7, 8}), std::vector<u8>(vbo->data, vbo->data + 8));
    const CBufferRecord* ibo = s.buffers.Find(5);
    ASSERT_NE(nullptr, ibo);
    EXPECT_EQ(0x7FFFFFFF, ibo->size);
    // The declared size is kept apart from the bytes held: the first update brings 4, and the far
    // one adds none.
    EXPECT_EQ(4u, ibo->dataLength);
    EXPECT_FALSE(a->results[8]);  // unknown target
    EXPECT_EQ(4u, s.arrayBuffer);
    // The element array binding belongs to the vertex array, here the default one, 0, while the
    // array buffer binding is in the state itself.
    EXPECT_EQ(5u, s.vertexArrays.Find(0)->elementArrayBuffer);

    // A vertex array bound without an array buffer: glBufferData fills buffer 0.
    auto b = ApplyEs2Calls([&](Es2Calls& c) {
        c.BufferData(kArrayBuffer, 8, 0x7000, data);
        c.EnableVertexAttribArray(5);
    });
    EXPECT_NE(nullptr, b->state.buffers.Find(0));
    EXPECT_EQ(1, b->state.vertexArrays.Find(0)->attribs.Find(5)->enabled);
}

TEST(Es2StateHooks, ShaderAndProgramLifecycles)
{
    // Shared start for the three runs below, ten calls long, so what a run appends begins at
    // result 10. Fragment shader 2 is attached to both programs, giving it a count of 2; vertex
    // shaders 1 and 3 have one attachment each.
    auto write = [](Es2Calls& c) {
        c.CreateShader(1, kVertexShader).CreateShader(2, kFragmentShader).CreateShader(3, kVertexShader);
        c.CreateProgram(10).CreateProgram(11);
        c.AttachShader(10, 1).AttachShader(10, 2).AttachShader(11, 3).AttachShader(11, 2);
        c.DeleteShader(1);  // attached: only marked
    };
    // Not in use: releasing program 10 erases the marked vertex shader and
    // leaves the fragment shader with program 11's attachment.
    auto a = ApplyEs2Calls([&](Es2Calls& c) {
        write(c);
        c.DeleteProgram(10);
    });
    EXPECT_EQ(nullptr, a->state.shaders.Find(1));
    EXPECT_EQ(1u, a->state.shaders.Find(2)->attachCount);
    EXPECT_EQ(nullptr, a->state.programs.Find(10));
    // Program 0 has a record of its own, which must outlive the deletion of other programs.
    EXPECT_NE(nullptr, a->state.programs.Find(0));

    // A detach that brings a marked shader to no attachment erases it; a
    // delete of an unknown shader or a detach from an unknown program changes nothing.
    auto b = ApplyEs2Calls([&](Es2Calls& c) {
        write(c);
        c.DetachShader(10, 1).DeleteShader(99).DetachShader(98, 2).DeleteShader(3);
    });
    EXPECT_EQ(nullptr, b->state.shaders.Find(1));
    EXPECT_EQ(0u, b->state.programs.Find(10)->vertexShader);
    // Results 11 and 12 are the delete of shader 99 and the detach from program 98: after the ten
    // shared calls, the detach of shader 1 is number 10.
    EXPECT_FALSE(b->results[11]);
    EXPECT_FALSE(b->results[12]);
    // Shader 3 is still attached to program 11, so its delete marks it and the record stays.
    EXPECT_EQ(1, b->state.shaders.Find(3)->deletePending);
    // glUseProgram's hook is not part of this group: set the program in use by hand.
    auto c = ApplyEs2Calls([&](Es2Calls& calls) { write(calls); });
    c->state.currentProgram.program = 11;
    // The deletes go into a second trace because the program in use has to be set between the two
    // groups of calls. They are applied directly to the state the first group left.
    TraceWriter w(14);
    Es2Calls more(w);
    more.DeleteProgram(11).DeleteProgram(0);
    Es2RecordReader reader(w);
    for (size_t n = 0; n < 2; ++n) {
        std::unique_ptr<CApiCall> call = reader.Read(n);
        static_cast<CEs2Call*>(call.get())->UpdateState(&c->state);
    }
    EXPECT_EQ(1, c->state.currentProgramDeletePending);
    EXPECT_EQ(1, c->state.programs.Find(11)->deletePending);
    EXPECT_EQ(0, c->state.programs.Find(0)->deletePending);
    // A program in use is only marked, so its attachments stay: shader 2 still counts programs 10
    // and 11.
    EXPECT_EQ(2u, c->state.shaders.Find(2)->attachCount);
}

TEST(Es2StateHooks, FramebufferAttachments)
{
    // Calls 3 and 4 are the ones refused: a colour point past the last one, and a texture on the
    // combined depth-stencil point. A renderbuffer on that same point is accepted further down.
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        c.Names(2052, 1, {7}).BindFramebuffer(7);
        FramebufferRenderbuffer(c, kColorAttachment0 + 3, 12);
        FramebufferRenderbuffer(c, kColorAttachment0 + 16, 12);  // no such point
        FramebufferTexture2D(c, kDepthStencilAttachment, kTexture2D, 4);
        FramebufferTexture2D(c, kDepthAttachment, kCubePosX, 4, 1);
        FramebufferTexture2D(c, kDepthAttachment, kTexture2D, 5);  // replaces the cube face
        FramebufferRenderbuffer(c, kDepthStencilAttachment, 13);
        c.BindFramebuffer(8);  // bound without a generate call
    });
    const CEs2FramebufferRecord* fb = a->state.framebuffers.Find(7);
    ASSERT_NE(nullptr, fb);
    // Framebuffer 8 is bound by now, so this flag says that the name has been bound at some time,
    // not that it is the current binding.
    EXPECT_EQ(1, fb->bound);
    // Attaching at colour point 3 grows the list to 4 entries; the ones below it exist but are
    // empty.
    ASSERT_EQ(4, fb->GetColorAttachmentCount());
    EXPECT_EQ(0u, fb->colors[2].objectType);
    EXPECT_EQ(kRenderbuffer, fb->colors[3].objectType);
    EXPECT_EQ(12u, fb->colors[3].object);
    EXPECT_FALSE(a->results[3]);
    EXPECT_FALSE(a->results[4]);
    EXPECT_EQ(kTexture, fb->depth.objectType);
    EXPECT_EQ(5u, fb->depth.object);
    EXPECT_EQ(kTexture2D, fb->depth.textarget);
    // The cube face was attached at level 1. The later 2D texture has to replace the target and
    // the level as well as the name.
    EXPECT_EQ(0u, fb->depth.level);
    EXPECT_EQ(13u, fb->depthStencil.object);
    EXPECT_EQ(8u, a->state.framebuffers.Find(8)->name);
    EXPECT_EQ(8u, a->state.boundFramebuffer);

    // Regenerating a name empties its record; deleting the bound one unbinds it.
    auto b = ApplyEs2Calls([](Es2Calls& c) {
        // Four steps on one name: bind and attach, generate again, bind again, delete. The
        // renderbuffer is bound without being generated, and the last attach comes when no
        // framebuffer is bound.
        c.BindFramebuffer(7);
        FramebufferRenderbuffer(c, kColorAttachment0, 12);
        c.Names(2052, 1, {7}).BindFramebuffer(7).Names(2030, 1, {7});
        c.BindRenderbuffer(3).Names(2053, 0, {}).Names(2033, 1, {3});
        FramebufferRenderbuffer(c, kColorAttachment0 + 16, 12);
    });
    EXPECT_EQ(0u, b->state.boundFramebuffer);
    EXPECT_EQ(nullptr, b->state.framebuffers.Find(7));
    EXPECT_EQ(0u, b->state.boundRenderbuffer);
    EXPECT_EQ(0, b->state.renderbuffers.GetCount());
    auto c = ApplyEs2Calls([](Es2Calls& calls) {
        calls.BindFramebuffer(7);
        FramebufferRenderbuffer(calls, kColorAttachment0, 12);
        calls.Names(2052, 1, {7});
    });
    // Generating the name again keeps a record but clears its attachments and its bound flag, as
    // if it were new.
    EXPECT_EQ(0, c->state.framebuffers.Find(7)->GetColorAttachmentCount());
    EXPECT_EQ(0, c->state.framebuffers.Find(7)->bound);
}

TEST(Es2StateHooks, GeneratedNamesNeedTheirArrays)
{
    // The false argument leaves the names array out. The call is then refused, because the count
    // alone does not say which names to create.
    auto withoutData = ApplyEs2Calls([](Es2Calls& c) { c.Names(2053, 2, {4, 5}); }, false);
    EXPECT_FALSE(withoutData->results[0]);
    EXPECT_EQ(0, withoutData->state.renderbuffers.GetCount());
    // The count is held to the array: 9 with two names makes two renderbuffers, and -3 makes no
    // framebuffer.
    auto bounded = ApplyEs2Calls([](Es2Calls& c) { c.Names(2053, 9, {4, 5}).Names(2052, -3, {6}); });
    EXPECT_EQ(2, bounded->state.renderbuffers.GetCount());
    EXPECT_EQ(5u, bounded->state.renderbuffers.Find(5)->name);
    EXPECT_EQ(0, bounded->state.framebuffers.GetCount());
}

TEST(Es2StateHooks, UniformLocationsAndAttributeBindingsKeepPlainNames)
{
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        // Location -1 means the uniform was not found. Stored, it would turn up under key
        // 0xFFFFFFFF, which is looked up below.
        c.Location(2077, -1, 7, "unused");
        c.Location(2077, 2, 7, "uColor\r");
        c.BindAttribLocation(7, 3, "aPos\r");
    });
    EXPECT_EQ(nullptr, a->state.uniforms.Find(7)->Find(0xFFFFFFFFu));
    const CEs2UniformRecord* u = a->state.uniforms.Find(7)->Find(2);
    ASSERT_NE(nullptr, u);
    EXPECT_STREQ("uColor", u->name.c_str());
    EXPECT_EQ(2u, u->location);
    EXPECT_EQ(7u, u->program);
    // Looking up a location records the name but no value, so the kind stays at never set until a
    // uniform call gives one.
    EXPECT_EQ(static_cast<u32>(CEs2UniformRecord::kNeverSet), u->kind);
    const CEs2AttribRecord* b = a->state.attribBindings.Find(7)->Find(3);
    ASSERT_NE(nullptr, b);
    EXPECT_STREQ("aPos", b->name.c_str());
    EXPECT_EQ(1, b->bound);
}

// Whole traces through the reader: the frames' snapshots carry what the
// calls set, and hostile indices and sizes load cleanly (run under asan).
class Es2StateLoad : public ::testing::Test
{
protected:
    // Closed here, before the members are destroyed. m_dir is declared ahead of m_reader and so
    // also outlives it.
    void TearDown() override { m_reader.Close(); }

    int Load(EglRecords& egl)
    {
        const std::string path = m_dir.Write("state.gx", egl.Writer().Bytes());
        ::testing::internal::CaptureStdout();
        // Nothing may return between the start of the capture and its end, or the test's later
        // output would be swallowed. 0 means the trace was loaded.
        const int status = m_reader.Open(CDulmString(path.c_str()), true);
        m_out = ::testing::internal::GetCapturedStdout();
        return status;
    }

    TempDir m_dir;
    CTraceReader m_reader;
    std::string m_out;
};

TEST_F(Es2StateLoad, FrameSnapshotsHoldTheStateTheTraceSet)
{
    EglRecords egl;
    Es2Calls es2(egl.Writer());
    egl.Setup(64, 64);
    es2.ClearColor(0, 1, 0, 1);
    OneEnum(es2, 2043, 0x0BE2);
    es2.BindBuffer(kArrayBuffer, 3).BufferData(kArrayBuffer, 4, 0x100, {1, 2, 3, 4});
    egl.SwapBuffers(1, 2, 1);
    OneEnum(es2, 2039, 0x0BE2);
    egl.SwapBuffers(1, 2, 2);
    ASSERT_EQ(0, Load(egl)) << m_out;
    CTraceModel* model = m_reader.GetTrace();
    CEs2AnalysisState second, third;
    // Frames count from 1 and a snapshot is the state a frame starts from: frame 2 sees what the
    // calls before the first swap set. Frame 3 can be asked for although the trace ends at the
    // second swap.
    ASSERT_TRUE(model->GetFrameEs2State(2, second));
    ASSERT_TRUE(model->GetFrameEs2State(3, third));
    EXPECT_EQ(1.0f, second.clearColor[1]);
    EXPECT_EQ(1, second.enabled[0]);
    ASSERT_NE(nullptr, second.buffers.Find(3));
    EXPECT_EQ(4, second.buffers.Find(3)->size);
    EXPECT_EQ(0, third.enabled[0]);
    // The second frame disables blending and sets nothing else, so the clear colour must carry
    // over from the first.
    EXPECT_EQ(1.0f, third.clearColor[1]);
}

// A trace held in memory keeps its file's bytes, builds one call at a time
// from them, and the tracked buffer, texture and shader point there: the
// calls built again between them leave every pointer where it was.
TEST_F(Es2StateLoad, TrackedStatesPointAtTheBytesOfTheCallsBuiltAgain)
{
    EglRecords egl;
    Es2Calls es2(egl.Writer());
    egl.Setup(64, 64);
    es2.CreateShader(7, 0x8B31).ShaderSource(7, "void main() {}\n");
    es2.BindBuffer(kArrayBuffer, 3).BufferData(kArrayBuffer, 4, 0x100, {1, 2, 3, 4});
    es2.BindTexture(kTexture2D, 5);
    es2.TexImage2D(kTexture2D, 1, 1, kRgba, kUnsignedByte, 0x200, {9, 8, 7, 6});
    egl.SwapBuffers(1, 2, 1);
    es2.ClearColor(0, 1, 0, 1);
    egl.SwapBuffers(1, 2, 2);
    ASSERT_EQ(0, Load(egl)) << m_out;
    CTraceModel* model = m_reader.GetTrace();

    // Call numbers start at 1, which leaves 0 free to mean not found. The script has one call of
    // each kind, so each number is unambiguous.
    u32 source = 0, buffer = 0, image = 0;
    for (u32 n = 1; n <= model->GetCallCount(); ++n) {
        switch (model->GetCall(n)->m_call->m_id) {
        case 2099: source = n; break;
        case 2013: buffer = n; break;
        case 2106: image = n; break;
        }
    }
    ASSERT_TRUE(source && buffer && image);
    // Asks the model for the call each time and hands out just the address of its bytes, since the
    // call object itself may be replaced when another is built. A number other than the buffer
    // call's is taken for the texture call.
    auto bytesOf = [&](u32 n) -> const u8* {
        CApiCall* call = model->GetCall(n)->m_call;
        return n == buffer ? static_cast<CEs2_glBufferData_v1*>(call)->m_data.GetData()
                           : static_cast<CEs2_glTexImage2D_v1*>(call)->m_pixels.GetData();
    };
    // The identity is the value held by the first string of the source call, which the tracked
    // shader must store as its source address.
    auto identityOf = [&] {
        return static_cast<CEs2_glShaderSource_v1*>(model->GetCall(source)->m_call)->m_string.m_items[0].GetDataValue();
    };
    const u8* bufferBytes = bytesOf(buffer);
    const u8* imageBytes = bytesOf(image);
    const uintptr_t identity = identityOf();
    EXPECT_NE(0u, identity);

    // Neither frame changes the buffer, texture or shader again, so both snapshots must hold the
    // same addresses, not copies of the bytes.
    for (u32 frame : {2u, 3u}) {
        CEs2AnalysisState s;
        ASSERT_TRUE(model->GetFrameEs2State(frame, s));
        const CBufferRecord* b = s.buffers.Find(3);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(bufferBytes, b->data);
        EXPECT_EQ(std::vector<u8>({1, 2, 3, 4}), std::vector<u8>(b->data, b->data + 4));
        const CEs2TexImageRecord* t = s.textures.Find(5)->Find(0)->Find(0);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(imageBytes, t->data);
        EXPECT_EQ(9, t->data[0]);
        EXPECT_EQ(identity, s.shaders.Find(7)->sourceAddress);
    }
    // Built again after others: the same bytes and the same identity.
    model->GetCall(1);
    // Building call 1 has displaced the call built last, so these calls are made anew and must
    // lead to the addresses noted before.
    EXPECT_EQ(bufferBytes, bytesOf(buffer));
    EXPECT_EQ(imageBytes, bytesOf(image));
    EXPECT_EQ(identity, identityOf());
}

TEST_F(Es2StateLoad, HostileIndicesAndSizesLoadCleanly)
{
    EglRecords egl;
    Es2Calls es2(egl.Writer());
    egl.Setup(64, 64);
    OneEnum(es2, 2001, kTexture0 + 40);
    // The count of 1000 goes with an array of two names, and reading must stop at those two. The
    // binds come after the deletion, so cube map 2 stays bound.
    es2.Names(2031, 1000, {1, 2}).BindTexture(kTexture2D, 1).BindTexture(kCubeMap, 2);
    OneEnum(es2, 2001, 0);  // wraps below GL_TEXTURE0
    es2.BindTexture(kTexture2D, 3).Names(2031, 0x7FFFFFFF, {3});
    es2.BindBuffer(kArrayBuffer, 1).BufferData(kArrayBuffer, 0x7FFFFFFF, 0, {});
    // The first update is ordinary and the only one whose bytes may be held. The second ends
    // exactly at the declared size, 0x7FFFFFF0 + 15 = 0x7FFFFFFF. In the third, offset plus size
    // is 0xFFFFFFE0, which does not fit a signed 32-bit sum, and the block holds 8 bytes.
    BufferSubData(es2, kArrayBuffer, 0, 16, std::vector<u8>(16, 1));
    BufferSubData(es2, kArrayBuffer, 0x7FFFFFF0, 15, std::vector<u8>(15, 2));
    BufferSubData(es2, kArrayBuffer, 0x7FFFFFF0, 0x7FFFFFF0, std::vector<u8>(8, 3));
    egl.SwapBuffers(1, 2, 1);
    ASSERT_EQ(0, Load(egl)) << m_out;
    CEs2AnalysisState s;
    ASSERT_TRUE(m_reader.GetTrace()->GetFrameEs2State(2, s));
    // Both unit selections were refused, so unit 0 stayed active and the binds landed there.
    EXPECT_EQ(1u, s.textureUnitsUsed);
    EXPECT_EQ(2u, s.textureCube[0]);
    // Texture 3 replaced texture 1 on this unit and was then deleted, despite the huge count given
    // with its one name.
    EXPECT_EQ(0u, s.texture2D[0]);
    EXPECT_LE(s.buffers.Find(1)->dataLength, 16u);
}

}  // namespace
