// The ES1 state restore: the objects of the target state (textures, buffers,
// client arrays, framebuffer objects) and its fixed-function state, pushed
// into the live context in one order.
// `current` is the state applied last: what it shows unchanged and live is not
// uploaded again.
#include "gles1/Es1Restore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/DulmString.h"
#include "core/Log.h"
#include "gl/Es1Host.h"
#include "gl/Es1ObjectMaps.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlImageLimits.h"
#include "gl/GlRestoreSupport.h"
#include "gles1/Es1ActionSupport.h"
#include "gles1/Es1DrawActions.h"
#include "state/Es1AnalysisState.h"

namespace {

typedef CEs1AnalysisState State;

const GLenum kMatrixPaletteOes = 0x8840;
const u32 kTopLevel = State::kMatrixLevels - 1;
// More errors than the driver keeps flags for mean it answers without end.
const int kMostPendingErrors = 8;

// Texture 0 is the default texture: never generated or mapped.
u32 LiveTexture(u32 recorded) { return recorded == 0 ? 0 : CEs1ObjectMaps::GetTexture(recorded); }

u32 LiveBuffer(SEs1Host* h, u32 recorded)
{
    return GetOrGenLiveName(recorded, CEs1ObjectMaps::GetBuffer, CEs1ObjectMaps::SetBuffer, h->glGenBuffers);
}

// A recorded vertex array gets a live one when the driver can make it; the
// default one is 0.
u32 LiveVertexArray(SEs1Host* h, u32 recorded)
{
    if (recorded == 0)
        return 0;
    u32 live = CEs1ObjectMaps::GetVertexArray(recorded);
    if (live == 0 && h->glGenVertexArraysOES) {
        h->glGenVertexArraysOES(1, &live);
        CEs1ObjectMaps::SetVertexArray(recorded, live);
    }
    return live;
}

// A limit of the live context, at most `tracked` (the entries the state holds).
u32 LiveLimit(SEs1Host* h, GLenum pname, u32 tracked)
{
    GLint n = 0;
    GX_RESTORE_CALL(h, glGetIntegerv, pname, &n);
    return n <= 0 ? 0 : std::min(static_cast<u32>(n), tracked);
}

// The texture units restored: those the state used, no more than the live
// context has (a unit it lacks would leave the previous one active).
u32 RestoredUnits(SEs1Host* h, const State& t)
{
    const u32 live = LiveLimit(h, GL_MAX_TEXTURE_UNITS, State::kTextureUnits);
    const u32 used = t.GetTextureUnitsUsed();
    return live == 0 ? used : std::min(used, live);
}

void Enable(SEs1Host* h, GLenum cap, bool on)
{
    if (on)
        GX_RESTORE_CALL(h, glEnable, cap);
    else
        GX_RESTORE_CALL(h, glDisable, cap);
}

void EnableClientState(SEs1Host* h, GLenum array, bool on)
{
    if (on)
        GX_RESTORE_CALL(h, glEnableClientState, array);
    else
        GX_RESTORE_CALL(h, glDisableClientState, array);
}

// ---- textures ----

bool TextureIsLive(SEs1Host* h, u32 name)
{
    if (name == 0)
        return true;
    const u32 live = CEs1ObjectMaps::GetTexture(name);
    return live != 0 && (!h->glIsTexture || h->glIsTexture(live));
}

// Every level the same image, and the same parameters.
bool SameTexture(const CEs1LevelMap& a, const CEs1LevelMap& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (i32 l = 0; l < a.GetCount(); ++l) {
        const CEs1TexLevelRecord* other = b.Find(a.KeyAt(l));
        if (!other || !SameImageBlock(*a.ValueAt(l), *other))
            return false;
    }
    const CEs1TexLevelRecord* base = a.Find(0);
    const CEs1TexLevelRecord* otherBase = b.Find(0);
    return !base || !otherBase || std::memcmp(base->sampler, otherBase->sampler, sizeof base->sampler) == 0;
}

void UploadLevel(SEs1Host* h, u32 level, const CEs1TexLevelRecord& r)
{
    const GLsizei w = static_cast<GLsizei>(r.width), ht = static_cast<GLsizei>(r.height);
    // The record a bind leaves before any image: nothing to specify.
    if (w <= 0 && ht <= 0)
        return;
    // The limits playback applies: the driver never sees sizes above them.
    if (!TextureFitsLimits(HostLimitQueries(h), "restored image", GL_TEXTURE_2D, w, ht))
        return;
    const GLint border = static_cast<GLint>(r.border);
    if (r.compressed) {
        // Never more bytes than the record holds.
        if (r.data != nullptr && r.GetUsableSize() != 0)
            GX_RESTORE_CALL(h, glCompressedTexImage2D, GL_TEXTURE_2D, static_cast<GLint>(level), r.format, w, ht, border,
                            static_cast<GLsizei>(r.GetUsableSize()), r.data);
        return;
    }
    // The recorded bytes are laid out at the recorded alignment.
    if (r.unpackAlignment != 0)
        GX_RESTORE_CALL(h, glPixelStorei, GL_UNPACK_ALIGNMENT, static_cast<GLint>(r.unpackAlignment));
    GX_RESTORE_CALL(h, glTexImage2D, GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(r.internalformat), w,
                    ht, border, r.format, r.type, RestorablePixels(r, 1));
}

// Textures are paired with `current`'s by name. A texture with no level
// record gets its live name and nothing else.
void RestoreTextures(SEs1Host* h, const State& t, const State& current)
{
    for (i32 i = 0; i < t.textures.GetCount(); ++i) {
        const u32 name = t.textures.KeyAt(i);
        const CEs1LevelMap& levels = *t.textures.ValueAt(i);
        const CEs1LevelMap* old = current.textures.Find(name);
        if (old && SameTexture(levels, *old) && TextureIsLive(h, name))
            continue;
        GLuint live = LiveTexture(name);
        if (live == 0 && name != 0) {
            GX_RESTORE_CALL(h, glGenTextures, 1, &live);
            CEs1ObjectMaps::SetTexture(name, live);
        }
        GX_RESTORE_CALL(h, glBindTexture, GL_TEXTURE_2D, live);
        for (i32 l = 0; l < levels.GetCount(); ++l) {
            const u32 level = levels.KeyAt(l);
            const CEs1TexLevelRecord& r = *levels.ValueAt(l);
            UploadLevel(h, level, r);
            if (level != 0)
                continue;
            for (u32 k = 0; k < CEs1TexLevelRecord::kSamplerCount; ++k)
                GX_RESTORE_CALL(h, glTexParameterf, GL_TEXTURE_2D, CEs1TexLevelRecord::texParameterPnameTable[k],
                                static_cast<GLfloat>(r.sampler[k]));
        }
    }
}

// The environment of the active unit: a frame may rely on one set before it.
void RestoreTextureEnvironment(SEs1Host* h, const State& t, u32 u)
{
    for (u32 k = 0; k < State::kTexEnvParams; ++k)
        GX_RESTORE_CALL(h, glTexEnvi, GL_TEXTURE_ENV, State::texEnvPnameTable[k], static_cast<GLint>(t.texEnv[u][k]));
    const GLenum scales[2] = {GL_RGB_SCALE, GL_ALPHA_SCALE};
    for (u32 k = 0; k < 2; ++k)
        GX_RESTORE_CALL(h, glTexEnvf, GL_TEXTURE_ENV, scales[k], t.texEnvScale[u][k]);
    GX_RESTORE_CALL(h, glTexEnvfv, GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, t.texEnvColor[u]);
    GX_RESTORE_CALL(h, glTexEnvi, GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, static_cast<GLint>(t.coordReplace[u]));
}

void RestoreTextureUnits(SEs1Host* h, const State& t, u32 units)
{
    for (u32 u = 0; u < units; ++u) {
        GX_RESTORE_CALL(h, glActiveTexture, GL_TEXTURE0 + u);
        GX_RESTORE_CALL(h, glBindTexture, GL_TEXTURE_2D, LiveTexture(t.texture2D[u]));
        const float* c = t.texCoords[u];
        GX_RESTORE_CALL(h, glMultiTexCoord4f, GL_TEXTURE0 + u, c[0], c[1], c[2], c[3]);
        Enable(h, GL_TEXTURE_2D, t.texture2DEnabled[u] != 0);
        RestoreTextureEnvironment(h, t, u);
    }
    GX_RESTORE_CALL(h, glActiveTexture, t.activeTexture);
}

// ---- buffers ----

bool BufferIsLive(SEs1Host* h, u32 name)
{
    const u32 live = CEs1ObjectMaps::GetBuffer(name);
    return live != kRestoreNoName && (!h->glIsBuffer || h->glIsBuffer(live));
}

void RestoreBuffers(SEs1Host* h, const State& t, const State& current)
{
    for (i32 i = 0; i < t.buffers.GetCount(); ++i) {
        const u32 name = t.buffers.KeyAt(i);
        const CBufferRecord& buffer = *t.buffers.ValueAt(i);
        // Buffer 0 is no object the driver could hold.
        if (name == 0)
            continue;
        const CBufferRecord* old = current.buffers.Find(name);
        if (old && SameBufferStore(*old, buffer) && BufferIsLive(h, name))
            continue;
        RestoreBufferStore(h, buffer, LiveBuffer(h, name));
    }
}

// ---- fixed-function state ----

void RestoreLighting(SEs1Host* h, const State& t)
{
    GX_RESTORE_CALL(h, glLightModelf, GL_LIGHT_MODEL_TWO_SIDE, t.lightModelTwoSide ? 1.0f : 0.0f);
    GX_RESTORE_CALL(h, glLightModelfv, GL_LIGHT_MODEL_AMBIENT, t.lightModelAmbient);
    // Lights the state holds no values for keep what the driver gave them.
    const u32 lights = LiveLimit(h, GL_MAX_LIGHTS, State::kLights);
    for (u32 i = 0; i < lights; ++i)
        for (u32 p = 0; p < State::kLightParams; ++p)
            GX_RESTORE_CALL(h, glLightfv, GL_LIGHT0 + i, State::Es1LightParamTable[p], t.lights[i][p]);
}

// GL_POINT_SIZE_MAX starts as the larger of the aliased and smooth maxima.
float DriverPointSizeMax(SEs1Host* h)
{
    GLfloat aliased[2] = {0, 0}, smooth[2] = {0, 0};
    GX_RESTORE_CALL(h, glGetFloatv, GL_ALIASED_POINT_SIZE_RANGE, aliased);
    GX_RESTORE_CALL(h, glGetFloatv, GL_SMOOTH_POINT_SIZE_RANGE, smooth);
    return std::max(aliased[1], smooth[1]);
}

void RestorePointParameters(SEs1Host* h, const State& t)
{
    for (u32 k = 0; k < State::kPointParams; ++k) {
        GLfloat v[3] = {t.pointParams[k][0], t.pointParams[k][1], t.pointParams[k][2]};
        if (State::Es1PointParamTable[k] == GL_POINT_SIZE_MAX && v[0] == State::kDriverPointSizeMax)
            v[0] = DriverPointSizeMax(h);
        GX_RESTORE_CALL(h, glPointParameterfv, State::Es1PointParamTable[k], v);
    }
}

void RestoreFixedState(SEs1Host* h, const State& t)
{
    GX_RESTORE_CALL(h, glBlendFunc, t.blendSrc, t.blendDst);
    GX_RESTORE_CALL(h, glClearColor, t.clearColor[0], t.clearColor[1], t.clearColor[2], t.clearColor[3]);
    GX_RESTORE_CALL(h, glClearDepthf, t.clearDepth);
    GX_RESTORE_CALL(h, glClearStencil, t.clearStencil);
    // Planes and light positions are held in eye space: sent under an
    // identity modelview, which the matrix stacks replace afterwards.
    GX_RESTORE_CALL(h, glMatrixMode, GL_MODELVIEW);
    GX_RESTORE_CALL(h, glLoadIdentity);
    const u32 planes = LiveLimit(h, GL_MAX_CLIP_PLANES, State::kClipPlanes);
    for (u32 i = 0; i < planes; ++i)
        GX_RESTORE_CALL(h, glClipPlanef, GL_CLIP_PLANE0 + i, t.clipPlanes[i]);
    GX_RESTORE_CALL(h, glColor4f, t.color[0], t.color[1], t.color[2], t.color[3]);
    GX_RESTORE_CALL(h, glColorMask, t.colorMask[0], t.colorMask[1], t.colorMask[2], t.colorMask[3]);
    GX_RESTORE_CALL(h, glCullFace, t.cullFace);
    GX_RESTORE_CALL(h, glDepthFunc, t.depthFunc);
    GX_RESTORE_CALL(h, glDepthMask, t.depthMask);
    GX_RESTORE_CALL(h, glDepthRangef, t.depthRange[0], t.depthRange[1]);
    for (u32 k = 0; k < State::kFogParams; ++k)
        GX_RESTORE_CALL(h, glFogf, State::Es1FogParamTable[k], t.fog[k]);
    GX_RESTORE_CALL(h, glFogfv, GL_FOG_COLOR, t.fogColor);
    GX_RESTORE_CALL(h, glFrontFace, t.frontFace);
    for (u32 k = 0; k < State::kHints; ++k)
        GX_RESTORE_CALL(h, glHint, State::Es1HintTable[k], t.hints[k]);
    RestoreLighting(h, t);
    GX_RESTORE_CALL(h, glLineWidth, t.lineWidth);
    GX_RESTORE_CALL(h, glLogicOp, t.logicOp);
    for (u32 p = 0; p < State::kMaterialParams; ++p)
        GX_RESTORE_CALL(h, glMaterialfv, GL_FRONT_AND_BACK, State::Es1MaterialParamTable[p], t.materials[p]);
    GX_RESTORE_CALL(h, glActiveTexture, t.activeTexture);
    GX_RESTORE_CALL(h, glCurrentPaletteMatrixOES, t.currentPaletteMatrix);
    GX_RESTORE_CALL(h, glNormal3f, t.normal[0], t.normal[1], t.normal[2]);
    GX_RESTORE_CALL(h, glPixelStorei, GL_PACK_ALIGNMENT, static_cast<GLint>(t.packAlignment));
    GX_RESTORE_CALL(h, glPixelStorei, GL_UNPACK_ALIGNMENT, static_cast<GLint>(t.unpackAlignment));
    RestorePointParameters(h, t);
    GX_RESTORE_CALL(h, glPointSize, t.pointSize);
    GX_RESTORE_CALL(h, glPolygonOffset, t.polygonOffset[0], t.polygonOffset[1]);
    GX_RESTORE_CALL(h, glSampleCoverage, t.sampleCoverageValue, t.sampleCoverageInvert);
    // A box of width and height 0 is the one before any glScissor.
    if (t.scissor[2] != 0 || t.scissor[3] != 0)
        GX_RESTORE_CALL(h, glScissor, t.scissor[0], t.scissor[1], t.scissor[2], t.scissor[3]);
    GX_RESTORE_CALL(h, glShadeModel, t.shadeModel);
    GX_RESTORE_CALL(h, glStencilFunc, t.stencilFunc, t.stencilRef, t.stencilValueMask);
    GX_RESTORE_CALL(h, glStencilMask, t.stencilWriteMask);
    GX_RESTORE_CALL(h, glStencilOp, t.stencilFail, t.stencilPassDepthFail, t.stencilPassDepthPass);
    // The recorded viewport, rescaled to the live drawable by the next draw.
    if ((t.viewport[2] != 0 || t.viewport[3] != 0) && h->glViewport) {
        NoteEs1Viewport(t.viewport[0], t.viewport[1], t.viewport[2], t.viewport[3]);
        h->glViewport(t.viewport[0], t.viewport[1], t.viewport[2], t.viewport[3]);
        CEs1ObjectMaps::ViewportChanged() = 1;
    }
}

// ---- matrix stacks ----

// Selects stack s; false for a texture unit or palette matrix not restored.
bool SelectStack(SEs1Host* h, const State& t, u32 s, u32 units)
{
    if (s == 0) {
        GX_RESTORE_CALL(h, glMatrixMode, GL_MODELVIEW);
        return true;
    }
    if (s == 1) {
        GX_RESTORE_CALL(h, glMatrixMode, GL_PROJECTION);
        return true;
    }
    if (s < State::kPaletteStackBase) {
        const u32 unit = s - State::kTextureStackBase;
        if (unit >= units)
            return false;
        GX_RESTORE_CALL(h, glMatrixMode, GL_TEXTURE);
        GX_RESTORE_CALL(h, glActiveTexture, GL_TEXTURE0 + unit);
        return true;
    }
    // Without the palette the mode cannot be selected, and the loads would
    // land in the stack selected before.
    const u32 palette = s - State::kPaletteStackBase;
    if (palette >= t.paletteMatrixMax || !h->glCurrentPaletteMatrixOES)
        return false;
    GX_RESTORE_CALL(h, glMatrixMode, kMatrixPaletteOes);
    h->glCurrentPaletteMatrixOES(palette);
    return true;
}

void RestoreMatrixStacks(SEs1Host* h, const State& t, const State& current, u32 units)
{
    for (u32 s = 0; s < State::kMatrixStacks; ++s) {
        if (!SelectStack(h, t, s, units))
            continue;
        const u32 pops = std::min(current.stackDepth[s], kTopLevel);
        for (u32 j = 0; j < pops && h->glPopMatrix; ++j)
            h->glPopMatrix();
        const u32 top = std::min(t.stackDepth[s], kTopLevel);
        for (u32 j = 0; j <= top; ++j) {
            GX_RESTORE_CALL(h, glLoadMatrixf, t.matrices[s][j]);
            if (j != top && h->glPushMatrix)
                h->glPushMatrix();
        }
    }
    GX_RESTORE_CALL(h, glMatrixMode, t.matrixMode);
    Es1TextureMatrixMode() = t.matrixMode == GL_TEXTURE ? 1 : 0;
    GX_RESTORE_CALL(h, glCurrentPaletteMatrixOES, t.currentPaletteMatrix);
    GX_RESTORE_CALL(h, glActiveTexture, t.activeTexture);
}

// ---- client arrays ----

// A recorded pointer value: an offset into the array's buffer as it was; a
// client address as the player's stand-in, which the next draw replaces with
// its recorded block.
const void* RecordedPointer(const CEs1ClientArrayRecord& array)
{
    return LiveArrayPointer(array.pointer, array.buffer != 0);
}

// The arrays of one vertex array object, on the one the live context has
// bound.
void SpecifyClientState(SEs1Host* h, const CEs1ClientStateRecord& c, u32 units)
{
    typedef CEs1ClientStateRecord R;
    const CEs1ClientArrayRecord* a = c.arrays;
    auto bind = [h](const CEs1ClientArrayRecord& array) {
        GX_RESTORE_CALL(h, glBindBuffer, GL_ARRAY_BUFFER, LiveBuffer(h, array.buffer));
    };
    auto size = [](const CEs1ClientArrayRecord& array) { return static_cast<GLint>(array.size); };
    auto stride = [](const CEs1ClientArrayRecord& array) { return static_cast<GLsizei>(array.stride); };
    bind(a[R::kColor]);
    GX_RESTORE_CALL(h, glColorPointer, size(a[R::kColor]), a[R::kColor].type, stride(a[R::kColor]),
                    RecordedPointer(a[R::kColor]));
    bind(a[R::kVertex]);
    GX_RESTORE_CALL(h, glVertexPointer, size(a[R::kVertex]), a[R::kVertex].type, stride(a[R::kVertex]),
                    RecordedPointer(a[R::kVertex]));
    bind(a[R::kNormal]);
    GX_RESTORE_CALL(h, glNormalPointer, a[R::kNormal].type, stride(a[R::kNormal]),
                    RecordedPointer(a[R::kNormal]));
    bind(a[R::kPointSize]);
    GX_RESTORE_CALL(h, glPointSizePointerOES, a[R::kPointSize].type, stride(a[R::kPointSize]),
                    RecordedPointer(a[R::kPointSize]));
    bind(a[R::kMatrixIndex]);
    GX_RESTORE_CALL(h, glMatrixIndexPointerOES, size(a[R::kMatrixIndex]), a[R::kMatrixIndex].type,
                    stride(a[R::kMatrixIndex]), RecordedPointer(a[R::kMatrixIndex]));
    bind(a[R::kWeight]);
    GX_RESTORE_CALL(h, glWeightPointerOES, size(a[R::kWeight]), a[R::kWeight].type, stride(a[R::kWeight]),
                    RecordedPointer(a[R::kWeight]));
    for (u32 u = 0; u < units; ++u) {
        GX_RESTORE_CALL(h, glClientActiveTexture, GL_TEXTURE0 + u);
        const CEs1ClientArrayRecord& tc = c.texCoords[u];
        if (tc.type != 0) {
            bind(tc);
            if (tc.size != 0)
                GX_RESTORE_CALL(h, glTexCoordPointer, size(tc), tc.type, stride(tc), RecordedPointer(tc));
        }
        EnableClientState(h, GL_TEXTURE_COORD_ARRAY, c.texCoordEnabled[u] != 0);
    }
    for (u32 k = 0; k < R::kArrayCount; ++k) {
        // The driver knows the palette arrays only with the palette.
        if ((k == R::kMatrixIndex && !h->glMatrixIndexPointerOES) || (k == R::kWeight && !h->glWeightPointerOES))
            continue;
        EnableClientState(h, R::Es1ClientStateTable[k], c.enabled[k] != 0);
    }
}

// Whether vertex array objects are bound: only when the driver has them and
// either state names one other than the default (a driver may refuse the
// bind in an ES1 context, the default one included).
bool BindsVertexArrays(SEs1Host* h, const State& t, const State& current)
{
    if (!h->glBindVertexArrayOES)
        return false;
    if (t.boundVertexArray != 0 || current.boundVertexArray != 0)
        return true;
    for (i32 i = 0; i < t.clientStates.GetCount(); ++i)
        if (t.clientStates.KeyAt(i) != 0)
            return true;
    return false;
}

// Each vertex array object's record goes to its own live object; without
// them there is only the bound record to specify.
void RestoreClientStates(SEs1Host* h, const State& t, u32 units, bool objects)
{
    for (i32 i = 0; i < t.clientStates.GetCount(); ++i) {
        const u32 name = t.clientStates.KeyAt(i);
        const CEs1ClientStateRecord& c = *t.clientStates.ValueAt(i);
        if (!objects && name != t.boundVertexArray)
            continue;
        if (objects)
            h->glBindVertexArrayOES(LiveVertexArray(h, name));
        SpecifyClientState(h, c, units);
        GX_RESTORE_CALL(h, glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, LiveBuffer(h, c.elementArrayBuffer));
    }
}

// ---- framebuffer objects ----

void Attach(SEs1Host* h, GLenum point, const CEs1AttachmentRecord& a)
{
    if (a.objectType == GL_RENDERBUFFER) {
        const u32 live = CEs1ObjectMaps::GetRenderbuffer(a.object);
        GX_RESTORE_CALL(h, glFramebufferRenderbufferOES, GL_FRAMEBUFFER, point, GL_RENDERBUFFER,
                        live == kRestoreNoName ? 0 : live);
    } else if (a.objectType == GL_TEXTURE) {
        GX_RESTORE_CALL(h, glFramebufferTexture2DOES, GL_FRAMEBUFFER, point, GL_TEXTURE_2D, LiveTexture(a.object),
                        static_cast<GLint>(a.level));
    }
}

void RestoreFramebufferObjects(SEs1Host* h, const State& t, const State& current)
{
    if (!h->glGenFramebuffersOES)
        return;
    for (i32 i = 0; i < t.renderbuffers.GetCount(); ++i) {
        const CEs1RenderbufferRecord& rb = *t.renderbuffers.ValueAt(i);
        const u32 name = t.renderbuffers.KeyAt(i);
        const bool mapped = CEs1ObjectMaps::GetRenderbuffer(name) != kRestoreNoName;
        const u32 live = GetOrGenLiveName(name, CEs1ObjectMaps::GetRenderbuffer, CEs1ObjectMaps::SetRenderbuffer,
                                          h->glGenRenderbuffersOES);
        if (!rb.bound)
            continue;
        GX_RESTORE_CALL(h, glBindRenderbufferOES, GL_RENDERBUFFER, live);
        // Storage given again would drop what was drawn into it.
        const CEs1RenderbufferRecord* old = current.renderbuffers.Find(name);
        if (mapped && old && old->bound && old->width == rb.width && old->height == rb.height &&
            old->internalformat == rb.internalformat)
            continue;
        // Storage never given has nothing to allocate.
        if (rb.internalformat != 0 &&
            RenderbufferFitsLimits(HostLimitQueries(h), "restored renderbuffer", static_cast<GLsizei>(rb.width),
                                   static_cast<GLsizei>(rb.height)))
            GX_RESTORE_CALL(h, glRenderbufferStorageOES, GL_RENDERBUFFER, rb.internalformat,
                            static_cast<GLsizei>(rb.width), static_cast<GLsizei>(rb.height));
    }
    for (i32 i = 0; i < t.framebuffers.GetCount(); ++i) {
        const CEs1FramebufferRecord& fb = *t.framebuffers.ValueAt(i);
        const u32 live = GetOrGenLiveName(t.framebuffers.KeyAt(i), CEs1ObjectMaps::GetFramebuffer,
                                          CEs1ObjectMaps::SetFramebuffer, h->glGenFramebuffersOES);
        if (!fb.bound)
            continue;
        GX_RESTORE_CALL(h, glBindFramebufferOES, GL_FRAMEBUFFER, live);
        Attach(h, GL_COLOR_ATTACHMENT0, fb.colorAttachment);
        Attach(h, GL_DEPTH_ATTACHMENT, fb.depthAttachment);
        Attach(h, GL_STENCIL_ATTACHMENT, fb.stencilAttachment);
    }
    const u32 framebuffer = CEs1ObjectMaps::GetFramebuffer(t.boundFramebuffer);
    if (t.framebuffers.GetCount() != 0 && framebuffer != kRestoreNoName)
        GX_RESTORE_CALL(h, glBindFramebufferOES, GL_FRAMEBUFFER, framebuffer);
    const u32 renderbuffer = CEs1ObjectMaps::GetRenderbuffer(t.boundRenderbuffer);
    if (t.renderbuffers.GetCount() != 0 && renderbuffer != kRestoreNoName)
        GX_RESTORE_CALL(h, glBindRenderbufferOES, GL_RENDERBUFFER, renderbuffer);
}

// What the restore's own calls raised is not charged to the frame's first
// call.
void ReportPendingErrors(SEs1Host* h)
{
    if (!h->glGetError)
        return;
    for (int i = 0; i < kMostPendingErrors; ++i) {
        const GLenum error = h->glGetError();
        if (error == GL_NO_ERROR)
            return;
        LogMessage(FormatString("OGLES1 Error Code  0x%lx, Setting ContextState\n", static_cast<unsigned long>(error))
                       .c_str());
    }
}

}  // namespace

void SetEs1ContextState(CEs1AnalysisState& target, u16 frame, const CEs1AnalysisState& current)
{
    (void)frame;
    SEs1Host* h = GetEs1Host();
    const CEs1ObjectMaps maps;  // recorded 0 is live 0
    (void)maps;
    CEs1ObjectMaps::LoadEs1Extensions();
    const u32 units = RestoredUnits(h, target);

    RestoreTextures(h, target, current);
    RestoreTextureUnits(h, target, units);
    for (u32 k = 0; k < State::kEnableCount; ++k)
        Enable(h, State::Es1CapabilityTable[k], target.enabled[k] != 0);
    GX_RESTORE_CALL(h, glAlphaFunc, target.alphaFunc, target.alphaRef);
    RestoreBuffers(h, target, current);
    const CEs1ClientStateRecord& bound = *target.clientStates.GetOrInsert(target.boundVertexArray);
    GX_RESTORE_CALL(h, glBindBuffer, GL_ARRAY_BUFFER, LiveBuffer(h, target.arrayBuffer));
    GX_RESTORE_CALL(h, glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, LiveBuffer(h, bound.elementArrayBuffer));
    RestoreFixedState(h, target);
    RestoreMatrixStacks(h, target, current, units);
    const bool objects = BindsVertexArrays(h, target, current);
    RestoreClientStates(h, target, units, objects);

    // The bound vertex array first: the element-array binding is its own.
    if (objects)
        h->glBindVertexArrayOES(LiveVertexArray(h, target.boundVertexArray));
    GX_RESTORE_CALL(h, glBindBuffer, GL_ARRAY_BUFFER, LiveBuffer(h, target.arrayBuffer));
    GX_RESTORE_CALL(h, glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, LiveBuffer(h, bound.elementArrayBuffer));
    GX_RESTORE_CALL(h, glClientActiveTexture, target.clientActiveTexture);

    RestoreFramebufferObjects(h, target, current);
    ReportPendingErrors(h);
}
