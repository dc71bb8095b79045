// What the hint, pixel-store, rasterizer, stencil, link/use, shader-source and
// texture-image calls do to the tracked ES2 state.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Es2HookFixture.h"
#include "gles2/Es2Calls.h"
#include "support/Process.h"

namespace {

using namespace es2trace;

// GL enum values as the calls carry them in their payloads.
const u32 kFront = 0x0404;
const u32 kBack = 0x0405;
const u32 kFrontAndBack = 0x0408;
const u32 kCubeMap = 0x8513;
const u32 kCubeNegZ = 0x851A;
const u32 kMinFilter = 0x2801;
const u32 kMaxLod = 0x813B;
const u32 kSwizzleR = 0x8E42;
const u32 kNearest = 0x2600;
// The text of the warning without its prefix, so that one test can both count it and check the
// prefix.
const char* const kOutOfLimits = "glTexSubImage2D: trying to update a texture out of limits.";

// Writes the values in order as GLenum fields, which is enough for calls whose arguments are all
// enums, such as glHint (2081) and glStencilOpSeparate (2105).
Es2Calls& Enums(Es2Calls& c, u16 id, const std::vector<u32>& values)
{
    PayloadBuilder p = c.Fields();
    for (u32 v : values)
        p.U32(kTypeGLenum, v);
    return c.Call(id, p);
}

// The single mask is meant for both faces; the separate calls below name the face first.
Es2Calls& StencilMask(Es2Calls& c, u32 mask) { return c.Call(2102, c.Fields().U32(kTypeGLuint, mask)); }
Es2Calls& StencilFuncSeparate(Es2Calls& c, u32 face, u32 func, i32 ref, u32 mask)
{
    return c.Call(2101, c.Fields()
                            .U32(kTypeGLenum, face)
                            .U32(kTypeGLenum, func)
                            .I32(kTypeGLint, ref)
                            .U32(kTypeGLuint, mask));
}

// The value travels as a float even for parameters that hold an enum or an integer, so the
// conversion to the stored integer is part of what the tests see.
Es2Calls& TexParameterf(Es2Calls& c, u32 pname, float value)
{
    return c.Call(2107, c.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, pname).F32(kTypeGLfloat, value));
}
// The value is written as a GLenum field like the two before it, so it reaches the hook as
// unsigned bits with no conversion from float.
Es2Calls& TexParameteri(Es2Calls& c, u32 target, u32 pname, u32 value)
{
    return Enums(c, 2109, {target, pname, value});
}

// An empty byte vector is written with the address 0 and a filled one with 0x5000, so a test asks
// for a call without pixels by passing {}. The alignment travels as the last field of the call and
// is 1 here, which leaves rows unpadded.
Es2Calls& TexSubImage2D(Es2Calls& c, i32 level, i32 x, i32 y, i32 width, i32 height, const std::vector<u8>& bytes,
                        i32 alignment = 1)
{
    return c.Call(2111, c.Fields()
                            .U32(kTypeGLenum, kTexture2D)
                            .I32(kTypeGLint, level)
                            .I32(kTypeGLint, x)
                            .I32(kTypeGLint, y)
                            .I32(kTypeGLsizei, width)
                            .I32(kTypeGLsizei, height)
                            .U32(kTypeGLenum, kRgba)
                            .U32(kTypeGLenum, kUnsignedByte)
                            .Image2D(bytes.empty() ? 0 : 0x5000, bytes)
                            .I32(kTypeGLint, alignment));
}

// Walks from texture name to face to level and gives null at the first step that is missing. The
// face is an index and not an enum: 2D images are under 0, and cube faces count from
// GL_TEXTURE_CUBE_MAP_POSITIVE_X (0x8515), so 0x851A is face 5.
const CEs2TexImageRecord* Image(const CEs2AnalysisState& s, u32 texture, u32 face, u32 level)
{
    const CEs2FaceMap* faces = s.textures.Find(texture);
    const CEs2LevelMap* levels = faces ? faces->Find(face) : nullptr;
    return levels ? levels->Find(level) : nullptr;
}

// Copies the usable bytes so that they can be compared as a vector. A record without data gives an
// empty vector, and its null pointer is not read.
std::vector<u8> Pixels(const CEs2TexImageRecord& image)
{
    return image.data ? std::vector<u8>(image.data, image.data + image.GetUsableSize()) : std::vector<u8>();
}

// One call for each piece of simple state, with values that differ from the initial ones, so that
// a call that stored nothing would show.
TEST(Es2PipelineHooks, FixedFunctionValues)
{
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        Enums(c, 2081, {0x8192, 0x1101});           // GL_GENERATE_MIPMAP_HINT, GL_FASTEST
        Enums(c, 2081, {0x8B8B, 0x1102});           // another hint: nothing
        c.Call(2091, c.Fields().U32(kTypeGLenum, 0x0CF5).I32(kTypeGLint, 1));  // unpack
        // 0x0D02 is GL_PACK_ROW_LENGTH and not GL_PACK_ALIGNMENT (0x0D05). Its 8 must not end up
        // in packAlignment, which is expected to keep its initial 4.
        c.Call(2091, c.Fields().U32(kTypeGLenum, 0x0D02).I32(kTypeGLint, 8));  // pack row length
        c.Call(2092, c.Fields().F32(kTypeGLfloat, 1.5f).F32(kTypeGLfloat, -2.0f));
        // The flag is recorded as 0x101, wider than a GLboolean. Storing the whole value would
        // give 257, where the check below expects 1.
        c.Call(2096, c.Fields().F32(kTypeGLclampf, 0.5f).U32(kTypeGLboolean, 0x101));
        c.Call(2097, c.Fields().I32(kTypeGLint, 1).I32(kTypeGLint, 2).I32(kTypeGLsizei, 30).I32(kTypeGLsizei, 40));
        c.Viewport(-5, 6, 70, 80);
        // This call has no arguments; its effect on the state is the compilerReleased flag.
        c.Call(2094, c.Fields());
        c.Call(2095, c.Fields()
                         .U32(kTypeGLenum, kRenderbuffer)
                         .U32(kTypeGLenum, 0x81A5)
                         .I32(kTypeGLsizei, 64)
                         .I32(kTypeGLsizei, 32));
    });
    const CEs2AnalysisState& s = a->state;
    // Ten calls give ten results, and all are true: the hint and the pixel-store parameter that
    // are not tracked count as handled, not as failures.
    EXPECT_EQ(std::vector<bool>(10, true), a->results);
    EXPECT_EQ(0x1101u, s.generateMipmapHint);
    EXPECT_EQ(1u, s.unpackAlignment);
    EXPECT_EQ(4u, s.packAlignment);
    EXPECT_EQ(1.5f, s.polygonOffset[0]);
    EXPECT_EQ(-2.0f, s.polygonOffset[1]);
    EXPECT_EQ(0.5f, s.sampleCoverageValue);
    EXPECT_EQ(1, s.sampleCoverageInvert);  // the low byte
    EXPECT_EQ((std::vector<i32>{1, 2, 30, 40}), std::vector<i32>(s.scissor, s.scissor + 4));
    EXPECT_EQ((std::vector<i32>{-5, 6, 70, 80}), std::vector<i32>(s.viewport, s.viewport + 4));
    EXPECT_EQ(1, s.compilerReleased);
    // No renderbuffer bound: the storage is kept under name 0.
    const CEs2RenderbufferRecord* rb = s.renderbuffers.Find(0);
    ASSERT_NE(nullptr, rb);
    EXPECT_EQ(64u, rb->width);
    EXPECT_EQ(32u, rb->height);
    EXPECT_EQ(0x81A5u, rb->internalformat);
}

// Only the low eight bits of a mask count, and bit 7 is copied into all the bits above it. So 0x7F
// stays 0x7F, 0x80 becomes 0xFFFFFF80, and 0x1FF loses its ninth bit, leaving 0xFF, which becomes
// 0xFFFFFFFF. The write mask and the value mask of the stencil function follow the same rule.
TEST(Es2PipelineHooks, StencilMasksKeepTheirLowByteSignExtended)
{
    const struct {
        u32 mask, kept;
    } masks[] = {{0x0F, 0x0F}, {0xF0, 0xFFFFFFF0}, {0xFF, 0xFFFFFFFF}, {0x7F, 0x7F}, {0x1FF, 0xFFFFFFFF},
                 {0x80, 0xFFFFFF80}};
    for (const auto& m : masks) {
        auto a = ApplyEs2Calls([&](Es2Calls& c) {
            StencilMask(c, m.mask);
            c.Call(2100, c.Fields().U32(kTypeGLenum, 0x0202).I32(kTypeGLint, 3).U32(kTypeGLuint, m.mask));
        });
        // Index 0 is the front face and 1 the back. glStencilMask and glStencilFunc name no face,
        // so both entries must hold the same values.
        for (int face = 0; face < 2; ++face) {
            EXPECT_EQ(m.kept, a->state.stencilWriteMask[face]) << std::hex << m.mask;
            EXPECT_EQ(m.kept, a->state.stencilValueMask[face]) << std::hex << m.mask;
            EXPECT_EQ(0x0202u, a->state.stencilFunc[face]);
            EXPECT_EQ(3, a->state.stencilRef[face]);
        }
    }
}

TEST(Es2PipelineHooks, SeparateStencilCallsSetTheFacesTheyName)
{
    // The calls overlap on purpose: the last one overwrites for the back face what
    // GL_FRONT_AND_BACK has just set for both, while the front face keeps the earlier operations.
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        StencilFuncSeparate(c, kBack, 0x0203, 5, 0x0F);
        StencilFuncSeparate(c, 0x1234, 0x0204, 6, 0x0F);  // no face
        c.Call(2103, c.Fields().U32(kTypeGLenum, kFront).U32(kTypeGLuint, 0x3C));
        Enums(c, 2105, {kFrontAndBack, 0x1E01, 0x1E02, 0x1E03});
        Enums(c, 2105, {kBack, 0x150A, 0x8507, 0x8508});
    });
    const CEs2AnalysisState& s = a->state;
    // The call with the unknown face 0x1234 also returns true; it just stores nothing, so its
    // 0x0204 and 6 appear in neither face.
    EXPECT_EQ(std::vector<bool>(5, true), a->results);
    // 0x0207 is GL_ALWAYS, the initial comparison.
    EXPECT_EQ(0x0207u, s.stencilFunc[0]);  // front untouched
    EXPECT_EQ(0x0203u, s.stencilFunc[1]);
    EXPECT_EQ(5, s.stencilRef[1]);
    // Bit 7 of 0x0F is clear, so the sign extension leaves the value as it is; the same holds for
    // 0x3C below.
    EXPECT_EQ(0x0Fu, s.stencilValueMask[1]);
    // Masks that no call has set hold all ones, which is the initial state in GL.
    EXPECT_EQ(0xFFFFFFFFu, s.stencilValueMask[0]);
    EXPECT_EQ(0x3Cu, s.stencilWriteMask[0]);
    EXPECT_EQ(0xFFFFFFFFu, s.stencilWriteMask[1]);
    EXPECT_EQ(0x1E01u, s.stencilFail[0]);
    EXPECT_EQ(0x1E02u, s.stencilPassDepthFail[0]);
    EXPECT_EQ(0x1E03u, s.stencilPassDepthPass[0]);
    EXPECT_EQ(0x150Au, s.stencilFail[1]);
    EXPECT_EQ(0x8507u, s.stencilPassDepthFail[1]);
    EXPECT_EQ(0x8508u, s.stencilPassDepthPass[1]);
}

// Sampler parameters are kept on the record of level 0, not on a texture object of their own. They
// can therefore be set before there is an image, and a later glTexImage2D on that level must carry
// them over while it replaces the size and the pixels.
TEST(Es2PipelineHooks, TextureParametersLiveOnTheLevelZeroImage)
{
    const std::vector<u8> pixels(4 * 2 * 2, 0x11);
    auto a = ApplyEs2Calls([&](Es2Calls& c) {
        c.BindTexture(kTexture2D, 7);
        TexParameteri(c, kTexture2D, kMinFilter, kNearest);  // on the record the bind made
        c.TexImage2D(kTexture2D, 2, 2, kRgba, kUnsignedByte, 0x4000, pixels);
        // The fraction is dropped and not rounded: 12.7 is stored as 12.
        TexParameterf(c, kMaxLod, 12.7f);
        // The enum 0x1903 is sent as the float 6403.0, which a float holds exactly, so it comes
        // back as the same enum.
        TexParameterf(c, kSwizzleR, 0x1903);  // GL_RED
        TexParameterf(c, 0x813A, -3.9f);       // GL_TEXTURE_MIN_LOD
        TexParameteri(c, kTexture2D, 0x1234, 9);  // not a tracked parameter
        TexParameteri(c, kCubeMap, kMinFilter, kNearest);  // nothing bound there
        c.TexImage2D(kTexture2D, 2, 2, kRgba, kUnsignedByte, 0x4100, pixels);  // keeps the parameters
        // The vector form of the call. Only the first element counts, and it is truncated like a
        // single float, so 5.5 is stored as 5.
        c.Call(2108, c.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, 0x813D).ArrayF32(kTypeGLfloat, 0x6000,
                                                                                                {5.5f, 9.0f}));
        // An array with address 0 and no elements has no first value to read, so the parameter
        // must keep what it had.
        c.Call(2110, c.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, 0x2802).ArrayU32(kTypeGLenum, 0, {}));
    });
    // Only index 7 is false, the parameter for the cube map target with no texture bound. The
    // unknown parameter 0x1234 at index 6 is ignored and still succeeds.
    EXPECT_EQ((std::vector<bool>{true, true, true, true, true, true, true, false, true, true, true}), a->results);
    const CEs2TexImageRecord* image = Image(a->state, 7, 0, 0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(2u, image->width);
    // Each tracked parameter has a fixed slot in the sampler array: here 0 is the minifying
    // filter, 2 is GL_TEXTURE_WRAP_S, 7 and 8 are the lowest and highest LOD, 9 is
    // GL_TEXTURE_MAX_LEVEL (0x813D) and 10 is the red swizzle.
    EXPECT_EQ(kNearest, image->sampler[0]);  // set before the images, kept by both
    EXPECT_EQ(12u, image->sampler[8]);
    EXPECT_EQ(0x1903u, image->sampler[10]);
    // The slots are unsigned, so a negative value is stored as its two's complement bits: -3.9
    // becomes -3, which reads as 0xFFFFFFFD.
    EXPECT_EQ(static_cast<u32>(-3), image->sampler[7]);  // toward zero
    EXPECT_EQ(5u, image->sampler[9]);                   // the first value of the array
    // 0x2901 is GL_REPEAT, the initial wrap mode.
    EXPECT_EQ(0x2901u, image->sampler[2]);              // an empty array sets nothing
}

TEST(Es2PipelineHooks, FloatParametersSaturate)
{
    // Out-of-range floats saturate instead of wrapping (or being undefined).
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        c.BindTexture(kTexture2D, 8);
        c.TexImage2D(kTexture2D, 1, 1, kRgba, kUnsignedByte, 0x4000, {1, 2, 3, 4});
        TexParameterf(c, kMaxLod, 1e30f);
        TexParameterf(c, 0x813A, -1e30f);
        TexParameterf(c, 0x813C, std::numeric_limits<float>::quiet_NaN());
    });
    const CEs2TexImageRecord* image = Image(a->state, 8, 0, 0);
    ASSERT_NE(nullptr, image);
    // The limits are those of a signed 32-bit integer although the slot is unsigned: 1e30 becomes
    // 2147483647, and -1e30 becomes -2147483648, whose bits are 0x80000000.
    EXPECT_EQ(0x7FFFFFFFu, image->sampler[8]);
    EXPECT_EQ(0x80000000u, image->sampler[7]);
    // NaN is neither above nor below a limit, so it needs a result of its own, which is 0.
    EXPECT_EQ(0u, image->sampler[4]);
}

TEST(Es2PipelineHooks, ImagesGoToTheirTextureFaceAndLevel)
{
    const std::vector<u8> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    auto a = ApplyEs2Calls([&](Es2Calls& c) {
        // The texture is bound to the cube map target, but the image call names one face of it.
        // The hook has to get from the face back to the binding to find texture 4.
        c.BindTexture(kCubeMap, 4);
        c.TexImage2D(kCubeNegZ, 1, 2, kRgba, kUnsignedByte, 0x4000, pixels);
        c.BindTexture(kTexture2D, 5);
        // The last two arguments are the alignment and the level, so this image goes to level 2
        // and leaves level 0 without pixels.
        c.TexImage2D(kTexture2D, 1, 1, kRgba, kUnsignedByte, 0x4100, {9, 9, 9, 9}, 4, 2);
        // The declared 16 x 16 image is larger than its block of 8 bytes: the
        // players refuse it, so it is not tracked either.
        c.TexImage2D(kTexture2D, 16, 16, kRgba, kUnsignedByte, 0x4200, pixels, 4, 3);
    });
    const CEs2TexImageRecord* cube = Image(a->state, 4, 5, 0);
    ASSERT_NE(nullptr, cube);
    // The record keeps both targets: the face that the image call named and the cube map target
    // through which the texture is bound.
    EXPECT_EQ(kCubeNegZ, cube->target);
    EXPECT_EQ(kCubeMap, cube->bindTarget);
    EXPECT_EQ(4u, cube->texture);
    EXPECT_EQ(1u, cube->width);
    EXPECT_EQ(2u, cube->height);
    EXPECT_EQ(8u, cube->dataSize);
    // The mark of a record that comes straight from glTexImage2D; the test of sub-images sees it
    // go to 0 after an update.
    EXPECT_EQ(1, cube->borrowed);
    EXPECT_EQ(pixels, Pixels(*cube));

    const CEs2TexImageRecord* level2 = Image(a->state, 5, 0, 2);
    ASSERT_NE(nullptr, level2);
    EXPECT_EQ(2u, level2->level);
    EXPECT_EQ(0u, Image(a->state, 5, 0, 0)->width);  // the bind's empty record
    // A 16 x 16 RGBA image needs 1024 bytes and the block has 8. The refused call leaves no record
    // at all, not even an empty one.
    EXPECT_EQ(nullptr, Image(a->state, 5, 0, 3));
}

// Five updates, of which only the first may change the image. The others are too wide, aim at a
// level without an image, carry no pixels, or carry too few. None of them makes its call fail, and
// a refused region must not be copied in part.
TEST(Es2PipelineHooks, SubImagesUpdateTheRecordedImage)
{
    const std::vector<u8> image(2 * 2 * 4, 0);
    // Capturing has to start before the calls are applied, because the warnings are printed while
    // the hooks run.
    testing::internal::CaptureStdout();
    auto a = ApplyEs2Calls([&](Es2Calls& c) {
        c.BindTexture(kTexture2D, 5);
        c.TexImage2D(kTexture2D, 2, 2, kRgba, kUnsignedByte, 0x4000, image, 1, 2);
        TexSubImage2D(c, 2, 1, 1, 1, 1, {9, 8, 7, 6});
        // Starts at x 1 and is 2 wide, so it would end at 3 in an image of width 2. It is refused
        // whole and not clipped: texel (1, 1) keeps the bytes of the update before.
        TexSubImage2D(c, 2, 1, 1, 2, 1, {1, 1, 1, 1, 1, 1, 1, 1});  // wider than the image
        TexSubImage2D(c, 4, 0, 0, 1, 1, {1, 2, 3, 4});              // a level never specified
        TexSubImage2D(c, 2, 0, 0, 1, 1, {});                          // no pixels: nothing
        // The 2 x 2 RGBA region needs 16 bytes and gets 4. Copying it regardless would read past
        // the block.
        TexSubImage2D(c, 2, 0, 0, 2, 2, {5, 5, 5, 5});                // fewer bytes than the region
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::vector<bool>(7, true), a->results);
    const CEs2TexImageRecord* level2 = Image(a->state, 5, 0, 2);
    ASSERT_NE(nullptr, level2);
    std::vector<u8> expected(image);
    // Texel (1, 1) of an image 2 wide with 4 bytes per texel and unpadded rows starts at byte (1 *
    // 2 + 1) * 4 = 12.
    std::copy_n(std::vector<u8>{9, 8, 7, 6}.begin(), 4, expected.begin() + 12);
    EXPECT_EQ(expected, Pixels(*level2));
    EXPECT_EQ(0, level2->borrowed);

    // The update of a level that was never specified leaves a record behind, but one of width 0
    // and without pixels.
    const CEs2TexImageRecord* level4 = Image(a->state, 5, 0, 4);
    ASSERT_NE(nullptr, level4);
    EXPECT_EQ(0u, level4->width);
    EXPECT_EQ(nullptr, level4->data);
    EXPECT_EQ(2u, CountOccurrences(out, kOutOfLimits)) << out;
    EXPECT_NE(std::string::npos, out.find(std::string("GANDOLEX(W) ERROR: ") + kOutOfLimits)) << out;
}

TEST(Es2PipelineHooks, TexImagesWithoutClientDataHoldNoPixels)
{
    auto a = ApplyEs2Calls(
        [](Es2Calls& c) {
            c.BindTexture(kTexture2D, 5);
            // A bare pointer stands where the other tests write an image block, so the call knows
            // an address from the recorded process but has no bytes behind it. The hook must not
            // read from that address.
            c.Call(2106, c.Fields()
                             .U32(kTypeGLenum, kTexture2D)
                             .I32(kTypeGLint, 0)
                             .U32(kTypeGLenum, kRgba)
                             .I32(kTypeGLsizei, 2)
                             .I32(kTypeGLsizei, 2)
                             .I32(kTypeGLint, 0)
                             .U32(kTypeGLenum, kRgba)
                             .U32(kTypeGLenum, kUnsignedByte)
                             .Pointer(0x4000)
                             .I32(kTypeGLint, 4));
            // The update has no bytes either, and the image it aims at has none to change, so data
            // must still be null afterwards.
            c.Call(2111, c.Fields()
                             .U32(kTypeGLenum, kTexture2D)
                             .I32(kTypeGLint, 0)
                             .I32(kTypeGLint, 0)
                             .I32(kTypeGLint, 0)
                             .I32(kTypeGLsizei, 1)
                             .I32(kTypeGLsizei, 1)
                             .U32(kTypeGLenum, kRgba)
                             .U32(kTypeGLenum, kUnsignedByte)
                             .Pointer(0x5000)
                             .I32(kTypeGLint, 4));
        },
        false);
    const CEs2TexImageRecord* image = Image(a->state, 5, 0, 0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(nullptr, image->data);
    // 2 x 2 texels of 4 bytes make two rows of 8, which already fit the alignment of 4, hence 16.
    // This is the size the image would need, while dataLength counts the bytes that are there.
    EXPECT_EQ(16u, image->dataSize);  // computed from the dimensions
    EXPECT_EQ(0u, image->dataLength);
}

// A link takes a snapshot of the attribute bindings made so far, and linkedBindings holds that
// snapshot for each program. Later bindings change the pending set, not the snapshot, as
// glBindAttribLocation takes effect at the next link.
TEST(Es2PipelineHooks, LinkKeepsTheBindingsItLinkedWithAndTheGenericValues)
{
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        c.BindAttribLocation(3, 2, "aPos");
        c.UseProgram(3);
        // Call 2133 sets a generic value for attribute 5. It is made while program 3 is current,
        // yet it must stay out of that program's table.
        c.Call(2133, c.Fields().U32(kTypeGLuint, 5).F32(kTypeGLfloat, 0.5f));
        c.LinkProgram(3);
        c.BindAttribLocation(3, 4, "aUv");  // counts from the next link only
        c.LinkProgram(9);  // never created
    });
    const CEs2AnalysisState& s = a->state;
    ASSERT_NE(nullptr, s.attribValues.Find(5));  // context state: no link replaces it
    const CEs2AttribMap* linked = s.linkedBindings.Find(3);
    ASSERT_NE(nullptr, linked);
    EXPECT_EQ(nullptr, linked->Find(5));
    EXPECT_EQ(nullptr, linked->Find(4));
    ASSERT_NE(nullptr, linked->Find(2));
    EXPECT_EQ(std::string("aPos"), linked->Find(2)->name.c_str());
    EXPECT_EQ(1, linked->Find(2)->bound);
    EXPECT_EQ(1, s.programs.Find(3)->linked);
    // Linking a name without a record makes one, marked as linked and carrying its own name.
    ASSERT_NE(nullptr, s.programs.Find(9));
    EXPECT_EQ(1, s.programs.Find(9)->linked);
    EXPECT_EQ(9u, s.programs.Find(9)->program);
}

// The record follows the latest source in three ways: by its text, by the index of the call that
// set it, and by the address of the string inside that call.
TEST(Es2PipelineHooks, ShaderSourceKeepsTextIdentityAndCallIndex)
{
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        c.CreateShader(1, kVertexShader);
        // The two texts differ by one space, so the text alone shows which call won.
        c.ShaderSource(1, "void main() {}\n");
        c.ShaderSource(1, "void main() { }\n");
        c.Call(2099, c.Fields()  // no string items: nothing changes
                         .U32(kTypeGLuint, 1)
                         .I32(kTypeGLsizei, 1)
                         .ArrayStrings(0, {})
                         .ArrayI32(kTypeGLint, 0, {}));
    });
    const CEs2ShaderRecord* shader = a->state.shaders.Find(1);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(std::string("void main() { }\n"), shader->source.c_str());
    // The index counts from 0 over all applied calls: glCreateShader is 0 and the two sources are
    // 1 and 2. The empty call at index 3 must not move it.
    EXPECT_EQ(2u, shader->sourceCall);
    // The cast relies on the order of the calls above: index 2 has to stay a glShaderSource call.
    auto* source = static_cast<CEs2_glShaderSource_v1*>(a->calls[2].get());
    EXPECT_EQ(source->m_string.m_items[0].GetDataValue(), shader->sourceAddress);
    EXPECT_NE(static_cast<CEs2_glShaderSource_v1*>(a->calls[1].get())->m_string.m_items[0].GetDataValue(),
              shader->sourceAddress);
    EXPECT_EQ(std::vector<bool>(4, true), a->results);
}

// Shaders 1 and 2 are attached to program 3, and shader 2 also to program 4. Everything but
// program 4 is deleted while program 3 is current, so in GL the objects live on until the program
// stops being used and their last attachment goes.
TEST(Es2PipelineHooks, UseProgramReleasesAProgramDeletedWhileInUse)
{
    auto write = [](Es2Calls& c) {
        c.CreateShader(1, kVertexShader).CreateShader(2, kFragmentShader).CreateProgram(3);
        c.AttachShader(3, 1).AttachShader(3, 2).CreateProgram(4).AttachShader(4, 2);
        c.BindAttribLocation(3, 0, "aPos").LinkProgram(3);
        c.UseProgram(3).DeleteShader(1).DeleteShader(2).DeleteProgram(3);
        c.UseProgram(3);  // still the current program: nothing goes
    };
    // The same calls are applied twice from a fresh state: here up to the point where the deletion
    // is pending, and below with the one call more that completes it.
    auto kept = ApplyEs2Calls(write);
    EXPECT_EQ(1, kept->state.currentProgramDeletePending);
    EXPECT_NE(nullptr, kept->state.programs.Find(3));
    // Shader 1 is deleted too, but its attachment to program 3 still holds it.
    EXPECT_NE(nullptr, kept->state.shaders.Find(1));

    auto a = ApplyEs2Calls([&](Es2Calls& c) {
        write(c);
        // Leaving program 3 carries out the pending deletion: the program and its linked bindings
        // go, and each of its shaders loses one attachment.
        c.UseProgram(0);
    });
    const CEs2AnalysisState& s = a->state;
    EXPECT_EQ(0, s.currentProgramDeletePending);
    EXPECT_EQ(0u, s.currentProgram.program);
    EXPECT_EQ(nullptr, s.programs.Find(3));
    EXPECT_EQ(nullptr, s.linkedBindings.Find(3));
    EXPECT_NE(nullptr, s.attribBindings.Find(3));  // bindings stay
    // The attachment count of shader 1 falls from 1 to 0, so its record goes; that of shader 2
    // falls from 2 to 1, so it stays although it was deleted.
    EXPECT_EQ(nullptr, s.shaders.Find(1));          // its last attachment
    ASSERT_NE(nullptr, s.shaders.Find(2));          // still attached to program 4
    EXPECT_EQ(1u, s.shaders.Find(2)->attachCount);
}

}  // namespace
