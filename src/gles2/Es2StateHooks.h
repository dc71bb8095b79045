#pragma once

#include "core/Types.h"

class CEs2AnalysisState;

// Steps of the ES2 state hooks that the extension calls recorded on ES2 take too.

// The buffer bound to GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER in the bound
// vertex array; false for any other target.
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
