/*
 * Builds EGL traces for tests through chained calls. Each call method has Start write the pending
 * error and the return value, adds its own fields in the recorded order and hands the payload to
 * Add, which appends and counts it. The object keeps the pending error between calls, so Error
 * must come directly before the call it is meant for. Write stores the finished trace in a
 * temporary directory.
 */
#pragma once
// EGL call records as the recorder writes them (trace version 14, recorded
// with data): the recorded EGL error, the return value, then the record
// fields. Each method appends one record; Error() sets the recorded error of
// the next one.

#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TraceWriter.h"

namespace egltrace {

// An RGBA8888 window config of the recording machine.
const std::vector<i32> kConfigAttribs = {0x3024, 8, 0x3023, 8, 0x3022, 8, 0x3021, 8, 0x3033, 4, 0x3040, 4, 0x3038};
const std::vector<i32> kContextAttribs = {0x3098, 2, 0x3038};  // EGL_CONTEXT_CLIENT_VERSION 2

// The methods return the same object, so calls appear in the trace in the order of the chain.
// Handles are chosen by the caller and not checked against earlier records.
class EglCalls
{
public:
    explicit EglCalls(u32 version = 14) : m_writer(version) {}

    // Gives access to the header and to other kinds of records. A record added directly through
    // the writer is not included in Count.
    TraceWriter& Writer() { return m_writer; }
    size_t Count() const { return m_count; }

    // Holds for one record: Error(0x3003).Swap(1, 2).Swap(1, 2) gives 0x3003 to the first swap and
    // 0x3000 to the second.
    EglCalls& Error(i32 error)
    {
        m_error = error;
        return *this;
    }

    // The return value is the new display handle, which later calls pass as dpy.
    EglCalls& GetDisplay(u32 ret, u32 native = 0)
    {
        return Add(1014, Start(kTypeEGLDisplay, ret).U32(kTypeEGLNativeDisplayType, native));
    }
    // Records success and the two output values, major version 1 and minor version 4.
    EglCalls& Initialize(u32 dpy)
    {
        return Add(1017, Start(kTypeEGLBoolean, 1)
                             .U32(kTypeEGLDisplay, dpy)
                             .ArrayI32(kTypeEGLint, 0x100, {1})
                             .ArrayI32(kTypeEGLint, 0x104, {4}));
    }
    // Records a successful choice with exactly one match: room for one config, the given config in
    // the array and a count of 1.
    EglCalls& ChooseConfig(u32 dpy, u32 config)
    {
        return Add(1001, Start(kTypeEGLBoolean, 1)
                             .U32(kTypeEGLDisplay, dpy)
                             .AttribList(0x200, kConfigAttribs)
                             .ArrayU32(kTypeEGLConfig, 0x300, {config})
                             .I32(kTypeEGLint, 1)
                             .ArrayI32(kTypeEGLint, 0x304, {1}));
    }
    // The surface attributes are written as a null list. An empty configAttribs also gets address
    // 0, so it is recorded as null and not as a present but empty list.
    EglCalls& CreateWindowSurface(u32 ret, u32 dpy, u32 config, u32 window, i32 width, i32 height,
                                  const std::vector<i32>& configAttribs = kConfigAttribs)
    {
        return Add(1006, Start(kTypeEGLSurface, ret)
                             .U32(kTypeEGLDisplay, dpy)
                             .U32(kTypeEGLConfig, config)
                             .NativeWindow(window, width, height)
                             .AttribList(0, {})
                             .AttribList(configAttribs.empty() ? 0 : 0x400, configAttribs));
    }
    EglCalls& CreatePixmapSurface(u32 ret, u32 dpy, u32 config, u32 pixmap)
    {
        return Add(1005, Start(kTypeEGLSurface, ret)
                             .U32(kTypeEGLDisplay, dpy)
                             .U32(kTypeEGLConfig, config)
                             .NativePixmap(pixmap, "pix")
                             .AttribList(0, {}));
    }
    // The attribute address is 0x500 even when attribs is empty, unlike the config list of a
    // window surface.
    EglCalls& CreatePbufferSurface(u32 ret, u32 dpy, u32 config, const std::vector<i32>& attribs)
    {
        return Add(1004, Start(kTypeEGLSurface, ret)
                             .U32(kTypeEGLDisplay, dpy)
                             .U32(kTypeEGLConfig, config)
                             .AttribList(0x500, attribs));
    }
    // The config attributes are fixed to kConfigAttribs whatever config is given; only the context
    // attributes can be chosen.
    EglCalls& CreateContext(u32 ret, u32 dpy, u32 config, u32 share = 0,
                            const std::vector<i32>& attribs = kContextAttribs)
    {
        return Add(1003, Start(kTypeEGLContext, ret)
                             .U32(kTypeEGLDisplay, dpy)
                             .U32(kTypeEGLConfig, config)
                             .U32(kTypeEGLContext, share)
                             .AttribList(0x600, attribs)
                             .AttribList(0x400, kConfigAttribs));
    }
    // A config of 0 writes a null attribute list, which suits a release; any other value attaches
    // kConfigAttribs.
    EglCalls& MakeCurrent(u32 dpy, u32 draw, u32 read, u32 ctx, u32 config = 0)
    {
        return Add(1018, Start(kTypeEGLBoolean, 1)
                             .U32(kTypeEGLDisplay, dpy)
                             .U32(kTypeEGLSurface, draw)
                             .U32(kTypeEGLSurface, read)
                             .U32(kTypeEGLContext, ctx)
                             .U32(kTypeEGLConfig, config)
                             .AttribList(config ? 0x400 : 0, config ? kConfigAttribs : std::vector<i32>{}));
    }
    // An empty value records a null output pointer.
    EglCalls& QuerySurface(u32 dpy, u32 surface, i32 attribute, const std::vector<i32>& value)
    {
        return Add(1021, Start(kTypeEGLBoolean, 1)
                             .U32(kTypeEGLDisplay, dpy)
                             .U32(kTypeEGLSurface, surface)
                             .I32(kTypeEGLint, attribute)
                             .ArrayI32(kTypeEGLint, value.empty() ? 0 : 0x700, value));
    }
    // The frame number is written as given and does not advance by itself, so a trace with several
    // swaps has to pass its own numbers.
    EglCalls& Swap(u32 dpy, u32 surface, u32 frame = 1)
    {
        return Add(1022, Start(kTypeEGLBoolean, 1)
                             .U32(kTypeEGLDisplay, dpy)
                             .U32(kTypeEGLSurface, surface)
                             .U32(kTypeGLuint, frame)
                             .U32(kTypeGLuint, 0)
                             .U32(kTypeGLuint, 0)
                             .Block(0, {}));
    }
    // The interval is signed, so a negative one can be recorded too.
    EglCalls& SwapInterval(u32 dpy, i32 interval)
    {
        return Add(1029, Start(kTypeEGLBoolean, 1).U32(kTypeEGLDisplay, dpy).I32(kTypeEGLint, interval));
    }
    EglCalls& DestroySurface(u32 dpy, u32 surface)
    {
        return Add(1008, Start(kTypeEGLBoolean, 1).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLSurface, surface));
    }
    EglCalls& DestroyContext(u32 dpy, u32 ctx)
    {
        return Add(1007, Start(kTypeEGLBoolean, 1).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLContext, ctx));
    }
    EglCalls& Terminate(u32 dpy) { return Add(1023, Start(kTypeEGLBoolean, 1).U32(kTypeEGLDisplay, dpy)); }
    EglCalls& WaitNative(i32 engine) { return Add(1025, Start(kTypeEGLBoolean, 1).I32(kTypeEGLint, engine)); }
    EglCalls& BindAPI(u32 api) { return Add(1030, Start(kTypeEGLBoolean, 1).U32(kTypeEGLenum, api)); }
    // eglSetSwapRectangleANDROID: built by the factory, played by nobody.
    EglCalls& SwapRect(u32 dpy, u32 surface)
    {
        // The last four fields are the rectangle: origin 0, 0 and size 1 by 1.
        return Add(1100, Start(kTypeEGLBoolean, 1)
                             .U32(kTypeEGLDisplay, dpy)
                             .U32(kTypeEGLSurface, surface)
                             .I32(kTypeEGLint, 0)
                             .I32(kTypeEGLint, 0)
                             .I32(kTypeEGLint, 1)
                             .I32(kTypeEGLint, 1));
    }

    // The usual start of a trace: display 1, config 3, window surface 2 on
    // window 0x77, context 4, made current.
    EglCalls& Setup(i32 width, i32 height)
    {
        // Adds six records in the order EGL needs, since each one uses handles returned by those
        // before it. The config passed to MakeCurrent is not 0, so its attribute list is recorded
        // as well.
        return GetDisplay(1)
            .Initialize(1)
            .ChooseConfig(1, 3)
            .CreateWindowSurface(2, 1, 3, 0x77, width, height)
            .CreateContext(4, 1, 3)
            .MakeCurrent(1, 2, 2, 4, 3);
    }

    // Leaves the builder unchanged and returns the full path, ready to be opened.
    std::string Write(const TempDir& dir, const std::string& name = "egl.trace") const
    {
        std::string path = dir.File(name);
        m_writer.WriteFile(path);
        return path;
    }

private:
    // Begins every payload with the error and the result. The pending error is written first and
    // only then set back to 0x3000 (EGL_SUCCESS), so it cannot carry over to a later record.
    PayloadBuilder Start(int returnType, u32 returnValue)
    {
        PayloadBuilder p = m_writer.Payload();
        p.I32(kTypeEGLint, m_error).U32(returnType, returnValue);
        m_error = 0x3000;
        return p;
    }
    // The id selects the call type, so it has to match the fields that the caller put into the
    // payload.
    EglCalls& Add(u16 id, const PayloadBuilder& payload)
    {
        m_writer.Call(id, payload);
        ++m_count;
        return *this;
    }

    TraceWriter m_writer;
    // The error for the next record, which is success unless Error was called.
    i32 m_error = 0x3000;
    size_t m_count = 0;
};

}  // namespace egltrace
