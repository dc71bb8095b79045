/*
 * Builds the payloads of EGL calls and appends them to a trace writer, returning the builder so
 * that calls chain. A record starts in Head(), directly or through Boolean(), gains its arguments
 * in record order, and ends in Add(). Error() and Returns() only store a value, which the next
 * record's head uses up. The version and data flag are read from the writer's header as a record
 * is built, so both must be set through Writer() before the first call that depends on them.
 */
#include "support/EglRecords.h"

#include <gtest/gtest.h>

namespace {

// Where the recorder's client put each list.
const u64 kInitializeMajor = 0x100, kInitializeMinor = 0x104;
// The chosen config is one 4-byte handle, so the count at 0x304 lies right behind it. Image
// attributes reuse 0x200 because the two lists never occur in the same record.
const u64 kChooseAttribs = 0x200, kChosenConfigs = 0x300, kChosenCount = 0x304;
const u64 kImageAttribs = 0x200;
const u64 kConfigList = 0x400, kSurfaceList = 0x480, kPbufferList = 0x500, kContextList = 0x600;
const u64 kQueryValue = 0x700;

// An empty list gets address 0 whatever address was asked for, so that it reads as a null argument
// and not as a pointer to nothing.
u64 ListAddress(u64 address, const std::vector<i32>& list) { return list.empty() ? 0 : address; }

}  // namespace

// Name and value pairs closed by a lone 0x3038. The list is built during static initialisation, so
// a static object in another source file must not rely on it in its own constructor.
const EglRecords::List EglRecords::kConfigAttribs = {0x3024, 8, 0x3023, 8, 0x3022, 8, 0x3021, 8,
                                                     0x3033, 4, 0x3040, 4, 0x3038};
const EglRecords::List EglRecords::kContextAttribs = {0x3098, 2, 0x3038};

EglRecords& EglRecords::Error(i32 error)
{
    m_error = error;
    return *this;
}

EglRecords& EglRecords::Returns(u32 value)
{
    // Held as an optional so that a stored 0 differs from nothing stored: Returns(0) records a
    // failing call, while no Returns() leaves the method's own default.
    m_return = value;
    return *this;
}

PayloadBuilder EglRecords::Head(int returnType, u32 returnValue)
{
    PayloadBuilder p = m_writer.Payload();
    p.I32(kTypeEGLint, m_error).U32(returnType, returnValue);
    // Both pending values last for one record. A handle-returning call also clears a stored
    // Returns() without using it: Returns(0).GetDisplay(1) records 1, and the call after it is
    // back to its default.
    m_error = 0x3000;
    m_return.reset();
    return p;
}

// The stored value is taken while the argument is evaluated, before Head() clears it.
PayloadBuilder EglRecords::Boolean(u32 otherwise) { return Head(kTypeEGLBoolean, m_return.value_or(otherwise)); }

void EglRecords::Twin(PayloadBuilder& p, u64 address, const List& list) const
{
    // Done ahead of the branch so that an empty list is null in both layouts.
    address = ListAddress(address, list);
    if (Data())
        p.AttribList(address, list);
    else
        p.Pointer(address);
}

EglRecords& EglRecords::Add(u16 id, const PayloadBuilder& payload)
{
    m_writer.Call(id, payload);
    ++m_count;
    return *this;
}

EglRecords& EglRecords::GetDisplay(u32 ret, u32 native)
{
    return Add(1014, Head(kTypeEGLDisplay, ret).U32(kTypeEGLNativeDisplayType, native));
}

EglRecords& EglRecords::Initialize(u32 dpy)
{
    PayloadBuilder p = Boolean().U32(kTypeEGLDisplay, dpy);
    Twin(p, kInitializeMajor, {1});
    Twin(p, kInitializeMinor, {4});
    return Add(1017, p);
}

EglRecords& EglRecords::ChooseConfig(u32 dpy, u32 config)
{
    PayloadBuilder p = Boolean().U32(kTypeEGLDisplay, dpy);
    Twin(p, kChooseAttribs, kConfigAttribs);
    // Spelled out because Twin() writes EGLint lists, and these elements are typed as EGLConfig.
    if (Data())
        p.ArrayU32(kTypeEGLConfig, kChosenConfigs, {config});
    else
        p.Pointer(kChosenConfigs);
    // The size of the config array, which has to agree with the single handle above and the count
    // of 1 below.
    p.I32(kTypeEGLint, 1);
    Twin(p, kChosenCount, {1});
    return Add(1001, p);
}

EglRecords& EglRecords::CreateWindowSurface(u32 ret, u32 dpy, u32 config, u32 window, i32 width, i32 height,
                                            const List& surfaceAttribs, const List& configAttribs)
{
    PayloadBuilder p = Head(kTypeEGLSurface, ret).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLConfig, config);
    // Width and height exist only in this form; without client data they are dropped and just the
    // window value remains.
    if (Data())
        p.NativeWindow(window, width, height);
    else
        p.Pointer(window);
    Twin(p, kSurfaceList, surfaceAttribs);
    Twin(p, kConfigList, configAttribs);
    return Add(1006, p);
}

EglRecords& EglRecords::CreatePixmapSurface(u32 ret, u32 dpy, u32 config, u32 pixmap)
{
    PayloadBuilder p = Head(kTypeEGLSurface, ret).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLConfig, config);
    if (Data())
        p.NativePixmap(pixmap, "pix");
    else
        p.Pointer(pixmap);
    Twin(p, 0, {});
    return Add(1005, p);
}

EglRecords& EglRecords::CreatePbufferSurface(u32 ret, u32 dpy, u32 config, const List& attribs)
{
    PayloadBuilder p = Head(kTypeEGLSurface, ret).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLConfig, config);
    Twin(p, kPbufferList, attribs);
    return Add(1004, p);
}

EglRecords& EglRecords::CreateContext(u32 ret, u32 dpy, u32 config, u32 share, const List& contextAttribs,
                                      const List& configAttribs)
{
    PayloadBuilder p = Head(kTypeEGLContext, ret)
                           .U32(kTypeEGLDisplay, dpy)
                           .U32(kTypeEGLConfig, config)
                           .U32(kTypeEGLContext, share);
    Twin(p, kContextList, contextAttribs);
    Twin(p, kConfigList, configAttribs);
    return Add(1003, p);
}

EglRecords& EglRecords::MakeCurrent(u32 dpy, u32 draw, u32 read, u32 ctx, u32 config)
{
    // With config 0 the list is empty, so from version 9 on the record ends in a null list.
    return MakeCurrent(dpy, draw, read, ctx, config, config ? kConfigAttribs : List{});
}

EglRecords& EglRecords::MakeCurrent(u32 dpy, u32 draw, u32 read, u32 ctx, u32 config, const List& configAttribs)
{
    PayloadBuilder p = Boolean()
                           .U32(kTypeEGLDisplay, dpy)
                           .U32(kTypeEGLSurface, draw)
                           .U32(kTypeEGLSurface, read)
                           .U32(kTypeEGLContext, ctx);
    if (Version() >= 9) {
        // Recorded whatever the data flag says.
        p.U32(kTypeEGLConfig, config);
        // Bypasses Twin(), which would shrink the list to a pointer in a trace without data, and
        // so has to apply ListAddress() itself.
        p.AttribList(ListAddress(kConfigList, configAttribs), configAttribs);
    }
    return Add(1018, p);
}

EglRecords& EglRecords::QuerySurface(u32 dpy, u32 surface, i32 attribute, const List& value)
{
    PayloadBuilder p = Boolean().U32(kTypeEGLDisplay, dpy).U32(kTypeEGLSurface, surface).I32(kTypeEGLint, attribute);
    Twin(p, kQueryValue, value);
    return Add(1021, p);
}

EglRecords& EglRecords::SwapBuffers(u32 dpy, u32 surface, u32 frame, u32 width, u32 height)
{
    PayloadBuilder p = Boolean().U32(kTypeEGLDisplay, dpy).U32(kTypeEGLSurface, surface);
    // The two checks add up: version 8 records neither part, version 9 the frame alone, version 10
    // the frame, then width, height and block. Arguments the version has no place for are ignored.
    if (Version() >= 9)
        p.U32(kTypeGLuint, frame);
    if (Version() >= 10)
        p.U32(kTypeGLuint, width).U32(kTypeGLuint, height).Block(0, {});
    return Add(1022, p);
}

EglRecords& EglRecords::SwapInterval(u32 dpy, i32 interval)
{
    return Add(1029, Boolean().U32(kTypeEGLDisplay, dpy).I32(kTypeEGLint, interval));
}

EglRecords& EglRecords::DestroySurface(u32 dpy, u32 surface)
{
    return Add(1008, Boolean().U32(kTypeEGLDisplay, dpy).U32(kTypeEGLSurface, surface));
}

EglRecords& EglRecords::DestroyContext(u32 dpy, u32 ctx)
{
    return Add(1007, Boolean().U32(kTypeEGLDisplay, dpy).U32(kTypeEGLContext, ctx));
}

EglRecords& EglRecords::Terminate(u32 dpy) { return Add(1023, Boolean().U32(kTypeEGLDisplay, dpy)); }

EglRecords& EglRecords::WaitGL() { return Add(1024, Boolean()); }

EglRecords& EglRecords::WaitNative(i32 engine) { return Add(1025, Boolean().I32(kTypeEGLint, engine)); }

EglRecords& EglRecords::BindAPI(u32 api) { return Add(1030, Boolean().U32(kTypeEGLenum, api)); }

EglRecords& EglRecords::SurfaceAttrib(u32 dpy, u32 surface, i32 attribute, i32 value)
{
    return Add(1028, Boolean().U32(kTypeEGLDisplay, dpy).U32(kTypeEGLSurface, surface).I32(kTypeEGLint, attribute).I32(
                         kTypeEGLint, value));
}

EglRecords& EglRecords::TexImage(u16 id, u32 dpy, u32 surface, i32 buffer)
{
    // Both calls share this layout, so the id alone tells them apart.
    return Add(id, Boolean().U32(kTypeEGLDisplay, dpy).U32(kTypeEGLSurface, surface).I32(kTypeEGLint, buffer));
}

// The returned code is separate from the recorded error in the head, which still comes from
// Error().
EglRecords& EglRecords::GetError(i32 ret) { return Add(1015, Head(kTypeEGLint, static_cast<u32>(ret))); }

EglRecords& EglRecords::SwapRect(u32 dpy, u32 surface, i32 left, i32 top, i32 width, i32 height)
{
    return Add(1100, Boolean()
                         .U32(kTypeEGLDisplay, dpy)
                         .U32(kTypeEGLSurface, surface)
                         .I32(kTypeEGLint, left)
                         .I32(kTypeEGLint, top)
                         .I32(kTypeEGLint, width)
                         .I32(kTypeEGLint, height));
}

EglRecords& EglRecords::UnlockSurface(u32 dpy, u32 surface)
{
    return Add(1103, Boolean(0).U32(kTypeEGLDisplay, dpy).U32(kTypeEGLSurface, surface));
}

EglRecords& EglRecords::CreateImage(u32 dpy, u32 ctx, u32 target, u32 buffer)
{
    // The attribute list is no twin: recorded with or without client data.
    return Add(1104, Head(kTypeEGLImageKHR, 0x77)
                         .U32(kTypeEGLDisplay, dpy)
                         .U32(kTypeEGLContext, ctx)
                         .U32(kTypeEGLenum, target)
                         .U32(kTypeEGLClientBuffer, buffer)
                         .ArrayI32(kTypeEGLint, kImageAttribs, {0x30D2, 1, 0x3038}));
}

EglRecords& EglRecords::Setup(i32 width, i32 height)
{
    // Appends six records whose handles must agree: config 3 goes into the surface, the context
    // and the make-current, and surface 2 is both draw and read. A pending Error() lands on the
    // first record, GetDisplay.
    return GetDisplay(1)
        .Initialize(1)
        .ChooseConfig(1, 3)
        .CreateWindowSurface(2, 1, 3, 0x77, width, height)
        .CreateContext(4, 1, 3)
        .MakeCurrent(1, 2, 2, 4, 3);
}

EglRecords& EglRecords::Frames(u32 count)
{
    // The rectangle grows with the frame number, so frames can be told apart: Frames(3) appends
    // six records with rectangles 1x1, 2x2 and 3x3. Numbering restarts at 1 on every call.
    for (u32 f = 1; f <= count; ++f)
        SwapRect(1, 2, 0, 0, static_cast<i32>(f), static_cast<i32>(f)).SwapBuffers(1, 2, f, 64, 48);
    return *this;
}

std::string EglRecords::Write(const TempDir& dir, const std::string& name) const
{
    const std::string path = dir.File(name);
    // A failed write marks the test as failed but does not stop it, and the path is returned all
    // the same.
    EXPECT_TRUE(m_writer.WriteFile(path)) << path;
    return path;
}
