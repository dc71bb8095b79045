/*
 * Helpers the ES2 actions call before and around the driver. Recorded attribute and uniform
 * numbers are turned into live ones through CEs2ObjectMaps. The shader check yields the shader
 * that did not compile, which Es2ReportUncompiledLink turns into a log for Es2ReportFailedLink.
 * The refusals log the call's name and return kEs2ReturnFalse.
 */
#include "gles2/Es2ActionSupport.h"

#include "core/DulmString.h"
#include "core/Log.h"
#include "core/TraceModel.h"
#include "gl/Es2Host.h"
#include "gl/Es2ObjectMaps.h"
#include "gl/GlBufferSizes.h"
#include "model/ApiCall.h"
#include "model/ScalarTypes.h"
#include "model/UploadCheck.h"

GLuint Es2LiveAttrib(u32 recorded)
{
    // With recorded index 5 mapped to 2 the result is 2; with no mapping the lookup gives -1 and 5
    // is kept.
    const i32 live = CEs2ObjectMaps::GetAttribLocation(static_cast<i32>(recorded));
    return live == -1 ? recorded : static_cast<GLuint>(live);
}

// There is no fallback to the recorded number here, since it could address a different uniform of
// the live program.
GLint Es2LiveUniform(i32 recorded) { return CEs2ObjectMaps::GetUniformLocation(recorded); }

const void* Es2RecordedPointer(u32 recorded)
{
    SEs2Host* host = GetEs2Host();
    return LiveArrayPointer(recorded, host ? host->glGetIntegerv : nullptr);
}

bool Es2AttachedShadersCompiled(SEs2Host* host, GLuint program, GLuint& failed)
{
    if (!host->glGetAttachedShaders || !host->glGetShaderiv)
        return true;
    // More than any program can hold (one shader of each stage).
    GLuint shaders[16] = {0};
    GLsizei count = 0;
    host->glGetAttachedShaders(program, 16, &count, shaders);
    for (GLsizei i = 0; i < count && i < 16; ++i) {
        // Starts as GL_TRUE so that a query that writes nothing does not count as a failed
        // compile.
        GLint status = GL_TRUE;
        host->glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &status);
        if (status == GL_FALSE) {
            failed = shaders[i];
            return false;
        }
    }
    return true;
}

void Es2ReportUncompiledLink(SEs2Host* host, GLuint program, GLuint failed)
{
    // Zero-filled, so the report gets a valid empty string when no log can be fetched.
    char log[401] = {0};
    GLsizei length = 0;
    if (host->glGetShaderInfoLog)
        host->glGetShaderInfoLog(failed, 400, &length, log);
    Es2ReportFailedLink(host, program, 0, log);
}

void Es2ReportFailedLink(SEs2Host* host, GLuint program, GLint status, const char* log)
{
    // Zeros stay in the message for shaders that are not attached.
    GLuint shaders[2] = {0, 0};
    GLsizei count = 0;
    if (host->glGetAttachedShaders)
        host->glGetAttachedShaders(program, 2, &count, shaders);
    LogMessage(FormatString("Playback Link Status: %d <Link Program: %d> Shaders(%d,%d)     \n Log: %s", status,
                            static_cast<int>(program), static_cast<int>(shaders[0]), static_cast<int>(shaders[1]),
                            log)
                   .c_str());
}

EEs2ActionResult Es2RefuseShortData(SEs2CallContext& call, u64 held, u64 needed, const char* unit)
{
    LogShortData(call.record->m_call->GetName(), held, needed, unit);
    return kEs2ReturnFalse;
}

EEs2ActionResult Es2RefuseMissingData(SEs2CallContext& call, const char* what)
{
    LogMissingData(call.record->m_call->GetName(), what);
    return kEs2ReturnFalse;
}
