#pragma once
// The shared actions that call-table rows name with "use": each gets the call's
// argument view and the row's entry point, checks what the record holds and
// calls the entry point. And the name kinds that "pass" maps.

#include <vector>

#include "gles2/Es2ActionSupport.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlElementBuffers.h"
#include "gl/GlImageLimits.h"
#include "gl/Es2ObjectMaps.h"
#include "model/ArrayPtr.h"
#include "model/Ptr.h"
#include "model/RecordedName.h"
#include "model/ScalarTypes.h"

// Live names of the recorded names the argument views give (name= in the
// table), as "pass" hands them on.
inline GLuint Es2LiveTexture(TRecordedName<ENameKind::kTexture> name)
{
    return CEs2ObjectMaps::GetTexture(name.Recorded());
}
// An unmapped renderbuffer goes on as 0xFFFFFFFF: nothing is generated here.
inline GLuint Es2LiveRenderbuffer(TRecordedName<ENameKind::kRenderbuffer> name)
{
    return CEs2ObjectMaps::GetRenderbuffer(name.Recorded());
}
inline GLuint Es2LiveAttrib(TRecordedName<ENameKind::kAttrib> name) { return Es2LiveAttrib(name.Recorded()); }
inline GLint Es2LiveUniform(TRecordedName<ENameKind::kUniform> name)
{
    return Es2LiveUniform(static_cast<i32>(name.Recorded()));
}

// The maps of one object kind, for generation, deletion and binding.
template <ENameKind K, u32 (*GetLive)(u32), void (*SetLive)(u32, u32), void (*RemoveLive)(u32)>
struct SEs2Names
{
    typedef TRecordedName<K> Name;
    static u32 Get(Name recorded) { return GetLive(recorded.Recorded()); }
    static void Set(Name recorded, u32 live) { SetLive(recorded.Recorded(), live); }
    static void Remove(Name recorded) { RemoveLive(recorded.Recorded()); }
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
typedef SEs2Names<ENameKind::kBuffer, CEs2ObjectMaps::GetBuffer, Es2SetBuffer, Es2RemoveBuffer> SEs2BufferNames;
typedef SEs2Names<ENameKind::kFramebuffer, CEs2ObjectMaps::GetFramebuffer, CEs2ObjectMaps::SetFramebuffer,
                  CEs2ObjectMaps::RemoveFramebuffer>
    SEs2FramebufferNames;
typedef SEs2Names<ENameKind::kRenderbuffer, CEs2ObjectMaps::GetRenderbuffer, CEs2ObjectMaps::SetRenderbuffer,
                  CEs2ObjectMaps::RemoveRenderbuffer>
    SEs2RenderbufferNames;
typedef SEs2Names<ENameKind::kTexture, CEs2ObjectMaps::GetTexture, CEs2ObjectMaps::SetTexture,
                  CEs2ObjectMaps::RemoveTexture>
    SEs2TextureNames;

typedef void(GL_APIENTRYP PFNES2GENPROC)(GLsizei n, GLuint* names);
typedef void(GL_APIENTRYP PFNES2DELETEPROC)(GLsizei n, const GLuint* names);

// glGen*: each recorded name of the call's name array (args.names()) gets a
// live name.
template <typename Names, typename Call, typename Args>
EEs2ActionResult Es2GenNames(Call&, const Args& args, PFNES2GENPROC gen)
{
    if (!gen)
        return kEs2ReturnFalse;
    const TRecordedNames<Names::Name::kKind> recorded = args.names();
    if (recorded.empty())
        return kEs2Continue;
    std::vector<GLuint> live(recorded.size(), 0);
    gen(static_cast<GLsizei>(live.size()), live.data());
    for (u32 i = 0; i < recorded.size(); ++i)
        Names::Set(recorded[i], live[i]);
    return kEs2Continue;
}

// glDelete*: unmapped names reach the driver as the map's miss value, which it
// ignores.
template <typename Names, typename Call, typename Args>
EEs2ActionResult Es2DeleteNames(Call&, const Args& args, PFNES2DELETEPROC del)
{
    if (!del)
        return kEs2ReturnFalse;
    const TRecordedNames<Names::Name::kKind> recorded = args.names();
    if (recorded.empty())
        return kEs2Continue;
    std::vector<GLuint> live(recorded.size());
    for (u32 i = 0; i < recorded.size(); ++i) {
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
template <u32 components, bool matrix, bool nullForNone, typename Call, typename Location, typename Array,
          typename Entry>
EEs2ActionResult Es2UniformArray(Call& call, Location location, GLsizei count, u32 transpose, Array& values,
                                 Entry entry)
{
    if (!entry)
        return kEs2ReturnFalse;
    const u64 held = static_cast<u64>(GlItemCount(values)) * Array::kValuesPerItem;
    const u64 needed = count > 0 ? static_cast<u64>(count) * components : 0;
    if (needed > held)
        return Es2RefuseShortData(call, held, needed, "values");
    const typename Array::Native* data = nullForNone && needed == 0 ? nullptr : values.GetData();
    const GLint live = Es2LiveUniform(location);
    if constexpr (matrix)
        entry(live, count, static_cast<GLboolean>(transpose), data);
    else
        entry(live, count, data);
    return kEs2Continue;
}

// glUniform{1234}{if}v: location, count, values of a components each.
template <typename T, int a, typename Call, typename Args, typename Entry>
EEs2ActionResult Es2UniformVector(Call& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs2ReturnFalse;
    return Es2UniformArray<a, false, false>(call, args.location(), args.count(), 0, args.v(), entry);
}

// glUniformMatrix{234}fv: location, count, transpose, n x n values each.
template <int n, typename Call, typename Args, typename Entry>
EEs2ActionResult Es2UniformMatrix(Call& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs2ReturnFalse;
    return Es2UniformArray<n * n, true, false>(call, args.location(), args.count(), args.transpose(), args.value(),
                                               entry);
}

// glVertexAttrib{1234}fv: index, then n values.
template <int n, typename Call, typename Args, typename Entry>
EEs2ActionResult Es2VertexAttribValues(Call&, const Args& args, Entry entry)
{
    if (!entry)
        return kEs2ReturnFalse;
    // A null recorded pointer holds zeros, which are what is played.
    SPtr<TfloatType<22>, n, 1>& values = args.values();
    entry(Es2LiveAttrib(args.index()), values.GetData());
    return kEs2Continue;
}

// Values a texture parameter takes: the border colour four, the others one.
inline u32 Es2TexParameterValues(GLenum pname) { return pname == 0x1004 /* GL_TEXTURE_BORDER_COLOR */ ? 4 : 1; }

// glTexParameter{fi}v: target, pname, the recorded values handed on as the
// entry point's own value type.
template <typename Item, typename Call, typename Args, typename Native>
EEs2ActionResult Es2TexParameterVector(Call& call, const Args& args,
                                       void(GL_APIENTRYP entry)(GLenum target, GLenum pname, const Native* params))
{
    if (!entry)
        return kEs2ReturnFalse;
    const GLenum pname = args.pname();
    SArrayPtr<Item, 1, 1>& params = args.params();
    const u64 held = GlItemCount(params);
    if (held < Es2TexParameterValues(pname))
        return Es2RefuseShortData(call, held, Es2TexParameterValues(pname), "values");
    entry(args.target(), pname, reinterpret_cast<const Native*>(params.GetData()));
    return kEs2Continue;
}
