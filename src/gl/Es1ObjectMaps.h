#pragma once

#include "core/Types.h"
#include "gl/GlNameMaps.h"

class CExtLoader;

// The maps, for inspection.
enum EEs1Table
{
    kEs1Buffers,
    kEs1Textures,
    kEs1Framebuffers,
    kEs1Renderbuffers,
    kEs1VertexArrays,
};

// Stateless handle over the process-wide OpenGL ES 1.x recorded-to-live
// object-name maps, the ES1 viewport-changed flag and the ES1 extension
// loader; every member works on the shared data, whichever object it is
// called on. A recorded name without an entry answers 0xFFFFFFFF (buffers,
// framebuffers, renderbuffers) or 0 (textures; vertex arrays, whose getter
// enters the name with live 0).
class CEs1ObjectMaps
{
public:
    // Maps buffer, renderbuffer and framebuffer name 0 to 0; other entries stay.
    CEs1ObjectMaps();

    // Forgets the vertex-array, buffer and texture mappings, drops the
    // extension loader and maps buffer 0 to 0 again. Framebuffer and
    // renderbuffer mappings stay.
    static void Reset();

    // Set by glViewport and the ES1 restore, consumed by the next ES1 draw.
    static u8& ViewportChanged();

    // Finds the ES1 extension entry points once (again after Reset, or after an
    // attempt that found no extension string).
    static void LoadEs1Extensions();
    static const CExtLoader* GetExtLoader();

    static void SetBuffer(u32 recorded, u32 live);
    static u32 GetBuffer(u32 recorded);
    static void RemoveBuffer(u32 recorded);

    static void SetTexture(u32 recorded, u32 live);
    static u32 GetTexture(u32 recorded);
    static void RemoveTexture(u32 recorded);

    static void SetFramebuffer(u32 recorded, u32 live);
    static u32 GetFramebuffer(u32 recorded);

    static void SetRenderbuffer(u32 recorded, u32 live);
    static u32 GetRenderbuffer(u32 recorded);

    static void SetVertexArray(u32 recorded, u32 live);
    static u32 GetVertexArray(u32 recorded);
    static void RemoveVertexArray(u32 recorded);

    static i32 GetCount(EEs1Table table);
};

// The ES1 maps by object kind (buffers, whose stores follow their names, are
// the ES1 player's). Unmapped says when a bind generates a live name first.
struct SEs1TextureNames
    : SGlNames<ENameKind::kTexture, CEs1ObjectMaps::GetTexture, CEs1ObjectMaps::SetTexture,
               CEs1ObjectMaps::RemoveTexture>
{
    // Texture 0 is the default texture, never generated.
    static bool Unmapped(Name recorded, u32 live) { return recorded.Recorded() != 0 && live == 0; }
};
struct SEs1FramebufferNames
    : SGlNames<ENameKind::kFramebuffer, CEs1ObjectMaps::GetFramebuffer, CEs1ObjectMaps::SetFramebuffer, GlKeepName>
{
    static bool Unmapped(Name, u32 live) { return live == 0xFFFFFFFFu; }
};
struct SEs1RenderbufferNames
    : SGlNames<ENameKind::kRenderbuffer, CEs1ObjectMaps::GetRenderbuffer, CEs1ObjectMaps::SetRenderbuffer,
               GlKeepName>
{
    static bool Unmapped(Name, u32 live) { return live == 0xFFFFFFFFu; }
};
typedef SGlNames<ENameKind::kVertexArray, CEs1ObjectMaps::GetVertexArray, CEs1ObjectMaps::SetVertexArray,
                 CEs1ObjectMaps::RemoveVertexArray>
    SEs1VertexArrayNames;
