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

// The name of the call being played, for the messages.
const char* PlayedCallName(CCallRecord* record);

// Each takes the call's argument view (the fields by their names).

// glCopyTexImage2D: target, level, internalformat, x, y, width, height, border.
template <typename Call, typename Args, typename Entry>
auto GlCopyTexImage2D(Call& call, const Args& args, Entry entry)
{
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const u32 target = args.target();
    const i32 width = args.width(), height = args.height();
    if (!TextureFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), target, width, height))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(target, args.level(), args.internalformat(), args.x(), args.y(), width, height, args.border());
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glCopyTexSubImage2D: target, level, xoffset, yoffset, x, y, width, height.
template <typename Call, typename Args, typename Entry>
auto GlCopyTexSubImage2D(Call& call, const Args& args, Entry entry)
{
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const u32 target = args.target();
    const i32 xoffset = args.xoffset(), yoffset = args.yoffset(), width = args.width(), height = args.height();
    if (!TextureFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), target, i64(xoffset) + width,
                           i64(yoffset) + height))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(target, args.level(), xoffset, yoffset, args.x(), args.y(), width, height);
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glCopyTexSubImage3D: target, level, xoffset, yoffset, zoffset, x, y, width, height.
template <typename Call, typename Args, typename Entry>
auto GlCopyTexSubImage3D(Call& call, const Args& args, Entry entry)
{
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const u32 target = args.target();
    const i32 xoffset = args.xoffset(), yoffset = args.yoffset(), zoffset = args.zoffset();
    const i32 width = args.width(), height = args.height();
    if (!TextureFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), target, i64(xoffset) + width,
                           i64(yoffset) + height, i64(zoffset) + 1))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(target, args.level(), xoffset, yoffset, zoffset, args.x(), args.y(), width, height);
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glRenderbufferStorage (and its OES form): target, internalformat, width, height.
template <typename Call, typename Args, typename Entry>
auto GlRenderbufferStorage(Call& call, const Args& args, Entry entry)
{
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const i32 width = args.width(), height = args.height();
    if (!RenderbufferFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), width, height))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(args.target(), args.internalformat(), width, height);
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glRenderbufferStorageMultisample: target, samples, internalformat, width, height.
template <typename Call, typename Args, typename Entry>
auto GlRenderbufferStorageMultisample(Call& call, const Args& args, Entry entry)
{
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const i32 width = args.width(), height = args.height();
    if (!RenderbufferFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), width, height))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(args.target(), args.samples(), args.internalformat(), width, height);
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glTexStorage2D: target, levels, internalformat, width, height.
template <typename Call, typename Args, typename Entry>
auto GlTexStorage2D(Call& call, const Args& args, Entry entry)
{
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const u32 target = args.target();
    const i32 width = args.width(), height = args.height();
    if (!TextureFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), target, width, height))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(target, args.levels(), args.internalformat(), width, height);
    return ImageCallResult(call, EImageCall::kPlayed);
}

// glTexStorage3D: target, levels, internalformat, width, height, depth.
template <typename Call, typename Args, typename Entry>
auto GlTexStorage3D(Call& call, const Args& args, Entry entry)
{
    if (!entry)
        return ImageCallResult(call, EImageCall::kMissing);
    const u32 target = args.target();
    const i32 width = args.width(), height = args.height(), depth = args.depth();
    if (!TextureFitsLimits(LimitQueriesOf(call), PlayedCallName(call.record), target, width, height, depth))
        return ImageCallResult(call, EImageCall::kRefused);
    entry(target, args.levels(), args.internalformat(), width, height, depth);
    return ImageCallResult(call, EImageCall::kPlayed);
}
