// Frame seeking on Mesa under Xvfb of frames that sample textures earlier
// frames drew through framebuffer objects: the drawn contents come back
// before the frame plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gles2/Es2MesaRun.h"
#include "gles2/RenderTargetScene.h"
#include "gles2/SeekRunChecks.h"

namespace {

using namespace rtscene;

// The written trace's every seek against its full playback, and the probes.
void ExpectSeeksOfWrittenTrace(const TraceWriter& w, int frames, const std::vector<SeekProbe>& probes)
{
    GX_START_XVFB(xvfb);
    TempDir dir;
    const std::string trace = dir.File("t.trace");
    ASSERT_TRUE(w.WriteFile(trace));
    ExpectEverySeekAsPlayed(trace, *xvfb, frames, probes);
}

TEST(Es2RenderTargetSeekRun, MesaBringsBackTargetsDrawnInEarlierFrames)
{
    const Rgba red = {255, 0, 0, 255}, yellow = {255, 255, 0, 255}, cyan = {0, 255, 255, 255};
    const std::vector<SeekProbe> probes = {
        {1, 16, 36, red},  {1, 2, 46, yellow},  {2, 2, 46, {0, 255, 0, 255}}, {2, 16, 36, red},
        {3, 2, 46, cyan},  {3, 48, 36, red},    {4, 16, 12, yellow},          {5, 2, 46, {255, 0, 255, 255}},
        {6, 2, 46, cyan},  {6, 16, 12, red},
    };
    ExpectSeeksOfWrittenTrace(RenderTargetScene(), kRenderTargetSceneFrames, probes);
}

// Texture 42 drawn in frame 1 (yellow, a red triangle), its mipmaps made
// from that, then sampled only minified: the 4x4 quad reads level 2, which
// holds colour only as made from the drawn level 0. `redrawn`: level 0 is
// then cleared cyan without making the mipmaps again, and sampled too (a
// 16x16 quad) beside the minified one, which keeps the old colours.
void ExpectMipmapsOfADrawnTargetAsPlayed(bool redrawn)
{
    EglRecords egl;
    egl.Setup(kWidth, kHeight);
    Es2Calls gl(egl.Writer());
    Scene s(gl);
    s.Programs();
    s.Target(42, 41);
    s.Into(41, 1.0f, 1.0f, 0.0f);
    s.FlatTriangle();
    gl.BindFramebuffer(0).BindTexture(kTexture2D, 42).Call(2051, gl.Fields().U32(kTypeGLenum, kTexture2D));
    // GL_TEXTURE_MIN_FILTER GL_NEAREST_MIPMAP_NEAREST
    gl.Call(2109, gl.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, 0x2801).U32(kTypeGLenum, 0x2700));
    if (redrawn)
        s.Into(41, 0.0f, 1.0f, 1.0f);
    const int frames = 3;
    for (int f = 1; f <= frames; ++f) {
        gl.BindFramebuffer(0).Viewport(0, 0, kWidth, kHeight).ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(kColorBufferBit);
        gl.Viewport(4 * f, 4, 4, 4);
        s.Textured(42, kQuad);
        if (redrawn) {
            gl.Viewport(32, 16, kSize, kSize);
            s.Textured(42, kQuad);
        }
        egl.SwapBuffers(1, 2, static_cast<u32>(f), kWidth, kHeight);
    }
    const Rgba blue = {0, 0, 255, 255}, mixed = {255, 16, 0, 255}, cyan = {0, 255, 255, 255};
    std::vector<SeekProbe> probes = {{1, 5, 42, mixed}, {1, 9, 42, blue}, {3, 13, 42, mixed}};
    if (redrawn)
        probes.push_back({2, 40, 24, cyan});
    ExpectSeeksOfWrittenTrace(egl.Writer(), frames, probes);
}

TEST(Es2RenderTargetSeekRun, MesaBringsBackMipmapsMadeFromADrawnTarget)
{
    ExpectMipmapsOfADrawnTargetAsPlayed(false);
}

TEST(Es2RenderTargetSeekRun, MesaKeepsMipmapsMadeBeforeTheirLevelWasDrawnAgain)
{
    ExpectMipmapsOfADrawnTargetAsPlayed(true);
}

// Texture 42 uploaded green, then in frame 2 a red triangle added to it at
// half strength through framebuffer 41 (blended: drawn twice it turns
// yellow). A seek after one that drew it must start again from the upload:
// frame 1 shows it green, every later frame half red in the triangle.
TEST(Es2RenderTargetSeekRun, MesaDrawsOverAnUploadedTextureOnceEverySeek)
{
    EglRecords egl;
    egl.Setup(kWidth, kHeight);
    Es2Calls gl(egl.Writer());
    Scene s(gl);
    s.Programs();
    std::vector<u8> green;
    for (int i = 0; i < kSize * kSize; ++i)
        green.insert(green.end(), {0, 255, 0, 255});
    s.Target(42, 41, green);
    const int frames = 4;
    for (int f = 1; f <= frames; ++f) {
        if (f == 2) {
            const u32 blend = 0x0BE2;
            gl.BindFramebuffer(41).Viewport(0, 0, kSize, kSize).Call(2043, gl.Fields().U32(kTypeGLenum, blend));
            gl.Call(2008, gl.Fields().F32(kTypeGLclampf, 0.5f).F32(kTypeGLclampf, 0.5f).F32(kTypeGLclampf, 0.5f).F32(kTypeGLclampf, 0.5f));
            // GL_CONSTANT_COLOR, GL_ONE
            gl.Call(2011, gl.Fields().U32(kTypeGLenum, 0x8001).U32(kTypeGLenum, 1));
            s.FlatTriangle();
            gl.Call(2039, gl.Fields().U32(kTypeGLenum, blend));
        }
        s.Show(42, 0, 0);
        egl.SwapBuffers(1, 2, static_cast<u32>(f), kWidth, kHeight);
    }
    const Rgba green4 = {0, 255, 0, 255}, half = {128, 255, 0, 255};
    const std::vector<SeekProbe> probes = {{1, 16, 36, green4}, {2, 16, 36, half}, {4, 16, 36, half}, {4, 2, 46, green4}};
    ExpectSeeksOfWrittenTrace(egl.Writer(), frames, probes);
}

// Texture 42 (framebuffer 41), grey at first, drawn in every frame and never
// cleared, by a quad sampling texture 52, which framebuffer 51 clears to the
// frame's colour. `Whole`: the quad covers it; `Half`: only its left half
// (the right one stays grey); `Blended`: whole, white, blended so
// that black and white both come out white but grey does not: every frame
// lightens what the frames before left.
enum class Redraw { Whole, Half, Blended };

void ExpectRedrawnTargetAsPlayed(Redraw how)
{
    EglRecords egl;
    egl.Setup(kWidth, kHeight);
    Es2Calls gl(egl.Writer());
    Scene s(gl);
    s.Programs();
    s.Target(52, 51);
    s.Target(42, 41);
    s.Into(41, 0.5f, 0.5f, 0.5f);
    const u32 blend = 0x0BE2;
    // GL_ONE_MINUS_DST_COLOR, GL_DST_COLOR
    gl.Call(2011, gl.Fields().U32(kTypeGLenum, 0x0307).U32(kTypeGLenum, 0x0306));
    const float colours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    const int frames = 6;
    for (int f = 1; f <= frames; ++f) {
        const float* c = how == Redraw::Blended ? colours[3] : colours[f - 1];
        s.Into(51, c[0], c[1], how == Redraw::Blended ? 1.0f : c[2]);
        gl.BindFramebuffer(41);
        if (how == Redraw::Half)
            gl.Viewport(0, 0, kSize / 2, kSize);
        if (how == Redraw::Blended)
            gl.Call(2043, gl.Fields().U32(kTypeGLenum, blend));
        s.Textured(52, kQuad);
        if (how == Redraw::Blended)
            gl.Call(2039, gl.Fields().U32(kTypeGLenum, blend));
        s.Show(42, 0, 0);
        egl.SwapBuffers(1, 2, static_cast<u32>(f), kWidth, kHeight);
    }
    const Rgba red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    const Rgba grey = {128, 128, 128, 255}, magenta = {255, 0, 255, 255};
    std::vector<SeekProbe> probes;
    if (how == Redraw::Whole)
        probes = {{1, 4, 36, red}, {3, 24, 36, blue}, {6, 4, 36, magenta}};
    else if (how == Redraw::Half)
        probes = {{1, 4, 36, red}, {1, 24, 36, grey}, {3, 4, 36, blue}, {6, 24, 36, grey}};
    else
        probes = {{1, 16, 36, {191, 191, 191, 255}}, {3, 16, 36, {216, 216, 216, 255}}};
    ExpectSeeksOfWrittenTrace(egl.Writer(), frames, probes);
}

TEST(Es2RenderTargetSeekRun, MesaBringsBackATargetRedrawnWholeEveryFrame)
{
    ExpectRedrawnTargetAsPlayed(Redraw::Whole);
}

TEST(Es2RenderTargetSeekRun, MesaBringsBackATargetHalfRedrawnEveryFrame)
{
    ExpectRedrawnTargetAsPlayed(Redraw::Half);
}

TEST(Es2RenderTargetSeekRun, MesaBringsBackATargetBlendedOverEveryFrame)
{
    ExpectRedrawnTargetAsPlayed(Redraw::Blended);
}

}  // namespace
