// The ES3 hooks on the tracked ES2/ES3 state, applied as the trace model
// applies calls while a trace loads.
#include <gtest/gtest.h>

#include <vector>

#include "Es3ActionFixture.h"
#include "gles2/Es2HookFixture.h"
#include "gles3/Es3Call.h"

namespace {

using namespace es2trace;

const u32 kTexture3D = 0x806F;
const u32 kTexture2DArray = 0x8C1A;
const u32 kTexture2 = 0x84C2;
const u32 kRgba8 = 0x8058;

// ES3 calls are recognised by their type and update the state themselves; whatever fails the cast
// goes to the ES2 hook runner. Both branches work on the same state object, so one list can mix
// ES2 binds with the ES3 calls that depend on them.
bool RunEs2OrEs3Hook(CApiCall* call, CEs2AnalysisState* state)
{
    if (CEs3Call* es3 = dynamic_cast<CEs3Call*>(call))
        return es3->UpdateState(state);
    return RunEs2Hook(call, state);
}

// The callback writes the calls, and ApplyEs2Calls gets the creator and the hook runner that cover
// both API versions. Passing false for withData is how a test asks for calls without their
// recorded array data.
std::unique_ptr<Es2Applied> Apply(const std::function<void(Es2Calls&)>& write, bool withData = true)
{
    return ApplyEs2Calls(write, withData, CreateEs2OrEs3Call, RunEs2OrEs3Hook);
}

// Builds the arguments of one image definition with a fixed slice of 2 x 1 RGBA texels in bytes. A
// slice therefore takes 8 bytes, and pixels must hold 8 * depth of them: 16 for depth 2, 8 for
// depth 1. Nothing is recorded until the caller hands the result to gl.Call.
PayloadBuilder TexImage3D(const Es2Calls& gl, u32 target, i32 level, i32 depth, const std::vector<u8>& pixels)
{
    return gl.Fields()
        .U32(kTypeGLenum, target).I32(kTypeGLint, level).I32(kTypeGLint, static_cast<i32>(kRgba))
        .I32(kTypeGLsizei, 2).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, depth).I32(kTypeGLint, 0)
        .U32(kTypeGLenum, kRgba).U32(kTypeGLenum, kUnsignedByte).Image3D(0x7000, pixels);
}

// Builds an update of the single texel at (1, 0, zoffset), so pixels is either four bytes or
// empty. An empty vector also turns the recorded pointer into 0, which makes an upload that brings
// no pixels.
PayloadBuilder TexSubImage3D(const Es2Calls& gl, i32 level, i32 zoffset, const std::vector<u8>& pixels)
{
    return gl.Fields()
        .U32(kTypeGLenum, kTexture3D).I32(kTypeGLint, level).I32(kTypeGLint, 1).I32(kTypeGLint, 0)
        .I32(kTypeGLint, zoffset).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 1)
        .U32(kTypeGLenum, kRgba).U32(kTypeGLenum, kUnsignedByte).Image2D(pixels.empty() ? 0 : 0x7100, pixels);
}

// Walks from texture to face 0 to level and gives null as soon as one step is missing, so callers
// assert the result before reading through it. Only face 0 is looked at; the other faces of a cube
// map have to be checked through state.textures.
const CEs2TexImageRecord* Image(const CEs2AnalysisState& state, u32 texture, u32 level)
{
    const CEs2FaceMap* faces = state.textures.Find(texture);
    const CEs2LevelMap* levels = faces ? faces->Find(0) : nullptr;
    return levels ? levels->Find(level) : nullptr;
}

TEST(Es3StateHooks, VolumeImagesGoToTheTextureBoundOnTheActiveUnit)
{
    const std::vector<u8> pixels(16, 0x11);  // 2 x 1 x 2 RGBA
    auto applied = Apply([&](Es2Calls& gl) {
        // The active unit is moved to 2 before the binds, so the images reach textures 7 and 8
        // only if the hook looks up the bindings of the active unit.
        gl.Call(2001, gl.Fields().U32(kTypeGLenum, kTexture2));
        // Both textures sit on the same unit under different targets, which leaves the target of
        // each image call to decide between 7 and 8.
        gl.BindTexture(kTexture3D, 7).BindTexture(kTexture2DArray, 8);
        gl.Call(5145, TexImage3D(gl, kTexture3D, 2, 2, pixels));
        gl.Call(5145, TexImage3D(gl, kTexture2DArray, 0, 2, pixels));
        gl.Call(5145, TexImage3D(gl, kTexture2D, 0, 2, pixels));
        // Level 2 of texture 7: one texel of the first slice.
        gl.Call(5146, TexSubImage3D(gl, 2, 0, {0xA1, 0xA2, 0xA3, 0xA4}));
        // With 2 texels per row and 1 row per slice, texel (1, 0, 1) starts at byte (1 * 2 + 1) *
        // 4 = 12, while the update before it started at byte 4.
        gl.Call(5146, TexSubImage3D(gl, 2, 1, {0xB1, 0xB2, 0xB3, 0xB4}));
        // Aims at the texel already set to A1..A4 but carries no pixels; the bytes expected below
        // show that the stored contents survive it.
        gl.Call(5146, TexSubImage3D(gl, 2, 0, {}));
    });
    const CEs2TexImageRecord* image = Image(applied->state, 7, 2);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(kTexture3D, image->target);
    EXPECT_EQ(2u, image->depth);
    EXPECT_EQ(2u, image->width);
    ASSERT_NE(nullptr, image->data);
    const std::vector<u8> expected = {0x11, 0x11, 0x11, 0x11, 0xA1, 0xA2, 0xA3, 0xA4};
    // The regions at (1, 0, 0) and (1, 0, 1) changed, each in its own slice.
    EXPECT_EQ(expected, std::vector<u8>(image->data, image->data + 8));
    const std::vector<u8> second = {0x11, 0x11, 0x11, 0x11, 0xB1, 0xB2, 0xB3, 0xB4};
    EXPECT_EQ(second, std::vector<u8>(image->data + 8, image->data + 16));
    ASSERT_NE(nullptr, Image(applied->state, 8, 0));
    EXPECT_EQ(kTexture2DArray, Image(applied->state, 8, 0)->target);
    // A 2D target files the image under texture 0.
    ASSERT_NE(nullptr, Image(applied->state, 0, 0));
    EXPECT_EQ(kTexture2D, Image(applied->state, 0, 0)->target);
}

TEST(Es3StateHooks, ANewImageKeepsTheSamplerWordsOfTheLevel)
{
    auto applied = Apply([&](Es2Calls& gl) {
        gl.BindTexture(kTexture3D, 7);
        gl.Call(5145, TexImage3D(gl, kTexture3D, 0, 1, std::vector<u8>(8, 1)));
        // Sets the minification filter while level 0 is the only level of texture 7. Level 0 is
        // then defined again and has to keep 0x2600, whereas level 1 is first defined afterwards
        // and has to start from the defaults.
        gl.Call(2109, gl.Fields().U32(kTypeGLenum, kTexture3D).U32(kTypeGLenum, 0x2801).U32(kTypeGLenum, 0x2600));
        gl.Call(5145, TexImage3D(gl, kTexture3D, 0, 1, std::vector<u8>(8, 2)));
        gl.Call(5145, TexImage3D(gl, kTexture3D, 1, 1, std::vector<u8>(8, 3)));
    });
    const i32 minFilter = CEs2TexImageRecord::SamplerIndex(0x2801);
    // A negative index would read outside the sampler words and the defaults table, so the test
    // stops here in that case.
    ASSERT_GE(minFilter, 0);
    ASSERT_NE(nullptr, Image(applied->state, 7, 0));
    EXPECT_EQ(0x2600u, Image(applied->state, 7, 0)->sampler[minFilter]);
    EXPECT_EQ(CEs2TexImageRecord::kSamplerDefaults[minFilter], Image(applied->state, 7, 1)->sampler[minFilter]);
}

TEST(Es3StateHooks, DrawBuffersRenderbufferStorageAndVertexArrays)
{
    auto applied = Apply([&](Es2Calls& gl) {
        // The draw buffer list carries no framebuffer name; it is filed under the framebuffer
        // bound at that moment, here 3.
        gl.BindFramebuffer(3);
        gl.Call(5159, gl.Fields().I32(kTypeGLsizei, 2).ArrayU32(kTypeGLenum, 0x7200, {0x8CE0, 0x8CE1}));
        gl.BindRenderbuffer(4);
        gl.Call(5167, gl.Fields()
                          .U32(kTypeGLenum, kRenderbuffer).I32(kTypeGLsizei, 4).U32(kTypeGLenum, kRgba8)
                          .I32(kTypeGLsizei, 640).I32(kTypeGLsizei, 480));
        gl.Names(5173, 2, {1, 2});
        // Name 9 was not generated before. Deleting it along with 1 must not disturb the rest, and
        // 2 is still found at the end.
        gl.Names(5172, 2, {1, 9});
        // Name 5 is in neither generated list, yet the binding is expected to hold it as given.
        gl.Call(5171, gl.Fields().U32(kTypeGLuint, 5));
        // n larger than the array: only the names it holds.
        gl.Names(5173, 4, {6});
    });
    const CEs2FramebufferRecord* fb = applied->state.framebuffers.Find(3);
    ASSERT_NE(nullptr, fb);
    ASSERT_EQ(2u, fb->GetDrawBufferCount());
    EXPECT_EQ(0x8CE1u, fb->GetDrawBuffers()[1]);
    const CEs2RenderbufferRecord* rb = applied->state.renderbuffers.Find(4);
    ASSERT_NE(nullptr, rb);
    EXPECT_EQ(4u, rb->samples);
    EXPECT_EQ(kRgba8, rb->internalformat);
    EXPECT_EQ(640u, rb->width);
    EXPECT_EQ(480u, rb->height);
    EXPECT_EQ(nullptr, applied->state.vertexArrays.Find(1));
    ASSERT_NE(nullptr, applied->state.vertexArrays.Find(2));
    EXPECT_EQ(2u, applied->state.vertexArrays.Find(2)->name);
    EXPECT_NE(nullptr, applied->state.vertexArrays.Find(6));
    EXPECT_EQ(5u, applied->state.boundVertexArray);

    // A second list replaces the first; an empty one leaves none.
    auto replaced = Apply([&](Es2Calls& gl) {
        gl.BindFramebuffer(3);
        gl.Call(5159, gl.Fields().I32(kTypeGLsizei, 2).ArrayU32(kTypeGLenum, 0x7200, {0x8CE0, 0x8CE1}));
        // A count of 0 with a null pointer is still a new list: it must clear the two entries set
        // just before, not be skipped as a call without data.
        gl.Call(5159, gl.Fields().I32(kTypeGLsizei, 0).ArrayU32(kTypeGLenum, 0, {}));
    });
    EXPECT_EQ(0u, replaced->state.framebuffers.Find(3)->GetDrawBufferCount());
}

TEST(Es3StateHooks, VertexArrayNamesNeedTheRecordedData)
{
    // Generated names exist only in the recorded array, so the count of 2 alone must not create
    // any records.
    auto applied = Apply([&](Es2Calls& gl) { gl.Names(5173, 2, {1, 2}); }, false);
    EXPECT_EQ(0, applied->state.vertexArrays.GetCount());
}

}  // namespace

namespace {

const u32 kUniformBuffer = 0x8A11;
const u32 kCopyReadBuffer = 0x8F36;
const u32 kCopyWriteBuffer = 0x8F37;

// Offsets and size are in bytes, and the read side comes before the write side in both the targets
// and the offsets.
PayloadBuilder CopyBufferSubData(const Es2Calls& gl, u32 read, u32 write, i32 readOffset, i32 writeOffset, i32 size)
{
    return gl.Fields()
        .U32(kTypeGLenum, read).U32(kTypeGLenum, write).I32(kTypeGLintptr, readOffset)
        .I32(kTypeGLintptr, writeOffset).I32(kTypeGLsizeiptr, size);
}

// Copies out the tracked contents of a buffer. A missing record and a record without bytes both
// give an empty vector, so comparing with a non-empty list also proves that the record and its
// data exist.
std::vector<u8> Bytes(const CEs2AnalysisState& state, u32 buffer)
{
    const CBufferRecord* record = state.buffers.Find(buffer);
    return record && record->data ? std::vector<u8>(record->data, record->data + record->GetUsableSize())
                                  : std::vector<u8>();
}

// Copies between tracked contents, within one buffer too; a copy from bytes
// the source record does not hold leaves the destination as recorded.
TEST(Es3StateHooks, BufferCopiesMoveTrackedContents)
{
    auto applied = Apply([&](Es2Calls& gl) {
        gl.BindBuffer(kCopyReadBuffer, 5).BufferData(kCopyReadBuffer, 4, 0x100, {1, 2, 3, 4});
        gl.BindBuffer(kCopyWriteBuffer, 6).BufferData(kCopyWriteBuffer, 4, 0x200, {9, 9, 9, 9});
        // Takes bytes 1 and 2 of buffer 5, which turns buffer 6 from {9, 9, 9, 9} into {2, 3, 9,
        // 9}.
        gl.Call(5204, CopyBufferSubData(gl, kCopyReadBuffer, kCopyWriteBuffer, 1, 0, 2));
        // Source and destination are the same buffer with ranges that don't overlap: bytes 0 and 1
        // go to 2 and 3, giving {2, 3, 2, 3}. It relies on the copy before it having been applied.
        gl.Call(5204, CopyBufferSubData(gl, kCopyWriteBuffer, kCopyWriteBuffer, 0, 2, 2));
        // Asks for bytes 3 and 4 of a 4-byte source. The copy is dropped as a whole; moving just
        // the one byte available would leave a 4 at the start of buffer 6.
        gl.Call(5204, CopyBufferSubData(gl, kCopyReadBuffer, kCopyWriteBuffer, 3, 0, 2));  // past the source
        gl.BindBuffer(kUniformBuffer, 7).BufferData(kUniformBuffer, 4, 0, {});
        gl.Call(5204, CopyBufferSubData(gl, kUniformBuffer, kCopyWriteBuffer, 0, 0, 1));  // source without bytes
    });
    EXPECT_EQ((std::vector<u8>{2, 3, 2, 3}), Bytes(applied->state, 6));
    EXPECT_EQ((std::vector<u8>{1, 2, 3, 4}), Bytes(applied->state, 5));
}

// glBindBufferBase/Range set the indexed and the generic binding; a deleted
// buffer leaves both.
TEST(Es3StateHooks, IndexedBindingsAndTheirDeletedBuffers)
{
    auto applied = Apply([&](Es2Calls& gl) {
        // Binds bytes 256 to 271 of buffer 8 to uniform point 2; the checks expect the offset, the
        // size and the ranged flag to be kept with the point.
        gl.Call(5178, gl.Fields()
                          .U32(kTypeGLenum, kUniformBuffer).U32(kTypeGLuint, 2).U32(kTypeGLuint, 8)
                          .I32(kTypeGLintptr, 256).I32(kTypeGLsizeiptr, 16));
        gl.Call(5179, gl.Fields().U32(kTypeGLenum, 0x8C8E).U32(kTypeGLuint, 0).U32(kTypeGLuint, 9));
        gl.Call(5179, gl.Fields().U32(kTypeGLenum, kCopyReadBuffer).U32(kTypeGLuint, 0).U32(kTypeGLuint, 9));
        // Buffer 9 has to be bound before it is deleted, since the zeros expected below are about
        // bindings being cleared.
        gl.Names(2029, 1, {9});
    });
    const CEs3State& es3 = applied->state.es3;
    const CEs3IndexedBinding* range = es3.uniformBindings.Find(2);
    ASSERT_NE(nullptr, range);
    EXPECT_EQ(8u, range->buffer);
    EXPECT_EQ(256, range->offset);
    EXPECT_EQ(16, range->size);
    EXPECT_TRUE(range->ranged);
    EXPECT_EQ(8u, es3.buffers[CEs3State::BufferTargetIndex(kUniformBuffer)]);
    // The indexed entry itself stays after the delete; only its buffer goes back to 0.
    ASSERT_NE(nullptr, es3.feedbackBindings.Find(0));
    EXPECT_EQ(0u, es3.feedbackBindings.Find(0)->buffer);
    EXPECT_EQ(0u, es3.buffers[CEs3State::BufferTargetIndex(0x8C8E)]);
    // Only the two targets with indexed points have them.
    EXPECT_EQ(0u, es3.buffers[CEs3State::BufferTargetIndex(kCopyReadBuffer)]);
}

}  // namespace

namespace {

// The level count comes before the format, and the sizes are those of level 0; the smaller levels
// are left for the hook to derive.
PayloadBuilder TexStorage3D(const Es2Calls& gl, u32 target, i32 levels, i32 width, i32 height, i32 depth)
{
    return gl.Fields()
        .U32(kTypeGLenum, target).I32(kTypeGLsizei, levels).U32(kTypeGLenum, kRgba8).I32(kTypeGLsizei, width)
        .I32(kTypeGLsizei, height).I32(kTypeGLsizei, depth);
}

// Each level of an immutable texture is an image without pixels of the
// format its contents come in: a 3D texture halves its depth, an array keeps
// its layers, a cube map gets six faces.
TEST(Es3StateHooks, StorageDefinesEveryLevel)
{
    auto applied = Apply([&](Es2Calls& gl) {
        gl.BindTexture(kTexture3D, 7).BindTexture(kTexture2DArray, 8).BindTexture(0x8513, 9);
        gl.Call(5245, TexStorage3D(gl, kTexture3D, 3, 8, 4, 4));
        gl.Call(5245, TexStorage3D(gl, kTexture2DArray, 2, 4, 4, 3));
        gl.Call(5244, gl.Fields()
                          .U32(kTypeGLenum, 0x8513).I32(kTypeGLsizei, 1).U32(kTypeGLenum, kRgba8)
                          .I32(kTypeGLsizei, 2).I32(kTypeGLsizei, 2));
    });
    const CEs2AnalysisState& state = applied->state;
    // Expected sizes come from halving per level with a minimum of 1. Level 2 of the 8 x 4 x 4
    // volume is 2 x 1 x 1; level 1 of the 4 x 4 array with 3 layers is 2 x 2 and still has 3.
    const struct {
        u32 texture, level, width, height, depth;
    } cases[] = {{7, 0, 8, 4, 4}, {7, 2, 2, 1, 1}, {8, 1, 2, 2, 3}};
    for (const auto& c : cases) {
        // Labels a failure with texture and level in one number, such as 72 for level 2 of texture
        // 7.
        SCOPED_TRACE(c.texture * 10 + c.level);
        const CEs2TexImageRecord* image = Image(state, c.texture, c.level);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(c.width, image->width);
        EXPECT_EQ(c.height, image->height);
        EXPECT_EQ(c.depth, image->depth);
        EXPECT_EQ(kRgba, image->format);
        EXPECT_EQ(kUnsignedByte, image->type);
        EXPECT_EQ(nullptr, image->data);
    }
    // Three levels were asked for, numbered 0 to 2, so level 3 must not exist.
    EXPECT_EQ(nullptr, Image(state, 7, 3));
    ASSERT_NE(nullptr, state.textures.Find(9));
    EXPECT_EQ(6, state.textures.Find(9)->GetCount());
    ASSERT_NE(nullptr, state.es3.storages.Find(8));
    EXPECT_EQ(3u, state.es3.storages.Find(8)->depth);
}

// A transposed matrix is kept column by column; a deleted sampler leaves the
// units it was bound to.
TEST(Es3StateHooks, TransposedMatricesAndDeletedSamplers)
{
    auto applied = Apply([&](Es2Calls& gl) {
        // The uniform call names only a location, so the value is filed under the program in use,
        // which has to be set first.
        gl.CreateProgram(3).UseProgram(3);
        gl.Call(5160, gl.Fields()
                          .I32(kTypeGLint, 2).I32(kTypeGLsizei, 1).U32(kTypeGLboolean, 1)
                          .ArrayF32(kTypeGLfloat, 0x7300, {1, 2, 3, 4, 5, 6}));
        gl.Names(5222, 2, {40, 41});
        // Units are passed here as plain indices, 3 and 4, and index samplerUnits directly. Two
        // samplers on two units let the test see that deleting 40 resets unit 3 alone.
        gl.Call(5225, gl.Fields().U32(kTypeGLenum, 3).U32(kTypeGLuint, 40));
        gl.Call(5225, gl.Fields().U32(kTypeGLenum, 4).U32(kTypeGLuint, 41));
        gl.Names(5223, 1, {40});
    });
    const CEs2LocationMap* uniforms = applied->state.uniforms.Find(3);
    ASSERT_NE(nullptr, uniforms);
    const CEs2UniformRecord* m = uniforms->Find(2);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(static_cast<u32>(kEs3Matrix2x3), m->kind);
    // Rows (1 2) (3 4) (5 6): columns (1 3 5) and (2 4 6).
    EXPECT_EQ((std::vector<float>{1, 3, 5, 2, 4, 6}), std::vector<float>(m->floats.GetData(), m->floats.GetData() + 6));
    const CEs3State& es3 = applied->state.es3;
    EXPECT_EQ(0u, es3.samplerUnits[3]);
    EXPECT_EQ(41u, es3.samplerUnits[4]);
    EXPECT_EQ(nullptr, es3.samplers.Find(40));
    EXPECT_NE(nullptr, es3.samplers.Find(41));
}

}  // namespace
