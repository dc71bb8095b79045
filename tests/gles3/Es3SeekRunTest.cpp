// Frame seeking of ES3 traces on Mesa under Xvfb: scenes whose ES3 objects
// and state carry across frames draw every frame, sought alone or picked at
// random, as the full playback drew it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gles2/Es2MesaRun.h"
#include "gles2/Es2TraceCalls.h"
#include "gles3/Es3SceneCalls.h"
#include "gles2/SeekRunChecks.h"
#include "support/EglRecords.h"

namespace {

using namespace es3scene;

const u32 kCopyReadBuffer = 0x8F36;
const u32 kDynamicDraw = 0x88E8;
const u32 kRepeat = 0x2901;
const u32 kTexture2DArray = 0x8C1A;
const u32 kTexture3D = 0x806F;

// Corners in strip order: bottom left, bottom right, top left, top right.
const std::vector<float> kQuad = {-1, -1, 1, -1, -1, 1, 1, 1};

// One scene: its trace, its frame count, and pixels of the full playback
// that show it draws what it should (two blank pictures compare equal too).
struct Es3Scene
{
    // Also becomes the test's name suffix, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* name;
    // Has to equal the number of times `write` calls swap: the test asserts it against the frames
    // captured.
    int frames;
    // Runs with the ES3 context already current. It records the set-up and then the frames,
    // calling swap once at the end of each; what it sets up before the first swap belongs to frame
    // 1.
    std::function<void(EglRecords&, Es2Calls&, const std::function<void()>& swap)> write;
    // Each holds a frame number counted from 1, a column, a row and the colour expected there.
    std::vector<SeekProbe> probes;
};

// Lets a failing test print the scene's name; without it the test library would dump the bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const Es3Scene& scene) { return out << scene.name; }

TraceWriter WriteScene(const Es3Scene& scene)
{
    EglRecords egl;
    Es3Setup(egl);
    Es2Calls gl(egl.Writer());
    u32 frame = 0;
    // The counter goes up before it is used, so the first swap is numbered 1 and scenes need not
    // number their frames.
    scene.write(egl, gl, [&] { egl.SwapBuffers(1, 2, ++frame, kWidth, kHeight); });
    return egl.Writer();
}

const char kUvVertexShader[] = "#version 300 es\n"
                               "layout(location = 0) in vec2 pos;\n"
                               "out vec2 uv;\n"
                               "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";

// Program 3 of #version 300 es shaders, in use: by default the position at
// location 0 and "uv" from it; the fragment from `body` (which writes
// `colour`) after `declarations`.
Es2Calls& Program(Es2Calls& gl, const std::string& declarations, const std::string& body,
                  const std::string& vertexShader = kUvVertexShader, const std::string& inputs = "in vec2 uv;")
{
    // The version directive has to be the first line of each shader, and a fragment shader has no
    // default float precision, hence the fixed start. A caller that passes its own vertex shader
    // must also pass `inputs` that match its outputs.
    return gl.CreateShader(1, kVertexShader)
        .ShaderSource(1, vertexShader)
        .CompileShader(1)
        .CreateShader(2, kFragmentShader)
        .ShaderSource(2, "#version 300 es\nprecision highp float;\n" + inputs + "\nout vec4 colour;\n" +
                             declarations + "\nvoid main() { " + body + " }\n")
        .CompileShader(2)
        .CreateProgram(3)
        .AttachShader(3, 1)
        .AttachShader(3, 2)
        .LinkProgram(3)
        .UseProgram(3);
}

// The window-filling quad from buffer 50 at attribute 0.
Es2Calls& QuadBuffer(Es2Calls& gl)
{
    // Buffer 50 stays bound to GL_ARRAY_BUFFER afterwards. The attribute goes into the default
    // vertex array, as none is bound.
    gl.Names(2050, 1, {50}).BindBuffer(kArrayBuffer, 50).BufferData(kArrayBuffer, 32, 0x100, ToBytes(kQuad));
    return gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
}

Es2Calls& DrawQuad(Es2Calls& gl)
{
    // The clear uses whatever clear colour is current. In scenes that never set one this is
    // transparent black, which is why some probes expect {0, 0, 0, 0}.
    return gl.Clear(kColorBufferBit).DrawArrays(kTriangleStrip, 0, 4);
}

Es2Calls& BindBufferRange(Es2Calls& gl, u32 target, u32 index, u32 buffer, i32 offset, i32 size)
{
    return gl.Call(5178, gl.Fields()
                             .U32(kTypeGLenum, target).U32(kTypeGLuint, index).U32(kTypeGLuint, buffer)
                             .I32(kTypeGLintptr, offset).I32(kTypeGLsizeiptr, size));
}

std::vector<u8> Colour(float r, float g, float b, float a) { return ToBytes(std::vector<float>{r, g, b, a}); }

// A uniform block read from a range of buffer 20 (bound at frame 1 only),
// its bytes rewritten through the generic binding, then copied in from
// another buffer bound to GL_COPY_READ_BUFFER.
const Es3Scene kBufferTargets = {
    "BufferTargets", 4,
    [](EglRecords&, Es2Calls& gl, const std::function<void()>& swap) {
        Program(gl, "layout(std140) uniform Tint { vec4 tint; };", "colour = tint;");
        gl.Viewport(0, 0, kWidth, kHeight);
        QuadBuffer(gl);
        // All zero except for red at byte 256. Should the range be lost and the block read from
        // the start of the buffer, the picture would be transparent black and not red.
        std::vector<u8> store(512, 0);
        const std::vector<u8> red = Colour(1, 0, 0, 1);
        std::copy(red.begin(), red.end(), store.begin() + 256);
        gl.Names(2050, 2, {20, 22}).BindBuffer(kUniformBuffer, 20);
        gl.BufferData(kUniformBuffer, 512, 0x300, store, kDynamicDraw);
        // The offset has to be a multiple of the implementation's uniform offset alignment. ES3
        // allows that to be 256 at most, so 256 works everywhere.
        BindBufferRange(gl, kUniformBuffer, 0, 20, 256, 16);
        DrawQuad(gl);
        swap();
        // Nothing is bound again: the range binding above also set the general GL_UNIFORM_BUFFER
        // binding, which this write goes through. The offset counts from the start of the buffer,
        // not of the range.
        gl.BufferSubData(kUniformBuffer, 256, 16, 0x400, Colour(0, 1, 0, 1));
        DrawQuad(gl);
        swap();
        gl.BindBuffer(kCopyReadBuffer, 22).BufferData(kCopyReadBuffer, 16, 0x500, Colour(0, 0, 1, 1));
        // Copies 16 bytes from offset 0 of buffer 22 to offset 256 of buffer 20. The blue never
        // passes through a write to buffer 20, so a seek has to redo the copy itself, with its
        // source filled.
        gl.Call(5204, gl.Fields()
                          .U32(kTypeGLenum, kCopyReadBuffer).U32(kTypeGLenum, kUniformBuffer)
                          .I32(kTypeGLintptr, 0).I32(kTypeGLintptr, 256).I32(kTypeGLsizeiptr, 16));
        DrawQuad(gl);
        swap();
        // Frame 4 changes nothing; its blue depends wholly on the copy made in frame 3.
        DrawQuad(gl);
        swap();
    },
    {{1, 32, 24, {255, 0, 0, 255}}, {2, 32, 24, {0, 255, 0, 255}}, {3, 32, 24, {0, 0, 255, 255}},
     {4, 32, 24, {0, 0, 255, 255}}},
};

Es2Calls& BindSampler(Es2Calls& gl, u32 unit, u32 sampler)
{
    return gl.Call(5225, gl.Fields().U32(kTypeGLenum, unit).U32(kTypeGLuint, sampler));
}

const std::vector<u8> kRedBlue = {255, 0, 0, 255, 0, 0, 255, 255};

// A 2x1 red and blue texture that filters to the nearest texel, sampled
// through a linear, clamping sampler made in frame 1; frame 3 sets the
// sampler to repeat (the edges mix), frame 4 unbinds it.
const Es3Scene kSamplers = {
    "Samplers", 4,
    [](EglRecords&, Es2Calls& gl, const std::function<void()>& swap) {
        Program(gl, "uniform sampler2D tex;", "colour = texture(tex, uv);");
        gl.Viewport(0, 0, kWidth, kHeight);
        QuadBuffer(gl);
        gl.Names(2054, 1, {30}).BindTexture(kTexture2D, 30);
        gl.TexImage2D(kTexture2D, 2, 1, kRgba, kUnsignedByte, 0x200, kRedBlue, 4);
        // The texture's own filters differ from the sampler's, so it shows in the picture which of
        // the two was in force.
        TexParameteri(gl, kTexture2D, kMinFilter, kNearest);
        TexParameteri(gl, kTexture2D, kMagFilter, kNearest);
        gl.Names(5222, 1, {40});
        SamplerParameteri(gl, 40, kMinFilter, kLinear);
        SamplerParameteri(gl, 40, kMagFilter, kLinear);
        // Sets the wrap mode through the float array form. The enum value 33071 is exact as a
        // float, so nothing is lost on the way.
        gl.Call(5229, gl.Fields().U32(kTypeGLuint, 40).U32(kTypeGLenum, kWrapS).ArrayF32(kTypeGLfloat, 0x600,
                                                                                          {float(kClampToEdge)}));
        BindSampler(gl, 0, 40);
        DrawQuad(gl);
        swap();
        DrawQuad(gl);
        swap();
        // Only the sampler object changes, not its binding. Column 0 has uv 0.5 / 64, just inside
        // the left edge, and now blends about 48 percent of the blue texel into the red.
        SamplerParameteri(gl, 40, kWrapS, kRepeat);
        DrawQuad(gl);
        swap();
        // With no sampler on the unit the texture's nearest filters apply again. Column 20 is then
        // pure red, while linear filtering would give it about 14 percent blue.
        BindSampler(gl, 0, 0);
        DrawQuad(gl);
        swap();
    },
    {{1, 0, 24, {255, 0, 0, 255}}, {1, 63, 24, {0, 0, 255, 255}}, {4, 20, 24, {255, 0, 0, 255}},
     {4, 40, 24, {0, 0, 255, 255}}},
};

Es2Calls& ActiveTexture(Es2Calls& gl, u32 unit) { return gl.Call(2001, gl.Fields().U32(kTypeGLenum, 0x84C0 + unit)); }

Es2Calls& Uniform1i(Es2Calls& gl, i32 location, i32 value)
{
    return gl.Call(2114, gl.Fields().I32(kTypeGLint, location).I32(kTypeGLint, value));
}

Es2Calls& NearestFilters(Es2Calls& gl, u32 target)
{
    return TexParameteri(TexParameteri(gl, target, kMinFilter, kNearest), target, kMagFilter, kNearest);
}

// Writes `width` texels of row 0, level 0, from column x, into the 2D texture bound to the active
// unit; callers have to select that unit first.
Es2Calls& TexSubImage2D(Es2Calls& gl, i32 x, i32 width, const std::vector<u8>& texels)
{
    return gl.Call(2111, gl.Fields()
                             .U32(kTypeGLenum, kTexture2D).I32(kTypeGLint, 0).I32(kTypeGLint, x).I32(kTypeGLint, 0)
                             .I32(kTypeGLsizei, width).I32(kTypeGLsizei, 1).U32(kTypeGLenum, kRgba)
                             .U32(kTypeGLenum, kUnsignedByte).Image2D(0x700, texels).I32(kTypeGLint, 4));
}

// Fills row 0 only, one texel high, in `depth` layers or slices from z on. For an array texture z
// is a layer number, for a 3D texture a slice.
Es2Calls& TexSubImage3D(Es2Calls& gl, u32 target, i32 x, i32 z, i32 width, i32 depth, const std::vector<u8>& texels)
{
    return gl.Call(5146, gl.Fields()
                             .U32(kTypeGLenum, target).I32(kTypeGLint, 0).I32(kTypeGLint, x).I32(kTypeGLint, 0)
                             .I32(kTypeGLint, z).I32(kTypeGLsizei, width).I32(kTypeGLsizei, 1)
                             .I32(kTypeGLsizei, depth).U32(kTypeGLenum, kRgba).U32(kTypeGLenum, kUnsignedByte)
                             .Image2D(0x800, texels));
}

// The bottom left quarter shows 2D texture 30, the bottom right layer 1 of
// array texture 31 (both immutable, filled by glTexSubImage*), the top slice
// 1 of 3D texture 32 (from glTexImage3D). Frame 3 rewrites a texel of 30 and
// one of slice 1. The 3D and array bindings are made wherever they are used.
const Es3Scene kImmutableTextures = {
    "ImmutableTextures", 4,
    [](EglRecords&, Es2Calls& gl, const std::function<void()>& swap) {
        // The array lookup takes the layer as a plain number, 1.0, but the 3D one takes a depth
        // from 0 to 1, where 0.75 is the centre of the second of two slices. Neither sampler type
        // has a default precision, so both are declared highp.
        Program(gl, "uniform sampler2D tex;\nuniform highp sampler2DArray layers;\nuniform highp sampler3D volume;",
                "colour = uv.y >= 0.5 ? texture(volume, vec3(uv.x, 0.5, 0.75)) : uv.x < 0.5 ? "
                "texture(tex, vec2(uv.x * 2.0, uv.y)) : texture(layers, vec3(uv.x * 2.0 - 1.0, uv.y, 1.0));");
        // "tex" is not looked up, as its initial value already means unit 0. The other two need
        // units of their own, since samplers of different types may not share one in a draw.
        gl.Location(2077, 1, 3, "layers").Location(2077, 2, 3, "volume");
        Uniform1i(gl, 1, 1);
        Uniform1i(gl, 2, 2);
        gl.Viewport(0, 0, kWidth, kHeight);
        QuadBuffer(gl);
        gl.Names(2054, 3, {30, 31, 32}).BindTexture(kTexture2D, 30);
        gl.Call(5244, gl.Fields()
                          .U32(kTypeGLenum, kTexture2D).I32(kTypeGLsizei, 1).U32(kTypeGLenum, 0x8058)
                          .I32(kTypeGLsizei, 2).I32(kTypeGLsizei, 1));
        TexSubImage2D(gl, 0, 2, kRedBlue);
        NearestFilters(gl, kTexture2D);
        ActiveTexture(gl, 1).BindTexture(kTexture2DArray, 31);
        gl.Call(5245, gl.Fields()
                          .U32(kTypeGLenum, kTexture2DArray).I32(kTypeGLsizei, 1).U32(kTypeGLenum, 0x8058)
                          .I32(kTypeGLsizei, 2).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 2));
        // Layer 0 is yellow and never shown, so yellow in the bottom right quarter would mean the
        // wrong layer was read.
        TexSubImage3D(gl, kTexture2DArray, 0, 0, 2, 1, {255, 255, 0, 255, 255, 255, 0, 255});
        TexSubImage3D(gl, kTexture2DArray, 0, 1, 2, 1, {0, 255, 255, 255, 255, 0, 255, 255});
        NearestFilters(gl, kTexture2DArray);
        ActiveTexture(gl, 2).BindTexture(kTexture3D, 32);
        // Slice 0 is white and not sampled; slice 1 holds red and green, the colours the top half
        // shows.
        gl.Call(5145, gl.Fields()
                          .U32(kTypeGLenum, kTexture3D).I32(kTypeGLint, 0).I32(kTypeGLint, 0x8058)
                          .I32(kTypeGLsizei, 2).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 2).I32(kTypeGLint, 0)
                          .U32(kTypeGLenum, kRgba).U32(kTypeGLenum, kUnsignedByte)
                          .Image3D(0x900, {255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}));
        NearestFilters(gl, kTexture3D);
        ActiveTexture(gl, 0);
        auto frame = [&] {
            ActiveTexture(gl, 1).BindTexture(kTexture2DArray, 31);
            ActiveTexture(gl, 2).BindTexture(kTexture3D, 32);
            // Unit 0 is made active again because the later 2D texel write goes to whatever the
            // active unit has bound, which there is texture 30.
            ActiveTexture(gl, 0);
            DrawQuad(gl);
            swap();
        };
        frame();
        frame();
        // Turns the second texel of texture 30 from blue to green and leaves the red one. Frame 4
        // writes nothing, so it too has to show this change.
        TexSubImage2D(gl, 1, 1, {0, 255, 0, 255});
        ActiveTexture(gl, 2).BindTexture(kTexture3D, 32);
        // Column 0 of slice 1 goes from red to blue. Unit 2 was selected just before, because this
        // write also goes through the active unit.
        TexSubImage3D(gl, kTexture3D, 0, 1, 1, 1, {0, 0, 255, 255});
        ActiveTexture(gl, 0);
        frame();
        frame();
    },
    // Rows count from the top.
    {{1, 8, 36, {255, 0, 0, 255}}, {1, 24, 36, {0, 0, 255, 255}}, {1, 40, 36, {0, 255, 255, 255}},
     {1, 56, 36, {255, 0, 255, 255}}, {1, 8, 12, {255, 0, 0, 255}}, {1, 56, 12, {0, 255, 0, 255}},
     {3, 24, 36, {0, 255, 0, 255}}, {3, 8, 12, {0, 0, 255, 255}}},
};

Es2Calls& BindBufferBase(Es2Calls& gl, u32 target, u32 index, u32 buffer)
{
    return gl.Call(5179, gl.Fields().U32(kTypeGLenum, target).U32(kTypeGLuint, index).U32(kTypeGLuint, buffer));
}

Es2Calls& UniformBlockBinding(Es2Calls& gl, u32 block, u32 binding)
{
    return gl.Call(5210, gl.Fields().U32(kTypeGLuint, 3).U32(kTypeGLuint, block).U32(kTypeGLuint, binding));
}

// Blocks A (index 0) and B (1) on binding points 2 and 5 from frame 1;
// frame 3 moves B to point 2, frame 4 links again (both blocks back on
// point 0).
const Es3Scene kUniformBlockBindings = {
    "UniformBlockBindings", 4,
    [](EglRecords&, Es2Calls& gl, const std::function<void()>& swap) {
        Program(gl, "layout(std140) uniform A { vec4 a; };\nlayout(std140) uniform B { vec4 b; };",
                "colour = a + b;");
        gl.Viewport(0, 0, kWidth, kHeight);
        QuadBuffer(gl);
        gl.Names(2050, 3, {20, 21, 22});
        gl.BindBuffer(kUniformBuffer, 20).BufferData(kUniformBuffer, 16, 0x300, Colour(1, 0, 0, 1));
        // Alpha is 0 here because the shader adds the two blocks: red with alpha 1 plus this gives
        // {255, 0, 255, 255}.
        gl.BindBuffer(kUniformBuffer, 21).BufferData(kUniformBuffer, 16, 0x310, Colour(0, 0, 1, 0));
        gl.BindBuffer(kUniformBuffer, 22).BufferData(kUniformBuffer, 16, 0x320, Colour(0, 0.5f, 0, 0.5f));
        BindBufferBase(gl, kUniformBuffer, 2, 20);
        BindBufferBase(gl, kUniformBuffer, 5, 21);
        // No block reads point 0 until frame 4. Buffer 22 holds half green and half alpha, so both
        // blocks reading it add up to opaque green.
        BindBufferBase(gl, kUniformBuffer, 0, 22);
        UniformBlockBinding(gl, 0, 2);
        UniformBlockBinding(gl, 1, 5);
        DrawQuad(gl);
        swap();
        DrawQuad(gl);
        swap();
        // Both blocks now read buffer 20. The sum is (2, 0, 0, 2), which is clamped to opaque red
        // on writing.
        UniformBlockBinding(gl, 1, 2);
        DrawQuad(gl);
        swap();
        // Linking sets every block binding back to 0, and as program 3 is in use the new link
        // takes effect at once. The bindings made earlier must not be put back after this when
        // frame 4 is sought.
        gl.LinkProgram(3);
        DrawQuad(gl);
        swap();
    },
    {{1, 32, 24, {255, 0, 255, 255}}, {3, 32, 24, {255, 0, 0, 255}}, {4, 32, 24, {0, 255, 0, 255}}},
};

Es2Calls& VertexAttribI4ui(Es2Calls& gl, u32 index, u32 x, u32 y, u32 z, u32 w)
{
    return gl.Call(5186, gl.Fields()
                             .U32(kTypeGLuint, index).U32(kTypeGLuint, x).U32(kTypeGLuint, y).U32(kTypeGLuint, z)
                             .U32(kTypeGLuint, w));
}

Es2Calls& VertexAttribDivisor(Es2Calls& gl, u32 index, u32 divisor)
{
    return gl.Call(5232, gl.Fields().U32(kTypeGLuint, index).U32(kTypeGLuint, divisor));
}

// Two instances of a left-half quad, moved by a per-instance offset
// (divisor 1); red from an integer array, green and blue from a
// glVertexAttribI4ui value. Frame 3 sets another value, frame 4 makes the
// offset per vertex (the quad then fills the window).
const Es3Scene kInstancedAndIntegerAttributes = {
    "InstancedAndIntegerAttributes", 4,
    [](EglRecords&, Es2Calls& gl, const std::function<void()>& swap) {
        // Integers can't be interpolated, so the outputs and the matching inputs are flat. Of the
        // four tone values only y and z reach the colour.
        Program(gl, "", "colour = vec4(float(vid) / 255.0, float(vtone.y) / 255.0, float(vtone.z) / 255.0, 1.0);",
                "#version 300 es\n"
                "layout(location = 0) in vec2 pos;\n"
                "layout(location = 1) in vec2 offset;\n"
                "layout(location = 2) in int id;\n"
                "layout(location = 3) in uvec4 tone;\n"
                "flat out int vid;\n"
                "flat out uvec4 vtone;\n"
                "void main() { vid = id; vtone = tone; gl_Position = vec4(pos + offset, 0.0, 1.0); }\n",
                "flat in int vid;\nflat in uvec4 vtone;");
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.Names(2050, 3, {50, 51, 52}).BindBuffer(kArrayBuffer, 50);
        gl.BufferData(kArrayBuffer, 32, 0x100, ToBytes(std::vector<float>{-1, -1, 0, -1, -1, 1, 0, 1}));
        gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
        // Four offsets although two instances use only the first two. With divisor 0 each vertex
        // takes its own: (0, -1) + (1, 0) gives (1, -1), and likewise at the top, so the left-half
        // quad stretches over the whole window.
        gl.BindBuffer(kArrayBuffer, 51).BufferData(kArrayBuffer, 32, 0x200, ToBytes(std::vector<float>{0, 0, 1, 0, 0, 0, 1, 0}));
        gl.VertexAttribPointer(1, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(1);
        VertexAttribDivisor(gl, 1, 1);
        gl.BindBuffer(kArrayBuffer, 52).BufferData(kArrayBuffer, 16, 0x300, ToBytes(std::vector<i32>{200, 200, 200, 200}));
        // The integer pointer call keeps the values as integers for the shader's `int` input. One
        // 32-bit value for each vertex, tightly packed; 200 becomes red 200 of 255.
        gl.Call(5182, gl.Fields()
                          .U32(kTypeGLuint, 2).I32(kTypeGLint, 1).U32(kTypeGLenum, 0x1404).I32(kTypeGLsizei, 0)
                          .Pointer(0));
        // Attribute 3 is never enabled, so its constant value applies to all vertices. Unbinding
        // the array buffer doesn't disturb attributes 0 to 2, as each took its buffer when its
        // pointer was set.
        gl.EnableVertexAttribArray(2).BindBuffer(kArrayBuffer, 0);
        VertexAttribI4ui(gl, 3, 0, 0, 255, 0);
        auto frame = [&] {
            gl.Clear(kColorBufferBit);
            gl.Call(5211, gl.Fields()
                              .U32(kTypeGLenum, kTriangleStrip).I32(kTypeGLint, 0).I32(kTypeGLsizei, 4)
                              .I32(kTypeGLsizei, 2));
            swap();
        };
        frame();
        frame();
        // Green becomes 128 and blue 0. This value is context state and belongs to no buffer, so a
        // seek to frame 4 has to carry it over separately.
        VertexAttribI4ui(gl, 3, 0, 128, 0, 0);
        frame();
        // Changes only how attribute 1 advances; its buffer and pointer stay as they were.
        VertexAttribDivisor(gl, 1, 0);
        frame();
    },
    {{1, 16, 24, {200, 0, 255, 255}}, {1, 48, 24, {200, 0, 255, 255}}, {3, 48, 24, {200, 128, 0, 255}}},
};

Es2Calls& Uniform2ui(Es2Calls& gl, i32 location, u32 x, u32 y)
{
    return gl.Call(5192, gl.Fields().I32(kTypeGLint, location).U32(kTypeGLuint, x).U32(kTypeGLuint, y));
}

// mat2x3 "m" set transposed: row 1, column 0 is the third value.
Es2Calls& Matrix2x3(Es2Calls& gl, float m01)
{
    // With the transpose flag the six values are read as three rows of two, so m01 lands in column
    // 0, row 1, which is what (m * vec2(1, 0)).y picks. Without the flag it would land in row 2,
    // and green would be 0.
    return gl.Call(5160, gl.Fields()
                             .I32(kTypeGLint, 2).I32(kTypeGLsizei, 1).U32(kTypeGLboolean, 1)
                             .ArrayF32(kTypeGLfloat, 0xA00, {0, 0, m01, 0, 0, 0}));
}

// Red from a uvec2, green from a transposed mat2x3, blue from the second
// element of a uint array, all set in frame 1; frame 3 sets the first two
// again.
const Es3Scene kUnsignedAndNonSquareUniforms = {
    "UnsignedAndNonSquareUniforms", 4,
    [](EglRecords&, Es2Calls& gl, const std::function<void()>& swap) {
        Program(gl, "uniform uvec2 tone;\nuniform mat2x3 m;\nuniform uint levels[2];",
                "colour = vec4(float(tone.x) / 255.0, (m * vec2(1.0, 0.0)).y, float(levels[1]) / 255.0, 1.0);");
        // These locations are the numbers the uniform calls below pass; "levels" stands at 4, and
        // its two elements are set together from there.
        gl.Location(2077, 1, 3, "tone").Location(2077, 2, 3, "m").Location(2077, 4, 3, "levels");
        gl.Viewport(0, 0, kWidth, kHeight);
        QuadBuffer(gl);
        // The 7 is not shown, just as the 9 in the array below is not: only tone.x and levels[1]
        // reach the colour.
        Uniform2ui(gl, 1, 255, 7);
        Matrix2x3(gl, 0.5f);
        gl.Call(5195, gl.Fields().I32(kTypeGLint, 4).I32(kTypeGLsizei, 2).ArrayU32(kTypeGLuint, 0xB00, {9, 128}));
        DrawQuad(gl);
        swap();
        DrawQuad(gl);
        swap();
        // The array is left alone, so from frame 3 on red and green come from this frame while
        // blue, 128, is still the value set in frame 1.
        Uniform2ui(gl, 1, 64, 0);
        Matrix2x3(gl, 1.0f);
        DrawQuad(gl);
        swap();
        DrawQuad(gl);
        swap();
    },
    {{1, 32, 24, {255, 128, 128, 255}}, {3, 32, 24, {64, 255, 128, 255}}},
};

Es2Calls& Cap(Es2Calls& gl, bool enable, u32 cap) { return gl.Call(enable ? 2043 : 2039, gl.Fields().U32(kTypeGLenum, cap)); }

std::vector<u8> Filled(const std::vector<u8>& texel, size_t texels)
{
    std::vector<u8> bytes;
    for (size_t i = 0; i < texels; ++i)
        bytes.insert(bytes.end(), texel.begin(), texel.end());
    return bytes;
}

// Framebuffer 41 with a red and a blue texture attached, read from its
// second since frame 1 and blitted over the window in every frame; then a
// green quad over the right half. Frame 3 enables rasterizer discard, so
// its quad and frame 4's are not drawn; frame 5 disables it and enables
// primitive restart, which frame 6 draws with. A pack word is set in frame 1.
const Es3Scene kContextState = {
    "ContextState", 6,
    [](EglRecords&, Es2Calls& gl, const std::function<void()>& swap) {
        const u32 kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9, kAttachment1 = 0x8CE1;
        Program(gl, "", "colour = vec4(0.0, 1.0, 0.0, 1.0);");
        QuadBuffer(gl);
        gl.Names(2052, 1, {41}).BindFramebuffer(41);
        gl.Names(2054, 2, {42, 43});
        const std::vector<u8> texels[2] = {Filled({255, 0, 0, 255}, kWidth * kHeight),
                                           Filled({0, 0, 255, 255}, kWidth * kHeight)};
        // Attaches 42 to colour attachment 0 and 43 to attachment 1. Each image takes 64 x 48 x 4
        // = 12288 bytes, so recorded addresses 0x10000 apart don't overlap.
        for (u32 k = 0; k < 2; ++k) {
            gl.BindTexture(kTexture2D, 42 + k);
            gl.TexImage2D(kTexture2D, kWidth, kHeight, kRgba, kUnsignedByte, 0x10000 * (k + 1), texels[k]);
            gl.Call(2048, gl.Fields()
                              .U32(kTypeGLenum, kFramebuffer).U32(kTypeGLenum, 0x8CE0 + k)
                              .U32(kTypeGLenum, kTexture2D).U32(kTypeGLuint, 42 + k).I32(kTypeGLint, 0));
        }
        // The read buffer belongs to framebuffer 41, which is bound at this point. It would
        // otherwise be attachment 0, and the blits would show red in place of blue.
        gl.Call(5143, gl.Fields().U32(kTypeGLenum, kAttachment1));
        // Affects pixel reads, not drawing. At 16 pixels a row it would make the 64-pixel rows of
        // a window read overlap, so reading a frame back has to set it aside.
        gl.Call(2091, gl.Fields().U32(kTypeGLenum, 0x0D02).I32(kTypeGLint, 16));  // GL_PACK_ROW_LENGTH
        auto frame = [&](bool drawQuad) {
            gl.Bind(2005, kReadFramebuffer, 41).Bind(2005, kDrawFramebuffer, 0);
            // Copies the whole 64 x 48 image one to one, so each frame starts from full blue and
            // needs no clear. The green quad has to come after it.
            gl.Call(5166, gl.Fields()
                              .I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLint, kWidth).I32(kTypeGLint, kHeight)
                              .I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLint, kWidth)
                              .I32(kTypeGLint, kHeight).U32(kTypeGLbitfield, kColorBufferBit)
                              .U32(kTypeGLenum, kNearest));
            // The quad fills whatever the viewport is, so halving the viewport keeps it in columns
            // 32 to 63.
            gl.Viewport(kWidth / 2, 0, kWidth / 2, kHeight);
            if (drawQuad)
                gl.DrawArrays(kTriangleStrip, 0, 4);
            gl.Viewport(0, 0, kWidth, kHeight);
            swap();
        };
        frame(false);
        frame(false);
        Cap(gl, true, 0x8C89);
        frame(true);
        // Discard was enabled before frame 3 and is not set again. If a seek lost it, column 48
        // would be green here and not blue.
        frame(true);
        Cap(gl, false, 0x8C89);
        // Primitive restart acts on indexed draws only, so the glDrawArrays quad of frame 6 still
        // comes out whole.
        Cap(gl, true, 0x8D69);
        frame(false);
        frame(true);
    },
    {{1, 16, 24, {0, 0, 255, 255}}, {1, 48, 24, {0, 0, 255, 255}}, {4, 48, 24, {0, 0, 255, 255}},
     {6, 16, 24, {0, 0, 255, 255}}, {6, 48, 24, {0, 255, 0, 255}}},
};

Es2Calls& EndTransformFeedback(Es2Calls& gl, const std::vector<float>& captured)
{
    // The captured vertices travel with the call that ends the feedback, as a block of eight
    // floats, 32 bytes, the size buffer 60 is given.
    return gl.Call(5177, gl.Fields().Block(0xE00, ToBytes(captured)));
}

const std::vector<float> kRightHalf = {0, -1, 1, -1, 0, 1, 1, 1};
const std::vector<float> kTopHalf = {-1, 0, 1, 0, -1, 1, 1, 1};

// Buffer 60 on the transform-feedback point receives what each feedback
// captured, and is then drawn from: a feedback begun and ended in frame 1,
// one begun in frame 3 and ended (resumed across the swap) in frame 4.
const Es3Scene kTransformFeedback = {
    "TransformFeedback", 5,
    [](EglRecords&, Es2Calls& gl, const std::function<void()>& swap) {
        const u32 kTransformFeedbackBuffer = 0x8C8E;
        Program(gl, "", "colour = vec4(1.0, 1.0, 0.0, 1.0);");
        gl.Viewport(0, 0, kWidth, kHeight);
        QuadBuffer(gl);
        gl.Names(2050, 1, {60});
        // Binds buffer 60 to feedback point 0 and to the general feedback target as well, which
        // lets the next call allocate its 32 bytes.
        BindBufferBase(gl, kTransformFeedbackBuffer, 0, 60);
        gl.BufferData(kTransformFeedbackBuffer, 32, 0, {}, kDynamicDraw);
        // The attribute keeps the buffer that was bound when its pointer was set, so changing the
        // source takes both calls, in this order.
        auto drawFrom = [&](u32 buffer) {
            gl.BindBuffer(kArrayBuffer, buffer).VertexAttribPointer(0, 2, kFloat, 0, 0, 0);
            DrawQuad(gl);
        };
        gl.Call(5176, gl.Fields().U32(kTypeGLenum, kTriangles));
        // Drawn from buffer 50, which fills the window; buffer 60 has no vertices yet.
        drawFrom(50);
        EndTransformFeedback(gl, kRightHalf);
        swap();
        drawFrom(60);
        swap();
        gl.Call(5176, gl.Fields().U32(kTypeGLenum, kTriangles));
        // Paused before the draw, so that the draw may read from buffer 60 and adds nothing to the
        // capture. The feedback stays open across the swap.
        gl.Call(5237, gl.Fields());
        // The second feedback has not ended yet, so buffer 60 still gives the right half.
        drawFrom(60);
        swap();
        gl.Call(5238, gl.Fields());
        // Puts the top half into buffer 60 before frame 4 draws from it. The feedback was begun in
        // frame 3, so seeking frame 4 has to rebuild one that is open and paused.
        EndTransformFeedback(gl, kTopHalf);
        drawFrom(60);
        swap();
        drawFrom(60);
        swap();
    },
    {{1, 8, 24, {255, 255, 0, 255}}, {2, 8, 24, {0, 0, 0, 0}}, {2, 56, 24, {255, 255, 0, 255}},
     {4, 32, 40, {0, 0, 0, 0}}, {5, 32, 8, {255, 255, 0, 255}}},
};

// Layer 1 of array texture 31 (no pixels) drawn through framebuffer 41 in
// frame 1 by clears, yellow with a red left half, shown by a blit to the
// window's bottom left quarter; frame 3 clears part of it cyan and writes a
// green texel by glTexSubImage3D.
const Es3Scene kLayerTargets = {
    "LayerTargets", 4,
    [](EglRecords&, Es2Calls& gl, const std::function<void()>& swap) {
        const i32 size = 16;
        const u32 scissorTest = 0x0C11;
        gl.Names(2054, 1, {31}).BindTexture(kTexture2DArray, 31);
        // Allocates two 16 x 16 layers with no texels given, so what layer 1 shows can come only
        // from the clears and the later texel write.
        gl.Call(5145, gl.Fields()
                          .U32(kTypeGLenum, kTexture2DArray).I32(kTypeGLint, 0).I32(kTypeGLint, kRgba8)
                          .I32(kTypeGLsizei, size).I32(kTypeGLsizei, size).I32(kTypeGLsizei, 2).I32(kTypeGLint, 0)
                          .U32(kTypeGLenum, kRgba).U32(kTypeGLenum, kUnsignedByte).Image3D(0, {}));
        NearestFilters(gl, kTexture2DArray);
        gl.Names(2052, 1, {41}).BindFramebuffer(41);
        // Attaches layer 1 at level 0; everything drawn while framebuffer 41 is bound goes there
        // and not to layer 0.
        gl.Call(5168, gl.Fields()
                          .U32(kTypeGLenum, kFramebuffer).U32(kTypeGLenum, 0x8CE0).U32(kTypeGLuint, 31)
                          .I32(kTypeGLint, 0).I32(kTypeGLint, 1));
        // A clear ignores the viewport but obeys the scissor box, so the box is what limits it.
        // The scissor test goes off again at the end, or the window clear and the blit in `show`
        // would be cut to the box as well.
        auto scissoredClear = [&](i32 x, i32 y, i32 w, i32 h, float r, float g, float b) {
            gl.Call(2043, gl.Fields().U32(kTypeGLenum, scissorTest));
            gl.Call(2097, gl.Fields().I32(kTypeGLint, x).I32(kTypeGLint, y).I32(kTypeGLsizei, w).I32(kTypeGLsizei, h));
            gl.ClearColor(r, g, b, 1.0f).Clear(kColorBufferBit).Call(2039, gl.Fields().U32(kTypeGLenum, scissorTest));
        };
        auto show = [&] {
            gl.Bind(2005, 0x8CA8, 41).Bind(2005, 0x8CA9, 0);  // GL_READ_FRAMEBUFFER, GL_DRAW_FRAMEBUFFER
            gl.Viewport(0, 0, kWidth, kHeight).ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit);
            // Stretches the 16 x 16 layer over 32 x 24 pixels at the window's lower left; the rest
            // keeps the blue clear.
            gl.Call(5166, gl.Fields()
                              .I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLint, size).I32(kTypeGLint, size)
                              .I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLint, kWidth / 2)
                              .I32(kTypeGLint, kHeight / 2).U32(kTypeGLbitfield, kColorBufferBit)
                              .U32(kTypeGLenum, kNearest));
            swap();
        };
        gl.Viewport(0, 0, size, size).ClearColor(1.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit);
        // Must follow the yellow clear, which would otherwise cover it. Columns 0 to 7 turn red
        // and 8 to 15 stay yellow.
        scissoredClear(0, 0, size / 2, size, 1.0f, 0.0f, 0.0f);
        show();
        show();
        // `show` left the window as the draw framebuffer, so without this the next clear would
        // miss the layer.
        gl.BindFramebuffer(41);
        // Covers columns 8 to 15 of rows 0 to 7, the lower right quarter of the layer. The yellow
        // above it and the red beside it have to survive from frame 1, so a seek can't rebuild the
        // layer from frame 3 alone.
        scissoredClear(size / 2, 0, size / 2, size / 2, 0.0f, 1.0f, 1.0f);
        // One texel at column 0, row 0 of layer 1. It is written through the texture, yet the blit
        // shows it, because the framebuffer reads the same storage.
        TexSubImage3D(gl, kTexture2DArray, 0, 1, 1, 1, {0, 255, 0, 255});
        show();
        show();
    },
    // Rows count from the top; texels are 2x2 pixels.
    {{1, 4, 40, {255, 0, 0, 255}}, {1, 24, 40, {255, 255, 0, 255}}, {1, 48, 10, {0, 0, 255, 255}},
     {2, 4, 40, {255, 0, 0, 255}}, {3, 24, 40, {0, 255, 255, 255}}, {3, 0, 47, {0, 255, 0, 255}},
     {3, 24, 26, {255, 255, 0, 255}}, {4, 24, 40, {0, 255, 255, 255}}},
};

class Es3SeekRun : public ::testing::TestWithParam<Es3Scene>
{
};

// The full playback, each frame sought alone, and random frames.
TEST_P(Es3SeekRun, MesaDrawsEverySoughtAndRandomFrameAsTheFullPlaybackDrewIt)
{
    GX_START_XVFB(xvfb);
    const Es3Scene& scene = GetParam();
    TempDir dir;
    const std::string trace = dir.File("seek.trace");
    ASSERT_TRUE(WriteScene(scene).WriteFile(trace));
    // The reference for all comparisons below. It is played once, from the same trace file the
    // seeks use.
    const MesaRun full = PlayFileOnMesa(trace, {}, *xvfb);
    ASSERT_TRUE(full.result.Succeeded()) << full.result.Describe();
    ASSERT_EQ(static_cast<size_t>(scene.frames), full.frames.size()) << full.result.Describe();
    // Done before any seek: a playback that is wrong in itself would otherwise agree with seeks
    // that are wrong in the same way.
    ExpectProbes(full.frames, scene.probes);
    // Each frame gets a player process of its own, so no state can leak from one seek to the next,
    // and the one frame it captures has to be the one asked for.
    for (int n = 1; n <= scene.frames; ++n) {
        SCOPED_TRACE("--frame=" + std::to_string(n));
        MesaRun sought = PlayFileOnMesa(trace, {"--frame=" + std::to_string(n)}, *xvfb);
        ExpectCleanSeek(sought.result);
        ASSERT_EQ(1u, sought.frames.size()) << sought.result.Describe();
        ExpectSameFrame(full.frames[static_cast<size_t>(n - 1)], sought.frames[0], n);
    }
    // Compared with the same full playback, so a frame's picture may not depend on which frames
    // were shown before it.
    ExpectRandomSeekAsPlayed(trace, *xvfb, full, scene.frames, 10);
}

// Has to stay below the scene definitions: objects in one source file are initialised from top to
// bottom, and the scenes are copied here. A new scene runs only once it is added to this list.
INSTANTIATE_TEST_SUITE_P(Scenes, Es3SeekRun, ::testing::Values(kBufferTargets, kSamplers, kImmutableTextures, kUniformBlockBindings,
                                           kInstancedAndIntegerAttributes, kUnsignedAndNonSquareUniforms,
                                           kContextState, kTransformFeedback, kLayerTargets),
                         [](const ::testing::TestParamInfo<Es3Scene>& info) { return info.param.name; });

}  // namespace
