/*
 * Translates the object names, sync handles and locations of a recording into those the live GL
 * context uses, and tracks which shaders and programs are still needed. State sits in file-level
 * tables that the static methods share; the setters fill them and the getters answer a fixed miss
 * value for a name without an entry. Location lookups and program removal both depend on the
 * current live program, which UseProgram sets. Fences without a recorded handle wait in a fixed
 * ring, oldest first. Reset empties most tables and maps name 0 again, so it has to come before
 * the mappings of a new context.
 */
#include "gl/Es2ObjectMaps.h"

#include "core/KeyedPtrMap.h"
#include "gl/ExtLoader.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlElementBuffers.h"

namespace {

typedef CKeyedPtrMap<u32, u32> NameTable;
// The value is signed so that -1 can stand for a location without an entry.
typedef CKeyedPtrMap<u32, i32> LocationTable;

// Answers a miss for the kinds where 0 is itself a valid live name, so that recorded 0 mapped to
// live 0 stays distinct from having no entry.
const u32 kNoName = 0xFFFFFFFFu;
const u32 kFragmentShader = 0x8B30;  // GL_FRAGMENT_SHADER

// Constructed in this order, destroyed in reverse at exit.
NameTable g_textures;
NameTable g_samplers;
CKeyedPtrMap<u32, GLsync> g_syncs;
NameTable g_renderbuffers;
NameTable g_framebuffers;
NameTable g_vertexArrays;
CKeyedPtrMap<u32, CEs2ShaderEntry> g_shaders;
CKeyedPtrMap<u32, CEs2ProgramEntry> g_programs;
NameTable g_buffers;
CKeyedPtrMap<u32, LocationTable> g_uniformLocations;  // by LIVE program
CKeyedPtrMap<u32, LocationTable> g_attribLocations;   // by LIVE program

// Selects the location tables the getters read, and decides whether RemoveProgram erases a program
// or only marks it.
u32 g_currentProgram = 0;  // live name
// Not deleted at exit: only Reset drops it.
CExtLoader* g_extLoader = nullptr;
u8 g_viewportChanged = 0;

// Oldest first; a ring of a fixed size, so nothing is allocated while playing.
const u32 kPendingSyncs = 64;
GLsync g_pendingSyncs[kPendingSyncs];
// The oldest fence is at g_pendingFirst and the next free slot at (g_pendingFirst +
// g_pendingCount) % kPendingSyncs; the count stays between 0 and 64.
u32 g_pendingFirst = 0;
u32 g_pendingCount = 0;

template <typename V>
void Set(CKeyedPtrMap<u32, V>& table, u32 recorded, V live)
{
    *table.GetOrInsert(recorded) = live;
}

// V is deduced from the miss value as well as from the table, so both need exactly the same type:
// 0u for names, GLsync(nullptr) for syncs.
template <typename V>
V Get(const CKeyedPtrMap<u32, V>& table, u32 recorded, V miss)
{
    const V* live = table.Find(recorded);
    return live ? *live : miss;
}

i32 GetLocation(const CKeyedPtrMap<u32, LocationTable>& tables, i32 recorded)
{
    // Two lookups, first the current live program, then the recorded location in its table. With
    // live program 7 current, only locations stored under 7 are seen, and a program without a
    // table answers -1. A recorded -1 is looked up as key 0xFFFFFFFF, the same cast the setters
    // use.
    const LocationTable* table = tables.Find(g_currentProgram);
    return table ? Get(*table, static_cast<u32>(recorded), -1) : -1;
}

// A counter that reaches 0 stays there: an entry whose count was replaced by
// SetShader can be released again without wrapping to 0xFFFFFFFF.
void Release(u32& attachCount)
{
    if (attachCount)
        --attachCount;
}

template <typename V>
void CountAndCapacity(const CKeyedPtrMap<u32, V>& table, i32& count, i32& capacity)
{
    count = table.GetCount();
    capacity = table.GetCapacity();
}

void Inspect(EEs2Table which, i32& count, i32& capacity)
{
    // Zeroed first, so a value outside the enum gives 0 for both instead of leaving them unset.
    count = capacity = 0;
    switch (which) {
    case kEs2Textures: CountAndCapacity(g_textures, count, capacity); break;
    case kEs2Samplers: CountAndCapacity(g_samplers, count, capacity); break;
    case kEs2Syncs: CountAndCapacity(g_syncs, count, capacity); break;
    case kEs2Renderbuffers: CountAndCapacity(g_renderbuffers, count, capacity); break;
    case kEs2Framebuffers: CountAndCapacity(g_framebuffers, count, capacity); break;
    case kEs2VertexArrays: CountAndCapacity(g_vertexArrays, count, capacity); break;
    case kEs2Shaders: CountAndCapacity(g_shaders, count, capacity); break;
    case kEs2Programs: CountAndCapacity(g_programs, count, capacity); break;
    case kEs2Buffers: CountAndCapacity(g_buffers, count, capacity); break;
    case kEs2UniformLocations: CountAndCapacity(g_uniformLocations, count, capacity); break;
    case kEs2AttribLocations: CountAndCapacity(g_attribLocations, count, capacity); break;
    }
}

}  // namespace

void CEs2ObjectMaps::SetTexture(u32 recorded, u32 live) { Set(g_textures, recorded, live); }
void CEs2ObjectMaps::SetSampler(u32 recorded, u32 live) { Set(g_samplers, recorded, live); }
void CEs2ObjectMaps::SetSync(u32 recorded, GLsync live) { Set(g_syncs, recorded, live); }
void CEs2ObjectMaps::SetRenderbuffer(u32 recorded, u32 live) { Set(g_renderbuffers, recorded, live); }
void CEs2ObjectMaps::SetFramebuffer(u32 recorded, u32 live) { Set(g_framebuffers, recorded, live); }
void CEs2ObjectMaps::SetVertexArray(u32 recorded, u32 live) { Set(g_vertexArrays, recorded, live); }
void CEs2ObjectMaps::SetBuffer(u32 recorded, u32 live) { Set(g_buffers, recorded, live); }

// A miss answers 0 here, so the caller can't tell an unmapped texture from one mapped to live 0.
u32 CEs2ObjectMaps::GetTexture(u32 recorded) { return Get(g_textures, recorded, 0u); }
u32 CEs2ObjectMaps::GetSampler(u32 recorded) { return Get(g_samplers, recorded, 0u); }
GLsync CEs2ObjectMaps::GetSync(u32 recorded) { return Get(g_syncs, recorded, GLsync(nullptr)); }
u32 CEs2ObjectMaps::GetRenderbuffer(u32 recorded) { return Get(g_renderbuffers, recorded, kNoName); }
u32 CEs2ObjectMaps::GetFramebuffer(u32 recorded) { return Get(g_framebuffers, recorded, kNoName); }
u32 CEs2ObjectMaps::GetVertexArray(u32 recorded) { return Get(g_vertexArrays, recorded, kNoName); }
u32 CEs2ObjectMaps::GetBuffer(u32 recorded) { return Get(g_buffers, recorded, kNoName); }

void CEs2ObjectMaps::RemoveTexture(u32 recorded) { g_textures.Erase(recorded); }
void CEs2ObjectMaps::RemoveRenderbuffer(u32 recorded) { g_renderbuffers.Erase(recorded); }
void CEs2ObjectMaps::RemoveFramebuffer(u32 recorded) { g_framebuffers.Erase(recorded); }
void CEs2ObjectMaps::RemoveVertexArray(u32 recorded) { g_vertexArrays.Erase(recorded); }
void CEs2ObjectMaps::RemoveBuffer(u32 recorded) { g_buffers.Erase(recorded); }
void CEs2ObjectMaps::RemoveShader(u32 recorded) { g_shaders.Erase(recorded); }

void CEs2ObjectMaps::SetShader(u32 recorded, u32 live, u8 attachCount, u8 deletePending, u32 type)
{
    CEs2ShaderEntry* entry = g_shaders.GetOrInsert(recorded);
    entry->attachCount = attachCount;
    entry->deletePending = deletePending;
    entry->liveName = live;
    entry->type = type;
}

// Points at the table's own entry, so writes through it change the stored bookkeeping; don't keep
// it after the name is removed.
CEs2ShaderEntry* CEs2ObjectMaps::GetShader(u32 recorded) { return g_shaders.Find(recorded); }

void CEs2ObjectMaps::SetProgram(u32 recorded, u32 live) { g_programs.GetOrInsert(recorded)->liveName = live; }

CEs2ProgramEntry* CEs2ObjectMaps::GetProgram(u32 recorded) { return g_programs.Find(recorded); }

void CEs2ObjectMaps::RemoveProgram(u32 recorded)
{
    CEs2ProgramEntry* program = g_programs.Find(recorded);
    if (!program)
        return;
    // Both sides are live names. If recorded 3 is live 7 and 7 is current, the entry is only
    // marked; a later UseProgram(9, 1) finds the mark and comes back here to erase it.
    if (program->liveName == g_currentProgram) {
        program->deletePending = 1;
        return;
    }
    // Erasing moves the last entry into the freed slot: look at the same slot again.
    for (i32 i = 0; i < g_shaders.GetCount();) {
        const u32 key = g_shaders.KeyAt(i);
        CEs2ShaderEntry* shader = g_shaders.ValueAt(i);
        // The program holds recorded shader names, which are the keys of g_shaders. A
        // delete-pending shader with count 1 loses its last user and is erased; with count 2 it
        // drops to 1 and stays. A shader that isn't delete-pending stays even at 0.
        if (key == program->fragmentShader || key == program->vertexShader) {
            if (shader->attachCount == 1 && shader->deletePending) {
                g_shaders.Erase(key);
                continue;
            }
            Release(shader->attachCount);
        }
        ++i;
    }
    // Comes last because the loop above still reads the shader names through the program pointer.
    g_programs.Erase(recorded);
}

void CEs2ObjectMaps::UseProgram(u32 live, u8 sweep)
{
    // Has to be set before the sweep: RemoveProgram only marks a program whose live name equals
    // g_currentProgram. With the old value still in place, the previous program would be marked
    // again and never erased, and the loop would stay on its slot.
    g_currentProgram = live;
    if (!sweep)
        return;
    for (i32 i = 0; i < g_programs.GetCount();) {
        const CEs2ProgramEntry* program = g_programs.ValueAt(i);
        if (program->deletePending && program->liveName != live) {
            // The erase puts another entry in slot i, so the index doesn't move.
            RemoveProgram(g_programs.KeyAt(i));
            continue;
        }
        ++i;
    }
}

void CEs2ObjectMaps::AttachShader(u32 recordedProgram, u32 recordedShader)
{
    // Both names are looked up before anything changes, so an unknown program or shader leaves the
    // counts and slots as they were.
    CEs2ProgramEntry* program = g_programs.Find(recordedProgram);
    CEs2ShaderEntry* shader = g_shaders.Find(recordedShader);
    if (!program || !shader)
        return;
    ++shader->attachCount;
    // A type other than GL_FRAGMENT_SHADER goes to the vertex slot, the same choice DetachShader
    // makes.
    if (shader->type == kFragmentShader)
        program->fragmentShader = recordedShader;
    else
        program->vertexShader = recordedShader;
}

void CEs2ObjectMaps::DetachShader(u32 recordedProgram, u32 recordedShader)
{
    CEs2ProgramEntry* program = g_programs.Find(recordedProgram);
    CEs2ShaderEntry* shader = g_shaders.Find(recordedShader);
    if (!program || !shader)
        return;
    Release(shader->attachCount);
    if (shader->type == kFragmentShader)
        program->fragmentShader = 0;
    else
        program->vertexShader = 0;
    // Checked after the release, since a shader deleted while attached keeps its entry until its
    // last detach. Going from 1 to 0 with deletePending set erases it; without the mark it stays
    // with count 0 and can be attached again.
    if (shader->attachCount == 0 && shader->deletePending)
        g_shaders.Erase(recordedShader);
}

void CEs2ObjectMaps::SetUniformLocation(u32 liveProgram, i32 recorded, i32 live)
{
    // The first location of a program creates its table.
    Set(*g_uniformLocations.GetOrInsert(liveProgram), static_cast<u32>(recorded), live);
}

void CEs2ObjectMaps::SetAttribLocation(u32 liveProgram, i32 recorded, i32 live)
{
    Set(*g_attribLocations.GetOrInsert(liveProgram), static_cast<u32>(recorded), live);
}

i32 CEs2ObjectMaps::GetUniformLocation(i32 recorded) { return GetLocation(g_uniformLocations, recorded); }
i32 CEs2ObjectMaps::GetAttribLocation(i32 recorded) { return GetLocation(g_attribLocations, recorded); }

// Empties the table but leaves it in the map, creating an empty one for a program that had none;
// lookups then answer -1 until new locations are set.
void CEs2ObjectMaps::ClearUniformLocations(u32 liveProgram) { g_uniformLocations.GetOrInsert(liveProgram)->Clear(); }

void CEs2ObjectMaps::LoadEs2Extensions()
{
    if (g_extLoader)
        return;
    // Kept in a local until the load succeeds, because a non-null g_extLoader means the work is
    // done and would stop later attempts.
    CExtLoader* loader = new CExtLoader(2);
    bool loaded = false;
    try {
        loaded = loader->LoadExtensions();
    } catch (...) {
        // Loading builds the host table on first use, which can throw when the library can't be
        // opened.
        delete loader;
        throw;
    }
    // No extension string yet (no current context): the next call tries again.
    if (loaded)
        g_extLoader = loader;
    else
        delete loader;
}

u8& CEs2ObjectMaps::ViewportChanged() { return g_viewportChanged; }

GLsync CEs2ObjectMaps::AddPendingSync(GLsync live)
{
    GLsync evicted = nullptr;
    // Makes room before the write. With first 3 and count 64, taking the oldest gives first 4 and
    // count 63, and the new fence goes to (4 + 63) % 64 = 3, the slot just freed.
    if (g_pendingCount == kPendingSyncs)
        evicted = TakePendingSync();
    g_pendingSyncs[(g_pendingFirst + g_pendingCount) % kPendingSyncs] = live;
    ++g_pendingCount;
    return evicted;
}

GLsync CEs2ObjectMaps::TakePendingSync()
{
    if (g_pendingCount == 0)
        return nullptr;
    GLsync live = g_pendingSyncs[g_pendingFirst];
    g_pendingFirst = (g_pendingFirst + 1) % kPendingSyncs;
    --g_pendingCount;
    return live;
}

GLsync CEs2ObjectMaps::EarlierSync()
{
    // Only the address matters: it is unique in the process, serves as a marker to compare with,
    // and must not be passed to GL.
    static char earlier;
    return reinterpret_cast<GLsync>(&earlier);
}

void CEs2ObjectMaps::RestoreSyncs(const u32* handles, u32 count, u32 unnamed, void (*deleteSync)(GLsync))
{
    // Null and the marker are no GL objects, so they are skipped; a null deleteSync drops the live
    // ones without deleting them.
    auto release = [&](GLsync live) {
        if (live && live != EarlierSync() && deleteSync)
            deleteSync(live);
    };
    // Runs before the Clear below, which would lose the handles still to be deleted.
    for (i32 i = 0; i < g_syncs.GetCount(); ++i)
        release(*g_syncs.ValueAt(i));
    while (g_pendingCount != 0)
        release(TakePendingSync());
    g_syncs.Clear();
    SetSync(0, nullptr);
    for (u32 i = 0; i < count; ++i)
        if (handles[i] != 0)
            SetSync(handles[i], EarlierSync());
    // The ring was drained above and the bound is 64, so no call evicts anything and the results
    // can be ignored.
    for (u32 i = 0; i < unnamed && i < kPendingSyncs; ++i)
        AddPendingSync(EarlierSync());
}

void CEs2ObjectMaps::Reset()
{
    CGlElementBuffers::ForgetAll();
    Es2BufferSizes().ForgetAll();
    CEs2ProgramInputs::ForgetAll();
    // Nulling the pointer lets LoadEs2Extensions run again for the next context.
    delete g_extLoader;
    g_extLoader = nullptr;

    g_vertexArrays.Clear();
    g_framebuffers.Clear();
    g_renderbuffers.Clear();
    g_samplers.Clear();
    g_syncs.Clear();
    g_textures.Clear();
    g_shaders.Clear();
    g_programs.Clear();
    g_uniformLocations.Clear();
    g_buffers.Clear();

    // The fences in the ring and in g_syncs are forgotten here, not deleted through GL;
    // RestoreSyncs is the path that deletes them.
    g_currentProgram = 0;
    g_pendingFirst = 0;
    g_pendingCount = 0;

    // Has to follow the clears, which drop the entries for 0 too. Without them, binding
    // framebuffer 0 would look up 0xFFFFFFFF instead of the default framebuffer.
    SetVertexArray(0, 0);
    SetFramebuffer(0, 0);
    SetRenderbuffer(0, 0);
    SetSampler(0, 0);
    SetSync(0, nullptr);
    SetTexture(0, 0);
    SetProgram(0, 0);
    SetBuffer(0, 0);
}

i32 CEs2ObjectMaps::GetCount(EEs2Table table)
{
    // Inspect sets both values on every path, so neither needs an initial value.
    i32 count, capacity;
    Inspect(table, count, capacity);
    return count;
}

i32 CEs2ObjectMaps::GetCapacity(EEs2Table table)
{
    i32 count, capacity;
    Inspect(table, count, capacity);
    return capacity;
}

u32 CEs2ObjectMaps::GetCurrentProgram() { return g_currentProgram; }

const CExtLoader* CEs2ObjectMaps::GetExtLoader() { return g_extLoader; }
