#pragma once
// EGL call records for test traces, as the recorder writes them in the layout
// that the trace's version and data flag select: the recorded EGL error, the
// return value, then the fields in record order.
//
//   EglRecords egl;                    // trace version 14, recorded with data
//   egl.Setup(96, 64).SwapBuffers(1, 2, 1).Error(0x3003).SwapBuffers(1, 2, 2);
//   std::string path = egl.Write(dir);
//
// Each method appends one record. Error() sets the recorded error of the next
// record (EGL_SUCCESS otherwise), Returns() the return value of the next record
// when that one returns an EGLBoolean (EGL_TRUE otherwise). Calls that return a
// handle take it first. A non-empty list is recorded at a fixed address for its argument, an
// empty one as a null pointer; without client data every list, window and
// pixmap is its bare pointer.
#include <optional>
#include <string>
#include <vector>

#include "core/Types.h"
#include "support/Process.h"
#include "support/TraceWriter.h"

class EglRecords
{
public:
    typedef std::vector<i32> List;

    // An RGBA8888 window config of the recording machine.
    static const List kConfigAttribs;
    // EGL_CONTEXT_CLIENT_VERSION 2.
    static const List kContextAttribs;

    explicit EglRecords(u32 version = 14) : m_writer(version) {}

    TraceWriter& Writer() { return m_writer; }
    const TraceWriter& Writer() const { return m_writer; }
    // Records written by the methods below.
    size_t Count() const { return m_count; }

    EglRecords& Error(i32 error);
    EglRecords& Returns(u32 value);

    EglRecords& GetDisplay(u32 ret, u32 native = 0);
    EglRecords& Initialize(u32 dpy);
    EglRecords& ChooseConfig(u32 dpy, u32 config);
    EglRecords& CreateWindowSurface(u32 ret, u32 dpy, u32 config, u32 window, i32 width, i32 height,
                                    const List& surfaceAttribs = {}, const List& configAttribs = kConfigAttribs);
    EglRecords& CreatePixmapSurface(u32 ret, u32 dpy, u32 config, u32 pixmap);
    EglRecords& CreatePbufferSurface(u32 ret, u32 dpy, u32 config, const List& attribs);
    EglRecords& CreateContext(u32 ret, u32 dpy, u32 config, u32 share = 0, const List& contextAttribs = kContextAttribs,
                              const List& configAttribs = kConfigAttribs);
    // Layout 1 (versions 7, 8) or 2 (9 on: the context's config and its list,
    // kConfigAttribs unless given, none for config 0).
    EglRecords& MakeCurrent(u32 dpy, u32 draw, u32 read, u32 ctx, u32 config = 0);
    EglRecords& MakeCurrent(u32 dpy, u32 draw, u32 read, u32 ctx, u32 config, const List& configAttribs);
    EglRecords& QuerySurface(u32 dpy, u32 surface, i32 attribute, const List& value);
    // The frame number from version 9 on; the size and an empty frame block
    // from version 10 on.
    EglRecords& SwapBuffers(u32 dpy, u32 surface, u32 frame = 1, u32 width = 0, u32 height = 0);
    EglRecords& SwapInterval(u32 dpy, i32 interval);
    EglRecords& DestroySurface(u32 dpy, u32 surface);
    EglRecords& DestroyContext(u32 dpy, u32 ctx);
    EglRecords& Terminate(u32 dpy);
    EglRecords& WaitGL();
    EglRecords& WaitNative(i32 engine);
    EglRecords& BindAPI(u32 api);
    EglRecords& SurfaceAttrib(u32 dpy, u32 surface, i32 attribute, i32 value);
    // eglBindTexImage (1026) or eglReleaseTexImage (1027).
    EglRecords& TexImage(u16 id, u32 dpy, u32 surface, i32 buffer);
    EglRecords& GetError(i32 ret);

    // Calls the factory builds and no player takes: eglSetSwapRectangleANDROID
    // (1100), eglUnlockSurfaceKHR (1103, recorded as failing unless Returns()
    // says otherwise) and eglCreateImageKHR (1104).
    EglRecords& SwapRect(u32 dpy, u32 surface, i32 left = 0, i32 top = 0, i32 width = 1, i32 height = 1);
    EglRecords& UnlockSurface(u32 dpy, u32 surface);
    EglRecords& CreateImage(u32 dpy, u32 ctx, u32 target, u32 buffer);

    // The usual start of a trace: display 1, config 3, window surface 2 on
    // window 0x77, context 4, made current.
    EglRecords& Setup(i32 width, i32 height);
    // Frames 1 to count, each an eglSetSwapRectangleANDROID (its log line is
    // the same whatever players exist) and the swap of a 64x48 surface 2 on
    // display 1 that ends it.
    EglRecords& Frames(u32 count);

    // Writes the trace into dir and returns its path.
    std::string Write(const TempDir& dir, const std::string& name = "egl.trace") const;

private:
    u32 Version() const { return m_writer.Header().version; }
    bool Data() const { return m_writer.Header().recordedWithData != 0; }
    // The recorded error and a return value.
    PayloadBuilder Head(int returnType, u32 returnValue);
    // An EGLBoolean return: Returns()'s value, else `otherwise`.
    PayloadBuilder Boolean(u32 otherwise = 1);
    // An EGLint list, or its bare pointer in a trace without client data.
    void Twin(PayloadBuilder& p, u64 address, const List& list) const;
    EglRecords& Add(u16 id, const PayloadBuilder& payload);

    TraceWriter m_writer;
    i32 m_error = 0x3000;
    std::optional<u32> m_return;
    size_t m_count = 0;
};
