/*
 * Supports the ES1 actions around their driver calls: bounded reading of recorded names,
 * texture-matrix upkeep and error results. PlayEs1MatrixMode sets a process-wide flag that
 * Es1KeepTextureMatrices tests, so the unit switch happens only in texture matrix mode.
 * CheckEs1Error must follow the call it judges, since it reads the driver's pending error.
 */
#include "gles1/Es1ActionSupport.h"

#include "core/PlayerEngine.h"
#include "core/TraceModel.h"
#include "gl/GlRecordedCounts.h"
#include "model/ApiCall.h"
#include "model/ScalarTypes.h"
#include "model/UploadCheck.h"

void Es1RecordedNames(const CEs1Args& args, std::vector<u32>& names)
{
    typedef SArrayPtr<TuintType<21>, 1, 1> TNameArray;
    const TNameArray& array = args.Get<TNameArray>(1);
    // A count of 5 over 3 held items gives 3; a negative count gives 0.
    const u32 n = GlBoundedCount(args.Get<TintType<18>>(0).GetValue(), GlItemCount(array));
    names.resize(n);
    for (u32 i = 0; i < n; ++i)
        names[i] = array.m_items[i].GetValue();
}

EEs1ActionResult Es1Accept(SEs1CallContext&) { return kEs1ReturnTrue; }

u8& Es1TextureMatrixMode()
{
    static u8 textureMode = 0;
    return textureMode;
}

void Es1KeepTextureMatrices(SEs1Host* host)
{
    if (!Es1TextureMatrixMode() || !host->glGetIntegerv || !host->glActiveTexture)
        return;
    GLint units = 0, active = GL_TEXTURE0;
    host->glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (units < 2)
        return;
    host->glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // Unit 0 switches to 1, any other to 0, so the unit always changes; this needs two units.
    host->glActiveTexture(active == GL_TEXTURE0 ? GL_TEXTURE1 : GL_TEXTURE0);
    host->glActiveTexture(static_cast<GLenum>(active));
}

EEs1ActionResult PlayEs1MatrixMode(SEs1CallContext& call)
{
    if (!call.host || !call.host->glMatrixMode)
        return kEs1ReturnFalse;
    const GLenum mode = CEs1Args(call).Get<TGLenum>(0).GetValue();
    call.host->glMatrixMode(mode);
    Es1TextureMatrixMode() = mode == GL_TEXTURE ? 1 : 0;
    return kEs1Continue;
}

EEs1ActionResult Es1RefuseShortData(SEs1CallContext& call, u64 held, u64 needed, const char* unit)
{
    LogShortData(call.record->m_call->GetName(), held, needed, unit);
    return kEs1ReturnFalse;
}

bool CheckEs1Error(CPlayerEngine* engine)
{
    SEs1Host* host = GetEs1Host();
    // Without glGetError the call cannot be confirmed.
    if (!host || !host->glGetError)
        return false;
    // Reading clears the driver's error flag, so m_lastError keeps the value.
    const GLenum error = host->glGetError();
    engine->m_lastError = error;
    return error == GL_NO_ERROR;
}
