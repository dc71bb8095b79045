#pragma once
// What the ES3 call table's actions use: the live names that "pass" hands on
// (name= in the table), the maps of each name kind for generation, deletion
// and binding, and the shared actions that rows name with "use", each reading
// the call's argument view. Record arrays and counts are checked the way the
// ES2 actions check theirs: a record that holds fewer values than the call
// reads is not played.

#include "gl/Es2ObjectMaps.h"
#include "gles2/Es2TableActions.h"
#include "gles3/Es3Actions.h"
#include "model/ArrayPtr.h"
#include "model/DataBlocks.h"
#include "model/RecordedName.h"
#include "model/ScalarTypes.h"

// Live names of the recorded names that "pass" hands on (name= in the table).
inline GLuint Es3LiveTexture(TRecordedName<ENameKind::kTexture> name) { return Es2LiveTexture(name); }
// An unmapped buffer goes on as 0xFFFFFFFF, which the driver refuses.
inline GLuint Es3LiveBuffer(TRecordedName<ENameKind::kBuffer> name) { return SEs2BufferNames::Get(name); }
inline GLint Es3LiveUniform(TRecordedName<ENameKind::kUniform> name) { return Es2LiveUniform(name); }
inline GLuint Es3LiveAttrib(TRecordedName<ENameKind::kAttrib> name) { return Es2LiveAttrib(name); }

// Deleted vertex arrays and samplers keep their entries: a later bind of the
// recorded name still reaches the (deleted) live one, as it did when recorded.
typedef SEs2Names<ENameKind::kVertexArray, CEs2ObjectMaps::GetVertexArray, CEs2ObjectMaps::SetVertexArray, GlKeepName>
    SEs3VertexArrayNames;
typedef SEs2Names<ENameKind::kSampler, CEs2ObjectMaps::GetSampler, CEs2ObjectMaps::SetSampler, GlKeepName> SEs3SamplerNames;
// Query names go on as recorded: nothing generates or maps them, so their
// map neither sets nor removes.
inline u32 Es3RecordedQuery(u32 recorded) { return recorded; }
inline void Es3IgnoreName(u32, u32) {}
typedef SEs2Names<ENameKind::kQuery, Es3RecordedQuery, Es3IgnoreName, GlKeepName> SEs3QueryNames;

inline GLuint Es3LiveVertexArray(TRecordedName<ENameKind::kVertexArray> name)
{
    return SEs3VertexArrayNames::Get(name);
}
inline GLuint Es3LiveSampler(TRecordedName<ENameKind::kSampler> name) { return SEs3SamplerNames::Get(name); }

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
EEs3ActionResult Es3ClearBuffer(SEs3CallContext& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    const GLenum buffer = args.buffer();
    EEs3ActionResult refused;
    const auto* data = Es3Values(call, args.value(), buffer == 0x1800 /* GL_COLOR */ ? 4 : 1, refused);
    if (refused != kEs3Continue)
        return refused;
    entry(buffer, args.drawbuffer(), data);
    return kEs3Continue;
}

// glVertexAttribI4{i,ui}v: index, four values.
template <typename T, typename Args, typename Entry>
EEs3ActionResult Es3VertexAttribI4v(SEs3CallContext& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    EEs3ActionResult refused;
    const auto* data = Es3Values(call, args.v(), 4, refused);
    if (refused != kEs3Continue)
        return refused;
    entry(Es3LiveAttrib(args.index()), data);
    return kEs3Continue;
}

// glSamplerParameter{i,f}v: sampler, pname, the recorded values (as many as
// the array holds; at least what pname takes).
template <typename T, typename Args, typename Entry>
EEs3ActionResult Es3SamplerParameterVector(SEs3CallContext& call, const Args& args, Entry entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    const GLenum pname = args.pname();
    EEs3ActionResult refused;
    const auto* data = Es3Values(call, args.param(), Es2TexParameterValues(pname), refused);
    if (refused != kEs3Continue)
        return refused;
    entry(Es3LiveSampler(args.sampler()), pname, data);
    return kEs3Continue;
}

// The enums of glDrawBuffers and glInvalidate(Sub)Framebuffer, as many as the
// recorded count names, handed to `pass` (not called when the record holds fewer).
template <typename Pass>
EEs3ActionResult Es3PassEnums(SEs3CallContext& call, GLsizei count, SArrayPtr<TGLenum, 1, 1>& enums, Pass pass)
{
    EEs3ActionResult refused;
    const GLenum* data = Es3Values(call, enums, Es3CountValues(count, 1), refused);
    if (refused != kEs3Continue)
        return refused;
    pass(data);
    return kEs3Continue;
}

// Each call of an enum array with its own arguments around the enums.
template <typename Args>
EEs3ActionResult Es3EnumArray(SEs3CallContext& call, const Args& args, PFNGLDRAWBUFFERSPROC entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    return Es3PassEnums(call, args.n(), args.bufs(), [&](const GLenum* bufs) { entry(args.n(), bufs); });
}
template <typename Args>
EEs3ActionResult Es3EnumArray(SEs3CallContext& call, const Args& args, PFNGLINVALIDATEFRAMEBUFFERPROC entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    return Es3PassEnums(call, args.numAttachments(), args.attachments(), [&](const GLenum* attachments) {
        entry(args.target(), args.numAttachments(), attachments);
    });
}
template <typename Args>
EEs3ActionResult Es3EnumArray(SEs3CallContext& call, const Args& args, PFNGLINVALIDATESUBFRAMEBUFFERPROC entry)
{
    if (!entry)
        return kEs3ReturnFalse;
    return Es3PassEnums(call, args.numAttachments(), args.attachments(), [&](const GLenum* attachments) {
        entry(args.target(), args.numAttachments(), attachments, args.x(), args.y(), args.width(), args.height());
    });
}
