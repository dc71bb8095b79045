// Programs and shaders: creation under the recorded names, attachment
// bookkeeping, deletion while attached or current, the link report, the
// location queries that fill the per-program location tables, binaries and
// shader sources (with the trace's render-state replacements).

#include <string>
#include <vector>

#include "core/DulmString.h"
#include "core/Log.h"
#include "core/PlayerEngine.h"
#include "core/RenderStateData.h"
#include "core/TraceModel.h"
#include "gles2/Es2ActionSupport.h"
#include "gl/GlBufferSizes.h"
#include "gles2/Es2PlayActions.h"
#include "gl/Es2ObjectMaps.h"
#include "model/ApiCall.h"
#include "model/DataBlocks.h"
#include "model/NamedTypes.h"
#include "model/ScalarTypes.h"

namespace {

// The entries of recorded names; null when the playback never created them.
CEs2ProgramEntry* Program(const CEs2Args& args, size_t k)
{
    return CEs2ObjectMaps::GetProgram(Es2RecordedName(args, k));
}
CEs2ShaderEntry* Shader(const CEs2Args& args, size_t k) { return CEs2ObjectMaps::GetShader(Es2RecordedName(args, k)); }

template <typename Query>
EEs2ActionResult QueryLocation(SEs2CallContext& call, Query query, void (*set)(u32, i32, i32))
{
    if (!query)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const CEs2ProgramEntry* program = Program(args, 0);
    if (!program)
        return kEs2ReturnFalse;
    const char* name = args.Get<SString>(1).GetData();
    if (!name)
        return Es2RefuseMissingData(call, "name");
    const i32 recorded = args.Return<TintType<17>>().GetValue();
    const GLint live = query(program->liveName, name);
    // A location the live program lacks is left unmapped.
    if (live != -1)
        set(program->liveName, recorded, live);
    return kEs2Continue;
}

}  // namespace

EEs2ActionResult PlayEs2CreateProgram(SEs2CallContext& call)
{
    if (!call.host->glCreateProgram)
        return kEs2ReturnFalse;
    const u32 recorded = CEs2Args(call).Return<TuintType<21>>().GetValue();
    if (CEs2ObjectMaps::GetProgram(recorded))
        return kEs2ReturnFalse;
    CEs2ObjectMaps::SetProgram(recorded, call.host->glCreateProgram());
    return kEs2Continue;
}

EEs2ActionResult PlayEs2CreateShader(SEs2CallContext& call)
{
    if (!call.host->glCreateShader)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const u32 recorded = args.Return<TuintType<21>>().GetValue();
    if (CEs2ObjectMaps::GetShader(recorded))
        return kEs2ReturnFalse;
    const GLenum type = args.Get<TGLenum>(0).GetValue();
    CEs2ObjectMaps::SetShader(recorded, call.host->glCreateShader(type), 0, 0, type);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2AttachShader(SEs2CallContext& call)
{
    const CEs2Args args(call);
    const CEs2ProgramEntry* program = Program(args, 0);
    CEs2ShaderEntry* shader = Shader(args, 1);
    if (!call.host->glAttachShader || !program || !shader)
        return kEs2ReturnFalse;
    const GLuint liveProgram = program->liveName;
    const GLuint liveShader = shader->liveName;
    CEs2ObjectMaps::AttachShader(Es2RecordedName(args, 0), Es2RecordedName(args, 1));
    shader->deletePending = 0;
    call.host->glAttachShader(liveProgram, liveShader);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2DetachShader(SEs2CallContext& call)
{
    const CEs2Args args(call);
    const CEs2ProgramEntry* program = Program(args, 0);
    const CEs2ShaderEntry* shader = Shader(args, 1);
    if (!call.host->glDetachShader || !program || !shader)
        return kEs2ReturnFalse;
    call.host->glDetachShader(program->liveName, shader->liveName);
    // The attach count and the program's shader fields stay as they are.
    if (shader->deletePending)
        CEs2ObjectMaps::RemoveShader(Es2RecordedName(args, 1));
    return kEs2Continue;
}

EEs2ActionResult PlayEs2DeleteShader(SEs2CallContext& call)
{
    const CEs2Args args(call);
    CEs2ShaderEntry* shader = Shader(args, 0);
    if (!call.host->glDeleteShader || !shader)
        return kEs2ReturnFalse;
    const GLuint live = shader->liveName;
    if (shader->attachCount == 0)
        CEs2ObjectMaps::RemoveShader(Es2RecordedName(args, 0));
    else
        shader->deletePending = 1;
    call.host->glDeleteShader(live);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2DeleteProgram(SEs2CallContext& call)
{
    const CEs2Args args(call);
    const CEs2ProgramEntry* program = Program(args, 0);
    if (!call.host->glDeleteProgram || !program)
        return kEs2ReturnFalse;
    call.host->glDeleteProgram(program->liveName);
    CEs2ProgramInputs::Forget(program->liveName);
    CEs2ObjectMaps::RemoveProgram(Es2RecordedName(args, 0));
    return kEs2Continue;
}

EEs2ActionResult PlayEs2UseProgram(SEs2CallContext& call)
{
    const CEs2Args args(call);
    const CEs2ProgramEntry* program = Program(args, 0);
    if (!call.host->glUseProgram || !program)
        return kEs2ReturnFalse;
    const GLuint live = program->liveName;
    call.host->glUseProgram(live);
    CEs2ObjectMaps::UseProgram(live, 1);
    return kEs2ReturnTrue;
}

EEs2ActionResult PlayEs2CompileShader(SEs2CallContext& call)
{
    const CEs2ShaderEntry* shader = Shader(CEs2Args(call), 0);
    if (!call.host->glCompileShader || !shader)
        return kEs2ReturnFalse;
    call.host->glCompileShader(shader->liveName);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2BindAttribLocation(SEs2CallContext& call)
{
    const CEs2Args args(call);
    const CEs2ProgramEntry* program = Program(args, 0);
    if (!call.host->glBindAttribLocation || !program)
        return kEs2ReturnFalse;
    const char* name = args.Get<SString>(2).GetData();
    if (!name)
        return Es2RefuseMissingData(call, "name");
    call.host->glBindAttribLocation(program->liveName, args.Get<TuintType<21>>(1).GetValue(), name);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2GetProgramiv(SEs2CallContext& call)
{
    const CEs2Args args(call);
    const CEs2ProgramEntry* program = Program(args, 0);
    if (!call.host->glGetProgramiv || !program)
        return kEs2ReturnFalse;
    // Room for the widest answer of a live ES 3.x context; the values are dropped.
    GLint values[4] = {0, 0, 0, 0};
    call.host->glGetProgramiv(program->liveName, args.Get<TGLenum>(1).GetValue(), values);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2LinkProgram(SEs2CallContext& call)
{
    SEs2Host* host = call.host;
    const CEs2ProgramEntry* program = Program(CEs2Args(call), 0);
    if (!host->glLinkProgram || !program)
        return kEs2ReturnFalse;
    const GLuint live = program->liveName;
    CEs2ProgramInputs::Forget(live);
    GLuint failed = 0;
    if (!Es2AttachedShadersCompiled(host, live, failed)) {
        Es2ReportUncompiledLink(host, live, failed);
        return kEs2Continue;
    }
    host->glLinkProgram(live);
    GLint status = -1;
    if (host->glGetProgramiv)
        host->glGetProgramiv(live, GL_LINK_STATUS, &status);
    if (status == 0) {
        char log[401] = {0};
        GLsizei length = 0;
        if (host->glGetProgramInfoLog)
            host->glGetProgramInfoLog(live, 400, &length, log);
        Es2ReportFailedLink(host, live, status, log);
    }
    return kEs2Continue;
}

EEs2ActionResult PlayEs2GetAttribLocation(SEs2CallContext& call)
{
    return QueryLocation(call, call.host->glGetAttribLocation, CEs2ObjectMaps::SetAttribLocation);
}

EEs2ActionResult PlayEs2GetUniformLocation(SEs2CallContext& call)
{
    return QueryLocation(call, call.host->glGetUniformLocation, CEs2ObjectMaps::SetUniformLocation);
}

EEs2ActionResult PlayEs2ShaderBinary(SEs2CallContext& call)
{
    if (!call.host->glShaderBinary)
        return kEs2ReturnFalse;
    const CEs2Args args(call);
    const i32 count = args.Get<TintType<18>>(0).GetValue();
    if (count < 0)
        return kEs2Continue;
    const std::vector<u32> recorded = Es2RecordedNames(args);
    std::vector<GLuint> shaders(recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        const CEs2ShaderEntry* shader = CEs2ObjectMaps::GetShader(recorded[i]);
        if (!shader)
            return kEs2ReturnFalse;
        shaders[i] = shader->liveName;
    }
    SDataPtr& binary = args.Get<SDataPtr>(3);
    const GLsizei length = args.Get<TintType<18>>(4).GetValue();
    const u32 held = binary.GetData() ? binary.GetSize() : 0;
    if (length > 0 && static_cast<u32>(length) > held)
        return Es2RefuseShortData(call, held, static_cast<u32>(length));
    call.host->glShaderBinary(static_cast<GLsizei>(shaders.size()), shaders.data(),
                              args.Get<TGLenum>(2).GetValue(), binary.GetData(), length);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2ShaderSource(SEs2CallContext& call)
{
    const CEs2Args args(call);
    const CEs2ShaderEntry* shader = Shader(args, 0);
    if (!call.host->glShaderSource || !shader)
        return kEs2ReturnFalse;
    // The joined recorded source, up to its first NUL.
    const char* recorded = args.Get<SString>(4).GetData();
    const std::string source(recorded ? recorded : "");
    const GLchar* text = source.c_str();
    GLint length = static_cast<GLint>(source.size());

    CPlayerEngine* playback = call.playback;
    if (call.record->m_call->m_marked && playback->m_traceModel) {
        const CRenderStateData* data = playback->m_traceModel->GetRenderStateData();
        const u8* blob = nullptr;
        u32 size = 0;
        u8 fromFile = 0;
        // Only a replacement the trace file carries; the blob ends in a NUL.
        if (data->m_enabled && data->GetBlob(playback->m_callIndex, blob, size, fromFile) && fromFile && blob) {
            text = reinterpret_cast<const GLchar*>(blob);
            length = static_cast<GLint>(size);
        }
    }
    call.host->glShaderSource(shader->liveName, 1, &text, &length);
    return kEs2Continue;
}
