/*
 * Builds EGL call records field by field and hands them to a TraceWriter, so that tests can write
 * a whole call sequence as one chain. Each call starts a payload with the error, adds the return
 * value and then the arguments in the order in which they are read back, and passes it on under
 * its numeric call id. The version and data flag are looked up in the writer's header for each
 * record, so they must be set before the calls that depend on them.
 */
#pragma once
// EGL call records for test traces, in the layout that the writer's version
// and data flag select:
//
//   TraceWriter w(14);
//   EglRecords egl(w);
//   egl.GetDisplay(0xD1, 0).Initialize(1, 0xD1).MakeCurrent(1, 0xD1, 0x51, 0x51, 0xC1).SwapBuffers(1, 0xD1, 0x51);
//
// Every record starts with the recorded EGL error (EGL_SUCCESS unless
// `error` is set before the call).
#include <vector>

#include "core/Types.h"
#include "support/TraceWriter.h"

// Keeps no records itself: each method writes straight to the writer and returns this object for
// the next call.
class EglRecords
{
public:
    typedef std::vector<i32> List;

    explicit EglRecords(TraceWriter& writer) : m_w(writer) {}

    // Stays in force for all later records until it is set back.
    i32 error = 0x3000;

    EglRecords& GetDisplay(u32 ret, u32 native)
    {
        return Emit(1014, Head().U32(kTypeEGLDisplay, ret).U32(kTypeEGLNativeDisplayType, native));
    }
    EglRecords& Initialize(u32 ret, u32 dpy)
    {
        // The two one-entry lists are the major and minor version that eglInitialize hands back,
        // here 1 and 4.
        PayloadBuilder p = Head().U32(kTypeEGLBoolean, ret).U32(kTypeEGLDisplay, dpy);
        Twin(p, List{1});
        Twin(p, List{4});
        return Emit(1017, p);
    }
    EglRecords& BindAPI(u32 ret, u32 api) { return Emit(1030, Head().U32(kTypeEGLBoolean, ret).U32(kTypeEGLenum, api)); }
    EglRecords& CreateContext(u32 ret, u32 dpy, u32 config, u32 share, const List& contextAttribs,
                              const List& configAttribs)
    {
        PayloadBuilder p = Head()
                               .U32(kTypeEGLContext, ret)
                               .U32(kTypeEGLDisplay, dpy)
                               .U32(kTypeEGLConfig, config)
                               .U32(kTypeEGLContext, share);
        // The context's own attributes come first and those of its config second; swapped lists
        // would still read without an error.
        Twin(p, contextAttribs);
        Twin(p, configAttribs);
        return Emit(1003, p);
    }
    EglRecords& CreateWindowSurface(u32 ret, u32 dpy, u32 config, u32 window, i32 width, i32 height,
                                    const List& surfaceAttribs, const List& configAttribs)
    {
        PayloadBuilder p = Head().U32(kTypeEGLSurface, ret).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLConfig, config);
        // A trace with client data holds the window with its size. Without data just the pointer
        // is written, and width and height are dropped.
        if (Data())
            p.NativeWindow(window, width, height);
        else
            p.Pointer(window);
        Twin(p, surfaceAttribs);
        Twin(p, configAttribs);
        return Emit(1006, p);
    }
    EglRecords& CreatePbufferSurface(u32 ret, u32 dpy, u32 config, const List& attribs)
    {
        PayloadBuilder p = Head().U32(kTypeEGLSurface, ret).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLConfig, config);
        Twin(p, attribs);
        return Emit(1004, p);
    }
    EglRecords& DestroyContext(u32 ret, u32 dpy, u32 ctx)
    {
        return Emit(1007, Head().U32(kTypeEGLBoolean, ret).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLContext, ctx));
    }
    EglRecords& DestroySurface(u32 ret, u32 dpy, u32 surface)
    {
        return Emit(1008, Head().U32(kTypeEGLBoolean, ret).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLSurface, surface));
    }
    // Layout 1 (versions 7, 8) or 2 (9 on: the context's config and its list).
    EglRecords& MakeCurrent(u32 ret, u32 dpy, u32 draw, u32 read, u32 ctx, u32 config = 0,
                            const List& configAttribs = {})
    {
        PayloadBuilder p = Head()
                               .U32(kTypeEGLBoolean, ret)
                               .U32(kTypeEGLDisplay, dpy)
                               .U32(kTypeEGLSurface, draw)
                               .U32(kTypeEGLSurface, read)
                               .U32(kTypeEGLContext, ctx);
        // Below version 9 the config and its list are ignored. From 9 on the list is written in
        // full even in a trace without client data, which is why Twin is not used here.
        if (Version() >= 9) {
            p.U32(kTypeEGLConfig, config);
            p.AttribList(configAttribs.empty() ? 0 : 0x1000, configAttribs);
        }
        return Emit(1018, p);
    }
    EglRecords& SwapInterval(u32 ret, u32 dpy, i32 interval)
    {
        return Emit(1029, Head().U32(kTypeEGLBoolean, ret).U32(kTypeEGLDisplay, dpy).I32(kTypeEGLint, interval));
    }
    EglRecords& Terminate(u32 ret, u32 dpy)
    {
        return Emit(1023, Head().U32(kTypeEGLBoolean, ret).U32(kTypeEGLDisplay, dpy));
    }
    EglRecords& SwapBuffers(u32 ret, u32 dpy, u32 surface, u32 frame = 0)
    {
        PayloadBuilder p = Head().U32(kTypeEGLBoolean, ret).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLSurface, surface);
        // The additions pile up: version 9 adds the frame number, and version 10 adds a width and
        // height of 0 and an empty data block after it. The order must stay as it is, since the
        // fields are read by position.
        if (Version() >= 9)
            p.U32(kTypeGLuint, frame);
        if (Version() >= 10)
            p.U32(kTypeGLuint, 0).U32(kTypeGLuint, 0).Block(0, {});
        return Emit(1022, p);
    }
    EglRecords& GetError(i32 ret) { return Emit(1015, Head().I32(kTypeEGLint, ret)); }

private:
    u32 Version() const { return m_w.Header().version; }
    bool Data() const { return m_w.Header().recordedWithData != 0; }
    PayloadBuilder Head() const
    {
        // The error has to be the first value of every record, so all the methods begin their
        // payload here.
        PayloadBuilder p = m_w.Payload();
        p.I32(kTypeEGLint, error);
        return p;
    }
    // An attribute list, or its bare pointer in a trace without client data.
    void Twin(PayloadBuilder& p, const List& list) const
    {
        // An empty list is written with a null address; any other list gets a fixed non-null one,
        // so it reads as present even when its entries are left out.
        const u64 address = list.empty() ? 0 : 0x1000;
        if (Data())
            p.AttribList(address, list);
        else
            p.Pointer(address);
    }
    EglRecords& Emit(u16 id, const PayloadBuilder& p)
    {
        m_w.Call(id, p);
        return *this;
    }

    // Not owned; the writer must live as long as this object.
    TraceWriter& m_w;
};
