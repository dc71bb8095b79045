#pragma once
// The shared actions that call-table rows name with "use": each gets the row's
// entry point, reads the arguments of its group of calls, checks what the
// record holds and calls the entry point. And the name kinds that "pass" maps.

#include <vector>

#include "gles2/Es2ActionSupport.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlElementBuffers.h"
#include "gl/GlImageLimits.h"
#include "gl/Es2ObjectMaps.h"
#include "model/ArrayPtr.h"
#include "model/Ptr.h"
#include "model/ScalarTypes.h"

// Live names of the recorded names that "pass" hands on (name= in the table).
inline GLuint Es2LiveTexture(u32 recorded) { return CEs2ObjectMaps::GetTexture(recorded); }
// An unmapped renderbuffer goes on as 0xFFFFFFFF: nothing is generated here.
inline GLuint Es2LiveRenderbuffer(u32 recorded) { return CEs2ObjectMaps::GetRenderbuffer(recorded); }

// The maps of one object kind, for generation and deletion.
template <u32 (*GetLive)(u32), void (*SetLive)(u32, u32), void (*RemoveLive)(u32)>
struct SEs2Names
{
    static u32 Get(u32 recorded) { return GetLive(recorded); }
    static void Set(u32 recorded, u32 live) { SetLive(recorded, live); }
    static void Remove(u32 recorded) { RemoveLive(recorded); }
};
// A deleted buffer's name may come back for another one: the element-array
// bytes kept for it go with it.
inline void Es2RemoveBuffer(u32 recorded)
{
    const u32 live = CEs2ObjectMaps::GetBuffer(recorded);
    CGlElementBuffers::Forget(live);
    Es2BufferSizes().Forget(live);
    CEs2ObjectMaps::RemoveBuffer(recorded);
}
// A name the driver hands out may be one it took back unseen: its size is asked anew.
inline void Es2SetBuffer(u32 recorded, u32 live)
{
    Es2BufferSizes().Forget(live);
    CEs2ObjectMaps::SetBuffer(recorded, live);
}
typedef SEs2Names<CEs2ObjectMaps::GetBuffer, Es2SetBuffer, Es2RemoveBuffer> SEs2BufferNames;
typedef SEs2Names<CEs2ObjectMaps::GetFramebuffer, CEs2ObjectMaps::SetFramebuffer, CEs2ObjectMaps::RemoveFramebuffer>
    SEs2FramebufferNames;
typedef SEs2Names<CEs2ObjectMaps::GetRenderbuffer, CEs2ObjectMaps::SetRenderbuffer,
                  CEs2ObjectMaps::RemoveRenderbuffer>
    SEs2RenderbufferNames;
typedef SEs2Names<CEs2ObjectMaps::GetTexture, CEs2ObjectMaps::SetTexture, CEs2ObjectMaps::RemoveTexture>
    SEs2TextureNames;

typedef void(GL_APIENTRYP PFNES2GENPROC)(GLsizei n, GLuint* names);
typedef void(GL_APIENTRYP PFNES2DELETEPROC)(GLsizei n, const GLuint* names);

// glGen*: arguments 0 and 1 are the count and the recorded names; each gets a
// live name.
template <typename Names>
EEs2ActionResult Es2GenNames(SEs2CallContext& call, PFNES2GENPROC gen)
{
    if (!gen)
        return kEs2ReturnFalse;
    const std::vector<u32> recorded = Es2RecordedNames(CEs2Args(call));
    if (recorded.empty())
        return kEs2Continue;
    std::vector<GLuint> live(recorded.size(), 0);
    gen(static_cast<GLsizei>(live.size()), live.data());
    for (size_t i = 0; i < recorded.size(); ++i)
        Names::Set(recorded[i], live[i]);
    return kEs2Continue;
}

// glDelete*: unmapped names reach the driver as the map's miss value, which it
// ignores.
template <typename Names>
EEs2ActionResult Es2DeleteNames(SEs2CallContext& call, PFNES2DELETEPROC del)
{
    if (!del)
        return kEs2ReturnFalse;
    const std::vector<u32> recorded = Es2RecordedNames(CEs2Args(call));
    if (recorded.empty())
        return kEs2Continue;
    std::vector<GLuint> live(recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        live[i] = Names::Get(recorded[i]);
        Names::Remove(recorded[i]);
    }
    del(static_cast<GLsizei>(live.size()), live.data());
    return kEs2Continue;
}

// The uniform array calls of ES2 and ES3: location, count, for a matrix the
// transpose flag, then count elements of `components` values each in an
// Array whose items hold Array::kValuesPerItem values. A record that holds
// fewer is not played. With nullForNone a count that reads no values hands on
// null for them, else the record's values go on whatever the count.
template <typename Array, u32 components, bool matrix, bool nullForNone, typename Entry>
EEs2ActionResult Es2UniformArray(SEs2CallContext& call, Entry entry)
{
    if (!entry)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const GLsizei count = args.Get<TintType<18>>(1).GetValue();
    Array& values = args.Get<Array>(matrix ? 3 : 2);
    const u64 held = static_cast<u64>(GlItemCount(values)) * Array::kValuesPerItem;
    const u64 needed = count > 0 ? static_cast<u64>(count) * components : 0;
    if (needed > held)
        return Es2RefuseShortData(call, held, needed, "values");
    const typename Array::Native* data = nullForNone && needed == 0 ? nullptr : values.GetData();
    const GLint location = Es2LiveUniform(args.Get<TintType<17>>(0).GetValue());
    if constexpr (matrix)
        entry(location, count, static_cast<GLboolean>(args.Get<TGLboolean>(2).GetValue()), data);
    else
        entry(location, count, data);
    return kEs2Continue;
}

// glUniform{1234}{if}v: location, count, values of a components each.
template <typename T, int a, typename Entry>
EEs2ActionResult Es2UniformVector(SEs2CallContext& call, Entry entry)
{
    return Es2UniformArray<SArrayPtr<T, a, 1>, a, false, false>(call, entry);
}

// glUniformMatrix{234}fv: location, count, transpose, n x n values each.
template <int n, typename Entry>
EEs2ActionResult Es2UniformMatrix(SEs2CallContext& call, Entry entry)
{
    return Es2UniformArray<SArrayPtr<TfloatType<22>, n, n>, n * n, true, false>(call, entry);
}

// glVertexAttrib{1234}fv: index, then n values.
template <int n, typename Entry>
EEs2ActionResult Es2VertexAttribValues(SEs2CallContext& call, Entry entry)
{
    if (!entry)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    // A null recorded pointer holds zeros, which are what is played.
    SPtr<TfloatType<22>, n, 1>& values = args.Get<SPtr<TfloatType<22>, n, 1>>(1);
    entry(Es2LiveAttrib(args.Get<TuintType<21>>(0).GetValue()), values.GetData());
    return kEs2Continue;
}

// Values a texture parameter takes: the border colour four, the others one.
inline u32 Es2TexParameterValues(GLenum pname) { return pname == 0x1004 /* GL_TEXTURE_BORDER_COLOR */ ? 4 : 1; }

// glTexParameter{fi}v: target, pname, the recorded values as items of type Item,
// handed on as the entry point's own value type.
template <typename Item, typename Native>
EEs2ActionResult Es2TexParameterVector(SEs2CallContext& call,
                                       void(GL_APIENTRYP entry)(GLenum target, GLenum pname, const Native* params))
{
    typedef SArrayPtr<Item, 1, 1> TArray;
    if (!entry)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const GLenum pname = args.Get<TGLenum>(1).GetValue();
    TArray& params = args.Get<TArray>(2);
    const u64 held = GlItemCount(params);
    if (held < Es2TexParameterValues(pname))
        return Es2RefuseShortData(call, held, Es2TexParameterValues(pname), "values");
    entry(args.Get<TGLenum>(0).GetValue(), pname, reinterpret_cast<const Native*>(params.GetData()));
    return kEs2Continue;
}
