#pragma once

#include "core/Types.h"

// GLsync as the GL headers declare it, without pulling them into every user.
typedef struct __GLsync* GLsync;

class CExtLoader;

// A recorded shader's live name, type and attachment bookkeeping.
struct CEs2ShaderEntry
{
    u32 attachCount = 0;
    u8 deletePending = 0;  // deleted while attached
    u32 liveName = 0xFFFFFFFFu;
    u32 type = 0;  // GL_VERTEX_SHADER or GL_FRAGMENT_SHADER
};

// A recorded program's live name and the recorded names of its shaders.
struct CEs2ProgramEntry
{
    u8 deletePending = 0;  // deleted while current
    u32 liveName = 0xFFFFFFFFu;
    u32 vertexShader = 0;    // recorded name, 0 when none
    u32 fragmentShader = 0;  // recorded name, 0 when none
};

// The tables, for inspection.
enum EEs2Table
{
    kEs2Textures,
    kEs2Samplers,
    kEs2Syncs,
    kEs2Renderbuffers,
    kEs2Framebuffers,
    kEs2VertexArrays,
    kEs2Shaders,
    kEs2Programs,
    kEs2Buffers,
    kEs2UniformLocations,
    kEs2AttribLocations,
};

// Stateless handle over the process-wide recorded-to-live object-name tables
// of OpenGL ES 2.0 and 3.0, the live locations of each live program, the ES2
// extension loader and the viewport-changed flag. Getters never insert; a
// recorded name without an entry answers 0 (textures, samplers, syncs),
// 0xFFFFFFFF (renderbuffers, framebuffers, vertex arrays, buffers), null
// (shaders, programs) or -1 (locations).
class CEs2ObjectMaps
{
public:
    static void SetTexture(u32 recorded, u32 live);
    static void SetSampler(u32 recorded, u32 live);
    static void SetSync(u32 recorded, GLsync live);
    static void SetRenderbuffer(u32 recorded, u32 live);
    static void SetFramebuffer(u32 recorded, u32 live);
    static void SetVertexArray(u32 recorded, u32 live);
    static void SetBuffer(u32 recorded, u32 live);

    static u32 GetTexture(u32 recorded);
    static u32 GetSampler(u32 recorded);
    static GLsync GetSync(u32 recorded);
    static u32 GetRenderbuffer(u32 recorded);
    static u32 GetFramebuffer(u32 recorded);
    static u32 GetVertexArray(u32 recorded);
    static u32 GetBuffer(u32 recorded);

    static void RemoveTexture(u32 recorded);
    static void RemoveRenderbuffer(u32 recorded);
    static void RemoveFramebuffer(u32 recorded);
    static void RemoveVertexArray(u32 recorded);
    static void RemoveBuffer(u32 recorded);
    static void RemoveShader(u32 recorded);

    // Replaces the whole entry, attachCount included.
    static void SetShader(u32 recorded, u32 live, u8 attachCount, u8 deletePending, u32 type);
    static CEs2ShaderEntry* GetShader(u32 recorded);
    // Replaces only the live name; a new entry keeps the other defaults.
    static void SetProgram(u32 recorded, u32 live);
    static CEs2ProgramEntry* GetProgram(u32 recorded);
    // Marks the current program delete-pending; erases any other, releasing its
    // shaders (a delete-pending shader it held last goes with it).
    static void RemoveProgram(u32 recorded);
    // Makes the live program current; with sweep, removes every delete-pending
    // program other than it.
    static void UseProgram(u32 live, u8 sweep);
    static void AttachShader(u32 recordedProgram, u32 recordedShader);
    static void DetachShader(u32 recordedProgram, u32 recordedShader);

    // Locations are kept per LIVE program; the getters look in the table of the
    // current program.
    static void SetUniformLocation(u32 liveProgram, i32 recorded, i32 live);
    static void SetAttribLocation(u32 liveProgram, i32 recorded, i32 live);
    static i32 GetUniformLocation(i32 recorded);
    static i32 GetAttribLocation(i32 recorded);
    static void ClearUniformLocations(u32 liveProgram);

    // Fences made while playing whose recorded handle is not known yet (the
    // fence record holds none): the next sync call naming an unmapped handle
    // takes the oldest. Adding beyond the bound hands back the oldest, which
    // the caller deletes; null otherwise.
    static GLsync AddPendingSync(GLsync live);
    static GLsync TakePendingSync();
    // What a sought frame has for a fence made in an earlier frame, which is
    // not made again: a wait or delete of it has nothing to do. Never a live
    // sync object.
    static GLsync EarlierSync();
    // The syncs a restored frame starts with: the recorded handles named
    // before it and `unnamed` fences no call named yet, all EarlierSync().
    // The live ones of the frame played before go through deleteSync.
    static void RestoreSyncs(const u32* handles, u32 count, u32 unnamed, void (*deleteSync)(GLsync));

    // Finds the ES2 extension entry points once (again after Reset, or after an
    // attempt that found no extension string).
    static void LoadEs2Extensions();
    // Set by framebuffer binds and viewport changes, consumed by the next
    // client-array draw.
    static u8& ViewportChanged();

    // Forgets the mappings of the live context (the attribute locations stay),
    // drops the extension loader and maps name 0 of every kind but shaders to 0.
    static void Reset();

    static i32 GetCount(EEs2Table table);
    static i32 GetCapacity(EEs2Table table);
    static u32 GetCurrentProgram();
    static const CExtLoader* GetExtLoader();
};
