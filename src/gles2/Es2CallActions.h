/*
 * Declares functions with the Es2Action signature, so that their addresses can be stored in the
 * table of Es2Actions.cpp and found by call ID. The groups follow the source files, not the ID
 * order, so a position here says nothing about an ID. A new action also needs its Set line in that
 * table; without one its ID keeps the call-table action or null.
 */
#pragma once
// The hand-written actions of the ES2 calls the call table cannot describe.

#include "gles2/Es2Actions.h"

// Objects: Es2ObjectActions.cpp.
EEs2ActionResult PlayEs2BindBuffer(SEs2CallContext& call);
EEs2ActionResult PlayEs2BindFramebuffer(SEs2CallContext& call);
EEs2ActionResult PlayEs2BindRenderbuffer(SEs2CallContext& call);
EEs2ActionResult PlayEs2BindTexture(SEs2CallContext& call);
EEs2ActionResult PlayEs2GenBuffers(SEs2CallContext& call);
EEs2ActionResult PlayEs2GenFramebuffers(SEs2CallContext& call);
EEs2ActionResult PlayEs2GenRenderbuffers(SEs2CallContext& call);
EEs2ActionResult PlayEs2GenTextures(SEs2CallContext& call);
EEs2ActionResult PlayEs2DeleteBuffers(SEs2CallContext& call);
EEs2ActionResult PlayEs2DeleteFramebuffers(SEs2CallContext& call);
EEs2ActionResult PlayEs2DeleteRenderbuffers(SEs2CallContext& call);
EEs2ActionResult PlayEs2DeleteTextures(SEs2CallContext& call);
EEs2ActionResult PlayEs2FramebufferRenderbuffer(SEs2CallContext& call);
EEs2ActionResult PlayEs2FramebufferTexture2D(SEs2CallContext& call);

// Programs and shaders: Es2ProgramActions.cpp.
EEs2ActionResult PlayEs2AttachShader(SEs2CallContext& call);
EEs2ActionResult PlayEs2BindAttribLocation(SEs2CallContext& call);
EEs2ActionResult PlayEs2CompileShader(SEs2CallContext& call);
EEs2ActionResult PlayEs2CreateProgram(SEs2CallContext& call);
EEs2ActionResult PlayEs2CreateShader(SEs2CallContext& call);
EEs2ActionResult PlayEs2DeleteProgram(SEs2CallContext& call);
EEs2ActionResult PlayEs2DeleteShader(SEs2CallContext& call);
EEs2ActionResult PlayEs2DetachShader(SEs2CallContext& call);
EEs2ActionResult PlayEs2GetAttribLocation(SEs2CallContext& call);
EEs2ActionResult PlayEs2GetProgramiv(SEs2CallContext& call);
EEs2ActionResult PlayEs2GetUniformLocation(SEs2CallContext& call);
EEs2ActionResult PlayEs2LinkProgram(SEs2CallContext& call);
EEs2ActionResult PlayEs2ShaderBinary(SEs2CallContext& call);
EEs2ActionResult PlayEs2ShaderSource(SEs2CallContext& call);
EEs2ActionResult PlayEs2UseProgram(SEs2CallContext& call);

// Recorded bytes and values, and single steps: Es2DataActions.cpp.
EEs2ActionResult PlayEs2BufferData(SEs2CallContext& call);
// A partial upload leaves the buffer's size alone, but the kept index contents must follow it, or
// later indexed draws would be bounded by old indices.
EEs2ActionResult PlayEs2BufferSubData(SEs2CallContext& call);
EEs2ActionResult PlayEs2CompressedTexImage2D(SEs2CallContext& call);
EEs2ActionResult PlayEs2CompressedTexSubImage2D(SEs2CallContext& call);
// Has its own action because it also takes one pending GL error off the driver after the call.
EEs2ActionResult PlayEs2ReleaseShaderCompiler(SEs2CallContext& call);
EEs2ActionResult PlayEs2TexImage2D(SEs2CallContext& call);
EEs2ActionResult PlayEs2TexParameterfv(SEs2CallContext& call);
EEs2ActionResult PlayEs2TexParameteriv(SEs2CallContext& call);
EEs2ActionResult PlayEs2TexSubImage2D(SEs2CallContext& call);
// The array forms of the uniforms hold the odd IDs 2113 to 2127; the even IDs between them have no
// Set line. The driver reads count times the vector size: glUniform3fv with count 2 reads 6
// floats.
EEs2ActionResult PlayEs2Uniform1fv(SEs2CallContext& call);
EEs2ActionResult PlayEs2Uniform1iv(SEs2CallContext& call);
EEs2ActionResult PlayEs2Uniform2fv(SEs2CallContext& call);
EEs2ActionResult PlayEs2Uniform2iv(SEs2CallContext& call);
EEs2ActionResult PlayEs2Uniform3fv(SEs2CallContext& call);
EEs2ActionResult PlayEs2Uniform3iv(SEs2CallContext& call);
EEs2ActionResult PlayEs2Uniform4fv(SEs2CallContext& call);
EEs2ActionResult PlayEs2Uniform4iv(SEs2CallContext& call);
// Here the count is in whole matrices: glUniformMatrix3fv with count 2 reads 2 * 9 = 18 floats.
EEs2ActionResult PlayEs2UniformMatrix2fv(SEs2CallContext& call);
EEs2ActionResult PlayEs2UniformMatrix3fv(SEs2CallContext& call);
EEs2ActionResult PlayEs2UniformMatrix4fv(SEs2CallContext& call);
// These have no count parameter: the driver reads as many floats as the name says, from 1 to 4.
EEs2ActionResult PlayEs2VertexAttrib1fv(SEs2CallContext& call);
EEs2ActionResult PlayEs2VertexAttrib2fv(SEs2CallContext& call);
EEs2ActionResult PlayEs2VertexAttrib3fv(SEs2CallContext& call);
EEs2ActionResult PlayEs2VertexAttrib4fv(SEs2CallContext& call);
// Keeps the recorded rectangle through NoteEs2Viewport, for the rescale that the draws do first.
EEs2ActionResult PlayEs2Viewport(SEs2CallContext& call);
