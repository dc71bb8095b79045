// EGL records written byte by byte from the record layouts, in a trace whose
// type-size table gives each EGL type a width of its own: a class that reads a
// field at the wrong type index reads the wrong number of bytes.

#include <gtest/gtest.h>

#include <vector>

#include "EglCallReading.h"
#include "egl/EglCalls.h"

namespace {

// EGLint 2 (signed), EGLBoolean 1, EGLenum 2, EGLContext 4, EGLDisplay 2,
// EGLSurface 1, EGLImageKHR 2.
std::vector<i8> DistinctWidths()
{
    return TypeSizesWith({{kTypeEGLint, -2}, {kTypeEGLBoolean, 1}, {kTypeEGLenum, 2}, {kTypeEGLContext, 4},
                          {kTypeEGLDisplay, 2}, {kTypeEGLSurface, 1}, {kTypeEGLImageKHR, 2}});
}

template <typename Call>
const Call* ReadOne(const std::vector<u8>& payload, u16 id, std::unique_ptr<CApiCall>& holder)
{
    return ReadWholeRecord<Call>(CreateEglCall, DistinctWidths(), payload, id, holder);
}

// The recorded EGL error: an EGLint, 2 bytes here (EGL_SUCCESS).
const std::vector<u8> kSuccess = {0x00, 0x30};

TEST(EglRecordBytes, HandlesAndValuesAreReadAtTheirTypesWidths)
{
    std::unique_ptr<CApiCall> held;
    // eglSwapInterval: return EGLBoolean; dpy EGLDisplay, interval EGLint.
    auto* interval = ReadOne<CEgl_eglSwapInterval_v1>(Join({kSuccess, {1}, {0x01, 0x02}, {2, 0}}), 1029, held);
    ASSERT_NE(nullptr, interval);
    EXPECT_EQ(1u, interval->m_return.GetValue());
    EXPECT_EQ(0x0201u, interval->m_dpy.GetValue());
    EXPECT_EQ(2, interval->m_interval.GetValue());

    // eglMakeCurrent (traces of version 8): dpy, draw and read EGLSurface, ctx EGLContext.
    TraceWriter w(8);
    w.Header().typeSizes = DistinctWidths();
    w.Call(1018, Join({kSuccess, {1}, {1, 0}, {5}, {6}, {0x44, 0x33, 0x22, 0x11}}));
    EglRecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());
    std::unique_ptr<CApiCall> made = reader.Read(0);
    EXPECT_EQ(0, reader.Unread());
    auto* current = dynamic_cast<CEgl_eglMakeCurrent_v1*>(made.get());
    ASSERT_NE(nullptr, current);
    EXPECT_EQ(5u, current->m_draw.GetValue());
    EXPECT_EQ(6u, current->m_read.GetValue());
    EXPECT_EQ(0x11223344u, current->m_ctx.GetValue());

    // eglBindAPI: api EGLenum.
    auto* api = ReadOne<CEgl_eglBindAPI_v1>(Join({kSuccess, {1}, {0xA0, 0x30}}), 1030, held);
    ASSERT_NE(nullptr, api);
    EXPECT_EQ(0x30A0u, api->m_api.GetValue());

    // eglDestroyImageKHR: dpy, image EGLImageKHR.
    auto* image = ReadOne<CEgl_eglDestroyImageKHR_v1>(Join({kSuccess, {1}, {1, 0}, {0x34, 0x12}}), 1105, held);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0x1234u, image->m_image.GetValue());
}

} // namespace
