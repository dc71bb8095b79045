#pragma once
// The shared actions that ES1 call-table rows name with "use": each gets the
// call's argument view and the row's entry point; and the binding of names,
// one template over the maps of each kind (generation and deletion are the
// shared ones of gl/GlNameMaps.h).

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "gl/Es1ObjectMaps.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlImageLimits.h"
#include "gl/GlPointerActions.h"
#include "gles1/Es1ActionSupport.h"
#include "model/ArrayPtr.h"
#include "model/Ptr.h"
#include "model/RecordedName.h"
#include "model/ScalarTypes.h"

// No parameter of the fog, light, light-model, material, point, texture
// environment or texture parameter calls takes more values than this.
const u32 kEs1MostParamValues = 4;

// The recorded values of a parameter array, never fewer than the pname may
// read: a record that holds fewer is copied into `padded` with zeros after.
template <typename Array>
const typename Array::Native* Es1ParamValues(Array& params, typename Array::Native (&padded)[kEs1MostParamValues])
{
    const u32 held = params.m_items ? params.m_count : 0;
    if (held >= kEs1MostParamValues)
        return params.GetData();
    const typename Array::Native* values = held ? params.GetData() : nullptr;
    std::fill(padded, padded + kEs1MostParamValues, typename Array::Native());
    std::copy(values, values + held, padded);
    return padded;
}

// glFogfv, glLightModelfv, glPointParameterfv and their fixed forms: pname, values.
template <typename Args, typename Entry>
EEs1ActionResult Es1PnameParams(SEs1CallContext&, const Args& args, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    typename std::remove_reference_t<decltype(args.params())>::Native padded[kEs1MostParamValues];
    entry(args.pname(), Es1ParamValues(args.params(), padded));
    return kEs1Continue;
}

// The light, face or target that a parameter call sets a value of.
template <typename Args>
auto Es1ParamObject(const Args& args) -> decltype(args.light())
{
    return args.light();
}
template <typename Args>
auto Es1ParamObject(const Args& args) -> decltype(args.face())
{
    return args.face();
}
template <typename Args>
auto Es1ParamObject(const Args& args) -> decltype(args.target())
{
    return args.target();
}

// glLightfv, glMaterialfv, glTexEnvfv, glTexParameterfv and their integer and
// fixed forms: light, face or target; pname; values.
template <typename Args, typename Entry>
EEs1ActionResult Es1TargetPnameParams(SEs1CallContext&, const Args& args, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    typename std::remove_reference_t<decltype(args.params())>::Native padded[kEs1MostParamValues];
    entry(Es1ParamObject(args), args.pname(), Es1ParamValues(args.params(), padded));
    return kEs1Continue;
}

// glLoadMatrix and glMultMatrix: the 16 recorded values (zeros for a null
// recorded pointer).
template <typename Args, typename Entry>
EEs1ActionResult Es1Matrix(SEs1CallContext& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    entry(args.m().GetData());
    Es1KeepTextureMatrices(call.host);
    return kEs1Continue;
}

// The other calls that change the current matrix, by their N values:
// glFrustum and glOrtho 6, glRotate 4, glTranslate and glScale 3,
// glLoadIdentity and glPopMatrix none.
template <int N, typename Args, typename Entry>
EEs1ActionResult Es1MatrixOp(SEs1CallContext& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    if constexpr (N == 6) {
        entry(args.left(), args.right(), args.bottom(), args.top(), args.zNear(), args.zFar());
    } else if constexpr (N == 4) {
        entry(args.angle(), args.x(), args.y(), args.z());
    } else if constexpr (N == 3) {
        entry(args.x(), args.y(), args.z());
    } else {
        static_assert(N == 0, "a matrix call takes 6, 4, 3 or no values");
        (void)args;
        entry();
    }
    Es1KeepTextureMatrices(call.host);
    return kEs1Continue;
}

// glClipPlane: plane, the 4 recorded coefficients.
template <typename Args, typename Entry>
EEs1ActionResult Es1ClipPlane(SEs1CallContext&, const Args& args, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    entry(args.plane(), args.equation().GetData());
    return kEs1Continue;
}

// glColorPointer, glTexCoordPointer, glVertexPointer: size, type, stride, pointer.
template <typename Args, typename Entry>
EEs1ActionResult Es1SizedPointer(SEs1CallContext& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    PassSizedArrayPointer(args, entry, call.host->glGetIntegerv);
    return kEs1Continue;
}

// glNormalPointer, glPointSizePointerOES: type, stride, the pointer as
// recorded, the pointer value.
template <typename Args, typename Entry>
EEs1ActionResult Es1UnsizedPointer(SEs1CallContext& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    entry(args.type(), args.stride(), LiveArrayPointer(args.pointerPlayback(), call.host->glGetIntegerv));
    return kEs1Continue;
}

// ES1 buffers: a live name the driver hands out (again) has no store yet. A
// deleted buffer keeps its entry (see PlayEs1DeleteBuffers).
void Es1SetBuffer(u32 recorded, u32 live);
struct SEs1BufferNames
    : SGlNames<ENameKind::kBuffer, CEs1ObjectMaps::GetBuffer, Es1SetBuffer, GlKeepName>
{
    static bool Unmapped(Name, u32 live) { return live == 0xFFFFFFFFu; }
};

// glBind*: a name the map does not hold (Names::Unmapped) gets a live one
// first, kept for the next bind.
template <typename Names, typename Bind, typename Gen>
EEs1ActionResult Es1BindName(GLenum target, typename Names::Name recorded, Bind bind, Gen gen)
{
    if (!bind || !gen)
        return kEs1ReturnFalse;
    GLuint live = Names::Get(recorded);
    if (Names::Unmapped(recorded, live)) {
        gen(1, &live);
        Names::Set(recorded, live);
    }
    bind(target, live);
    return kEs1Continue;
}
