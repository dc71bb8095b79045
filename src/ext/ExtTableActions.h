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
#include "gl/GlNameMaps.h"
#include "gl/GlPointerActions.h"
#include "gl/GlRecordedCounts.h"
#include "model/ArrayPtr.h"
#include "model/RecordedName.h"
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
inline GLuint ExtLiveTexture(TRecordedName<ENameKind::kTexture> name) { return SEs1TextureNames::Get(name); }
inline GLuint ExtLiveRenderbuffer(TRecordedName<ENameKind::kRenderbuffer> name)
{
    return SEs1RenderbufferNames::Get(name);
}

// The name maps of one object kind on the recorded API. The ES1 framebuffer
// and renderbuffer maps keep every entry: a deleted name maps to its old live
// one until it is generated again.
typedef SGlNames<ENameKind::kVertexArray, CEs2ObjectMaps::GetVertexArray, CEs2ObjectMaps::SetVertexArray,
                 CEs2ObjectMaps::RemoveVertexArray>
    SExtEs2VertexArrayNames;
struct SExtVertexArrayNames
{
    typedef TRecordedName<ENameKind::kVertexArray> Name;
    static u32 Get(u32 api, Name recorded)
    {
        return api == 1 ? SEs1VertexArrayNames::Get(recorded) : SExtEs2VertexArrayNames::Get(recorded);
    }
    static void Set(u32 api, Name recorded, u32 live)
    {
        api == 1 ? SEs1VertexArrayNames::Set(recorded, live) : SExtEs2VertexArrayNames::Set(recorded, live);
    }
    static void Remove(u32 api, Name recorded)
    {
        api == 1 ? SEs1VertexArrayNames::Remove(recorded) : SExtEs2VertexArrayNames::Remove(recorded);
    }
};
// The framebuffer and renderbuffer calls have ES1 slots alone.
template <typename Es1Names, typename Fn, const TExtEntry<Fn> SExtEntries::*gen>
struct SExtEs1Names
{
    typedef typename Es1Names::Name Name;
    static u32 Get(u32, Name recorded) { return Es1Names::Get(recorded); }
    static void Set(u32, Name recorded, u32 live) { Es1Names::Set(recorded, live); }
    static void Remove(u32, Name recorded) { Es1Names::Remove(recorded); }
    static bool Unmapped(Name recorded, u32 live) { return Es1Names::Unmapped(recorded, live); }
    static const TExtEntry<Fn>& Gen(const SExtEntries& host) { return host.*gen; }
};
typedef SExtEs1Names<SEs1RenderbufferNames, PFNGLGENRENDERBUFFERSOESPROC, &SExtEntries::glGenRenderbuffersOES>
    SExtRenderbufferNames;
typedef SExtEs1Names<SEs1FramebufferNames, PFNGLGENFRAMEBUFFERSOESPROC, &SExtEntries::glGenFramebuffersOES>
    SExtFramebufferNames;

// Only the entry point is asked for; nothing is replayed.
template <typename Args, typename Entry>
EExtActionResult ExtEntryOnly(SExtCallContext&, const Args&, const Entry& entry)
{
    return entry ? kExtContinue : kExtMissing;
}

// glDiscardFramebufferEXT: target, count, attachments; never more of them
// than the record holds.
template <typename Args, typename Entry>
EExtActionResult ExtDiscardFramebuffer(SExtCallContext&, const Args& args, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    auto& attachments = args.attachments();
    const u32 count = GlBoundedCount(args.numAttachments(), GlItemCount(attachments));
    entry(args.target(), static_cast<GLsizei>(count), count ? attachments.GetData() : nullptr);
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

// glGen*: each recorded name gets a live one. The entry point is called even
// for none.
template <typename Names, typename Args, typename Entry>
EExtActionResult ExtGenNames(SExtCallContext& call, const Args& args, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    const auto recorded = args.names();
    std::vector<u32>& live = GlLiveNames();
    live.assign(recorded.size() + 1, 0);
    entry(static_cast<GLsizei>(recorded.size()), live.data());
    for (u32 i = 0; i < recorded.size(); ++i)
        Names::Set(call.api, recorded[i], live[i]);
    return kExtContinue;
}

// glDelete*: the live names of the recorded ones; the driver ignores the
// miss values of names never mapped.
template <typename Names, typename Args, typename Entry>
EExtActionResult ExtDeleteNames(SExtCallContext& call, const Args& args, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    const auto recorded = args.names();
    std::vector<u32>& live = GlLiveNames();
    live.assign(recorded.size() + 1, 0);
    for (u32 i = 0; i < recorded.size(); ++i) {
        live[i] = Names::Get(call.api, recorded[i]);
        Names::Remove(call.api, recorded[i]);
    }
    entry(static_cast<GLsizei>(recorded.size()), live.data());
    return kExtContinue;
}

// glBindVertexArrayOES: the live name on the recorded API.
template <typename Args, typename Entry>
EExtActionResult ExtBindVertexArray(SExtCallContext& call, const Args& args, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    entry(SExtVertexArrayNames::Get(call.api, args.vertexarray()));
    return kExtContinue;
}

// The recorded name a bind names.
template <typename Args>
auto ExtBoundName(const Args& args) -> decltype(args.renderbuffer())
{
    return args.renderbuffer();
}
template <typename Args>
auto ExtBoundName(const Args& args) -> decltype(args.framebuffer())
{
    return args.framebuffer();
}

// glBindRenderbufferOES, glBindFramebufferOES: target, name. A name never
// generated gets a live one here, kept for the next bind. Without the
// generating entry point of the same extension the call is missing too.
template <typename Names, typename Args, typename Entry>
EExtActionResult ExtBindMadeOnDemand(SExtCallContext& call, const Args& args, const Entry& entry)
{
    if (!entry || !Names::Gen(*call.host))
        return kExtMissing;
    const typename Names::Name recorded = ExtBoundName(args);
    u32 live = Names::Get(call.api, recorded);
    if (Names::Unmapped(recorded, live)) {
        GLuint made = 0;
        Names::Gen(*call.host)(1, &made);
        Names::Set(call.api, recorded, made);
        live = made;
    }
    entry(args.target(), live);
    return kExtContinue;
}

// glGetFramebufferAttachmentParameterivOES: replayed, the live value kept in
// the params field (or dropped when the record holds no room for it).
template <typename Args, typename Entry>
EExtActionResult ExtFramebufferAttachmentParameter(SExtCallContext&, const Args& args, const Entry& entry)
{
    if (!entry)
        return kExtMissing;
    SArrayPtr<TintType<17>, 1, 1>& params = args.params();
    GLint scratch[4] = {0, 0, 0, 0};
    GLint* values = params.ItemCount() ? params.GetData() : scratch;
    entry(args.target(), args.attachment(), args.pname(), values);
    return kExtContinue;
}
