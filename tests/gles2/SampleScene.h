#pragma once
// The bundled sample trace (examples/sample.trace): an OpenGL ES 2.0 scene of
// a triangle that moves from left to right and changes colour, drawn from a
// client-side vertex array, one frame per position. The tool
// tools/make-sample-trace.cpp (built as build/<preset>/tests/make-sample-trace)
// writes it; a test checks that the checked-in file is what this makes.

#include <vector>

#include "gles2/Es2TraceCalls.h"
#include "support/EglRecords.h"

namespace sample {

const i32 kWidth = 320;
const i32 kHeight = 240;
const int kFrames = 30;

// The triangle's colour in frame f (from 0): red, turning green, then blue.
inline void Colour(int f, float rgb[3])
{
    const float t = static_cast<float>(f) / (kFrames - 1);
    rgb[0] = t < 0.5f ? 1.0f - 2.0f * t : 0.0f;
    rgb[1] = t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t;
    rgb[2] = t < 0.5f ? 0.0f : 2.0f * t - 1.0f;
}

// Its horizontal offset in frame f, in clip coordinates.
inline float Offset(int f) { return -0.5f + static_cast<float>(f) / (kFrames - 1); }

inline TraceWriter Scene()
{
    using namespace es2trace;
    EglRecords egl;
    egl.Setup(kWidth, kHeight);
    Es2Calls gl(egl.Writer());
    gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, kWidth, kHeight).ClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    gl.EnableVertexAttribArray(0).VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000);
    for (int f = 0; f < kFrames; ++f) {
        float rgb[3];
        Colour(f, rgb);
        const float x = Offset(f);
        const std::vector<float> vertices = {x - 0.4f, -0.5f, x + 0.4f, -0.5f, x, 0.5f};
        gl.Clear(kColorBufferBit)
            .Uniform4f(0, rgb[0], rgb[1], rgb[2], 1.0f)
            .DrawArrays(kTriangles, 0, 3, {{0, 0x1000, ToBytes(vertices)}});
        egl.SwapBuffers(1, 2, static_cast<u32>(f + 1), kWidth, kHeight);
    }
    return egl.Writer();
}

}  // namespace sample
