#pragma once
// A few EGL call records, encoded as the recorder writes them, for tests of the
// frame loop: the recorded EGL error (EGL_SUCCESS), the return value, then the
// fields in record order.

#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TraceWriter.h"

class EglTraceBuilder
{
public:
    explicit EglTraceBuilder(u32 version = 14) : m_writer(version) {}

    TraceWriter& Writer() { return m_writer; }

    // eglSetSwapRectangleANDROID (1100): no player takes it.
    EglTraceBuilder& SwapRect(u32 dpy, u32 surface, i32 left, i32 top, i32 width, i32 height)
    {
        m_writer.Call(1100, Start(kTypeEGLBoolean, 1)
                                .U32(kTypeEGLDisplay, dpy)
                                .U32(kTypeEGLSurface, surface)
                                .I32(kTypeEGLint, left)
                                .I32(kTypeEGLint, top)
                                .I32(kTypeEGLint, width)
                                .I32(kTypeEGLint, height));
        return *this;
    }
    // eglUnlockSurfaceKHR (1103): no player takes it either.
    EglTraceBuilder& Unlock(u32 dpy, u32 surface)
    {
        m_writer.Call(1103, Start(kTypeEGLBoolean, 0).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLSurface, surface));
        return *this;
    }
    // eglCreateImageKHR (1104): unplayed too; an enum and an attribute list.
    EglTraceBuilder& CreateImage(u32 dpy, u32 context, u32 target, u32 buffer)
    {
        m_writer.Call(1104, Start(kTypeEGLImageKHR, 0x77)
                                .U32(kTypeEGLDisplay, dpy)
                                .U32(kTypeEGLContext, context)
                                .U32(kTypeEGLenum, target)
                                .U32(kTypeEGLClientBuffer, buffer)
                                .ArrayI32(kTypeEGLint, 0x200, {0x30D2, 1, 0x3038}));
        return *this;
    }
    // eglWaitGL (1024): no fields.
    EglTraceBuilder& WaitGL()
    {
        m_writer.Call(1024, Start(kTypeEGLBoolean, 1));
        return *this;
    }
    // eglBindAPI (1030) with an enum argument.
    EglTraceBuilder& BindAPI(u32 api)
    {
        m_writer.Call(1030, Start(kTypeEGLBoolean, 1).U32(kTypeEGLenum, api));
        return *this;
    }
    // eglInitialize (1017, layout of version 7 on).
    EglTraceBuilder& Initialize(u32 dpy)
    {
        m_writer.Call(1017, Start(kTypeEGLBoolean, 1)
                                .U32(kTypeEGLDisplay, dpy)
                                .ArrayI32(kTypeEGLint, 0x100, {1})
                                .ArrayI32(kTypeEGLint, 0x104, {4}));
        return *this;
    }
    // eglSwapBuffers (1022, layout of version 10 on): ends a frame.
    EglTraceBuilder& Swap(u32 dpy, u32 surface, u32 frame)
    {
        m_writer.Call(1022, Start(kTypeEGLBoolean, 1)
                                .U32(kTypeEGLDisplay, dpy)
                                .U32(kTypeEGLSurface, surface)
                                .U32(kTypeGLuint, frame)
                                .U32(kTypeGLuint, 64)
                                .U32(kTypeGLuint, 48)
                                .Block(0, {}));
        return *this;
    }
    // Frames of one eglSetSwapRectangleANDROID (which no player takes, so its
    // lines stay the same whatever players exist) and the swap that ends them.
    EglTraceBuilder& Frames(u32 count)
    {
        for (u32 f = 1; f <= count; ++f)
            SwapRect(1, 2, 0, 0, static_cast<i32>(f), static_cast<i32>(f)).Swap(1, 2, f);
        return *this;
    }

    std::string Write(const TempDir& dir, const std::string& name = "t.trace")
    {
        std::string path = dir.File(name);
        m_writer.WriteFile(path);
        return path;
    }

private:
    PayloadBuilder Start(int returnType, u32 returnValue)
    {
        PayloadBuilder p = m_writer.Payload();
        p.I32(kTypeEGLint, 0x3000).U32(returnType, returnValue);
        return p;
    }

    TraceWriter m_writer;
};
