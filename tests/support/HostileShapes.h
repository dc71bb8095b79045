#pragma once
// Damaged traces that reached the driver with what would hurt it, each a
// small reproducer: client arrays given recorded addresses and a draw record
// of the other family; every kind of image call with sizes far above any
// driver's limits; an oversized image whose record holds too few bytes,
// before a frame that a seek restores; instance counts of 2^31 - 1. Two
// frames each. The player run tests play them in every mode and the fuzz
// corpus holds them as seeds.
#include <vector>

#include "gles1/Es1TraceCalls.h"
#include "gles2/Es2TraceCalls.h"
#include "support/EglRecords.h"

namespace hostile {

using namespace es2trace;

const u32 kHuge = 1u << 25;  // above every driver's image limits
const u32 kTexture3D = 0x806F;
const u32 kRgba8 = 0x8058;

const std::vector<float> kShapeTriangle = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};

inline void Frame(EglRecords& egl, u32 frame) { egl.SwapBuffers(1, 2, frame); }

// Client arrays given recorded addresses, then a draw record of the other family.
inline TraceWriter Es2DrawInEs1Context()
{
    EglRecords egl;
    es1trace::Es1Calls es1(egl.Writer());
    Es2Calls es2(egl.Writer());
    es1trace::StartEs1(egl, 64, 48);
    es1.EnableClientState(es1trace::kVertexArray).EnableClientState(es1trace::kColorArray);
    es1.VertexPointer(2, kFloat, 0x7000).ColorPointer(4, kFloat, 0x7100);
    for (u32 f = 1; f <= 2; ++f) {
        es1.Clear(kColorBufferBit);
        es2.DrawArrays(kTriangles, 0, 3000);
        es2.DrawElements(kTriangles, 3, kUnsignedShort, ToBytes(std::vector<u16>{0, 1, 2}), 0);
        Frame(egl, f);
    }
    return egl.Writer();
}

inline TraceWriter Es1DrawInEs2Context()
{
    EglRecords egl;
    es1trace::Es1Calls es1(egl.Writer());
    Es2Calls es2(egl.Writer());
    egl.Setup(64, 48);
    es2.FlatProgram(1, 0, 0).EnableVertexAttribArray(0).VertexAttribPointer(0, 2, kFloat, 0, 0, 0x7000);
    for (u32 f = 1; f <= 2; ++f) {
        es2.Clear(kColorBufferBit);
        es1.DrawArrays(kTriangles, 0, 3000);
        es1.DrawElements(kTriangles, 3, kUnsignedShort, ToBytes(std::vector<u16>{0, 1, 2}), 0);
        // The right family with no block: the attribute is kept from the draw.
        es2.DrawArrays(kTriangles, 0, 3000);
        Frame(egl, f);
    }
    return egl.Writer();
}

// Every kind of image call with a width of 2^25 and no pixels.
inline TraceWriter OversizedImages()
{
    EglRecords egl;
    Es2Calls gl(egl.Writer());
    egl.Setup(64, 48);
    gl.Names(2054, 2, {5, 6}).BindTexture(kTexture2D, 5);
    for (u32 f = 1; f <= 2; ++f) {
        gl.TexImage2D(kTexture2D, static_cast<i32>(kHuge), 1, kRgba, kUnsignedByte, 0, {});
        gl.TexImage2D(kTexture2D, 1, static_cast<i32>(kHuge), kRgba, kUnsignedByte, 0, {});
        gl.Call(2024, gl.Fields()  // glCopyTexImage2D
                          .U32(kTypeGLenum, kTexture2D).I32(kTypeGLint, 0).U32(kTypeGLenum, kRgba)
                          .I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLsizei, static_cast<i32>(kHuge))
                          .I32(kTypeGLsizei, 1).I32(kTypeGLint, 0));
        gl.Call(5244, gl.Fields()  // glTexStorage2D
                          .U32(kTypeGLenum, kTexture2D).I32(kTypeGLsizei, 1).U32(kTypeGLenum, kRgba8)
                          .I32(kTypeGLsizei, static_cast<i32>(kHuge)).I32(kTypeGLsizei, 1));
        gl.BindTexture(kTexture3D, 6);
        gl.Call(5145, gl.Fields()  // glTexImage3D
                          .U32(kTypeGLenum, kTexture3D).I32(kTypeGLint, 0).I32(kTypeGLint, static_cast<i32>(kRgba))
                          .I32(kTypeGLsizei, static_cast<i32>(kHuge)).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 1)
                          .I32(kTypeGLint, 0).U32(kTypeGLenum, kRgba).U32(kTypeGLenum, kUnsignedByte)
                          .Image3D(0, {}));
        gl.Names(2053, 1, {7}).BindRenderbuffer(7);
        gl.Call(2095, gl.Fields()  // glRenderbufferStorage
                          .U32(kTypeGLenum, kRenderbuffer).U32(kTypeGLenum, kRgba8)
                          .I32(kTypeGLsizei, static_cast<i32>(kHuge)).I32(kTypeGLsizei, 1));
        gl.Clear(kColorBufferBit);
        Frame(egl, f);
    }
    return egl.Writer();
}

// An oversized image whose record holds too few bytes: refused in playback,
// so a restore must not specify it either.
inline TraceWriter RefusedImageThenFrame()
{
    EglRecords egl;
    Es2Calls gl(egl.Writer());
    egl.Setup(64, 48);
    gl.Names(2054, 1, {5}).BindTexture(kTexture2D, 5);
    gl.TexImage2D(kTexture2D, static_cast<i32>(kHuge), 1, kRgba, kUnsignedByte, 0x5000, {1, 2, 3, 4});
    gl.Clear(kColorBufferBit);
    Frame(egl, 1);
    gl.Clear(kColorBufferBit);
    Frame(egl, 2);
    return egl.Writer();
}

// 2^31 - 1 instances over a 24-byte buffer read per vertex, then with a
// per-instance array and with no array at all.
inline TraceWriter HugeInstanceCounts()
{
    EglRecords egl;
    Es2Calls gl(egl.Writer());
    egl.Setup(64, 48);
    gl.FlatProgram(1, 0, 0).Names(2050, 1, {5}).BindBuffer(kArrayBuffer, 5);
    gl.BufferData(kArrayBuffer, 24, 0x6000, ToBytes(kShapeTriangle));
    auto arrays = [&gl](i32 count) {
        gl.Call(5211, gl.Fields()
                          .U32(kTypeGLenum, kTriangles).I32(kTypeGLint, 0).I32(kTypeGLsizei, count)
                          .I32(kTypeGLsizei, 0x7FFFFFFF));
    };
    for (u32 f = 1; f <= 2; ++f) {
        gl.Clear(kColorBufferBit).EnableVertexAttribArray(0).VertexAttribPointer(0, 2, kFloat, 0, 0, 0);
        arrays(3);
        gl.Call(5232, gl.Fields().U32(kTypeGLuint, 0).U32(kTypeGLuint, 1));  // glVertexAttribDivisor
        arrays(3);
        gl.Call(5232, gl.Fields().U32(kTypeGLuint, 0).U32(kTypeGLuint, 0));
        gl.Call(2040, gl.Fields().U32(kTypeGLuint, 0));  // glDisableVertexAttribArray
        arrays(3);
        Frame(egl, f);
    }
    return egl.Writer();
}

}  // namespace hostile
