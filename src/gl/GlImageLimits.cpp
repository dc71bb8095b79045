/*
 * Compares the sizes of images and renderbuffers with what the driver says it can take, before the
 * call is played. LiveImageLimits asks the driver once per context serial and keeps the answers in
 * g_limits; the two checks ending in FitsLimits go through it and log a refusal. TextureFits does
 * the comparison from given limits alone, without the driver or the log. A limit of 0 means
 * unknown and lets every size pass.
 */
#include "gl/GlImageLimits.h"

#include "core/DulmString.h"
#include "core/Log.h"
#include "core/TraceModel.h"
#include "gl/EglContextApi.h"
#include "model/ApiCall.h"

namespace {

const GLenum kMaxCubeMapSize = 0x851C;
const GLenum kMax3DSize = 0x8073;
const GLenum kMaxArrayLayers = 0x88FF;
const GLenum kMaxRenderbufferSize = 0x84E8;

const u32 kTexture3D = 0x806F;
const u32 kTexture2DArray = 0x8C1A;
const u32 kCubeMap = 0x8513;
const u32 kCubeMapFirstFace = 0x8515;
const u32 kCubeMapLastFace = 0x851A;

SImageLimits g_limits;
u32 g_askedFor = 0;  // the context serial they were asked for; 0: never

// The driver's answer; 0 when it has none (the query was refused).
i64 Ask(const SLimitQueries& queries, GLenum pname)
{
    // Stays 0 when the driver refuses the enum, since a refused query writes nothing.
    GLint value = 0;
    queries.getIntegerv(pname, &value);
    if (value <= 0 && queries.getError)
        queries.getError();  // the query's own error, not the trace's
    return value > 0 ? value : 0;
}

bool Refuse(const char* callName, const char* what, i64 width, i64 height, i64 depth, i64 limit)
{
    LogMessage(FormatString("%s: a %s of %lld x %lld x %lld is above the driver's limit of %lld. Not played.",
                            callName, what, static_cast<long long>(width), static_cast<long long>(height),
                            static_cast<long long>(depth), static_cast<long long>(limit))
                   .c_str());
    return false;
}

// Whether each extent is within its limit (a limit of 0 is not known).
bool Within(i64 extent, i64 limit) { return limit <= 0 || extent <= limit; }

}  // namespace

const SImageLimits& LiveImageLimits(const SLimitQueries& queries)
{
    const u32 serial = EglContextSerial();
    // Without a query function the limits last asked for are returned, which are all 0 if none
    // ever were.
    if (g_askedFor == serial || !queries.getIntegerv)
        return g_limits;
    g_askedFor = serial;
    // Cleared first, because an OpenGL ES 1.x context skips two of the queries and would otherwise
    // keep the volume and layer limits of the context before it.
    g_limits = SImageLimits();
    g_limits.texture = Ask(queries, GL_MAX_TEXTURE_SIZE);
    g_limits.cubeMap = Ask(queries, kMaxCubeMapSize);
    g_limits.renderbuffer = Ask(queries, kMaxRenderbufferSize);
    // An OpenGL ES 1.x context has no volumes or layers to ask about.
    if (CurrentEglContextVersion() != 1) {
        g_limits.volume = Ask(queries, kMax3DSize);
        g_limits.layers = Ask(queries, kMaxArrayLayers);
    }
    // These fallbacks must follow the texture query. If that gave 0 as well, the limit stays
    // unknown.
    if (g_limits.cubeMap == 0)
        g_limits.cubeMap = g_limits.texture;
    if (g_limits.volume == 0)
        g_limits.volume = g_limits.texture;
    if (g_limits.layers == 0)
        g_limits.layers = g_limits.texture;
    if (g_limits.renderbuffer == 0)
        g_limits.renderbuffer = g_limits.texture;
    return g_limits;
}

void ForgetImageLimits() { g_askedFor = 0; }

bool TextureFits(const SImageLimits& limits, u32 target, i64 width, i64 height, i64 depth, i64& limit)
{
    // Width and height are held to one limit and depth to another, both picked by target. With a
    // texture limit of 4096 and 256 layers, a 2048 x 2048 x 300 array passes on its sides and
    // fails on its depth, and limit becomes 256.
    i64 side = limits.texture;
    i64 deep = limits.volume;
    if (target == kCubeMap || (target >= kCubeMapFirstFace && target <= kCubeMapLastFace))
        side = limits.cubeMap;
    else if (target == kTexture3D)
        side = limits.volume;
    else if (target == kTexture2DArray)
        deep = limits.layers;
    // The limit is written only on failure, and a side over its limit is reported before the
    // depth.
    if (!Within(width, side) || !Within(height, side)) {
        limit = side;
        return false;
    }
    if (!Within(depth, deep)) {
        limit = deep;
        return false;
    }
    return true;
}

bool TextureFitsLimits(const SLimitQueries& queries, const char* callName, u32 target, i64 width, i64 height,
                       i64 depth)
{
    i64 limit = 0;
    if (TextureFits(LiveImageLimits(queries), target, width, height, depth, limit))
        return true;
    return Refuse(callName, "texture image", width, height, depth, limit);
}

bool RenderbufferFitsLimits(const SLimitQueries& queries, const char* callName, i64 width, i64 height)
{
    // One limit serves both sides, and the 1 passed to the message below stands for a
    // renderbuffer's missing depth.
    const i64 limit = LiveImageLimits(queries).renderbuffer;
    if (Within(width, limit) && Within(height, limit))
        return true;
    return Refuse(callName, "renderbuffer", width, height, 1, limit);
}

const char* PlayedCallName(CCallRecord* record)
{
    // A call without a record still gets a usable name for the message.
    return record && record->m_call ? record->m_call->GetName() : "image call";
}
