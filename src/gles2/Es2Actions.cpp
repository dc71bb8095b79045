/*
 * Finds the function that plays an ES2 call from the call's ID. A table with one slot per ID is
 * filled on the first lookup, first from the call-table rows and then from the hand-written
 * actions, and is only read after that. A caller of FindEs2Action must expect null, both for an ID
 * outside the range and for one inside it that has no action.
 */
#include "gles2/Es2Actions.h"

#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2CallActions.h"
#include "gles2/Es2DrawActions.h"

namespace {

// Both bounds are inclusive and size the table: 2142 - 2001 + 1 = 142 slots.
const u16 kFirstId = 2001;
const u16 kLastId = 2142;

// Indexed by call ID - 2001; an ID without an action holds null.
struct SEs2ActionTable
{
    Es2Action actions[kLastId - kFirstId + 1];

    // Value-initialising the array makes every slot null before the first Set.
    SEs2ActionTable() : actions()
    {
        // Pass-through calls, accepted calls and getters, from the call table.
        for (u32 i = 0; i < kEs2TableActionCount; ++i)
            Set(kEs2TableActions[i].id, kEs2TableActions[i].action);

        // These come after the loop, so a hand-written action replaces a call-table row with the
        // same ID.
        Set(2002, PlayEs2AttachShader);
        Set(2003, PlayEs2BindAttribLocation);
        Set(2004, PlayEs2BindBuffer);
        Set(2005, PlayEs2BindFramebuffer);
        Set(2006, PlayEs2BindRenderbuffer);
        Set(2007, PlayEs2BindTexture);
        Set(2013, PlayEs2BufferData);
        Set(2014, PlayEs2BufferSubData);
        Set(2021, PlayEs2CompileShader);
        Set(2022, PlayEs2CompressedTexImage2D);
        Set(2023, PlayEs2CompressedTexSubImage2D);
        Set(2026, PlayEs2CreateProgram);
        Set(2027, PlayEs2CreateShader);
        Set(2029, PlayEs2DeleteBuffers);
        Set(2030, PlayEs2DeleteFramebuffers);
        Set(2031, PlayEs2DeleteTextures);
        Set(2032, PlayEs2DeleteProgram);
        Set(2033, PlayEs2DeleteRenderbuffers);
        Set(2034, PlayEs2DeleteShader);
        Set(2035, PlayEs2DetachShader);
        Set(2041, PlayEs2DrawArrays);
        Set(2042, PlayEs2DrawElements);
        Set(2047, PlayEs2FramebufferRenderbuffer);
        Set(2048, PlayEs2FramebufferTexture2D);
        Set(2050, PlayEs2GenBuffers);
        Set(2052, PlayEs2GenFramebuffers);
        Set(2053, PlayEs2GenRenderbuffers);
        Set(2054, PlayEs2GenTextures);
        Set(2058, PlayEs2GetAttribLocation);
        Set(2065, PlayEs2GetProgramiv);
        Set(2077, PlayEs2GetUniformLocation);
        Set(2090, PlayEs2LinkProgram);
        Set(2094, PlayEs2ReleaseShaderCompiler);
        Set(2098, PlayEs2ShaderBinary);
        Set(2099, PlayEs2ShaderSource);
        Set(2106, PlayEs2TexImage2D);
        Set(2108, PlayEs2TexParameterfv);
        Set(2110, PlayEs2TexParameteriv);
        Set(2111, PlayEs2TexSubImage2D);
        Set(2113, PlayEs2Uniform1fv);
        Set(2115, PlayEs2Uniform1iv);
        Set(2117, PlayEs2Uniform2fv);
        Set(2119, PlayEs2Uniform2iv);
        Set(2121, PlayEs2Uniform3fv);
        Set(2123, PlayEs2Uniform3iv);
        Set(2125, PlayEs2Uniform4fv);
        Set(2127, PlayEs2Uniform4iv);
        Set(2128, PlayEs2UniformMatrix2fv);
        Set(2129, PlayEs2UniformMatrix3fv);
        Set(2130, PlayEs2UniformMatrix4fv);
        Set(2131, PlayEs2UseProgram);
        Set(2134, PlayEs2VertexAttrib1fv);
        Set(2136, PlayEs2VertexAttrib2fv);
        Set(2138, PlayEs2VertexAttrib3fv);
        Set(2140, PlayEs2VertexAttrib4fv);
        Set(2142, PlayEs2Viewport);
    }

    // Does no range check: an ID outside kFirstId to kLastId would write outside the array. ID
    // 2002 goes to slot 1.
    void Set(u16 id, Es2Action action) { actions[id - kFirstId] = action; }
};

}  // namespace

Es2Action FindEs2Action(u16 id)
{
    static const SEs2ActionTable table;
    // The subtraction is unsigned, so one comparison covers both ends: ID 2000 wraps to 0xFFFFFFFF
    // and ID 2143 gives 142, both above the last index 141, and the result is null.
    const u32 index = static_cast<u32>(id) - kFirstId;
    return index <= static_cast<u32>(kLastId - kFirstId) ? table.actions[index] : nullptr;
}
