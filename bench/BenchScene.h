#pragma once
// The scene of the playback-speed benchmark, shared by the trace it writes and
// the native program that issues the same GL calls: a flat-coloured triangle
// from a buffer object, and per frame a clear, many glUniform4f, optionally a
// glBufferData of client bytes, the draws and the swap.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

struct Scene
{
    int frames = 200;
    int uniforms = 5000;      // glUniform4f per frame
    uint32_t bufferBytes = 0; // glBufferData per frame when not 0
    int draws = 1;            // glDrawArrays per frame
    int width = 320;
    int height = 240;

    // Calls the native program makes and the trace records: the EGL set-up (6),
    // the GL set-up (21), then per frame.
    uint64_t Calls() const
    {
        const uint64_t perFrame =
            2 + static_cast<uint64_t>(uniforms) + static_cast<uint64_t>(draws) + (bufferBytes ? 1 : 0);
        return 6 + 21 + perFrame * static_cast<uint64_t>(frames);
    }

    // "--frames N --uniforms N --buffer BYTES --draws N --size WxH"; false on an unknown word.
    bool Parse(int argc, char** argv, int first)
    {
        for (int i = first; i < argc; ++i) {
            if (!strcmp(argv[i], "--frames") && i + 1 < argc)
                frames = atoi(argv[++i]);
            else if (!strcmp(argv[i], "--uniforms") && i + 1 < argc)
                uniforms = atoi(argv[++i]);
            else if (!strcmp(argv[i], "--buffer") && i + 1 < argc)
                bufferBytes = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
            else if (!strcmp(argv[i], "--draws") && i + 1 < argc)
                draws = atoi(argv[++i]);
            else if (!strcmp(argv[i], "--size") && i + 1 < argc)
                sscanf(argv[++i], "%dx%d", &width, &height);
            else
                return false;
        }
        return frames >= 0 && uniforms >= 0 && draws >= 0 && width > 0 && height > 0;
    }
};

// The flat program of the ES2 test encoders (Es2Calls::FlatProgram), set to
// this colour once linked.
const float kFlatColour[3] = {1.0f, 0.5f, 0.25f};
const char* const kVertexShader =
    "attribute vec2 aPos;\n"
    "void main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";
const char* const kFragmentShader =
    "precision mediump float;\n"
    "uniform vec4 uColor;\n"
    "void main() { gl_FragColor = uColor; }\n";

const float kTriangle[6] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};

// The colour of the k-th glUniform4f of a frame.
inline void UniformValue(int k, float v[4])
{
    v[0] = static_cast<float>(k % 251) / 250.0f;
    v[1] = static_cast<float>(k % 13) * 0.1f;
    v[2] = 1.0f / static_cast<float>(k + 1);
    v[3] = 1.0f;
}

// Bytes of the per-frame buffer: the triangle, then a filler.
inline void FillBuffer(unsigned char* bytes, uint32_t size, int frame)
{
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31u + static_cast<uint32_t>(frame));
    memcpy(bytes, kTriangle, size < sizeof kTriangle ? size : sizeof kTriangle);
}

}  // namespace bench
