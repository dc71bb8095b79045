// Writes the seed corpus of the reader fuzz target: trace files of every
// header layout, with markers, threads, render-state blocks and lists, damaged
// records, the reader tests' calls of every API kind and one record of every
// EGL call class.
//
//   reader_fuzz_corpus DIR
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReaderTestCalls.h"
#include "egl/EglCallTable.inc"
#include "support/TraceWriter.h"

using namespace readertest;

namespace {

struct Item {
    GxKind kind;
    GxKind elem;
    int index;
    int per;
    unsigned flags;
};

struct Call {
    u16 id;
    u32 lowest;
    u32 highest;
    std::vector<Item> items;
};

std::vector<Call> EglCalls()
{
    std::vector<Call> calls;
#define GX_CALL(Cls, id, name, category, lo, hi, handVisit, handRead) calls.push_back({id, lo, hi, {}});
#define GX_ITEM(Cls, mem, twin, field, bare, kind, elem, index, per, flags) \
    calls.back().items.push_back({kind, elem, index, per, flags});
#define GX_END(Cls)
#include "egl/EglCallTable.inc"
#undef GX_CALL
#undef GX_ITEM
#undef GX_END
    return calls;
}

// The value of an item as a recorder might have written it.
void Encode(PayloadBuilder& p, const Item& it, u32 seed)
{
    const u32 value = seed * 2654435761u | 1u;
    switch (it.kind) {
    case GxKind::U32: p.U32(it.index, value & 0xFF); break;
    case GxKind::I32: p.I32(it.index, static_cast<i32>(value & 0xFF)); break;
    case GxKind::F32: p.F32(it.index, 1.5f); break;
    case GxKind::String: p.String(0x1000, "text"); break;
    case GxKind::Block:
    case GxKind::Image: p.Block(0x2000, {1, 2, 3, 4}); break;
    case GxKind::Window: p.NativeWindow(7, 640, 480); break;
    case GxKind::Window6: {
        const u32 words[4] = {1, 2, 640, 480};
        p.NativeWindow6(7, words);
        break;
    }
    case GxKind::Pixmap: p.NativePixmap(9, "pixmap"); break;
    case GxKind::Array: {
        const u32 n = 2u * static_cast<u32>(it.per);
        if (it.elem == GxKind::F32)
            p.ArrayF32(it.index, 0x3000, std::vector<float>(n, 2.0f), static_cast<u32>(it.per));
        else if (it.elem == GxKind::String)
            p.ArrayStrings(0x3000, {{0x3100, "a"}, {0x3200, "bc"}});
        else if (it.elem == GxKind::I32)
            p.ArrayI32(it.index, 0x3000, {0x3024, 8, 0x3038, 0}, 1);
        else
            p.ArrayU32(it.index, 0x3000, std::vector<u32>(n, 3), static_cast<u32>(it.per));
        break;
    }
    default: break;
    }
}

void AllEglRecords(TraceWriter& w)
{
    const u32 version = w.Header().version;
    u32 seed = 1;
    for (const Call& c : EglCalls()) {
        if (version < c.lowest || version > c.highest)
            continue;
        PayloadBuilder p = w.Payload();
        p.I32(kTypeEGLint, 0x3000);
        try {
            for (const Item& it : c.items) {
                if (it.flags & (GX_UNREAD | (w.Header().recordedWithData ? 0u : GX_READIFRECORDED)))
                    continue;
                Encode(p, it, seed++);
            }
        } catch (const std::out_of_range&) {
            continue;  // a type this version's table does not have
        }
        w.Call(c.id, p);
    }
}

void AllKinds(TraceWriter& w)
{
    w.Call(1001, Egl(w, 1)).Call(2001, Es2(w, kViewport, 2)).Call(2001, Es2(w, kOwnedBuffer, 3));
    w.Call(2001, Es2(w, kShader, 4)).Call(2001, Es2(w, kViewport, 5, 0x500)).Call(5143, Gl(w, 6));
    w.Call(3001, Gl(w, 7)).Call(4001, Ext(w, 1, 8)).Call(4001, Ext(w, 2, 9)).Call(4001, Ext(w, 0, 10));
    w.Call(1022, EglSwapBuffers(w, 1));
}

struct Seed {
    const char* name;
    std::function<void(TraceWriter&)> build;
    u32 version;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<Seed> seeds = {
        {"basic", [](TraceWriter& w) { w.Call(1015, EglGetError(w)).Call(1022, EglSwapBuffers(w, 1)).Call(1011, EglGetCurrentContext(w, 3)); }, 14},
        {"egl-v14", AllEglRecords, 14},
        {"egl-v9", AllEglRecords, 9},
        {"egl-v7", [](TraceWriter& w) { w.Header().typeTableRevision = 1; AllEglRecords(w); }, 7},
        {"kinds", AllKinds, 14},
        {"v8", AllKinds, 8},
        {"v11", AllKinds, 11},
        {"v12", AllKinds, 12},
        {"markers-threads",
         [](TraceWriter& w) {
             w.Thread(5).Marker(2).Call(2001, Es2(w, kViewport, 1)).Call(1001, Egl(w, 2)).Marker(3);
             w.Thread(7).Call(2001, Es2(w, kOwnedBuffer, 3)).Call(1022, EglSwapBuffers(w, 1)).Thread(5);
             w.Record(3, std::vector<u8>(12, 0)).Call(999, Egl(w, 4)).Marker(4).Call(1001, Egl(w, 5)).Marker(5);
             w.Call(1022, EglSwapBuffers(w, 2));
         },
         14},
        {"render-state",
         [](TraceWriter& w) {
             w.Header().overrides = {2, 5};
             w.Header().blobs = {MakeBlob(3, "void main() {}"), MakeBlob(4, "")};
             AllKinds(w);
             w.RenderStateCall(2001, Es2(w, kShader, 4)).RenderStateCall(1001, Egl(w, 9));
         },
         14},
        {"v13-lists",
         [](TraceWriter& w) {
             w.Header().overrides = {1};
             w.Header().blobs = {MakeBlob(1, "x")};
             AllKinds(w);
         },
         13},
        {"truncated",
         [](TraceWriter& w) {
             AllKinds(w);
             w.RecordWithLength(1001, 1000, Egl(w, 3).Data());
         },
         14},
        {"throws",
         [](TraceWriter& w) {
             w.Call(1001, Egl(w, 1)).Call(1099, w.Payload().RawU32(100)).Call(1098, Egl(w, 2));
         },
         14},
        {"bad-footer",
         [](TraceWriter& w) {
             AllKinds(w);
             w.Footer().check1 = 3;
         },
         14},
    };
    int written = 0;
    for (const Seed& s : seeds) {
        TraceWriter w(s.version);
        s.build(w);
        if (!w.WriteFile(dir + "/" + s.name + ".gx")) {
            fprintf(stderr, "cannot write %s/%s.gx\n", dir.c_str(), s.name);
            return 1;
        }
        ++written;
    }
    printf("%d seed traces in %s\n", written, dir.c_str());
    return 0;
}
