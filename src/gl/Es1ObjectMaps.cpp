/*
 * Translates recorded object names to live ones, with one table for each kind of object. The
 * tables belong to the process, so what one caller sets is seen by all. Reset also drops the
 * extension loader, and LoadEs1Extensions must run again after it.
 */
#include "gl/Es1ObjectMaps.h"

#include "core/KeyedPtrMap.h"
#include "gl/ExtLoader.h"
#include "gl/GlBufferSizes.h"

namespace {

typedef CKeyedPtrMap<u32, u32> NameTable;

// Answer for a name without an entry. It differs from 0 because 0 is itself a mapped name:
// GetBuffer(0) gives 0, GetBuffer(7) before any SetBuffer(7, ...) gives 0xFFFFFFFF.
const u32 kNoName = 0xFFFFFFFFu;

// Constructed in this order, destroyed in reverse at exit.
NameTable g_buffers;
NameTable g_textures;
NameTable g_framebuffers;
NameTable g_renderbuffers;
NameTable g_vertexArrays;

u8 g_viewportChanged = 0;
// Not deleted at exit: only Reset drops it.
CExtLoader* g_extLoader = nullptr;

void Set(NameTable& table, u32 recorded, u32 live) { *table.GetOrInsert(recorded) = live; }

u32 Get(const NameTable& table, u32 recorded, u32 miss)
{
    const u32* live = table.Find(recorded);
    return live ? *live : miss;
}

}  // namespace

CEs1ObjectMaps::CEs1ObjectMaps()
{
    // Name 0 means no object or the default one in GL and is never generated, so it is entered by
    // hand. Textures need no such entry, as their miss value is already 0.
    Set(g_buffers, 0, 0);
    Set(g_renderbuffers, 0, 0);
    Set(g_framebuffers, 0, 0);
}

// Framebuffer and renderbuffer names stay mapped. Buffer 0 has to be entered again because the
// clear removed it too.
void CEs1ObjectMaps::Reset()
{
    g_vertexArrays.Clear();
    g_buffers.Clear();
    g_textures.Clear();
    delete g_extLoader;
    g_extLoader = nullptr;
    Set(g_buffers, 0, 0);
    // A new context, or a restore that fills the buffers again.
    Es1BufferSizes().ForgetAll();
}

u8& CEs1ObjectMaps::ViewportChanged() { return g_viewportChanged; }

void CEs1ObjectMaps::LoadEs1Extensions()
{
    if (g_extLoader)
        return;
    g_extLoader = new CExtLoader(1);
    // A failed load leaves the pointer null, so the next call tries again; after a success,
    // further calls return at once until Reset.
    if (!g_extLoader->LoadExtensions()) {
        delete g_extLoader;
        g_extLoader = nullptr;
    }
}

const CExtLoader* CEs1ObjectMaps::GetExtLoader() { return g_extLoader; }

void CEs1ObjectMaps::SetBuffer(u32 recorded, u32 live) { Set(g_buffers, recorded, live); }
u32 CEs1ObjectMaps::GetBuffer(u32 recorded) { return Get(g_buffers, recorded, kNoName); }
void CEs1ObjectMaps::RemoveBuffer(u32 recorded) { g_buffers.Erase(recorded); }

void CEs1ObjectMaps::SetTexture(u32 recorded, u32 live) { Set(g_textures, recorded, live); }
u32 CEs1ObjectMaps::GetTexture(u32 recorded) { return Get(g_textures, recorded, 0u); }
void CEs1ObjectMaps::RemoveTexture(u32 recorded) { g_textures.Erase(recorded); }

void CEs1ObjectMaps::SetFramebuffer(u32 recorded, u32 live) { Set(g_framebuffers, recorded, live); }
u32 CEs1ObjectMaps::GetFramebuffer(u32 recorded) { return Get(g_framebuffers, recorded, kNoName); }

void CEs1ObjectMaps::SetRenderbuffer(u32 recorded, u32 live) { Set(g_renderbuffers, recorded, live); }
u32 CEs1ObjectMaps::GetRenderbuffer(u32 recorded) { return Get(g_renderbuffers, recorded, kNoName); }

void CEs1ObjectMaps::SetVertexArray(u32 recorded, u32 live) { Set(g_vertexArrays, recorded, live); }
// Unlike the other getters this one inserts: asking for an unmapped name adds an entry, which
// GetCount then includes.
u32 CEs1ObjectMaps::GetVertexArray(u32 recorded) { return *g_vertexArrays.GetOrInsert(recorded); }
void CEs1ObjectMaps::RemoveVertexArray(u32 recorded) { g_vertexArrays.Erase(recorded); }

i32 CEs1ObjectMaps::GetCount(EEs1Table table)
{
    switch (table) {
    // The entry for name 0 is counted, so this is 1 right after Reset.
    case kEs1Buffers: return g_buffers.GetCount();
    case kEs1Textures: return g_textures.GetCount();
    case kEs1Framebuffers: return g_framebuffers.GetCount();
    case kEs1Renderbuffers: return g_renderbuffers.GetCount();
    case kEs1VertexArrays: return g_vertexArrays.GetCount();
    }
    return 0;
}
