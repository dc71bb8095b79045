// The player executable on ES3 traces made by the test writer: a library
// that lacks an ES3 entry point, and ES3 scenes on Mesa under Xvfb whose
// frames show what samplers, immutable textures, uniform blocks, buffer
// clears, instanced draws and client arrays give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gles2/Es2MesaRun.h"
#include "gles2/Es2TraceCalls.h"
#include "gles3/Es3SceneCalls.h"
#include "support/EglRecords.h"
#include "support/FakeGl.h"
#include "support/Process.h"
#include "support/TestPaths.h"
#include "support/TraceWriter.h"
#include "support/Xvfb.h"

namespace {

using namespace es3scene;

std::vector<u8> Floats(const std::vector<float>& values) { return ToBytes(values); }

// Looks at the printed text as well as the exit status, since an error line alone would leave the
// status unchanged. Each text has to match the player's output letter for letter: one that never
// occurs would count zero and pass without checking anything.
void ExpectNoErrorLines(const ProcessResult& r)
{
    EXPECT_TRUE(r.Succeeded()) << r.Describe();
    for (const char* text : {"OGLES2 Error Code", "Error call:", "Not played", "No enought Data", "Compile Status",
                             "Link Status", "Es3 Call:Error"})
        EXPECT_EQ(0u, CountOccurrences(r.out, text)) << text << "\n" << r.out;
}

// A program of #version 300 es shaders: position at location 0, colour from
// the texture of unit 0 times the "Tint" block (or from location 1 without
// a texture).
Es2Calls& Es3Program(Es2Calls& gl, bool textured)
{
    // With a texture, uv maps -1..1 to 0..1, so a strip ending at x = 0.5 reads the texture from 0
    // to 0.75. Without one, gl_InstanceID is read but multiplied by zero, so all instances land on
    // the same pixels.
    const std::string vs = textured ? "#version 300 es\n"
                                      "layout(location = 0) in vec2 pos;\n"
                                      "out vec2 uv;\n"
                                      "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n"
                                    : "#version 300 es\n"
                                      "layout(location = 0) in vec2 pos;\n"
                                      "layout(location = 1) in vec4 colour;\n"
                                      "out vec4 c;\n"
                                      "void main() { c = colour; gl_Position = vec4(pos + vec2(gl_InstanceID) "
                                      "* 0.0, 0.0, 1.0); }\n";
    // "tex" is never set by a uniform call, so it keeps its initial value 0, which is texture unit
    // 0. The std140 block holds one vec4, hence the 16-byte buffer behind it.
    const std::string fs = textured ? "#version 300 es\n"
                                      "precision mediump float;\n"
                                      "uniform sampler2D tex;\n"
                                      "layout(std140) uniform Tint { vec4 tint; };\n"
                                      "in vec2 uv;\n"
                                      "out vec4 colour;\n"
                                      "void main() { colour = texture(tex, uv) * tint; }\n"
                                    : "#version 300 es\n"
                                      "precision mediump float;\n"
                                      "in vec4 c;\n"
                                      "out vec4 colour;\n"
                                      "void main() { colour = c; }\n";
    // The names are fixed: shaders 1 and 2, program 3. The program is left in use, and callers
    // that look up blocks pass 3 themselves.
    return gl.CreateShader(1, kVertexShader)
        .ShaderSource(1, vs)
        .CompileShader(1)
        .CreateShader(2, kFragmentShader)
        .ShaderSource(2, fs)
        .CompileShader(2)
        .CreateProgram(3)
        .AttachShader(3, 1)
        .AttachShader(3, 2)
        .LinkProgram(3)
        .UseProgram(3);
}

TEST(Es3PlayerRun, LibraryWithoutAnEs3EntryPointEndsThePlayback)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es3Setup(egl);
    // The GL calls go through the EGL recorder's writer, so both kinds end up in one trace in the
    // order they are made here.
    Es2Calls gl(egl.Writer());
    // This glReadBuffer(GL_BACK) is the witness: had playback begun, the fake library's log would
    // hold it, and the last check counts none.
    gl.Call(5143, gl.Fields().U32(kTypeGLenum, 0x0405));
    egl.SwapBuffers(1, 2, 1, kWidth, kHeight);
    TempDir tmp;
    const std::string trace = tmp.File("t.trace");
    ASSERT_TRUE(egl.Writer().WriteFile(trace));
    // The directory of the library that lacks glTexStorage3D stands ahead of the complete one in
    // the colon-separated list, so a search in list order meets it first.
    const EnvList env =
        FakeGlEnvironment(tmp.File("log"), {}, std::string(GX_FAKEGL_NOTEXSTORAGE3D_DIR) + ":" + GX_FAKEGL_DIR);
    ProcessResult r = RunPlayerProcess({trace}, env, xvfb->Display());
    // 255 is what an exit code of -1 looks like to the parent process, which sees its low eight
    // bits.
    EXPECT_EQ(255, r.exitCode) << r.Describe();
    EXPECT_TRUE(Contains(r.out, "GANDOLEX(M) Error loading library glTexStorage3D\n"
                                "GANDOLEX(M) Gandolex ES2 - ERROR: failed to load entry points from host library\n"
                                "Please check library paths in gandolex.cfg\n"))
        << r.out;
    // Exactly one line: the missing entry point is reported once, and no other one fails to load.
    EXPECT_EQ(1u, CountOccurrences(r.out, "Error loading library")) << r.out;
    EXPECT_EQ(0u, FakeGlLog::Load(tmp.File("log")).Count("glReadBuffer"));
}

// Frame 1: a 2-texel texture (red, blue) made with glTexStorage2D and
// glTexSubImage2D and set to nearest filtering, sampled through a sampler
// that filters linearly and clamps, tinted white by a uniform block; drawn
// instanced over the left three quarters of a window cleared green with
// glClearBufferfv. Frame 2: the block's buffer tints blue. A fence and its
// waits sit between.
TEST(Es3PlayerRun, MesaDrawsWithSamplersUniformBlocksAndBufferClears)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es3Setup(egl);
    Es2Calls gl(egl.Writer());
    Es3Program(gl, true);
    gl.Viewport(0, 0, kWidth, kHeight);

    // Vertex array 11 stays bound through both frames, so the attribute set-up below is done once
    // and no draw has to repeat it.
    gl.Names(5173, 1, {11}).Call(5171, gl.Fields().U32(kTypeGLuint, 11));
    gl.Names(2050, 2, {20, 21}).BindBuffer(kArrayBuffer, 21);
    // The strip runs from x = -1 to 0.5, which is column (0.5 + 1) / 2 * 64 = 48. Columns 48 to 63
    // are never drawn on and keep the clear colour. Eight floats make the 32 bytes.
    gl.BufferData(kArrayBuffer, 32, 0x100, Floats({-1, -1, 0.5f, -1, -1, 1, 0.5f, 1}));
    gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);

    gl.Names(2054, 1, {30}).BindTexture(kTexture2D, 30);
    // One level of 2 x 1 texels. Storage made this way has no contents yet and can't be
    // respecified, so the texels have to come from the sub-image call that follows.
    gl.Call(5244, gl.Fields()
                      .U32(kTypeGLenum, kTexture2D).I32(kTypeGLsizei, 1).U32(kTypeGLenum, kRgba8)
                      .I32(kTypeGLsizei, 2).I32(kTypeGLsizei, 1));
    gl.Call(2111, gl.Fields()
                      .U32(kTypeGLenum, kTexture2D).I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLint, 0)
                      .I32(kTypeGLsizei, 2).I32(kTypeGLsizei, 1).U32(kTypeGLenum, kRgba)
                      .U32(kTypeGLenum, kUnsignedByte).Image2D(0x200, {255, 0, 0, 255, 0, 0, 255, 255})
                      .I32(kTypeGLint, 4));
    // Nearest filtering is what the draw must not show. If the sampler were ignored, column 32 (uv
    // about 0.508) would read the blue texel alone, and the check for red there would fail.
    TexParameteri(gl, kTexture2D, kMinFilter, kNearest);
    TexParameteri(gl, kTexture2D, kMagFilter, kNearest);
    gl.Names(5222, 1, {40});
    SamplerParameteri(gl, 40, kMinFilter, kLinear);
    SamplerParameteri(gl, 40, kMagFilter, kLinear);
    // Column 1 has uv 1.5 / 64 = 0.023, left of the first texel's centre. Clamping gives pure red;
    // the default repeat would blend in about 45 percent of the blue texel from the other edge.
    SamplerParameteri(gl, 40, kWrapS, kClampToEdge);
    // glBindSampler takes the plain unit index, 0, and not GL_TEXTURE0. While bound, the sampler's
    // filters and wrap modes replace those of texture 30.
    gl.Call(5225, gl.Fields().U32(kTypeGLenum, 0).U32(kTypeGLuint, 40));

    gl.BindBuffer(kUniformBuffer, 20).BufferData(kUniformBuffer, 16, 0x300, Floats({1, 1, 1, 1}), 0x88E8);
    // The 0 ahead of program 3 is the block index the lookup gave. The next call ties that block
    // to binding point 1, and the one after puts buffer 20 there; the block reads the buffer only
    // with both links in place.
    gl.Call(5207, gl.Fields().U32(kTypeGLuint, 0).U32(kTypeGLuint, 3).String(0x400, "Tint"));
    gl.Call(5210, gl.Fields().U32(kTypeGLuint, 3).U32(kTypeGLuint, 0).U32(kTypeGLuint, 1));
    gl.Call(5179, gl.Fields().U32(kTypeGLenum, kUniformBuffer).U32(kTypeGLuint, 1).U32(kTypeGLuint, 20));

    // Each frame clears first and then draws, so the green survives only to the right of the
    // strip. Both instances cover the same pixels with the same colours, so the second leaves the
    // picture as it was.
    auto frame = [&](u32 n) {
        gl.Call(5201, gl.Fields().U32(kTypeGLenum, 0x1800).I32(kTypeGLint, 0).ArrayF32(kTypeGLfloat, 0x500,
                                                                                       {0, 1, 0, 1}));
        gl.Call(5211, gl.Fields()
                          .U32(kTypeGLenum, kTriangleStrip).I32(kTypeGLint, 0).I32(kTypeGLsizei, 4)
                          .I32(kTypeGLsizei, 2));
        gl.Call(5213, gl.Fields().U32(kTypeGLenum, 0x9117).U32(kTypeGLbitfield, 0));
        // A server wait accepts only flags 0 and the all-ones timeout, GL_TIMEOUT_IGNORED.
        gl.Call(5217, gl.Fields().Pointer(0xF00).U32(kTypeGLbitfield, 0).U64(kTypeGLuint64, ~0ull));
        // The client wait sets the flush bit, so that the fence is sent to the GPU even if nothing
        // else flushes. The timeout is in nanoseconds: 100000000 is a tenth of a second.
        gl.Call(5216, gl.Fields().Pointer(0xF00).U32(kTypeGLbitfield, 1).U64(kTypeGLuint64, 100000000ull));
        // The fence is deleted within its frame, so the same handle, 0xF00, can stand for the next
        // frame's fence.
        gl.Call(5215, gl.Fields().Pointer(0xF00));
        egl.SwapBuffers(1, 2, n, kWidth, kHeight);
    };
    frame(1);
    // Buffer 20 is still the one bound to GL_UNIFORM_BUFFER, as binding it to an indexed point
    // sets the general binding too. Only the contents change: red texels times the blue tint give
    // black, and blue ones stay blue.
    gl.BufferSubData(kUniformBuffer, 0, 16, 0x300, Floats({0, 0, 1, 1}));
    frame(2);

    MesaRun run = PlayOnMesa(egl.Writer(), *xvfb);
    ExpectNoErrorLines(run.result);
    // Fatal, because the frames are indexed below.
    ASSERT_EQ(2u, run.frames.size()) << run.result.Describe();
    const CapturedFrame& f1 = run.frames[0];
    // Texels are centred at a quarter and three quarters of the texture:
    // the middle column mixes them only with linear filtering.
    const Rgba middle = f1.Pixel(32, 24);
    // Linear filtering at column 32 gives about 48 percent red and 52 percent blue, near 123 and
    // 131. The bound of 90 leaves room for rounding, while an unmixed texel would have 0 in one of
    // the two.
    EXPECT_GT(middle[0], 90) << Show(middle);
    EXPECT_GT(middle[2], 90) << Show(middle);
    EXPECT_TRUE(Near(f1.Pixel(1, 24), {255, 0, 0, 255}, 8)) << Show(f1.Pixel(1, 24));  // clamped, not wrapped
    EXPECT_TRUE(Near(f1.Pixel(60, 24), {0, 255, 0, 255})) << Show(f1.Pixel(60, 24));  // the buffer clear
    // Frame 2: the block tints blue.
    EXPECT_TRUE(Near(run.frames[1].Pixel(1, 24), {0, 0, 0, 255}, 8)) << Show(run.frames[1].Pixel(1, 24));
    EXPECT_GT(run.frames[1].Pixel(32, 24)[2], 90) << Show(run.frames[1].Pixel(32, 24));
    EXPECT_EQ(0, run.frames[1].Pixel(32, 24)[0]) << Show(run.frames[1].Pixel(32, 24));
}

// Client-side arrays, no vertex array object: an instanced indexed draw of
// the left half in red, then a range draw of the right half in blue, both
// with client indices.
TEST(Es3PlayerRun, MesaDrawsClientArraysWithInstancedAndRangeDraws)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es3Setup(egl);
    Es2Calls gl(egl.Writer());
    Es3Program(gl, false);
    // White is in neither quad's colour, so a half that was not drawn can't pass for a drawn one.
    gl.Viewport(0, 0, kWidth, kHeight).ClearColor(1, 1, 1, 1).Clear(kColorBufferBit);
    // No buffer is bound, so 0x1000 and 0x2000 are client addresses. Their bytes come with each
    // draw, as blocks recorded under the same addresses.
    gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000).EnableVertexAttribArray(0);
    gl.VertexAttribPointer(1, 4, kFloat, 0, 0, 0x2000).EnableVertexAttribArray(1);
    // Two triangles that share the edge from vertex 1 to vertex 2; six 16-bit indices make 12
    // bytes.
    const std::vector<u8> indices = ToBytes(std::vector<u16>{0, 1, 2, 2, 1, 3});
    auto quad = [](float x0, float x1) { return Floats({x0, -1, x1, -1, x0, 1, x1, 1}); };
    auto colour = [](float r, float b) { return Floats({r, 0, b, 1, r, 0, b, 1, r, 0, b, 1, r, 0, b, 1}); };

    PayloadBuilder instanced = gl.Fields();
    instanced.U32(kTypeGLenum, kTriangles).I32(kTypeGLsizei, 6).U32(kTypeGLenum, kUnsignedShort).I32(kTypeGLsizei, 3);
    // The index block and the pointer argument carry the same address, 0x3000, which is what ties
    // the argument to its data.
    instanced.Block(0x3000, indices).Pointer(0x3000);
    instanced.Block(0x1000, quad(-1, 0)).Block(0x2000, colour(1, 0));
    gl.Call(5212, instanced);

    PayloadBuilder range = gl.Fields();
    // 0 and 3 are the lowest and highest index the draw may use; the list above stays within them.
    range.U32(kTypeGLenum, kTriangles).U32(kTypeGLuint, 0).U32(kTypeGLuint, 3).I32(kTypeGLsizei, 6);
    range.U32(kTypeGLenum, kUnsignedShort).Block(0x3000, indices).Pointer(0x3000);
    // The addresses are those of the first draw but the contents differ. A player that kept the
    // earlier bytes would draw the left half in red again and leave the right half white.
    range.Block(0x1000, quad(0, 1)).Block(0x2000, colour(0, 1));
    gl.Call(5144, range);
    egl.SwapBuffers(1, 2, 1, kWidth, kHeight);

    // Streamed, each call is freed once played: the attributes point at the
    // player's copies of the blocks instead.
    for (const char* option : {"", "--noMemory"}) {
        SCOPED_TRACE(option);
        MesaRun run = PlayOnMesa(egl.Writer(), *xvfb, *option ? std::vector<std::string>{option}
                                                              : std::vector<std::string>{});
        ExpectNoErrorLines(run.result);
        ASSERT_EQ(1u, run.frames.size()) << run.result.Describe();
        // Column 10 lies in the left half (0 to 31) and column 54 in the right (32 to 63), both
        // far from the shared edge.
        EXPECT_TRUE(Near(run.frames[0].Pixel(10, 24), {255, 0, 0, 255})) << Show(run.frames[0].Pixel(10, 24));
        EXPECT_TRUE(Near(run.frames[0].Pixel(54, 24), {0, 0, 255, 255})) << Show(run.frames[0].Pixel(54, 24));
    }
}

}  // namespace

namespace {

// Program 3 sampling slice "slice" of the 3D texture of unit 0 at the
// position mapped to 0..1, from a vertex array object set up once.
TraceWriter VolumeScene(int frames)
{
    EglRecords egl;
    Es3Setup(egl);
    Es2Calls gl(egl.Writer());
    gl.CreateShader(1, kVertexShader)
        .ShaderSource(1, "#version 300 es\n"
                         "layout(location = 0) in vec2 pos;\n"
                         "out vec2 uv;\n"
                         "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n")
        .CompileShader(1)
        .CreateShader(2, kFragmentShader)
        .ShaderSource(2, "#version 300 es\n"
                         "precision mediump float;\n"
                         "precision mediump sampler3D;\n"
                         "uniform sampler3D volume;\n"
                         "uniform float slice;\n"
                         "in vec2 uv;\n"
                         "out vec4 colour;\n"
                         "void main() { colour = texture(volume, vec3(uv, slice)); }\n")
        .CompileShader(2)
        .CreateProgram(3)
        .AttachShader(3, 1)
        .AttachShader(3, 2)
        .LinkProgram(3)
        .UseProgram(3)
        .Location(2077, 5, 3, "slice");
    gl.Viewport(0, 0, kWidth, kHeight).ClearColor(1, 1, 1, 1);

    gl.Names(5173, 1, {11}).Call(5171, gl.Fields().U32(kTypeGLuint, 11));
    gl.Names(2050, 1, {21}).BindBuffer(kArrayBuffer, 21);
    gl.BufferData(kArrayBuffer, 32, 0x100, Floats({-1, -1, 0.5f, -1, -1, 1, 0.5f, 1}));
    gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    // Unbinding the vertex array here means every frame has to bind 11 again, so a sought frame
    // draws properly only if the object's own attribute state was rebuilt.
    gl.Call(5171, gl.Fields().U32(kTypeGLuint, 0));
    gl.BindBuffer(kArrayBuffer, 0);

    // 2 x 1 x 2 texels: slice 0 red, green; slice 1 blue, yellow.
    const u32 kTexture3D = 0x806F;
    gl.Names(2054, 1, {30});
    gl.Call(2007, gl.Fields().U32(kTypeGLenum, kTexture3D).U32(kTypeGLuint, 30));
    // Without this the default minifying filter would ask for mipmaps. Only level 0 is given, so
    // the texture would be incomplete and sample as black.
    gl.Call(2109, gl.Fields().U32(kTypeGLenum, kTexture3D).U32(kTypeGLenum, kMinFilter).U32(kTypeGLenum, kNearest));
    gl.Call(2109, gl.Fields().U32(kTypeGLenum, kTexture3D).U32(kTypeGLenum, kMagFilter).U32(kTypeGLenum, kNearest));
    gl.Call(5145, gl.Fields()
                      .U32(kTypeGLenum, kTexture3D).I32(kTypeGLint, 0).I32(kTypeGLint, static_cast<i32>(kRgba8))
                      .I32(kTypeGLsizei, 2).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 2).I32(kTypeGLint, 0)
                      .U32(kTypeGLenum, kRgba).U32(kTypeGLenum, kUnsignedByte)
                      .Image3D(0x200, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255}));

    for (int f = 1; f <= frames; ++f) {
        // Two slices have their centres at 0.25 and 0.75. Odd frames read the first and even
        // frames the second, so neighbouring frames differ and a seek that lands one frame off is
        // noticed.
        gl.Call(2112, gl.Fields().I32(kTypeGLint, 5).F32(kTypeGLfloat, f % 2 ? 0.25f : 0.75f));
        gl.Clear(kColorBufferBit).Call(5171, gl.Fields().U32(kTypeGLuint, 11));
        gl.Call(5211, gl.Fields()
                          .U32(kTypeGLenum, kTriangleStrip).I32(kTypeGLint, 0).I32(kTypeGLsizei, 4)
                          .I32(kTypeGLsizei, 1));
        gl.Call(5171, gl.Fields().U32(kTypeGLuint, 0));
        egl.SwapBuffers(1, 2, static_cast<u32>(f), kWidth, kHeight);
    }
    return egl.Writer();
}

TEST(Es3PlayerRun, MesaDrawsASoughtFrameAsTheFullPlaybackDrewIt)
{
    GX_START_XVFB(xvfb);
    const int kFrames = 3;
    TempDir dir;
    const std::string trace = dir.File("seek.trace");
    ASSERT_TRUE(VolumeScene(kFrames).WriteFile(trace));
    MesaRun full = PlayFileOnMesa(trace, {}, *xvfb);
    ExpectNoErrorLines(full.result);
    ASSERT_EQ(static_cast<size_t>(kFrames), full.frames.size()) << full.result.Describe();
    // Odd frames show slice 0, even ones slice 1; the right quarter is the clear.
    EXPECT_TRUE(Near(full.frames[0].Pixel(4, 24), {255, 0, 0, 255})) << Show(full.frames[0].Pixel(4, 24));
    EXPECT_TRUE(Near(full.frames[1].Pixel(4, 24), {0, 0, 255, 255})) << Show(full.frames[1].Pixel(4, 24));
    EXPECT_TRUE(Near(full.frames[1].Pixel(40, 24), {255, 255, 0, 255})) << Show(full.frames[1].Pixel(40, 24));
    EXPECT_TRUE(Near(full.frames[2].Pixel(60, 24), {255, 255, 255, 255})) << Show(full.frames[2].Pixel(60, 24));
    // Starts at 2, the first frame that has another one before it to skip.
    for (int n = 2; n <= kFrames; ++n) {
        SCOPED_TRACE("--frame=" + std::to_string(n));
        MesaRun sought = PlayFileOnMesa(trace, {"--frame=" + std::to_string(n)}, *xvfb);
        EXPECT_TRUE(sought.result.Succeeded()) << sought.result.Describe();
        EXPECT_EQ(0u, CountOccurrences(sought.result.out, "OGLES2 Error Code")) << sought.result.out;
        ASSERT_EQ(1u, sought.frames.size()) << sought.result.Describe();
        // Frame numbers count from 1 and the vector from 0: --frame=2 is compared with
        // full.frames[1].
        const CapturedFrame& a = full.frames[static_cast<size_t>(n - 1)];
        const CapturedFrame& b = sought.frames[0];
        ASSERT_EQ(a.width, b.width);
        // Every third pixel both ways, 22 x 16 = 352 comparisons for a 64 x 48 window. The first
        // difference ends the test.
        for (int y = 0; y < a.height; y += 3)
            for (int x = 0; x < a.width; x += 3)
                ASSERT_TRUE(Near(a.Pixel(x, y), b.Pixel(x, y)))
                    << "at (" << x << ", " << y << "): played " << Show(a.Pixel(x, y)) << ", sought "
                    << Show(b.Pixel(x, y));
    }
}

}  // namespace
