#pragma once
// What the ES3 call table's actions use: the live names that "pass" hands on
// (name= in the table), the name kinds of generation and deletion, and the
// shared actions that rows name with "use". Record arrays and counts are
// checked the way the ES2 actions check theirs: a record that holds fewer
// values than the call reads is not played.

#include <vector>

#include "gl/Es2ObjectMaps.h"
#include "gles2/Es2TableActions.h"
#include "gles3/Es3Actions.h"
#include "model/ArrayPtr.h"
#include "model/DataBlocks.h"
#include "model/ScalarTypes.h"

inline GLuint Es3LiveTexture(u32 recorded) { return CEs2ObjectMaps::GetTexture(recorded); }
// An unmapped buffer goes on as 0xFFFFFFFF, which the driver refuses.
inline GLuint Es3LiveBuffer(u32 recorded) { return CEs2ObjectMaps::GetBuffer(recorded); }
inline GLuint Es3LiveSampler(u32 recorded) { return CEs2ObjectMaps::GetSampler(recorded); }
inline GLuint Es3LiveVertexArray(u32 recorded) { return CEs2ObjectMaps::GetVertexArray(recorded); }
inline GLint Es3LiveUniform(i32 recorded) { return Es2LiveUniform(recorded); }
inline GLuint Es3LiveAttrib(u32 recorded) { return Es2LiveAttrib(recorded); }

// Deleted vertex arrays and samplers keep their entries: a later bind of the
// recorded name still reaches the (deleted) live one, as it did when recorded.
inline void Es3KeepName(u32) {}
typedef SEs2Names<ENameKind::kVertexArray, CEs2ObjectMaps::GetVertexArray, CEs2ObjectMaps::SetVertexArray, Es3KeepName>
    SEs3VertexArrayNames;
typedef SEs2Names<ENameKind::kSampler, CEs2ObjectMaps::GetSampler, CEs2ObjectMaps::SetSampler, Es3KeepName> SEs3SamplerNames;

// Accepted without playing: the closing error check decides.
EEs3ActionResult Es3Accept(SEs3CallContext& call);

// The call's names (args.names()) handed on as recorded (query names, which
// nothing maps).
template <typename Args, typename Entry>
EEs3ActionResult Es3NameArray(SEs3CallContext&, const Args& args, Entry entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    const auto recorded = args.names();
    std::vector<u32> names(recorded.size());
    for (u32 i = 0; i < recorded.size(); ++i)
        names[i] = recorded[i].Recorded();
    if (!names.empty())
        entry(static_cast<GLsizei>(names.size()), names.data());
    return kEs3Continue;
}

// Items of a recorded array for a call that reads `needed` of them; null
// (after the refusal message) when the record holds fewer.
template <typename T>
const typename SArrayPtr<T, 1, 1>::Native* Es3Values(SEs3CallContext& call, SArrayPtr<T, 1, 1>& array, u64 needed,
                                                     EEs3ActionResult& refused)
{
    refused = kEs3Continue;
    const u64 held = GlItemCount(array);
    if (needed > held) {
        refused = Es2RefuseShortData(call, held, needed, "values");
        return nullptr;
    }
    return needed ? array.GetData() : nullptr;
}

// A recorded count as the values it names: none for a negative one, which
// the driver refuses.
inline u64 Es3CountValues(i32 count, u32 perCount) { return count > 0 ? static_cast<u64>(count) * perCount : 0; }

// glUniformMatrix{2x3,...}fv: location, count, transpose, `values` floats a matrix.
template <int values, typename Args, typename Entry>
EEs3ActionResult Es3UniformMatrix(SEs3CallContext& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    return Es2UniformArray<values, true, true>(call, args.location(), args.count(), args.transpose(), args.value(),
                                               entry);
}

// glUniform{1234}uiv: location, count, `components` values an element.
template <typename T, int components, typename Args, typename Entry>
EEs3ActionResult Es3UniformVector(SEs3CallContext& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    return Es2UniformArray<components, false, true>(call, args.location(), args.count(), 0, args.value(), entry);
}

// glClearBuffer{i,ui,f}v: buffer, drawbuffer, four values for GL_COLOR, else one.
template <typename T, typename Args, typename Entry>
EEs3ActionResult Es3ClearBuffer(SEs3CallContext& call, const Args&, Entry entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const GLenum buffer = args.Get<TGLenum>(0).GetValue();
    EEs3ActionResult refused;
    const auto* data = Es3Values(call, args.Get<SArrayPtr<T, 1, 1>>(2), buffer == 0x1800 /* GL_COLOR */ ? 4 : 1,
                                 refused);
    if (refused != kEs3Continue)
        return refused;
    entry(buffer, args.Get<TintType<17>>(1).GetValue(), data);
    return kEs3Continue;
}

// glVertexAttribI4{i,ui}v: index, four values.
template <typename T, typename Args, typename Entry>
EEs3ActionResult Es3VertexAttribI4v(SEs3CallContext& call, const Args&, Entry entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    EEs3ActionResult refused;
    const auto* data = Es3Values(call, args.Get<SArrayPtr<T, 1, 1>>(1), 4, refused);
    if (refused != kEs3Continue)
        return refused;
    entry(Es3LiveAttrib(args.Get<TuintType<21>>(0).GetValue()), data);
    return kEs3Continue;
}

// glSamplerParameter{i,f}v: sampler, pname, the recorded values (as many as
// the array holds; at least what pname takes).
template <typename T, typename Args, typename Entry>
EEs3ActionResult Es3SamplerParameterVector(SEs3CallContext& call, const Args&, Entry entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const GLenum pname = args.Get<TGLenum>(1).GetValue();
    EEs3ActionResult refused;
    const auto* data = Es3Values(call, args.Get<SArrayPtr<T, 1, 1>>(2), Es2TexParameterValues(pname), refused);
    if (refused != kEs3Continue)
        return refused;
    entry(Es3LiveSampler(args.Get<TuintType<21>>(0).GetValue()), pname, data);
    return kEs3Continue;
}

// The three calls of an enum array, each with its own arguments around it.
inline void Es3PassEnums(PFNGLDRAWBUFFERSPROC entry, const CEs3Args&, GLsizei count, const GLenum* enums)
{
    entry(count, enums);
}
inline void Es3PassEnums(PFNGLINVALIDATEFRAMEBUFFERPROC entry, const CEs3Args& args, GLsizei count,
                         const GLenum* enums)
{
    entry(args.Get<TGLenum>(0).GetValue(), count, enums);
}
inline void Es3PassEnums(PFNGLINVALIDATESUBFRAMEBUFFERPROC entry, const CEs3Args& args, GLsizei count,
                         const GLenum* enums)
{
    entry(args.Get<TGLenum>(0).GetValue(), count, enums, args.Get<TintType<17>>(3).GetValue(),
          args.Get<TintType<17>>(4).GetValue(), args.Get<TintType<18>>(5).GetValue(),
          args.Get<TintType<18>>(6).GetValue());
}

// glDrawBuffers, glInvalidate(Sub)Framebuffer: the count at argument `first`,
// that many enums after it.
template <int first, typename Args, typename Entry>
EEs3ActionResult Es3EnumArray(SEs3CallContext& call, const Args&, Entry entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    const CEs3Args args(call);
    const GLsizei count = args.Get<TintType<18>>(first).GetValue();
    EEs3ActionResult refused;
    const GLenum* data = Es3Values(call, args.Get<SArrayPtr<TGLenum, 1, 1>>(first + 1), Es3CountValues(count, 1),
                                   refused);
    if (refused != kEs3Continue)
        return refused;
    Es3PassEnums(entry, args, count, data);
    return kEs3Continue;
}
