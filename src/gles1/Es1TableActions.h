#pragma once
// The shared actions that ES1 call-table rows name with "use": each gets the
// row's entry point, reads the arguments of its group of calls and calls it.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "gl/GlBufferSizes.h"
#include "gl/GlImageLimits.h"
#include "gl/GlPointerActions.h"
#include "gles1/Es1ActionSupport.h"
#include "model/ArrayPtr.h"
#include "model/Ptr.h"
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

// entry(arguments K... as Item values, more...).
template <typename Item, typename Entry, int... K, typename... More>
void Es1CallWithValues(Entry entry, const CEs1Args& args, std::integer_sequence<int, K...>, More... more)
{
    (void)args;
    entry(args.Get<Item>(K).GetValue()..., more...);
}

// The first `enums` arguments, then the recorded values of a parameter array.
template <typename Item, int enums, typename Entry>
EEs1ActionResult Es1EnumsParams(SEs1CallContext& call, Entry entry)
{
    typedef SArrayPtr<Item, 1, 1> TArray;
    if (!entry)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    typename TArray::Native padded[kEs1MostParamValues];
    Es1CallWithValues<TGLenum>(entry, args, std::make_integer_sequence<int, enums>(),
                               Es1ParamValues(args.Get<TArray>(enums), padded));
    return kEs1Continue;
}

// glFogfv, glLightModelfv, glPointParameterfv and their fixed forms: pname, values.
template <typename Item, typename Args, typename Entry>
EEs1ActionResult Es1PnameParams(SEs1CallContext& call, const Args&, Entry entry)
{
    return Es1EnumsParams<Item, 1>(call, entry);
}

// glLightfv, glMaterialfv, glTexEnvfv, glTexParameterfv and their integer and
// fixed forms: light, face or target; pname; values.
template <typename Item, typename Args, typename Entry>
EEs1ActionResult Es1TargetPnameParams(SEs1CallContext& call, const Args&, Entry entry)
{
    return Es1EnumsParams<Item, 2>(call, entry);
}

// glLoadMatrix and glMultMatrix: the 16 recorded values (zeros for a null
// recorded pointer).
template <typename Item, typename Args, typename Entry>
EEs1ActionResult Es1Matrix(SEs1CallContext& call, const Args&, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    entry(args.Get<SPtr<Item, 4, 4>>(0).GetData());
    Es1KeepTextureMatrices(call.host);
    return kEs1Continue;
}

// The other calls that change the current matrix (glTranslatef, glRotatex,
// glFrustumf, glLoadIdentity, glPopMatrix ...): N values of one type.
template <typename Item, int N, typename Args, typename Entry>
EEs1ActionResult Es1MatrixOp(SEs1CallContext& call, const Args&, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    Es1CallWithValues<Item>(entry, CEs1Args(call), std::make_integer_sequence<int, N>());
    Es1KeepTextureMatrices(call.host);
    return kEs1Continue;
}

// glClipPlane: plane, the 4 recorded coefficients.
template <typename Item, typename Args, typename Entry>
EEs1ActionResult Es1ClipPlane(SEs1CallContext& call, const Args&, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    entry(args.Get<TGLenum>(0).GetValue(), args.Get<SPtr<Item, 4, 1>>(1).GetData());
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
EEs1ActionResult Es1UnsizedPointer(SEs1CallContext& call, const Args&, Entry entry)
{
    if (!entry)
        return kEs1ReturnFalse;
    const CEs1Args args(call);
    entry(args.Get<TGLenum>(0).GetValue(), args.Get<TintType<18>>(1).GetValue(),
          LiveArrayPointer(args.Get<TPointer>(3).GetValue(), call.host->glGetIntegerv));
    return kEs1Continue;
}
