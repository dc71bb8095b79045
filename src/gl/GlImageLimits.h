#pragma once
// The driver's image limits (GL_MAX_TEXTURE_SIZE, GL_MAX_CUBE_MAP_TEXTURE_SIZE,
// GL_MAX_3D_TEXTURE_SIZE, GL_MAX_ARRAY_TEXTURE_LAYERS, GL_MAX_RENDERBUFFER_SIZE),
// asked once per current context, and the check every image, storage, copy
// and renderbuffer call of every GL family makes before the driver sees its
// sizes: a driver may not survive sizes far above them. A call over a limit
// is refused with a message naming it.

#include <GLES2/gl2.h>

#include "core/CallActions.h"
#include "core/Types.h"
#include "model/CallArgs.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"

typedef void(GL_APIENTRYP GlGetIntegervFn)(GLenum pname, GLint* data);
typedef GLenum(GL_APIENTRYP GlGetErrorFn)();

struct SImageLimits
{
    i64 texture = 0;  // 0: not known, nothing is checked against it
    i64 cubeMap = 0;
    i64 volume = 0;
    i64 layers = 0;
    i64 renderbuffer = 0;
};

// The queries the limits are asked through: any GL family's, the driver
// answers for the current context.
struct SLimitQueries
{
    GlGetIntegervFn getIntegerv = nullptr;
    GlGetErrorFn getError = nullptr;
};

// The current context's limits, asked on first need after each change of
// the current context. A limit the driver does not answer (a context of a
// version without it) is the texture size; the error that query raised is
// taken from the driver.
const SImageLimits& LiveImageLimits(const SLimitQueries& queries);
void ForgetImageLimits();

// Whether a texture image of the target (a face for cube maps, or
// GL_TEXTURE_CUBE_MAP for storage) with that extent fits the live limits;
// for a sub-image or a copy into one the extent is offset + size. Negative
// sizes are the driver's to refuse. False after a message naming the call.
bool TextureFitsLimits(const SLimitQueries& queries, const char* callName, u32 target, i64 width, i64 height,
                       i64 depth = 1);
bool RenderbufferFitsLimits(const SLimitQueries& queries, const char* callName, i64 width, i64 height);
// The same, worked out from the limits alone (for tests and the restore).
bool TextureFits(const SImageLimits& limits, u32 target, i64 width, i64 height, i64 depth, i64& limit);

// ---- the actions the call tables name for the calls that only take sizes ----

enum class EImageCall
{
    kPlayed,
    kRefused,
    kMissing,
};

// The queries of a family's host table (null: none).
template <typename Host>
SLimitQueries HostLimitQueries(const Host* host)
{
    SLimitQueries queries;
    if (host) {
        queries.getIntegerv = host->glGetIntegerv;
        queries.getError = host->glGetError;
    }
    return queries;
}

// The family's queries and results (overloaded per call context).
template <typename Host>
SLimitQueries LimitQueriesOf(const SCallContext<Host>& call)
{
    return HostLimitQueries(call.host);
}
template <typename Host>
EActionResult ImageCallResult(const SCallContext<Host>&, EImageCall result)
{
    return result == EImageCall::kPlayed ? kActionContinue : kActionReturnFalse;
}

namespace gx_image {

template <typename Call>
CCallArgs ArgsOf(const Call& call)
{
    return CCallArgs(call.fields, call.info);
}
inline u32 Enum(const CCallArgs& args, size_t k) { return args.Get<TGLenum>(k).GetValue(); }
inline i32 Int(const CCallArgs& args, size_t k) { return args.Get<TintType<17>>(k).GetValue(); }
inline i32 Size(const CCallArgs& args, size_t k) { return args.Get<TintType<18>>(k).GetValue(); }

}  // namespace gx_image

// The name of the call being played, for the messages.
const char* PlayedCallName(CCallRecord* record);

// glCopyTexImage2D: target, level, internalformat, x, y, width, height, border.
template <typename Call, typename Entry>
auto GlCopyTexImage2D(Call& call, Entry entry)
{
    using namespace gx_image;
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const CCallArgs args = ArgsOf(call);
    const u32 target = Enum(args, 0);
    const i32 width = Size(args, 5), height = Size(args, 6);
    if (!TextureFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), target, width, height))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(target, Int(args, 1), Enum(args, 2), Int(args, 3), Int(args, 4), width, height, Int(args, 7));
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glCopyTexSubImage2D: target, level, xoffset, yoffset, x, y, width, height.
template <typename Call, typename Entry>
auto GlCopyTexSubImage2D(Call& call, Entry entry)
{
    using namespace gx_image;
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const CCallArgs args = ArgsOf(call);
    const u32 target = Enum(args, 0);
    const i32 xoffset = Int(args, 2), yoffset = Int(args, 3), width = Size(args, 6), height = Size(args, 7);
    if (!TextureFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), target, i64(xoffset) + width,
                           i64(yoffset) + height))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(target, Int(args, 1), xoffset, yoffset, Int(args, 4), Int(args, 5), width, height);
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glCopyTexSubImage3D: target, level, xoffset, yoffset, zoffset, x, y, width, height.
template <typename Call, typename Entry>
auto GlCopyTexSubImage3D(Call& call, Entry entry)
{
    using namespace gx_image;
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const CCallArgs args = ArgsOf(call);
    const u32 target = Enum(args, 0);
    const i32 xoffset = Int(args, 2), yoffset = Int(args, 3), zoffset = Int(args, 4);
    const i32 width = Size(args, 7), height = Size(args, 8);
    if (!TextureFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), target, i64(xoffset) + width,
                           i64(yoffset) + height, i64(zoffset) + 1))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(target, Int(args, 1), xoffset, yoffset, zoffset, Int(args, 5), Int(args, 6), width, height);
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glRenderbufferStorage (and its OES form): target, internalformat, width, height.
template <typename Call, typename Entry>
auto GlRenderbufferStorage(Call& call, Entry entry)
{
    using namespace gx_image;
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const CCallArgs args = ArgsOf(call);
    const i32 width = Size(args, 2), height = Size(args, 3);
    if (!RenderbufferFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), width, height))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(Enum(args, 0), Enum(args, 1), width, height);
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glRenderbufferStorageMultisample: target, samples, internalformat, width, height.
template <typename Call, typename Entry>
auto GlRenderbufferStorageMultisample(Call& call, Entry entry)
{
    using namespace gx_image;
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const CCallArgs args = ArgsOf(call);
    const i32 width = Size(args, 3), height = Size(args, 4);
    if (!RenderbufferFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), width, height))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(Enum(args, 0), Size(args, 1), Enum(args, 2), width, height);
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glTexStorage2D: target, levels, internalformat, width, height.
template <typename Call, typename Entry>
auto GlTexStorage2D(Call& call, Entry entry)
{
    using namespace gx_image;
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const CCallArgs args = ArgsOf(call);
    const u32 target = Enum(args, 0);
    const i32 width = Size(args, 3), height = Size(args, 4);
    if (!TextureFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), target, width, height))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(target, Size(args, 1), Enum(args, 2), width, height);
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glTexStorage3D: target, levels, internalformat, width, height, depth.
template <typename Call, typename Entry>
auto GlTexStorage3D(Call& call, Entry entry)
{
    using namespace gx_image;
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const CCallArgs args = ArgsOf(call);
    const u32 target = Enum(args, 0);
    const i32 width = Size(args, 3), height = Size(args, 4), depth = Size(args, 5);
    if (!TextureFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), target, width, height, depth))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(target, Size(args, 1), Enum(args, 2), width, height, depth);
    return ImageCallResult(call, EImageCall::kPlayed);
}
