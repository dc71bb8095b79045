#pragma once
// What the ES3 scenes played on Mesa share: the window, the ES3 context they
// start with, and the enums and calls they set textures and samplers with.
#include "gles2/Es2TraceCalls.h"
#include "support/EglRecords.h"

namespace es3scene {

using namespace es2trace;

const i32 kWidth = 64;
const i32 kHeight = 48;
const u32 kUniformBuffer = 0x8A11;
const u32 kTriangleStrip = 0x0005;
const u32 kRgba8 = 0x8058;
const u32 kNearest = 0x2600;
const u32 kLinear = 0x2601;
const u32 kClampToEdge = 0x812F;
const u32 kMinFilter = 0x2801;
const u32 kMagFilter = 0x2800;
const u32 kWrapS = 0x2802;

// The usual start, with an ES3 context.
inline EglRecords& Es3Setup(EglRecords& egl)
{
    return egl.GetDisplay(1)
        .Initialize(1)
        .ChooseConfig(1, 3)
        .CreateWindowSurface(2, 1, 3, 0x77, kWidth, kHeight)
        .CreateContext(4, 1, 3, 0, {0x3098, 3, 0x3038})
        .MakeCurrent(1, 2, 2, 4, 3);
}

inline Es2Calls& SamplerParameteri(Es2Calls& gl, u32 sampler, u32 pname, i32 value)
{
    return gl.Call(5226, gl.Fields().U32(kTypeGLuint, sampler).U32(kTypeGLenum, pname).I32(kTypeGLint, value));
}

inline Es2Calls& TexParameteri(Es2Calls& gl, u32 target, u32 pname, u32 value)
{
    return gl.Call(2109, gl.Fields().U32(kTypeGLenum, target).U32(kTypeGLenum, pname).U32(kTypeGLenum, value));
}

}  // namespace es3scene
