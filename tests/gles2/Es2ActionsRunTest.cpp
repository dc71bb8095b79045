// The player executable on ES2 traces made by the test writer, on Mesa under
// Xvfb: a program compiled and linked, a buffer and textures of several pixel
// formats uploaded, a clear and a swap play without a GL error, and the frame
// shows the clear.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/EglRecords.h"
#include "Es2TraceCalls.h"
#include "support/FakeGl.h"
#include "support/FrameCapture.h"
#include "support/Process.h"
#include "support/TestPaths.h"
#include "support/TraceWriter.h"
#include "support/Xvfb.h"

namespace {

using EglCalls = EglRecords;
using namespace es2trace;

const char* const kVertexSource = "attribute vec4 pos;\nvoid main() { gl_Position = pos; }\n";
const char* const kFragmentSource =
    "precision mediump float;\nuniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n";

std::vector<u8> FloatBytes(const std::vector<float>& values)
{
    std::vector<u8> bytes(values.size() * 4);
    memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Shaders 1 and 2 into program 3, made current.
void WriteProgram(Es2Calls& es2)
{
    es2.CreateShader(1, kVertexShader).ShaderSource(1, kVertexSource).CompileShader(1);
    es2.CreateShader(2, kFragmentShader).ShaderSource(2, kFragmentSource).CompileShader(2);
    es2.CreateProgram(3).AttachShader(3, 1).AttachShader(3, 2).BindAttribLocation(3, 0, "pos").LinkProgram(3);
    es2.UseProgram(3).Location(2077, 7, 3, "tint").Uniform4f(7, 0, 1, 0, 1);
}

ProcessResult RunOnMesa(const TraceWriter& w, const XvfbServer& xvfb, const TempDir& frames,
                        const std::vector<std::string>& options = {})
{
    TempDir tmp;
    const std::string trace = tmp.File("trace.gx");
    EXPECT_TRUE(w.WriteFile(trace));
    std::vector<std::string> args = {trace};
    args.insert(args.end(), options.begin(), options.end());
    return RunPlayerProcess(args, CaptureEnvironment(frames.Path()), xvfb.Display());
}

TEST(Es2ActionsRun, MesaPlaysAProgramUploadsAndAClearWithoutErrors)
{
    GX_START_XVFB(xvfb);
    EglCalls calls;
    calls.Setup(64, 48);
    Es2Calls es2(calls.Writer());
    WriteProgram(es2);
    es2.Names(2050, 1, {9}).BindBuffer(kArrayBuffer, 9);
    es2.BufferData(kArrayBuffer, 36, 0x5000, FloatBytes({-1, -1, 0, 1, -1, 0, 0, 1, 0}));
    es2.VertexAttribPointer(0, 3, 0x1406, 0, 0, 0).EnableVertexAttribArray(0);
    es2.Names(2054, 1, {4}).BindTexture(kTexture2D, 4);
    es2.TexImage2D(kTexture2D, 2, 2, kRgba, kUnsignedByte, 0x6000, std::vector<u8>(16, 0x80));
    // Pairs beyond the core ES2 set: two channels, luminance-alpha, half floats.
    es2.TexImage2D(kTexture2D, 2, 2, 0x8227 /* GL_RG_EXT */, kUnsignedByte, 0x6000, std::vector<u8>(8, 0x80));
    es2.TexImage2D(kTexture2D, 2, 2, 0x190A /* GL_LUMINANCE_ALPHA */, kUnsignedByte, 0x6000, std::vector<u8>(8, 0x80));
    es2.TexImage2D(kTexture2D, 2, 2, kRgba, 0x8D61 /* GL_HALF_FLOAT_OES */, 0x6000, std::vector<u8>(32, 0));
    es2.Viewport(0, 0, 64, 48).ClearColor(1, 0, 1, 1).Clear(kColorBufferBit);
    // The recorded block is smaller than the read: the pixels land elsewhere.
    es2.ReadPixels(0, 0, 64, 48, kRgba, kUnsignedByte, 0x7000, std::vector<u8>(4, 0));
    calls.SwapBuffers(1, 2, 1);
    es2.Names(2029, 1, {9}).Names(2031, 1, {4}).DeleteProgram(3).DeleteShader(1).DeleteShader(2);
    calls.SwapBuffers(1, 2, 2);

    TempDir frames;
    ProcessResult r = RunOnMesa(calls.Writer(), *xvfb, frames);
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_FALSE(Contains(r.out, "OGLES2 Error Code")) << r.out;
    EXPECT_FALSE(Contains(r.out, "Error call:")) << r.out;
    EXPECT_FALSE(Contains(r.out, "Link Status")) << r.out;
    EXPECT_FALSE(Contains(r.out, "Not played")) << r.out;
    std::vector<CapturedFrame> captured = LoadCapturedFrames(frames.Path());
    ASSERT_EQ(2u, captured.size()) << r.Describe();
    EXPECT_EQ(64, captured[0].width);
    EXPECT_EQ(48, captured[0].height);
    EXPECT_TRUE(captured[0].IsUniform({255, 0, 255, 255})) << testing::PrintToString(captured[0].Pixel(0, 0));
}

// A 4096 x 4096 RGBA texture is a 64 MiB block, three times the read window:
// it loads whole in memory, and streamed it is read past the window.
TEST(Es2ActionsRun, MesaPlaysATextureLargerThanTheReadWindow)
{
    GX_START_XVFB(xvfb);
    EglCalls calls;
    calls.Setup(64, 48);
    Es2Calls es2(calls.Writer());
    es2.Names(2054, 1, {4}).BindTexture(kTexture2D, 4);
    es2.TexImage2D(kTexture2D, 4096, 4096, kRgba, kUnsignedByte, 0x6000, std::vector<u8>(64u << 20, 0x80));
    es2.ClearColor(0, 1, 0, 1).Clear(kColorBufferBit);
    calls.SwapBuffers(1, 2, 1);
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--noMemory"}}) {
        SCOPED_TRACE(testing::PrintToString(options));
        TempDir frames;
        ProcessResult r = RunOnMesa(calls.Writer(), *xvfb, frames, options);
        ASSERT_TRUE(r.Succeeded()) << r.Describe();
        EXPECT_EQ(1u, CountOccurrences(r.out, " glTexImage2D ")) << r.out;
        EXPECT_FALSE(Contains(r.out, "OGLES2 Error Code")) << r.out;
        EXPECT_FALSE(Contains(r.out, "Error call:")) << r.out;
        EXPECT_FALSE(Contains(r.out, "WARNING")) << r.out;
        std::vector<CapturedFrame> captured = LoadCapturedFrames(frames.Path());
        ASSERT_EQ(1u, captured.size()) << r.Describe();
        EXPECT_TRUE(captured[0].IsUniform({0, 255, 0, 255}));
    }
}

TEST(Es2ActionsRun, MesaLinkFailureIsReportedWithTheDriversLog)
{
    GX_START_XVFB(xvfb);
    EglCalls calls;
    calls.Setup(64, 48);
    Es2Calls es2(calls.Writer());
    // A fragment shader alone does not link in OpenGL ES.
    es2.CreateShader(2, kFragmentShader).ShaderSource(2, kFragmentSource).CompileShader(2);
    es2.CreateProgram(3).AttachShader(3, 2).LinkProgram(3);
    calls.SwapBuffers(1, 2, 1);

    TempDir frames;
    ProcessResult r = RunOnMesa(calls.Writer(), *xvfb, frames);
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    const size_t at = r.out.find("GANDOLEX(M) Playback Link Status: 0 <Link Program: ");
    ASSERT_NE(std::string::npos, at) << r.out;
    const size_t log = r.out.find("     \n Log: ", at);
    ASSERT_NE(std::string::npos, log) << r.out;
    // The driver says why, in its own words.
    EXPECT_LT(log + 12, r.out.find('\n', log + 12)) << r.out;
    EXPECT_FALSE(Contains(r.out, "Error call:")) << r.out;
}

TEST(Es2ActionsRun, ShaderSourceOfACallTheTraceReplacesPlaysTheReplacement)
{
    GX_START_XVFB(xvfb);
    EglCalls calls;
    calls.Setup(64, 48);
    Es2Calls es2(calls.Writer());
    es2.CreateShader(1, kFragmentShader).ShaderSource(1, "recorded").ShaderSource(1, "recorded again");
    calls.SwapBuffers(1, 2, 1);
    // Calls 1 to 6 set EGL up; the first glShaderSource is call 8.
    TraceHeader::Blob blob;
    blob.callNumber = 8;
    blob.data = {'r', 'e', 'p', 'l', 'a', 'c', 'e', 'd'};
    calls.Writer().Header().blobs.push_back(blob);

    TempDir tmp;
    ASSERT_TRUE(calls.Writer().WriteFile(tmp.File("trace.gx")));
    ProcessResult r = RunPlayerProcess({tmp.File("trace.gx")}, FakeGlEnvironment(tmp.File("log")), xvfb->Display());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_FALSE(Contains(r.out, "Error call:")) << r.out;
    const std::vector<FakeGlCall> sources = FakeGlLog::Load(tmp.File("log")).All("glShaderSource");
    ASSERT_EQ(2u, sources.size()) << r.out;
    EXPECT_EQ("{\"replaced\"}", sources[0].args.at(2));
    EXPECT_EQ("{\"recorded again\"}", sources[1].args.at(2));
}

}  // namespace
