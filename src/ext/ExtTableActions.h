#pragma once
// The shared actions that extension call-table rows name with "use": each
// gets the row's entry point on the recorded API, reads the arguments of its
// group of calls and calls it; and the name kinds that "pass" maps.

#include <cstdint>
#include <vector>

#include "ext/ExtActionSupport.h"
#include "gl/Es1Host.h"
#include "gl/Es1ObjectMaps.h"
#include "gl/Es2Host.h"
#include "gl/Es2ObjectMaps.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlImageLimits.h"
#include "gl/GlPointerActions.h"
#include "model/ArrayPtr.h"
#include "model/ScalarTypes.h"

// The image-size actions (gles2/GlImageLimits.h) on extension calls: the
// limits are asked through the family the call was recorded on.
inline SLimitQueries LimitQueriesOf(const SExtCallContext& call)
{
    return call.api == 1 ? HostLimitQueries(GetEs1Host()) : HostLimitQueries(GetEs2Host());
}
inline EExtActionResult ImageCallResult(const SExtCallContext&, EImageCall result)
{
    return result == EImageCall::kPlayed ? kExtContinue
                                         : result == EImageCall::kMissing ? kExtMissing : kExtReturnFalse;
}

// Live names for "pass". Only calls of OpenGL ES 1.x slots map names there,
// so the ES1 maps serve: an unmapped texture goes on as 0, an unmapped
// renderbuffer as 0xFFFFFFFF.
inline GLuint ExtLiveTexture(u32 recorded) { return CEs1ObjectMaps::GetTexture(recorded); }
inline GLuint ExtLiveRenderbuffer(u32 recorded) { return CEs1ObjectMaps::GetRenderbuffer(recorded); }

// The name maps of one object kind on the recorded API. The ES1 framebuffer
// and renderbuffer maps keep every entry: a deleted name maps to its old live
// one until it is generated again.
struct SExtVertexArrayNames
{
    static u32 Get(u32 api, u32 recorded)
    {
        return api == 1 ? CEs1ObjectMaps::GetVertexArray(recorded) : CEs2ObjectMaps::GetVertexArray(recorded);
    }
    static void Set(u32 api, u32 recorded, u32 live)
    {
        api == 1 ? CEs1ObjectMaps::SetVertexArray(recorded, live) : CEs2ObjectMaps::SetVertexArray(recorded, live);
    }
    static void Remove(u32 api, u32 recorded)
    {
        api == 1 ? CEs1ObjectMaps::RemoveVertexArray(recorded) : CEs2ObjectMaps::RemoveVertexArray(recorded);
    }
};
struct SExtRenderbufferNames
{
    static u32 Get(u32, u32 recorded) { return CEs1ObjectMaps::GetRenderbuffer(recorded); }
    static void Set(u32, u32 recorded, u32 live) { CEs1ObjectMaps::SetRenderbuffer(recorded, live); }
    static void Remove(u32, u32) {}
    static const TExtEntry<PFNGLGENRENDERBUFFERSOESPROC>& Gen(const SExtEntries& host)
    {
        return host.glGenRenderbuffersOES;
    }
};
struct SExtFramebufferNames
{
    static u32 Get(u32, u32 recorded) { return CEs1ObjectMaps::GetFramebuffer(recorded); }
    static void Set(u32, u32 recorded, u32 live) { CEs1ObjectMaps::SetFramebuffer(recorded, live); }
    static void Remove(u32, u32) {}
    static const TExtEntry<PFNGLGENFRAMEBUFFERSOESPROC>& Gen(const SExtEntries& host)
    {
        return host.glGenFramebuffersOES;
    }
};

// The recorded names of a call whose arguments `first` and the next are a
// count and a name array: as many as both the count and the array allow.
template <typename Item>
std::vector<u32> ExtRecordedNames(const CExtArgs& args, size_t first = 0)
{
    const i32 n = args.Get<TintType<18>>(first).GetValue();
    SArrayPtr<Item, 1, 1>& names = args.Get<SArrayPtr<Item, 1, 1>>(first + 1);
    const u32 held = names.ItemCount();
    const u32 count = n <= 0 ? 0u : (static_cast<u32>(n) < held ? static_cast<u32>(n) : held);
    std::vector<u32> recorded(count);
    for (u32 i = 0; i < count; ++i)
        recorded[i] = names.m_items[i].GetValue();
    return recorded;
}

// Only the entry point is asked for; nothing is replayed.
template <typename Args, typename Entry>
EExtActionResult ExtEntryOnly(SExtCallContext&, const Args&, const Entry& entry)
{
    return entry ? kExtContinue : kExtMissing;
}

// glDiscardFramebufferEXT: target, count, attachments; never more of them
// than the record holds.
template <typename Args, typename Entry>
EExtActionResult ExtDiscardFramebuffer(SExtCallContext& call, const Args&, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    const CExtArgs args(call);
    const std::vector<u32> attachments = ExtRecordedNames<TGLenum>(args, 1);
    entry(args.Get<TGLenum>(0).GetValue(), static_cast<GLsizei>(attachments.size()),
          attachments.empty() ? nullptr : attachments.data());
    return kExtContinue;
}

// glMatrixIndexPointerOES, glWeightPointerOES: size, type, stride, pointer
// (gl/GlPointerActions.h), the buffer binding asked of the ES1 context.
template <typename Args, typename Entry>
EExtActionResult ExtArrayPointer(SExtCallContext&, const Args& args, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    const SEs1Host* es1 = GetEs1Host();
    PassSizedArrayPointer(args, entry, es1 ? es1->glGetIntegerv : nullptr);
    return kExtContinue;
}

// glGen*: each recorded name gets a live one. Item is the recorded names' type.
template <typename Names, typename Item, typename Args, typename Entry>
EExtActionResult ExtGenNames(SExtCallContext& call, const Args&, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    const std::vector<u32> recorded = ExtRecordedNames<Item>(CExtArgs(call));
    std::vector<GLuint> live(recorded.size() + 1, 0);
    entry(static_cast<GLsizei>(recorded.size()), live.data());
    for (size_t i = 0; i < recorded.size(); ++i)
        Names::Set(call.api, recorded[i], live[i]);
    return kExtContinue;
}

// glDelete*: the live names of the recorded ones; the driver ignores the
// miss values of names never mapped.
template <typename Names, typename Args, typename Entry>
EExtActionResult ExtDeleteNames(SExtCallContext& call, const Args&, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    const std::vector<u32> recorded = ExtRecordedNames<TuintType<21>>(CExtArgs(call));
    std::vector<GLuint> live(recorded.size() + 1, 0);
    for (size_t i = 0; i < recorded.size(); ++i) {
        live[i] = Names::Get(call.api, recorded[i]);
        Names::Remove(call.api, recorded[i]);
    }
    entry(static_cast<GLsizei>(recorded.size()), live.data());
    return kExtContinue;
}

// glBindVertexArrayOES: the live name on the recorded API.
template <typename Args, typename Entry>
EExtActionResult ExtBindVertexArray(SExtCallContext& call, const Args&, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    entry(SExtVertexArrayNames::Get(call.api, CExtArgs(call).Get<TuintType<21>>(0).GetValue()));
    return kExtContinue;
}

// glBindRenderbufferOES, glBindFramebufferOES: target, name. A name never
// generated gets a live one here, kept for the next bind. Without the
// generating entry point of the same extension the call is missing too.
template <typename Names, typename Args, typename Entry>
EExtActionResult ExtBindMadeOnDemand(SExtCallContext& call, const Args&, const Entry& entry)
{
    if (!entry || !Names::Gen(*call.host))
        return kExtMissing;
    const CExtArgs args(call);
    const u32 recorded = args.Get<TuintType<21>>(1).GetValue();
    u32 live = Names::Get(call.api, recorded);
    if (live == 0xFFFFFFFFu) {
        GLuint made = 0;
        Names::Gen(*call.host)(1, &made);
        Names::Set(call.api, recorded, made);
        live = made;
    }
    entry(args.Get<TGLenum>(0).GetValue(), live);
    return kExtContinue;
}

// glGetFramebufferAttachmentParameterivOES: replayed, the live value kept in
// the params field (or dropped when the record holds no room for it).
template <typename Args, typename Entry>
EExtActionResult ExtFramebufferAttachmentParameter(SExtCallContext& call, const Args&, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    const CExtArgs args(call);
    SArrayPtr<TintType<17>, 1, 1>& params = args.Get<SArrayPtr<TintType<17>, 1, 1>>(3);
    GLint scratch[4] = {0, 0, 0, 0};
    GLint* values = params.ItemCount() ? params.GetData() : scratch;
    entry(args.Get<TGLenum>(0).GetValue(), args.Get<TGLenum>(1).GetValue(), args.Get<TGLenum>(2).GetValue(),
          values);
    return kExtContinue;
}
