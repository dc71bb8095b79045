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
#include "model/RecordedName.h"

namespace {

// The entries of recorded names; null when the playback never created them.
CEs2ProgramEntry* Program(TRecordedName<ENameKind::kProgram> name) { return CEs2ObjectMaps::GetProgram(name.Recorded()); }
// Both helpers take recorded names and answer entries that hold the live ones. What they return
// points at the map's own entry, so the removing calls below have to come after the last read
// through it.
CEs2ShaderEntry* Shader(TRecordedName<ENameKind::kShader> name) { return CEs2ObjectMaps::GetShader(name.Recorded()); }

// glGetAttribLocation, glGetUniformLocation: program, name; the recorded location returned.
template <typename Args, typename Query>
EEs2ActionResult QueryLocation(SEs2CallContext& call, const Args& args, Query query, void (*set)(u32, i32, i32))
{
    // `query` is called directly further down, so a host that lacks the entry point ends the
    // action here.
    if (!query)
        return kEs2ReturnFalse;
    const CEs2ProgramEntry* program = Program(args.program());
    if (!program)
        return kEs2ReturnFalse;
    const char* name = args.name().GetData();
    if (!name)
        return Es2RefuseMissingData(call, "name");
    // The location the application got while recording is the key for the live one. If the trace
    // holds 3 and the live program answers 7, `set` files 3 -> 7 under the live program name, and
    // later calls that use 3 can be translated.
    const i32 recorded = args.result();
    const GLint live = query(program->liveName, name);
    // A location the live program lacks is left unmapped.
    if (live != -1)
        set(program->liveName, recorded, live);
    return kEs2Continue;
}

}  // namespace

// The recorded return value is the name later calls use, so the live program is filed under it: a
// trace that got 5 while the driver now answers 2 maps 5 to 2.
EEs2ActionResult PlayEs2CreateProgram(SEs2CallContext& call, const SEs2Args_glCreateProgram& args)
{
    if (!call.host->glCreateProgram)
        return kEs2ReturnFalse;
    const TRecordedName<ENameKind::kProgram> recorded = args.result();
    // Creating again under a name still in the map would overwrite its live program and leave that
    // object unreachable, so the action fails before GL makes anything.
    if (Program(recorded))
        return kEs2ReturnFalse;
    CEs2ObjectMaps::SetProgram(recorded.Recorded(), call.host->glCreateProgram());
    return kEs2Continue;
}

// Same scheme as program creation, with the shader type kept beside the live name. The new entry
// starts with zeros for its bookkeeping, so it has no pending deletion.
EEs2ActionResult PlayEs2CreateShader(SEs2CallContext& call, const SEs2Args_glCreateShader& args)
{
    if (!call.host->glCreateShader)
        return kEs2ReturnFalse;
    const TRecordedName<ENameKind::kShader> recorded = args.result();
    if (Shader(recorded))
        return kEs2ReturnFalse;
    const GLenum type = args.type();
    CEs2ObjectMaps::SetShader(recorded.Recorded(), call.host->glCreateShader(type), 0, 0, type);
    return kEs2Continue;
}

// Both entries must exist before the map or the driver is touched, so a failed lookup changes
// nothing.
EEs2ActionResult PlayEs2AttachShader(SEs2CallContext& call, const SEs2Args_glAttachShader& args)
{
    const CEs2ProgramEntry* program = Program(args.program());
    CEs2ShaderEntry* shader = Shader(args.shader());
    if (!call.host->glAttachShader || !program || !shader)
        return kEs2ReturnFalse;
    // The live names are copied out first, so the GL call below does not depend on the entries
    // once the map has been updated.
    const GLuint liveProgram = program->liveName;
    const GLuint liveShader = shader->liveName;
    // The map is keyed by recorded names while the driver gets live ones. The attach count kept
    // there decides in the delete action whether a shader's entry can go at once.
    CEs2ObjectMaps::AttachShader(args.program().Recorded(), args.shader().Recorded());
    shader->deletePending = 0;
    call.host->glAttachShader(liveProgram, liveShader);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2DetachShader(SEs2CallContext& call, const SEs2Args_glDetachShader& args)
{
    const CEs2ProgramEntry* program = Program(args.program());
    const CEs2ShaderEntry* shader = Shader(args.shader());
    if (!call.host->glDetachShader || !program || !shader)
        return kEs2ReturnFalse;
    // The call reads both live names through the entries, so it has to come before the removal
    // below, which takes the shader's entry away when an earlier delete was left pending.
    call.host->glDetachShader(program->liveName, shader->liveName);
    // The attach count and the program's shader fields stay as they are.
    if (shader->deletePending)
        CEs2ObjectMaps::RemoveShader(args.shader().Recorded());
    return kEs2Continue;
}

// GL keeps an attached shader alive after glDeleteShader until it is detached, and the map follows
// that. With an attach count of 0 the entry goes now; with a count of 1 it stays, marked, so that
// a later glDetachShader can still find the live name.
EEs2ActionResult PlayEs2DeleteShader(SEs2CallContext& call, const SEs2Args_glDeleteShader& args)
{
    CEs2ShaderEntry* shader = Shader(args.shader());
    if (!call.host->glDeleteShader || !shader)
        return kEs2ReturnFalse;
    // Read before the entry may be removed, because the GL call at the end still needs it.
    const GLuint live = shader->liveName;
    if (shader->attachCount == 0)
        CEs2ObjectMaps::RemoveShader(args.shader().Recorded());
    else
        shader->deletePending = 1;
    call.host->glDeleteShader(live);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2DeleteProgram(SEs2CallContext& call, const SEs2Args_glDeleteProgram& args)
{
    const CEs2ProgramEntry* program = Program(args.program());
    if (!call.host->glDeleteProgram || !program)
        return kEs2ReturnFalse;
    call.host->glDeleteProgram(program->liveName);
    // The driver may give the same number to a later program, so what is noted under this live
    // name must go with it. The entry itself is removed last, since the live name is read through
    // it up to here.
    CEs2ProgramInputs::Forget(program->liveName);
    CEs2ObjectMaps::RemoveProgram(args.program().Recorded());
    return kEs2Continue;
}

EEs2ActionResult PlayEs2UseProgram(SEs2CallContext& call, const SEs2Args_glUseProgram& args)
{
    const CEs2ProgramEntry* program = Program(args.program());
    if (!call.host->glUseProgram || !program)
        return kEs2ReturnFalse;
    const GLuint live = program->liveName;
    call.host->glUseProgram(live);
    // The map is told the live name, not the recorded one, and only after GL has been asked to
    // make the program current.
    CEs2ObjectMaps::UseProgram(live, 1);
    return kEs2ReturnTrue;
}

// The compile result is not read here; the link action checks the attached shaders before it
// links.
EEs2ActionResult PlayEs2CompileShader(SEs2CallContext& call, const SEs2Args_glCompileShader& args)
{
    const CEs2ShaderEntry* shader = Shader(args.shader());
    if (!call.host->glCompileShader || !shader)
        return kEs2ReturnFalse;
    call.host->glCompileShader(shader->liveName);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2BindAttribLocation(SEs2CallContext& call, const SEs2Args_glBindAttribLocation& args)
{
    const CEs2ProgramEntry* program = Program(args.program());
    if (!call.host->glBindAttribLocation || !program)
        return kEs2ReturnFalse;
    const char* name = args.name().GetData();
    if (!name)
        return Es2RefuseMissingData(call, "name");
    // The bind makes the recorded index the live one.
    call.host->glBindAttribLocation(program->liveName, args.index().Recorded(), name);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2GetProgramiv(SEs2CallContext& call, const SEs2Args_glGetProgramiv& args)
{
    const CEs2ProgramEntry* program = Program(args.program());
    if (!call.host->glGetProgramiv || !program)
        return kEs2ReturnFalse;
    // Room for the widest answer of a live ES 3.x context; the values are dropped.
    GLint values[4] = {0, 0, 0, 0};
    call.host->glGetProgramiv(program->liveName, args.pname(), values);
    return kEs2Continue;
}

// Checks the attached shaders, links, then asks for the result. An uncompiled shader or a failed
// link is reported, yet the action still answers kEs2Continue, so a bad link alone does not make
// it fail.
EEs2ActionResult PlayEs2LinkProgram(SEs2CallContext& call, const SEs2Args_glLinkProgram& args)
{
    SEs2Host* host = call.host;
    const CEs2ProgramEntry* program = Program(args.program());
    if (!host->glLinkProgram || !program)
        return kEs2ReturnFalse;
    const GLuint live = program->liveName;
    // A link can change a program's inputs, so what was noted for them is dropped first, even when
    // the link is then not attempted.
    CEs2ProgramInputs::Forget(live);
    GLuint failed = 0;
    if (!Es2AttachedShadersCompiled(host, live, failed)) {
        Es2ReportUncompiledLink(host, live, failed);
        return kEs2Continue;
    }
    host->glLinkProgram(live);
    // Stays -1 on a host without glGetProgramiv. The test below looks for 0, which is GL_FALSE, so
    // an unknown result is not reported as a failed link.
    GLint status = -1;
    if (host->glGetProgramiv)
        host->glGetProgramiv(live, GL_LINK_STATUS, &status);
    if (status == 0) {
        // One byte more than the 400 offered to the driver, and zeroed, so the text ends in a NUL
        // even if the log fills the limit or cannot be fetched.
        char log[401] = {0};
        GLsizei length = 0;
        if (host->glGetProgramInfoLog)
            host->glGetProgramInfoLog(live, 400, &length, log);
        Es2ReportFailedLink(host, live, status, log);
    }
    return kEs2Continue;
}

EEs2ActionResult PlayEs2GetAttribLocation(SEs2CallContext& call, const SEs2Args_glGetAttribLocation& args)
{
    // The setter chooses the table: attribute locations here, uniform locations in the action
    // below, with the same lookup and the same treatment of -1.
    return QueryLocation(call, args, call.host->glGetAttribLocation, CEs2ObjectMaps::SetAttribLocation);
}

EEs2ActionResult PlayEs2GetUniformLocation(SEs2CallContext& call, const SEs2Args_glGetUniformLocation& args)
{
    return QueryLocation(call, args, call.host->glGetUniformLocation, CEs2ObjectMaps::SetUniformLocation);
}

EEs2ActionResult PlayEs2ShaderBinary(SEs2CallContext& call, const SEs2Args_glShaderBinary& args)
{
    if (!call.host->glShaderBinary)
        return kEs2ReturnFalse;
    // GL rejects a negative count anyway, so the driver call is left out and playback goes on.
    if (args.count() < 0)
        return kEs2Continue;
    const TRecordedNames<ENameKind::kShader> recorded = args.shaders();
    // The driver needs one contiguous array of live names. A single recorded name without an entry
    // fails the whole call before the driver sees it.
    std::vector<GLuint> shaders(recorded.size());
    for (u32 i = 0; i < recorded.size(); ++i) {
        const CEs2ShaderEntry* shader = Shader(recorded[i]);
        if (!shader)
            return kEs2ReturnFalse;
        shaders[i] = shader->liveName;
    }
    SDataPtr& binary = args.binary();
    const GLsizei length = args.length();
    // Keeps the driver from reading past the recorded block: a length of 4096 with 1000 bytes held
    // is refused, and so is a positive length with no block, where `held` is 0. A length of 0 or
    // less passes on as recorded.
    const u32 held = binary.GetData() ? binary.GetSize() : 0;
    if (length > 0 && static_cast<u32>(length) > held)
        return Es2RefuseShortData(call, held, static_cast<u32>(length));
    call.host->glShaderBinary(static_cast<GLsizei>(shaders.size()), shaders.data(),
                              args.binaryformat(), binary.GetData(), length);
    return kEs2Continue;
}

EEs2ActionResult PlayEs2ShaderSource(SEs2CallContext& call, const SEs2Args_glShaderSource& args)
{
    const CEs2ShaderEntry* shader = Shader(args.shader());
    if (!call.host->glShaderSource || !shader)
        return kEs2ReturnFalse;
    // The joined recorded source, up to its first NUL.
    const char* recorded = args.source().GetData();
    // Owns the bytes `text` points to, so it has to live until glShaderSource has copied them. A
    // missing source becomes an empty string instead of a null pointer.
    const std::string source(recorded ? recorded : "");
    const GLchar* text = source.c_str();
    GLint length = static_cast<GLint>(source.size());

    CPlayerEngine* playback = call.playback;
    // A replacement is looked up for marked calls only, by the index of the call being played. If
    // one of the conditions fails, the recorded text and length stay in use.
    if (call.record->m_call->m_marked && playback->m_traceModel) {
        const CRenderStateData* data = playback->m_traceModel->GetRenderStateData();
        const u8* blob = nullptr;
        u32 size = 0;
        u8 fromFile = 0;
        // Only a replacement the trace file carries; the blob ends in a NUL.
        if (data->m_enabled && data->GetBlob(playback->m_callIndex, blob, size, fromFile) && fromFile && blob) {
            // Pointer and length change together, because the driver reads exactly as many bytes
            // as a non-negative length says.
            text = reinterpret_cast<const GLchar*>(blob);
            length = static_cast<GLint>(size);
        }
    }
    call.host->glShaderSource(shader->liveName, 1, &text, &length);
    return kEs2Continue;
}
