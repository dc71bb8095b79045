#pragma once
// ES2 scenes that draw into 16x16 textures through framebuffer objects and
// sample them on a 64x48 window.
#include <string>
#include <vector>

#include "gles2/Es2TraceCalls.h"
#include "support/EglRecords.h"

namespace rtscene {

using namespace es2trace;

const i32 kWidth = 64;
const i32 kHeight = 48;
const i32 kSize = 16;
const u32 kScissorTest = 0x0C11;
const u32 kNearest = 0x2600;
const std::vector<float> kTriangle = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
const std::vector<float> kQuad = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

// The calls of the scenes: a flat program (3) drawing a buffer triangle, a
// textured one (13) drawing client arrays, and 16x16 render targets.
struct Scene
{
    explicit Scene(Es2Calls& c) : gl(c) {}

    void Programs()
    {
        gl.FlatProgram(1.0f, 0.0f, 0.0f);
        gl.Names(2050, 1, {21}).BindBuffer(kArrayBuffer, 21).BufferData(kArrayBuffer, 24, 0x100, ToBytes(kTriangle));
        gl.EnableVertexAttribArray(0);
        gl.TexturedProgram()
            .Location(2077, 1, 13, "uTex");
    }

    // Texture `texture` of 16x16, of `pixels` (none when empty); with
    // `framebuffer`, drawn through it.
    void Target(u32 texture, u32 framebuffer, const std::vector<u8>& pixels = {})
    {
        gl.Names(2054, 1, {texture}).BindTexture(kTexture2D, texture);
        gl.TexImage2D(kTexture2D, kSize, kSize, kRgba, kUnsignedByte, pixels.empty() ? 0 : 0x9000, pixels, 4);
        for (u32 pname : {0x2801u, 0x2800u})  // GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER
            gl.Call(2109, gl.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, pname).U32(kTypeGLenum, kNearest));
        if (framebuffer == 0)
            return;
        gl.Names(2052, 1, {framebuffer}).BindFramebuffer(framebuffer);
        gl.Call(2048, gl.Fields()
                          .U32(kTypeGLenum, kFramebuffer)
                          .U32(kTypeGLenum, 0x8CE0)
                          .U32(kTypeGLenum, kTexture2D)
                          .U32(kTypeGLuint, texture)
                          .I32(kTypeGLint, 0));
    }

    void Into(u32 framebuffer, float r, float g, float b)
    {
        gl.BindFramebuffer(framebuffer).Viewport(0, 0, kSize, kSize).ClearColor(r, g, b, 1.0f).Clear(kColorBufferBit);
    }

    void FlatTriangle()
    {
        gl.UseProgram(3).BindBuffer(kArrayBuffer, 21).VertexAttribPointer(0, 2, kFloat, 0, 0, 0);
        gl.DrawArrays(kTriangles, 0, 3);
    }

    // The texture sampled over the triangle or the quad of the viewport.
    void Textured(u32 texture, const std::vector<float>& shape)
    {
        gl.UseProgram(13).BindTexture(kTexture2D, texture).BindBuffer(kArrayBuffer, 0);
        gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0x3000);
        gl.Call(2114, gl.Fields().I32(kTypeGLint, 1).I32(kTypeGLint, 0));  // glUniform1i
        gl.DrawArrays(shape.size() == 6 ? kTriangles : 0x0005, 0, static_cast<i32>(shape.size() / 2),
                      {{0, 0x3000, ToBytes(shape)}});
    }

    // The window, cleared, then each texture in its quarter (0 for none).
    void Show(u32 bottomLeft, u32 bottomRight, u32 topLeft)
    {
        gl.BindFramebuffer(0).Viewport(0, 0, kWidth, kHeight).ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit);
        const i32 w = kWidth / 2, h = kHeight / 2;
        const i32 places[3][2] = {{0, 0}, {w, 0}, {0, h}};
        const u32 textures[3] = {bottomLeft, bottomRight, topLeft};
        for (int i = 0; i < 3; ++i) {
            if (textures[i] == 0)
                continue;
            gl.Viewport(places[i][0], places[i][1], w, h);
            Textured(textures[i], kQuad);
        }
    }

    Es2Calls& gl;
};

// A (texture 42, framebuffer 41) drawn once in frame 1; B (52) drawn from A
// in frame 2; A partly redrawn in frame 3; C (62) copied from A in frame 4;
// A drawn whole again in frame 5; frame 6 only samples them.
inline TraceWriter RenderTargetScene()
{
    EglRecords egl;
    egl.Setup(kWidth, kHeight);
    Es2Calls gl(egl.Writer());
    Scene s(gl);
    u32 frame = 0;
    auto swap = [&] { egl.SwapBuffers(1, 2, ++frame, kWidth, kHeight); };

    s.Programs();
    s.Target(42, 41);
    s.Into(41, 1.0f, 1.0f, 0.0f);
    s.FlatTriangle();
    s.Show(42, 0, 0);
    swap();

    s.Target(52, 51);
    s.Into(51, 0.0f, 1.0f, 0.0f);
    s.Textured(42, kTriangle);
    s.Show(52, 0, 0);
    swap();

    gl.BindFramebuffer(41).Call(2043, gl.Fields().U32(kTypeGLenum, kScissorTest));
    gl.Call(2097, gl.Fields().I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLsizei, 8).I32(kTypeGLsizei, 8));
    gl.ClearColor(0.0f, 1.0f, 1.0f, 1.0f).Clear(kColorBufferBit).Call(2039, gl.Fields().U32(kTypeGLenum, kScissorTest));
    s.Show(42, 52, 0);
    swap();

    s.Target(62, 0);
    gl.BindFramebuffer(41);
    gl.Call(2025, gl.Fields()
                      .U32(kTypeGLenum, kTexture2D)
                      .I32(kTypeGLint, 0)
                      .I32(kTypeGLint, 0)
                      .I32(kTypeGLint, 0)
                      .I32(kTypeGLint, 4)
                      .I32(kTypeGLint, 4)
                      .I32(kTypeGLsizei, 12)
                      .I32(kTypeGLsizei, 12));
    s.Show(42, 52, 62);
    swap();

    s.Into(41, 1.0f, 0.0f, 1.0f);
    s.FlatTriangle();
    s.Show(42, 52, 62);
    swap();

    s.Show(62, 42, 52);
    swap();
    return egl.Writer();
}

const int kRenderTargetSceneFrames = 6;

}  // namespace rtscene
