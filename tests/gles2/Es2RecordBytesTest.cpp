// ES2 records written byte by byte from the record layouts, in a trace whose
// type-size table gives each API type a width of its own: a class that reads a
// field at the wrong type index reads the wrong number of bytes, which the
// generated round trip (it writes what the table says) cannot see.

#include <gtest/gtest.h>

#include <vector>

#include "Es2CallReading.h"
#include "gles2/Es2Calls.h"

namespace {

// GLenum 2, GLboolean 1, GLbitfield 4, GLint 4 (signed), GLsizei 2 (signed),
// GLuint 1, GLfloat and GLclampf 4, pointers 4.
std::vector<i8> DistinctWidths()
{
    return TypeSizesWith({{kTypePointer, 4}, {kTypeGLenum, 2}, {kTypeGLboolean, 1}, {kTypeGLbitfield, 4},
                          {kTypeGLint, -4}, {kTypeGLsizei, -2}, {kTypeGLuint, 1}, {kTypeGLfloat, 4},
                          {kTypeGLclampf, 4}});
}

template <typename Call>
const Call* ReadOne(const std::vector<u8>& payload, u16 id, std::unique_ptr<CApiCall>& holder)
{
    return ReadWholeRecord<Call>(CreateEs2Call, DistinctWidths(), payload, id, holder);
}

// The recorded GL error: a GLenum, 2 bytes here.
const std::vector<u8> kNoError = {0, 0};

TEST(Es2RecordBytes, ScalarsAreReadAtTheirTypesWidths)
{
    std::unique_ptr<CApiCall> held;
    // glViewport: x, y GLint; width, height GLsizei.
    auto* viewport = ReadOne<CEs2_glViewport_v1>(
        Join({kNoError, {1, 0, 0, 0}, {2, 0, 0, 0}, {0x40, 1}, {0xF0, 0}}), 2142, held);
    ASSERT_NE(nullptr, viewport);
    EXPECT_EQ(1, viewport->m_x.GetValue());
    EXPECT_EQ(2, viewport->m_y.GetValue());
    EXPECT_EQ(320, viewport->m_width.GetValue());
    EXPECT_EQ(240, viewport->m_height.GetValue());

    // glStencilFunc: func GLenum, ref GLint, mask GLuint.
    auto* stencil = ReadOne<CEs2_glStencilFunc_v1>(Join({kNoError, {0x07, 0x02}, {5, 0, 0, 0}, {0xFF}}), 2100, held);
    ASSERT_NE(nullptr, stencil);
    EXPECT_EQ(0x0207u, stencil->m_func.GetValue());
    EXPECT_EQ(5, stencil->m_ref.GetValue());
    EXPECT_EQ(0xFFu, stencil->m_mask.GetValue());

    // glVertexAttribPointer: index GLuint, size GLint, type GLenum, normalized
    // GLboolean, stride GLsizei, ptr pointer.
    auto* pointer = ReadOne<CEs2_glVertexAttribPointer_v1>(
        Join({kNoError, {3}, {4, 0, 0, 0}, {0x06, 0x14}, {1}, {16, 0}, {0x10, 0x20, 0, 0}}), 2141, held);
    ASSERT_NE(nullptr, pointer);
    EXPECT_EQ(3u, pointer->m_index.GetValue());
    EXPECT_EQ(4, pointer->m_size.GetValue());
    EXPECT_EQ(0x1406u, pointer->m_type.GetValue());
    EXPECT_EQ(1u, pointer->m_normalized.GetValue());
    EXPECT_EQ(16, pointer->m_stride.GetValue());
    EXPECT_EQ(0x2010u, pointer->m_ptr.GetValue());

    // glClear: mask GLbitfield; glColorMask: four GLboolean.
    auto* clear = ReadOne<CEs2_glClear_v1>(Join({kNoError, {0x00, 0x41, 0, 0}}), 2016, held);
    ASSERT_NE(nullptr, clear);
    EXPECT_EQ(0x4100u, clear->m_mask.GetValue());
    auto* colorMask = ReadOne<CEs2_glColorMask_v1>(Join({kNoError, {1, 0, 1, 0}}), 2020, held);
    ASSERT_NE(nullptr, colorMask);
    EXPECT_EQ(1u, colorMask->m_red.GetValue());
    EXPECT_EQ(0u, colorMask->m_alpha.GetValue());

    // glBindBuffer: target GLenum, buffer GLuint.
    auto* bind = ReadOne<CEs2_glBindBuffer_v1>(Join({kNoError, {0x92, 0x88}, {7}}), 2004, held);
    ASSERT_NE(nullptr, bind);
    EXPECT_EQ(0x8892u, bind->m_target.GetValue());
    EXPECT_EQ(7u, bind->m_buffer.GetValue());
}

TEST(Es2RecordBytes, FloatsAreReadAtTheirTypesWidths)
{
    std::unique_ptr<CApiCall> held;
    // glDepthRangef: two GLclampf; glLineWidth: one GLfloat (1.5f = 0x3FC00000).
    auto* range = ReadOne<CEs2_glDepthRangef_v1>(Join({kNoError, {0, 0, 0, 0}, {0, 0, 0x80, 0x3F}}), 2038, held);
    ASSERT_NE(nullptr, range);
    EXPECT_EQ(1.0f, range->m_zFar.GetValue());
    auto* width = ReadOne<CEs2_glLineWidth_v1>(Join({kNoError, {0, 0, 0xC0, 0x3F}}), 2089, held);
    ASSERT_NE(nullptr, width);
    EXPECT_EQ(1.5f, width->m_width.GetValue());

}

} // namespace
