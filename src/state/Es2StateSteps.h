#pragma once
// What the hooks of several families (ES2, ES3, and the extensions recorded
// on ES2) do to the tracked ES2/ES3 state. Bindings are read through the
// state's checked lookups only.

#include <vector>

#include "core/Types.h"

class CApiCall;
class CEs2AnalysisState;
struct CEs2ShaderRecord;
struct CEs2VertexArrayRecord;

// The call's trace carries client data (arrays, blocks, strings).
bool Es2RecordedWithData(const CApiCall& call);

// Binding of target (GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D,
// GL_TEXTURE_2D_ARRAY) on the active unit; 0 for another target, or when the
// active texture names no unit of the tables.
u32 Es2ActiveBinding(const CEs2AnalysisState* state, u32 target);

// The texture a 2D image call on target fills: the GL_TEXTURE_2D binding, or
// the cube-map binding for a cube face; 0 for any other target.
u32 Es2ImageTexture(const CEs2AnalysisState* state, u32 target);

// The record of the bound vertex array, which the buffer and attribute calls
// address (made when absent).
CEs2VertexArrayRecord* Es2BoundVertexArray(CEs2AnalysisState* state);

// glDeleteVertexArrays of one name: its record goes, and a bound array
// leaves the binding at 0.
void Es2DeleteVertexArray(CEs2AnalysisState* state, u32 name);

// glGenerateMipmap on target: the texture bound to it on the active unit is
// marked mipmapped; false when it has no image record yet.
bool Es2GenerateMipmap(CEs2AnalysisState* state, u32 target);

// The pixels an upload's record takes: the call's own bytes (borrowed), or,
// under an unpack layout other than the default, a tight copy of them (owned
// by `tight`, none when the bytes do not hold the image).
struct SEs2UploadPixels
{
    const u8* data = nullptr;
    u32 length = 0;
    u8 borrowed = 1;
    std::vector<u8> tight;
};
void Es2TakeUploadPixels(SEs2UploadPixels& out, const CEs2AnalysisState* state, bool volume, u32 format, u32 type,
                         i32 width, i32 height, i32 depth, u32 alignment, const u8* data, u32 length);

// A shader that a call names before it was created enters under its own name.
CEs2ShaderRecord* Es2ShaderEntry(CEs2AnalysisState* state, u32 shader);

// The buffer bound to GL_ARRAY_BUFFER (in the context),
// GL_ELEMENT_ARRAY_BUFFER (in the bound vertex array) or an ES3 target; false
// for any other target.
bool Es2TargetBuffer(CEs2AnalysisState* state, u32 target, u32* buffer);

// Attaches a renderbuffer to the bound framebuffer; false (nothing changed)
// unless target is GL_FRAMEBUFFER and attachment names an attachment point.
bool Es2AttachRenderbuffer(CEs2AnalysisState* state, u32 target, u32 attachment, u32 renderbuffer);

// Attaches a texture level to the bound framebuffer and sets the framebuffer's
// sample count (0 for a plain attachment). False for a target other than
// GL_FRAMEBUFFER (nothing changed) or an attachment that names no colour,
// depth or stencil point (the sample count is set all the same).
bool Es2AttachTexture(CEs2AnalysisState* state, u32 target, u32 attachment, u32 textarget, u32 texture, i32 level,
                      u32 samples);
// glFramebufferTextureLayer, as Es2AttachTexture takes a texture.
bool Es2AttachTextureLayer(CEs2AnalysisState* state, u32 target, u32 attachment, u32 texture, i32 level, i32 layer);

// ---- the ES3 part of the state ----

// What the ES2 hooks ask of the ES3 state: the binding points of the ES3
// buffer targets (GL_UNIFORM_BUFFER, the copy, pixel and transform-feedback
// targets), the ES3 capabilities and pixel-store names.

// glBindBuffer on an ES3 target; false for a target that is not one.
bool Es3BindBuffer(CEs2AnalysisState* state, u32 target, u32 buffer);
// The buffer bound to an ES3 target; false for a target that is not one.
bool Es3TargetBuffer(const CEs2AnalysisState* state, u32 target, u32* buffer);
// A deleted buffer leaves every ES3 binding point that held it.
void Es3ForgetBuffer(CEs2AnalysisState* state, u32 buffer);

// glEnable/glDisable of an ES3 capability; false for another one.
bool Es3SetEnabled(CEs2AnalysisState* state, u32 cap, u8 value);
// glPixelStorei of an ES3 pack name; false for another one.
bool Es3PixelStore(CEs2AnalysisState* state, u32 pname, i32 value);
