// Frame seeking on Mesa under Xvfb of ES2 and ES3 scenes whose state carries
// from frame to frame: every way of seeking draws each frame as the full
// playback drew it. One scene per kind of carried state; each draws something
// only when that state comes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gles2/Es2MesaRun.h"
#include "gles2/Es2TraceCalls.h"
#include "gles2/SeekRunChecks.h"
#include "support/EglRecords.h"
#include "support/TestPaths.h"

namespace {

using namespace es2trace;

// Probes name pixels as plain numbers, such as (32, 24) for the middle of a 64 by 48 window, so a
// change of size here means new probe positions too.
const i32 kWidth = 64;
const i32 kHeight = 48;

// The corners stop short of the window edges: x = -0.8 falls at (-0.8 + 1) / 2 * 64 = 6.4 pixels,
// so a probe at column 1 sees the clear colour and not the triangle.
const std::vector<float> kTriangle = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
// Corners in triangle strip order: lower left, lower right, upper left, upper right. The scenes
// draw them with mode 0x0005, GL_TRIANGLE_STRIP, and four vertices.
const std::vector<float> kQuad = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};

// A trace of frames, written through the ES2 records and swapped by swap().
struct SceneWriter
{
    // The comma expression runs the EGL setup before the ES2 writer is made on the same trace, so
    // the setup calls come first in it. This needs egl declared ahead of gl, because members are
    // built in the order of their declaration.
    explicit SceneWriter(u32 version = 14) : egl(version), gl((egl.Setup(kWidth, kHeight), egl.Writer())) {}

    // The counter is raised before it is passed, so the first swap carries 1, which matches the
    // frame numbers counted from 1 in the probes.
    void Swap() { egl.SwapBuffers(1, 2, ++frames, kWidth, kHeight); }
    PayloadBuilder Fields() { return gl.Fields(); }
    SceneWriter& Es3(u16 id, const PayloadBuilder& fields)
    {
        // The fields go in exactly as given, while Ext() puts two more fields ahead of them. A
        // call written through the wrong one of the two gets a different payload layout.
        gl.Call(id, fields);
        return *this;
    }
    // An extension call recorded on ES2.
    SceneWriter& Ext(u16 id, const PayloadBuilder& fields)
    {
        PayloadBuilder p = egl.Writer().Payload();
        p.U32(kTypeGLenum, 0).U32(kTypeGLubyte, 2).Append(fields);
        egl.Writer().Call(id, p);
        return *this;
    }

    EglRecords egl;
    Es2Calls gl;
    u32 frames = 0;
};

// Program 13: positions from "aPos" at location 0, the colour from the
// generic attribute "aColor" at location 1.
Es2Calls& AttributeColourProgram(Es2Calls& c)
{
    // The attribute locations are bound before the link because a binding only takes effect when
    // the program is linked. The program is not put in use here; the caller does that.
    return c.CreateShader(11, kVertexShader)
        .ShaderSource(11, "attribute vec2 aPos;\n"
                          "attribute vec4 aColor;\n"
                          "varying vec4 vColor;\n"
                          "void main() { vColor = aColor; gl_Position = vec4(aPos, 0.0, 1.0); }\n")
        .CompileShader(11)
        .CreateShader(12, kFragmentShader)
        .ShaderSource(12, "precision mediump float;\n"
                          "varying vec4 vColor;\n"
                          "void main() { gl_FragColor = vColor; }\n")
        .CompileShader(12)
        .CreateProgram(13)
        .AttachShader(13, 11)
        .AttachShader(13, 12)
        .BindAttribLocation(13, 0, "aPos")
        .BindAttribLocation(13, 1, "aColor")
        .LinkProgram(13);
}

Es2Calls& VertexAttrib4f(Es2Calls& c, u32 index, float x, float y, float z, float w)
{
    // Sets the current value of a generic attribute, which a shader reads for as long as no array
    // is enabled at that index. It is context state: no program and no vertex array owns it.
    return c.Call(2139, c.Fields()
                            .U32(kTypeGLuint, index)
                            .F32(kTypeGLfloat, x)
                            .F32(kTypeGLfloat, y)
                            .F32(kTypeGLfloat, z)
                            .F32(kTypeGLfloat, w));
}

// The red triangle's buffer 21, bound to GL_ARRAY_BUFFER.
void TriangleBuffer(Es2Calls& gl)
{
    // 24 bytes are the six floats of kTriangle. The buffer is left bound, and callers rely on
    // that: the VertexAttribPointer call that follows reads its last argument 0 as an offset into
    // this buffer.
    gl.Names(2050, 1, {21}).BindBuffer(kArrayBuffer, 21).BufferData(kArrayBuffer, 24, 0x100, ToBytes(kTriangle));
}

// The buffer is bound under vertex array 0, then vertex array 5 is bound
// and takes its pointer from that binding: GL_ARRAY_BUFFER is the context's.
// `oes`: the vertex arrays of the extension instead of the ES3 calls.
TraceWriter ArrayBufferUnderAnotherVertexArray(bool oes)
{
    SceneWriter s;
    // The flat program starts with red, and the later Uniform4f at location 0 turns it green. The
    // colour therefore tells which frame's state a picture was drawn with.
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight);
    TriangleBuffer(s.gl);
    if (oes) {
        s.Ext(4009, s.Fields().I32(kTypeGLsizei, 1).ArrayU32(kTypeGLenum, 0x1000, {5}));
        s.Ext(4007, s.Fields().U32(kTypeGLuint, 5));
    } else {
        s.Es3(5173, s.Fields().I32(kTypeGLsizei, 1).ArrayU32(kTypeGLuint, 0x1000, {5}));
        s.Es3(5171, s.Fields().U32(kTypeGLuint, 5));
    }
    // The pointer call stores the buffer bound at this moment, 21, in vertex array 5. If the
    // binding had been lost with the switch of vertex arrays, the attribute would have no buffer
    // to read and no triangle would appear.
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    // Frame 2 sets nothing but the colour. The program, viewport, clear colour, vertex array and
    // its pointer all have to come from frame 1.
    s.gl.Uniform4f(0, 0.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    // Unbinding GL_ARRAY_BUFFER does not touch the buffer already stored in the vertex array, so
    // frame 3 still draws the green triangle. A seek to it has to bring back a pointer into buffer
    // 21 together with an empty array buffer binding.
    s.gl.BindBuffer(kArrayBuffer, 0).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    return s.egl.Writer();
}

// A generic value set while another program was in use is the one the
// drawing program reads.
TraceWriter GenericValueUnderAnotherProgram()
{
    SceneWriter s;
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight);
    AttributeColourProgram(s.gl).UseProgram(13);
    // Red is set while program 13 is in use, then green while program 3 is. Both write the same
    // context value, so the last one, green, is what program 13 reads. Values kept per program
    // would give red here.
    VertexAttrib4f(s.gl, 1, 1.0f, 0.0f, 0.0f, 1.0f);
    s.gl.UseProgram(3);
    VertexAttrib4f(s.gl, 1, 0.0f, 1.0f, 0.0f, 1.0f);
    s.gl.UseProgram(13);
    TriangleBuffer(s.gl);
    // Only index 0 gets an array. Index 1 must stay without one, or the shader would read the
    // array in place of the generic value under test.
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    s.gl.Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    return s.egl.Writer();
}

// A window viewport set in frame 1 only.
TraceWriter WindowViewport()
{
    SceneWriter s;
    // The viewport is the lower left quarter, 32 by 24 pixels, so the triangle's middle lies 12
    // rows above the bottom. The probe counts rows from the top and therefore looks at 48 - 1 - 12
    // = 35. The clear ignores the viewport and fills the whole window.
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth / 2, kHeight / 2);
    TriangleBuffer(s.gl);
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    // No viewport call here: drawn with the window's full size instead of frame 1's quarter, the
    // triangle would come out twice as wide and twice as high.
    s.gl.Uniform4f(0, 0.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    return s.egl.Writer();
}

// A client array set in frame 1 and drawn in every frame: `draw` writes
// the frame's draw call.
TraceWriter ClientArrayDrawnBy(u32 version, const std::function<void(SceneWriter&)>& draw)
{
    SceneWriter s(version);
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight);
    // No buffer is bound, so 0x3000 is an address in the recorded program's memory and not an
    // offset. The draw call written by the callback has to carry a block for that same address
    // with the vertices in it.
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0x3000).EnableVertexAttribArray(0);
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit);
    draw(s);
    s.Swap();
    s.gl.Uniform4f(0, 0.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit);
    // The pointer is not set again in frame 2. A seek has to keep the address from frame 1 and
    // join it with the vertices that come with this frame's draw.
    draw(s);
    s.Swap();
    return s.egl.Writer();
}

// Program 23: positions from "aPos" at location 0, the texture of unit 0
// (the sampler's default) sampled at the position mapped to 0..1. `shading`:
// the GLSL ES 3.00 program of a 2D array texture's layer 1.
Es2Calls& TexturedProgram(Es2Calls& c, bool arrayTexture = false)
{
    // The version directive has to be the very first line of a GLSL ES 3.00 source, so the string
    // starts with it. The mapping turns position -1 into 0 and 1 into 1, which stretches the
    // texture once over the quad.
    const char* vertex = arrayTexture ? "#version 300 es\n"
                                        "in vec2 aPos;\n"
                                        "out vec2 vUv;\n"
                                        "void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }\n"
                                      : "attribute vec2 aPos;\n"
                                        "varying vec2 vUv;\n"
                                        "void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }\n";
    // GLSL ES 3.00 gives sampler2DArray no default precision, so the array variant states one;
    // without it the shader does not compile. The third coordinate 1.0 selects layer 1.
    const char* fragment = arrayTexture ? "#version 300 es\n"
                                          "precision mediump float;\n"
                                          "precision mediump sampler2DArray;\n"
                                          "uniform sampler2DArray uTex;\n"
                                          "in vec2 vUv;\n"
                                          "out vec4 colour;\n"
                                          "void main() { colour = texture(uTex, vec3(vUv, 1.0)); }\n"
                                        : "precision mediump float;\n"
                                          "uniform sampler2D uTex;\n"
                                          "varying vec2 vUv;\n"
                                          "void main() { gl_FragColor = texture2D(uTex, vUv); }\n";
    // Unlike AttributeColourProgram(), this leaves its program in use, so scenes can draw straight
    // after it.
    return c.CreateShader(21, kVertexShader)
        .ShaderSource(21, vertex)
        .CompileShader(21)
        .CreateShader(22, kFragmentShader)
        .ShaderSource(22, fragment)
        .CompileShader(22)
        .CreateProgram(23)
        .AttachShader(23, 21)
        .AttachShader(23, 22)
        .BindAttribLocation(23, 0, "aPos")
        .LinkProgram(23)
        .UseProgram(23);
}

// The window-filling quad from buffer 25, at location 0.
void QuadBuffer(Es2Calls& gl)
{
    // 32 bytes are the eight floats of kQuad. The pointer call has to follow the bind, since it
    // takes the buffer bound at that time.
    gl.Names(2050, 1, {25}).BindBuffer(kArrayBuffer, 25).BufferData(kArrayBuffer, 32, 0x180, ToBytes(kQuad));
    gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
}

Es2Calls& TexParameteri(Es2Calls& c, u32 target, u32 pname, u32 value)
{
    // The value is recorded with the GLenum type, which fits the filter names passed here.
    // Returning the writer lets Nearest() nest two of these calls.
    return c.Call(2109, c.Fields().U32(kTypeGLenum, target).U32(kTypeGLenum, pname).U32(kTypeGLenum, value));
}

Es2Calls& Nearest(Es2Calls& c, u32 target = kTexture2D)
{
    // Sets the minifying filter (0x2801) and then the magnifying one (0x2800) to GL_NEAREST. The
    // default minifying filter needs mipmaps, so a texture with level 0 alone would be incomplete
    // and would not sample its own texels.
    return TexParameteri(TexParameteri(c, target, 0x2801, 0x2600), target, 0x2800, 0x2600);
}

// glTexImage2D with an internal format of its own.
Es2Calls& TexImage2D(Es2Calls& c, u32 internalformat, i32 width, i32 height, u32 format, u32 type,
                     const std::vector<u8>& pixels, i32 alignment = 4)
{
    // Empty pixels are recorded as a null pointer, which allocates the level without filling it,
    // as SizedRenderTarget() needs. The alignment travels as the last field and has to agree with
    // the scene's PixelStorei call: RedPlane() passes 1 for both.
    return c.Call(2106, c.Fields()
                            .U32(kTypeGLenum, kTexture2D)
                            .I32(kTypeGLint, 0)
                            .U32(kTypeGLenum, internalformat)
                            .I32(kTypeGLsizei, width)
                            .I32(kTypeGLsizei, height)
                            .I32(kTypeGLint, 0)
                            .U32(kTypeGLenum, format)
                            .U32(kTypeGLenum, type)
                            .Image2D(pixels.empty() ? 0 : 0x5000, pixels)
                            .I32(kTypeGLint, alignment));
}

Es2Calls& TexSubImage2D(Es2Calls& c, i32 x, i32 y, i32 width, i32 height, const std::vector<u8>& pixels)
{
    // Updates level 0 with RGBA bytes only. Row length and skipped pixels are not fields of this
    // call: they come from the unpack state in force, which is what UnpackLayout() tests.
    return c.Call(2111, c.Fields()
                            .U32(kTypeGLenum, kTexture2D)
                            .I32(kTypeGLint, 0)
                            .I32(kTypeGLint, x)
                            .I32(kTypeGLint, y)
                            .I32(kTypeGLsizei, width)
                            .I32(kTypeGLsizei, height)
                            .U32(kTypeGLenum, kRgba)
                            .U32(kTypeGLenum, kUnsignedByte)
                            .Image2D(0x5800, pixels)
                            .I32(kTypeGLint, 4));
}

Es2Calls& PixelStorei(Es2Calls& c, u32 pname, i32 value)
{
    return c.Call(2091, c.Fields().U32(kTypeGLenum, pname).I32(kTypeGLint, value));
}

std::vector<u8> Texels(size_t count, const std::vector<u8>& texel)
{
    // Repeats one texel count times: 64 green texels of 4 bytes give the 256 bytes of an 8 by 8
    // image.
    std::vector<u8> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.insert(bytes.end(), texel.begin(), texel.end());
    return bytes;
}

const std::vector<u8> kGreenTexel = {0, 255, 0, 255};
const std::vector<u8> kRedTexel = {255, 0, 0, 255};

// An 8x8 green texture drawn into a 4x4 viewport with a mipmap filter: only
// the generated levels give it colour.
TraceWriter GeneratedMipmaps()
{
    SceneWriter s;
    TexturedProgram(s.gl);
    QuadBuffer(s.gl);
    s.gl.Names(2054, 1, {31}).BindTexture(kTexture2D, 31);
    s.gl.TexImage2D(kTexture2D, 8, 8, kRgba, kUnsignedByte, 0x5000, Texels(64, kGreenTexel));
    // Makes the smaller levels from level 0, so it has to follow the upload.
    s.gl.Call(2051, s.Fields().U32(kTypeGLenum, kTexture2D));
    // Drawing 8 texels across 4 pixels halves the size, which selects level 1. That level exists
    // only through the generate call; without it the texture is incomplete and the quad is not
    // green.
    TexParameteri(s.gl, kTexture2D, 0x2801, 0x2700);  // GL_NEAREST_MIPMAP_NEAREST
    s.gl.Viewport(0, 0, 4, 4).ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit);
    s.gl.DrawArrays(0x0005, 0, 4);
    s.Swap();
    // The new clear colour keeps the two parts of the frame apart: red in the middle of the window
    // shows this frame's clear, and green in the lower left corner shows the texture of frame 1.
    s.gl.ClearColor(1.0f, 0.0f, 0.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(0x0005, 0, 4);
    s.Swap();
    return s.egl.Writer();
}

// A framebuffer object's texture of a sized internal format, drawn into in
// every frame and then drawn over the window.
TraceWriter SizedRenderTarget()
{
    SceneWriter s;
    TexturedProgram(s.gl);
    QuadBuffer(s.gl);
    s.gl.Names(2052, 1, {41}).BindFramebuffer(41);
    s.gl.Names(2054, 1, {42}).BindTexture(kTexture2D, 42);
    // No pixels are given, so the texture's content comes only from the clears made through the
    // framebuffer. Format and type have to suit the sized internal format, or the driver refuses
    // the call and nothing can be attached.
    TexImage2D(s.gl, 0x8059, 16, 16, kRgba, 0x8368, {});  // GL_RGB10_A2, GL_UNSIGNED_INT_2_10_10_10_REV
    Nearest(s.gl);
    s.gl.Call(2048, s.Fields()
                        .U32(kTypeGLenum, kFramebuffer)
                        .U32(kTypeGLenum, 0x8CE0)
                        .U32(kTypeGLenum, kTexture2D)
                        .U32(kTypeGLuint, 42)
                        .I32(kTypeGLint, 0));
    // The clear needs no viewport, as it fills the whole 16 by 16 attachment. The window's
    // framebuffer is bound again before the draw, because a texture must not be sampled while it
    // is being drawn into.
    s.gl.ClearColor(1.0f, 0.0f, 0.0f, 1.0f).Clear(kColorBufferBit).BindFramebuffer(0);
    s.gl.Viewport(0, 0, kWidth, kHeight).DrawArrays(0x0005, 0, 4);
    s.Swap();
    // Frame 2 relies on the texture, its attachment and its binding from frame 1. Green in the
    // window shows that the clear reached the texture; red would be the content left from frame 1.
    s.gl.BindFramebuffer(41).ClearColor(0.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit).BindFramebuffer(0);
    s.gl.DrawArrays(0x0005, 0, 4);
    s.Swap();
    return s.egl.Writer();
}

// A 2x2 GL_R8 plane of GL_RED pixels, rows unpadded.
TraceWriter RedPlane()
{
    SceneWriter s;
    TexturedProgram(s.gl);
    QuadBuffer(s.gl);
    s.gl.Names(2054, 1, {31}).BindTexture(kTexture2D, 31);
    PixelStorei(s.gl, 0x0CF5, 1);  // GL_UNPACK_ALIGNMENT
    // Each row has two bytes. At the default alignment of 4 the first row would be padded to 4,
    // and the upload would read 4 + 2 = 6 bytes where only four are recorded. A GL_RED texel
    // samples as (r, 0, 0, 1), so 255 shows as opaque red.
    TexImage2D(s.gl, 0x8229, 2, 2, 0x1903, kUnsignedByte, {255, 255, 255, 255}, 1);
    Nearest(s.gl);
    s.gl.Viewport(0, 0, kWidth, kHeight).DrawArrays(0x0005, 0, 4);
    s.Swap();
    s.gl.DrawArrays(0x0005, 0, 4);
    s.Swap();
    return s.egl.Writer();
}

// Pixels placed by GL_UNPACK_ROW_LENGTH and GL_UNPACK_SKIP_PIXELS, which
// stay set for frame 2's update.
TraceWriter UnpackLayout()
{
    SceneWriter s;
    TexturedProgram(s.gl);
    QuadBuffer(s.gl);
    s.gl.Names(2054, 1, {31}).BindTexture(kTexture2D, 31);
    PixelStorei(s.gl, 0x0CF2, 3);  // GL_UNPACK_ROW_LENGTH
    PixelStorei(s.gl, 0x0CF4, 1);  // GL_UNPACK_SKIP_PIXELS
    const std::vector<u8> junk = {9, 9, 9, 9};
    // Six texels in two rows of three: junk, red, red, junk, red, red. With a row length of 3 and
    // one pixel skipped, the 2 by 2 upload reads texels 1 and 2, then 4 and 5, all red. Any other
    // layout brings junk into the picture.
    std::vector<u8> rows = junk;
    for (const std::vector<u8>& texel : {kRedTexel, kRedTexel, junk, kRedTexel, kRedTexel})
        rows.insert(rows.end(), texel.begin(), texel.end());
    s.gl.TexImage2D(kTexture2D, 2, 2, kRgba, kUnsignedByte, 0x5000, rows);
    Nearest(s.gl);
    s.gl.Viewport(0, 0, kWidth, kHeight).DrawArrays(0x0005, 0, 4);
    s.Swap();
    // The update is one texel, but the skip of one pixel still applies, so a junk texel precedes
    // the green one. If a seek lost the skip, the junk would land in the lower left quarter.
    std::vector<u8> one = junk;
    one.insert(one.end(), kGreenTexel.begin(), kGreenTexel.end());
    TexSubImage2D(s.gl, 0, 0, 1, 1, one);
    s.gl.DrawArrays(0x0005, 0, 4);
    s.Swap();
    // Frame 3 changes nothing. Its texture is the upload of frame 1 with the update of frame 2 on
    // top, so both have to come back.
    s.gl.DrawArrays(0x0005, 0, 4);
    s.Swap();
    return s.egl.Writer();
}

// Layer 1 of a 2D array texture, bound in frame 1 again after another one
// was made.
TraceWriter ArrayTextureLayer()
{
    SceneWriter s;
    TexturedProgram(s.gl, true);
    QuadBuffer(s.gl);
    const u32 kTexture2DArray = 0x8C1A;
    auto arrayTexture = [&](u32 name, const std::vector<u8>& layer1) {
        s.gl.Names(2054, 1, {name}).BindTexture(kTexture2DArray, name);
        // Layer 0 is red and comes first in memory, four texels for its 2 by 2 image, followed by
        // the layer that the shader samples.
        std::vector<u8> layers = Texels(4, kRedTexel);
        layers.insert(layers.end(), layer1.begin(), layer1.end());
        s.Es3(5145, s.Fields()
                        .U32(kTypeGLenum, kTexture2DArray)
                        .I32(kTypeGLint, 0)
                        .I32(kTypeGLint, static_cast<i32>(kRgba))
                        .I32(kTypeGLsizei, 2)
                        .I32(kTypeGLsizei, 2)
                        .I32(kTypeGLsizei, 2)
                        .I32(kTypeGLint, 0)
                        .U32(kTypeGLenum, kRgba)
                        .U32(kTypeGLenum, kUnsignedByte)
                        .Image3D(0x5000, layers));
        Nearest(s.gl, kTexture2DArray);
    };
    arrayTexture(51, Texels(4, kGreenTexel));
    arrayTexture(52, Texels(4, kRedTexel));
    // Texture 52 was bound last and is red in both layers, while 51 has the green layer 1. Green
    // therefore shows that the binding came back as it was at the draw and not as the last texture
    // made left it.
    s.gl.BindTexture(kTexture2DArray, 51).Viewport(0, 0, kWidth, kHeight).DrawArrays(0x0005, 0, 4);
    s.Swap();
    s.gl.DrawArrays(0x0005, 0, 4);
    s.Swap();
    return s.egl.Writer();
}

// A triangle drawn into a 4-sample renderbuffer and resolved into the
// window: its edges show the samples.
TraceWriter MultisampledRenderbuffer()
{
    SceneWriter s;
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight);
    TriangleBuffer(s.gl);
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    s.gl.Names(2053, 1, {61}).BindRenderbuffer(61);
    // The storage has the window's size because a resolving blit cannot scale: source and
    // destination rectangles have to be the same.
    s.Es3(5167, s.Fields()
                    .U32(kTypeGLenum, kRenderbuffer)
                    .I32(kTypeGLsizei, 4)
                    .U32(kTypeGLenum, 0x8058)  // GL_RGBA8
                    .I32(kTypeGLsizei, kWidth)
                    .I32(kTypeGLsizei, kHeight));
    s.gl.Names(2052, 1, {62}).BindFramebuffer(62);
    s.gl.Call(2047, s.Fields()
                        .U32(kTypeGLenum, kFramebuffer)
                        .U32(kTypeGLenum, 0x8CE0)
                        .U32(kTypeGLenum, kRenderbuffer)
                        .U32(kTypeGLuint, 61));
    auto drawAndResolve = [&] {
        s.gl.Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
        // Only the draw binding moves to the window. The read binding stays on framebuffer 62,
        // which BindFramebuffer(62) set along with the draw one, so the blit copies from the
        // samples to the window.
        s.gl.Bind(2005, 0x8CA9, 0);  // GL_DRAW_FRAMEBUFFER: the window
        s.Es3(5166, s.Fields()
                        .I32(kTypeGLint, 0)
                        .I32(kTypeGLint, 0)
                        .I32(kTypeGLint, kWidth)
                        .I32(kTypeGLint, kHeight)
                        .I32(kTypeGLint, 0)
                        .I32(kTypeGLint, 0)
                        .I32(kTypeGLint, kWidth)
                        .I32(kTypeGLint, kHeight)
                        .U32(kTypeGLbitfield, kColorBufferBit)
                        .U32(kTypeGLenum, 0x2600));
    };
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    drawAndResolve();
    s.Swap();
    // The resolve of frame 1 left the window as the draw target, so framebuffer 62 has to be bound
    // again before frame 2 clears and draws.
    s.gl.BindFramebuffer(62).Uniform4f(0, 0.0f, 1.0f, 0.0f, 1.0f);
    drawAndResolve();
    s.Swap();
    return s.egl.Writer();
}

// Frame 1 makes a fence, frame 2 another one and waits for and deletes both:
// sought, frame 2 has nothing of frame 1's fence to wait for.
TraceWriter FenceOfAnEarlierFrame()
{
    SceneWriter s;
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight);
    TriangleBuffer(s.gl);
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    auto fence = [&] { s.Es3(5213, s.Fields().U32(kTypeGLenum, 0x9117).U32(kTypeGLbitfield, 0)); };
    auto wait = [&](u32 handle) {
        // Flag 1 asks for a flush, so that the fence can be reached at all, and the timeout of
        // 1,000,000 nanoseconds limits the wait to 1 ms.
        s.Es3(5216, s.Fields().Pointer(handle).U32(kTypeGLbitfield, 1).U64(kTypeGLuint64, 1000000));
    };
    auto remove = [&](u32 handle) { s.Es3(5215, s.Fields().Pointer(handle)); };
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    fence();
    s.Swap();
    fence();
    wait(0x7000);
    wait(0x7100);
    remove(0x7000);
    remove(0x7100);
    s.gl.Uniform4f(0, 0.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    // Frame 3 has no fence calls and sets no state. It must come out green through the uniform of
    // frame 2.
    s.gl.Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    return s.egl.Writer();
}

// Two bytes per index, the low byte first.
const std::vector<u8> kIndices = {0, 0, 1, 0, 2, 0};  // GL_UNSIGNED_SHORT 0, 1, 2

// One row of a test's table. The trace is written only when the loop calls write. The frame count
// has to equal the number of swaps the scene makes, and the probes give the expected colour of
// single pixels by frame, column and row from the top.
struct Scene
{
    const char* what;
    std::function<TraceWriter()> write;
    int frames;
    std::vector<SeekProbe> probes;
};

// Frame 1 draws red on blue, frame 2 green, the triangle's middle and a corner.
std::vector<SeekProbe> RedThenGreen(int x = 32, int y = 24)
{
    // Row kHeight - 2 = 46 counts from the top, so (1, 46) is near the lower left corner, outside
    // the triangle. Its blue shows that the frame was cleared and that the triangle does not cover
    // everything.
    return {{1, x, y, kRed}, {1, 1, kHeight - 2, kBlue}, {2, x, y, kGreen}, {2, 1, kHeight - 2, kBlue}};
}

TEST(Es2SeekCarriedState, EverySoughtFrameDrawsAsTheFullPlayback)
{
    GX_START_XVFB(xvfb);
    // The block's address has to equal the pointer 0x3000 set by ClientArrayDrawnBy(), since the
    // address ties the vertices to the attribute.
    const std::vector<ClientBlock> blocks = {{0, 0x3000, ToBytes(kTriangle)}};
    const std::vector<Scene> scenes = {
        {"array buffer bound under another vertex array", [] { return ArrayBufferUnderAnotherVertexArray(false); },
         3, RedThenGreen()},
        {"the same with the extension's vertex arrays", [] { return ArrayBufferUnderAnotherVertexArray(true); }, 3,
         RedThenGreen()},
        {"generic value set under another program", GenericValueUnderAnotherProgram, 2,
         {{1, 32, 24, kGreen}, {2, 32, 24, kGreen}}},
        {"window viewport", WindowViewport, 2, RedThenGreen(16, kHeight - 1 - 12)},
        {"client array drawn by a trace without block locations",
         [&] {
             // Version 13 sets this trace apart from the other scenes, which use 14. The lambdas
             // capture blocks by reference, which holds because it outlives the table and the
             // loop.
             return ClientArrayDrawnBy(13, [&](SceneWriter& s) { s.gl.DrawArrays(kTriangles, 0, 3, blocks); });
         },
         2, RedThenGreen()},
        {"client array drawn by glDrawRangeElements",
         [] {
             return ClientArrayDrawnBy(14, [](SceneWriter& s) {
                 // Indices 0 to 2, three of them. No element array buffer is bound, so 0x4000 is a
                 // client address like 0x3000: the index bytes come as a block at that address,
                 // and the vertices as a second block.
                 s.Es3(5144, s.Fields()
                                 .U32(kTypeGLenum, kTriangles)
                                 .U32(kTypeGLuint, 0)
                                 .U32(kTypeGLuint, 2)
                                 .I32(kTypeGLsizei, 3)
                                 .U32(kTypeGLenum, kUnsignedShort)
                                 .Block(0x4000, kIndices)
                                 .Pointer(0x4000)
                                 .Block(0x3000, ToBytes(kTriangle)));
             });
         },
         2, RedThenGreen()},
        {"client array drawn by glDrawElementsInstanced",
         [] {
             return ClientArrayDrawnBy(14, [](SceneWriter& s) {
                 // A single instance draws the same triangle as the plain call, so the same probes
                 // apply.
                 s.Es3(5212, s.Fields()
                                 .U32(kTypeGLenum, kTriangles)
                                 .I32(kTypeGLsizei, 3)
                                 .U32(kTypeGLenum, kUnsignedShort)
                                 .I32(kTypeGLsizei, 1)
                                 .Block(0x4000, kIndices)
                                 .Pointer(0x4000)
                                 .Block(0x3000, ToBytes(kTriangle)));
             });
         },
         2, RedThenGreen()},
        {"fence of an earlier frame", FenceOfAnEarlierFrame, 3, RedThenGreen()},
    };
    // Each scene gets its own directory, so no output of one can be taken for that of the next.
    // The trace message names the scene in a failure, as the rows share one check.
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        TempDir dir;
        const std::string trace = dir.File("scene.trace");
        ASSERT_TRUE(scene.write().WriteFile(trace));
        ExpectEverySeekAsPlayed(trace, *xvfb, scene.frames, scene.probes);
    }
}

TEST(Es2SeekCarriedState, TexturesAndRenderTargetsComeBackWithWhatTheyHeld)
{
    GX_START_XVFB(xvfb);
    // The point (2, 45) lies in the lower left quarter of the window. A 2 by 2 texture gives each
    // texel 32 by 24 pixels, so this is texel (0, 0), the one UnpackLayout() updates, while (60,
    // 2) is texel (1, 1), which stays red.
    const int bottomLeftX = 2, bottomLeftY = kHeight - 3;
    const std::vector<Scene> scenes = {
        {"generated mipmaps", GeneratedMipmaps, 2,
         {{1, 1, kHeight - 2, kGreen}, {2, 1, kHeight - 2, kGreen}, {2, 32, 24, kRed}}},
        {"render target of a sized internal format", SizedRenderTarget, 2, {{1, 32, 24, kRed}, {2, 32, 24, kGreen}}},
        {"GL_R8 plane", RedPlane, 2, {{1, 32, 24, kRed}, {2, 32, 24, kRed}}},
        {"unpack row length and skipped pixels", UnpackLayout, 3,
         {{1, bottomLeftX, bottomLeftY, kRed}, {1, 60, 2, kRed}, {2, bottomLeftX, bottomLeftY, kGreen},
          {2, 60, 2, kRed}, {3, bottomLeftX, bottomLeftY, kGreen}}},
        {"2D array texture", ArrayTextureLayer, 2, {{1, 32, 24, kGreen}, {2, 32, 24, kGreen}}},
        {"multisampled renderbuffer", MultisampledRenderbuffer, 2, RedThenGreen()},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        TempDir dir;
        const std::string trace = dir.File("scene.trace");
        ASSERT_TRUE(scene.write().WriteFile(trace));
        ExpectEverySeekAsPlayed(trace, *xvfb, scene.frames, scene.probes);
    }
}

// A call the driver refuses in a sought frame is reported, as the full
// playback reports it, and the rest of the frame draws.
TEST(Es2SeekCarriedState, AFailedCallIsReportedAndTheFrameGoesOn)
{
    GX_START_XVFB(xvfb);
    SceneWriter s;
    s.gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight);
    TriangleBuffer(s.gl);
    s.gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0).EnableVertexAttribArray(0);
    s.gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    // The refused call sits in frame 2, the frame sought, and comes before its draws, so the
    // picture also shows that playback went on past it. The call raises an error and changes no
    // state.
    s.gl.Call(2043, s.Fields().U32(kTypeGLenum, 0x1234));  // glEnable of no capability
    s.gl.Uniform4f(0, 0.0f, 1.0f, 0.0f, 1.0f).Clear(kColorBufferBit).DrawArrays(kTriangles, 0, 3);
    s.Swap();
    TempDir dir;
    const std::string trace = dir.File("failed.trace");
    ASSERT_TRUE(s.egl.Writer().WriteFile(trace));
    MesaRun full = PlayFileOnMesa(trace, {}, *xvfb);
    // The count is asserted because frame 2 is read by index further down.
    ASSERT_EQ(2u, full.frames.size()) << full.result.Describe();
    ExpectProbes(full.frames, RedThenGreen());
    MesaRun sought = PlayFileOnMesa(trace, {"--frame=2"}, *xvfb);
    EXPECT_TRUE(sought.result.Succeeded()) << sought.result.Describe();
    // Exactly one report is expected: none would hide the failure, and two would mean that the
    // call was run or reported twice.
    EXPECT_EQ(1u, CountOccurrences(sought.result.out, "GANDOLEX(M) Frame 2: call ")) << sought.result.Describe();
    EXPECT_EQ(1u, CountOccurrences(sought.result.out, " (glEnable) failed; the frame goes on.\n"))
        << sought.result.Describe();
    // A run with --frame=2 gives that frame alone, so it is at index 0 here and at index 1 in the
    // full playback.
    ASSERT_EQ(1u, sought.frames.size()) << sought.result.Describe();
    ExpectSameFrame(full.frames[1], sought.frames[0], 2);
}

}  // namespace
