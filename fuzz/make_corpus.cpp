// Writes the seed corpus of the fuzz targets: trace files of every header
// layout, with markers, threads, render-state blocks and lists, damaged
// records, the reader tests' calls of every API kind, one record of every call
// class of every family, and scenes that play: windows, programs, buffers,
// textures and draws of every vertex source, and the damaged-trace reproducers.
//
//   reader_fuzz_corpus DIR
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReaderTestCalls.h"
#include "egl/EglCallTable.inc"
#include "ext/ExtCallTable.inc"
#include "ext/ExtTraceCalls.h"
#include "gles1/Es1CallTable.inc"
#include "gles1/Es1TraceCalls.h"
#include "gles2/Es2CallTable.inc"
#include "gles2/Es2TraceCalls.h"
#include "gles2/SampleScene.h"
#include "gles3/Es3CallTable.inc"
#include "support/EglRecords.h"
#include "support/HostileShapes.h"
#include "support/TraceWriter.h"

using namespace readertest;

namespace {

// One value of a call as the call tables list it. Encode picks the builder method by kind; elem
// and per matter only for the Item and Array kinds, and flags decide in AllRecords whether the
// value is written at all.
struct Item {
    GxKind kind;
    GxKind elem;
    int index;
    int per;
    unsigned flags;
};

// A call class with the trace versions it is valid for, both ends included, and its items in the
// order they are written to the payload.
struct Call {
    u16 id;
    u32 lowest;
    u32 highest;
    std::vector<Item> items;
};

// The call tables are lists of these macros. GX_CALL opens a new entry and GX_ITEM appends to the
// last one, so a table must name a call before its items. Both expand to statements on a local
// named calls, which each function below has to declare before its include.
#define GX_CALL(Cls, id, name, category, lo, hi, handVisit, handRead) calls.push_back({id, lo, hi, {}});
#define GX_ITEM(Cls, mem, twin, field, bare, kind, elem, index, per, flags) \
    calls.back().items.push_back({kind, elem, index, per, flags});
#define GX_END(Cls)
std::vector<Call> EglCalls()
{
    std::vector<Call> calls;
#include "egl/EglCallTable.inc"
    return calls;
}
std::vector<Call> Es2Table()
{
    std::vector<Call> calls;
#include "gles2/Es2CallTable.inc"
    return calls;
}
std::vector<Call> Es3Table()
{
    std::vector<Call> calls;
#include "gles3/Es3CallTable.inc"
    return calls;
}
std::vector<Call> Es1Table()
{
    std::vector<Call> calls;
#include "gles1/Es1CallTable.inc"
    return calls;
}
std::vector<Call> ExtTable()
{
    std::vector<Call> calls;
#include "ext/ExtCallTable.inc"
    return calls;
}
#undef GX_CALL
#undef GX_ITEM
#undef GX_END

// The value of an item as a recorder might have written it.
void Encode(PayloadBuilder& p, const Item& it, u32 seed)
{
    // The product wraps at 32 bits and the final OR makes it odd, so an integer is never zero.
    // Seed 1 gives a low byte of 177 and seed 2 gives 99; only that byte is used, which keeps the
    // values between 1 and 255.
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
    case GxKind::Item: {
        // An item holds exactly per elements; with per 4 it is four floats of 0.5. Element kinds
        // other than F32 are written as signed integers.
        if (it.elem == GxKind::F32)
            p.ItemF32(it.index, 0x3000, std::vector<float>(static_cast<size_t>(it.per), 0.5f));
        else
            p.ItemI32(it.index, 0x3000, std::vector<i32>(static_cast<size_t>(it.per), 2));
        break;
    }
    case GxKind::Array: {
        // Two groups of per elements: per 3 gives six values, passed on with the group size 3. The
        // string and signed branches use fixed contents instead and ignore n.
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
    // A kind without a case adds nothing to the payload, and the record goes on with its next
    // item.
    default: break;
    }
}

// One record of every class of a family, each after the family's head.
void AllRecords(TraceWriter& w, const std::vector<Call>& calls, const std::function<void(PayloadBuilder&)>& head)
{
    const u32 version = w.Header().version;
    // The seed runs on across the whole table instead of restarting for each call, so neighbouring
    // records do not repeat the same integers.
    u32 seed = 1;
    for (const Call& c : calls) {
        // Both bounds are inclusive: a class valid from 9 to 14 is written for versions 9 and 14
        // and left out for 8.
        if (version < c.lowest || version > c.highest)
            continue;
        PayloadBuilder p = w.Payload();
        head(p);
        try {
            for (const Item& it : c.items) {
                // Items flagged GX_UNREAD are left out in every case, those flagged
                // GX_READIFRECORDED only when the header says that the trace was recorded without
                // data.
                if (it.flags & (GX_UNREAD | (w.Header().recordedWithData ? 0u : GX_READIFRECORDED)))
                    continue;
                Encode(p, it, seed++);
            }
        } catch (const std::out_of_range&) {
            continue;  // a type this version's table does not have
        }
        // Reached only when each wanted item was encoded. A class that threw half way is dropped
        // with its payload, so no partly built record gets into the trace.
        w.Call(c.id, p);
    }
}

void AllEglRecords(TraceWriter& w)
{
    AllRecords(w, EglCalls(), [](PayloadBuilder& p) { p.I32(kTypeEGLint, 0x3000); });
}

// The head that the ES1, ES2 and ES3 tables share. AllRecords calls it on each new payload before
// the items, so it must add its fields in the order they stand in a record.
void GlHead(PayloadBuilder& p) { p.U32(kTypeGLenum, 0); }

void AllGlRecords(TraceWriter& w)
{
    AllRecords(w, Es2Table(), GlHead);
    AllRecords(w, Es3Table(), GlHead);
    AllRecords(w, Es1Table(), GlHead);
    // The extension table is written twice, since its head carries the API number as a second
    // field: one pass with 1 and one with 2.
    for (u32 api : {1u, 2u})
        AllRecords(w, ExtTable(), [api](PayloadBuilder& p) { p.U32(kTypeGLenum, 0).U32(kTypeGLubyte, api); });
    w.Call(1022, EglSwapBuffers(w, 1));
}

// ---- scenes that play -------------------------------------------------------------

using namespace es2trace;

// The byte sizes passed to the buffer calls below are literals that follow from these arrays: the
// triangle is 6 floats or 24 bytes, the quad 8 floats or 32 bytes, the indices 6 shorts or 12
// bytes. Changing an array means changing those numbers too.
const std::vector<float> kTriangle = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
const std::vector<float> kQuad = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
// Two triangles that share the edge between vertices 1 and 2; the highest index is 3, so each
// indexed draw needs data for four vertices.
const std::vector<u16> kQuadIndices = {0, 1, 2, 2, 1, 3};

// A window, the flat program, and the draws of every vertex source, over two frames.
TraceWriter DrawScene()
{
    EglRecords egl;
    // The GL calls go into the same writer as the EGL records, so the trace has them in the order
    // in which the two helpers are called here.
    Es2Calls gl(egl.Writer());
    egl.Setup(64, 48);
    gl.FlatProgram(1.0f, 0.0f, 0.0f).Viewport(0, 0, 64, 48).ClearColor(0.0f, 0.0f, 1.0f, 1.0f).Clear(0x4000);
    // No buffer is bound yet, so 0x1000 is a client address. Each draw carries the bytes found
    // there, labelled with the attribute and the same address; the second draw brings the quad
    // under the unchanged pointer.
    gl.EnableVertexAttribArray(0)
        .VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000)
        .DrawArrays(kTriangles, 0, 3, {{0, 0x1000, ToBytes(kTriangle)}})
        .DrawElements(kTriangles, 6, kUnsignedShort, ToBytes(kQuadIndices), 0, {{0, 0x1000, ToBytes(kQuad)}});
    egl.SwapBuffers(1, 2, 1);
    // The pointer is now offset 0 in buffer 5. The sub-data call replaces 24 of its 32 bytes,
    // leaving the quad's last vertex for index 3. The first indexed draw has no index bytes and
    // takes them from buffer 6; after that is unbound, the last draw carries its own.
    gl.Names(2050, 2, {5, 6})
        .BindBuffer(kArrayBuffer, 5)
        .BufferData(kArrayBuffer, 32, 0x6000, ToBytes(kQuad))
        .BufferSubData(kArrayBuffer, 0, 24, 0x6400, ToBytes(kTriangle))
        .BindBuffer(kElementArrayBuffer, 6)
        .BufferData(kElementArrayBuffer, 12, 0x6100, ToBytes(kQuadIndices))
        .VertexAttribPointer(0, 2, kFloat, 0, 0, 0)
        .DrawArrays(kTriangles, 0, 3)
        .DrawElements(kTriangles, 6, kUnsignedShort, {}, 0)
        .BindBuffer(kElementArrayBuffer, 0)
        .DrawElements(kTriangles, 3, kUnsignedShort, ToBytes(std::vector<u16>{0, 1, 2}), 0);
    egl.SwapBuffers(1, 2, 1);
    // The buffer has to be unbound before the pointer is set, because the pointer call captures
    // the binding. With buffer 5 still bound, 0x2000 would be an offset far past its 32 bytes.
    gl.Clear(0x4000).BindBuffer(kArrayBuffer, 0).VertexAttribPointer(0, 2, kFloat, 0, 0, 0x2000)
        .DrawArrays(kTriangles, 0, 3, {{0, 0x2000, ToBytes(kTriangle)}});
    egl.SwapBuffers(1, 2, 1);
    return egl.Writer();
}

// An ES1 window: matrices, client arrays of two kinds, buffers, indices and a texture.
TraceWriter Es1Scene()
{
    EglRecords egl;
    es1trace::Es1Calls gl(egl.Writer());
    es1trace::StartEs1(egl, 64, 48);
    // Sixteen floats are four colours of four components, enough for the quad as well as the
    // triangle.
    const std::vector<float> colours = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    // The translation lies between push and pop, so it applies to both draws here and is gone in
    // the next frame. The blocks' addresses match the two client pointers, while their first
    // members differ between the draws: -1 twice, then 0 and 2.
    gl.Viewport(0, 0, 64, 48)
        .ClearColor(0.0f, 0.0f, 1.0f, 1.0f)
        .Clear(0x4000)
        .MatrixMode(es1trace::kProjection)
        .LoadIdentity()
        .MatrixMode(es1trace::kModelview)
        .LoadIdentity()
        .PushMatrix()
        .Translatef(0.1f, 0.0f, 0.0f)
        .EnableClientState(es1trace::kVertexArray)
        .EnableClientState(es1trace::kColorArray)
        .ColorPointer(4, kFloat, 0x2000)
        .VertexPointer(2, kFloat, 0x1000)
        .DrawArrays(kTriangles, 0, 3, {{-1, 0x2000, ToBytes(colours)}, {-1, 0x1000, ToBytes(kTriangle)}})
        .DrawElements(kTriangles, 6, kUnsignedShort, ToBytes(kQuadIndices), 0,
                      {{0, 0x2000, ToBytes(colours)}, {2, 0x1000, ToBytes(kQuad)}})
        .PopMatrix();
    egl.SwapBuffers(1, 2, 1);
    // The vertex pointer is set while buffer 5 is bound and keeps that buffer after the unbind.
    // The draw therefore carries only a block for the colours, whose client pointer still stands
    // from the first frame. The texture's 2 by 2 texels at four bytes each make the 16 bytes
    // given.
    gl.Names(3053, 2, {5, 6})
        .Bind(3004, kArrayBuffer, 5)
        .Call(3007, gl.Fields()
                        .U32(kTypeGLenum, kArrayBuffer)
                        .I32(kTypeGLsizeiptr, 32)
                        .Block(0x6000, ToBytes(kQuad))
                        .U32(kTypeGLenum, 0x88E4))
        .VertexPointer(2, kFloat, 0)
        .Bind(3004, kArrayBuffer, 0)
        .Names(3054, 1, {7})
        .Bind(3005, 0x0DE1, 7)
        .TexImage2D(2, 2, 0x1908, 0x1401, 0x7000, std::vector<u8>(16, 100))
        .DrawArrays(kTriangles, 0, 3, {{0, 0x2000, ToBytes(colours)}});
    egl.SwapBuffers(1, 2, 1);
    return egl.Writer();
}

// Extension calls on either API: a mapped element buffer written through the
// map, then drawn from; an offscreen framebuffer with a renderbuffer.
TraceWriter ExtScene(u32 api)
{
    EglRecords egl;
    // The API number given here must agree with the context opened in the branch below, since the
    // ext calls are written for that API.
    exttrace::ExtCalls ext(egl.Writer(), api);
    if (api == 1) {
        es1trace::StartEs1(egl, 32, 32);
        es1trace::Es1Calls gl(egl.Writer());
        gl.Names(3053, 1, {5}).Bind(3004, kElementArrayBuffer, 5);
        gl.Call(3007, gl.Fields()
                          .U32(kTypeGLenum, kElementArrayBuffer)
                          .I32(kTypeGLsizeiptr, 12)
                          .Block(0x6000, ToBytes(kQuadIndices))
                          .U32(kTypeGLenum, 0x88E4));
        // The unmap record carries the bytes written through the map. They equal the uploaded
        // indices, so the draw that follows uses the same six, taken from the buffer because it
        // brings none itself.
        ext.MapBuffer(kElementArrayBuffer).UnmapBuffer(kElementArrayBuffer, ToBytes(kQuadIndices));
        gl.EnableClientState(es1trace::kVertexArray)
            .VertexPointer(2, kFloat, 0x1000)
            .DrawElements(kTriangles, 6, kUnsignedShort, {}, 0, {{-1, 0x1000, ToBytes(kQuad)}});
    } else {
        egl.Setup(32, 32);
        Es2Calls gl(egl.Writer());
        gl.FlatProgram(1.0f, 1.0f, 0.0f).EnableVertexAttribArray(0).Names(2050, 1, {5}).BindBuffer(kElementArrayBuffer, 5)
            .BufferData(kElementArrayBuffer, 12, 0x6000, ToBytes(kQuadIndices));
        ext.MapBuffer(kElementArrayBuffer).UnmapBuffer(kElementArrayBuffer, ToBytes(kQuadIndices));
        gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000)
            .DrawElements(kTriangles, 6, kUnsignedShort, {}, 0, {{0, 0x1000, ToBytes(kQuad)}});
    }
    // The renderbuffer is attached while framebuffer 8 is bound. Binding 0 afterwards makes the
    // window's framebuffer current again before the swap.
    ext.GenFramebuffers({8}).BindFramebuffer(8).GenRenderbuffers({9}).BindRenderbuffer(9)
        .RenderbufferStorage(0x8056, 16, 16)
        .FramebufferRenderbuffer(0x8CE0, 9)
        .BindFramebuffer(0);
    egl.SwapBuffers(1, 2, 1);
    return egl.Writer();
}

// An ES3 context: a vertex-array object over buffers, a divisor, and the
// instanced and range draws from client blocks and from the buffers.
TraceWriter Es3Scene()
{
    EglRecords egl;
    // The steps are written out so that the context can be given its own attribute list.
    // MakeCurrent then names surface 2, for drawing and reading, and context 4.
    egl.GetDisplay(1)
        .Initialize(1)
        .ChooseConfig(1, 3)
        .CreateWindowSurface(2, 1, 3, 0x77, 64, 48)
        .CreateContext(4, 1, 3, 0, {0x3098, 3, 0x3038})
        .MakeCurrent(1, 2, 2, 4, 3);
    Es2Calls gl(egl.Writer());
    // The layout qualifiers fix the attribute locations at 0 and 1, the numbers used by the
    // pointer calls below, so no location has to be bound or queried.
    gl.CreateShader(1, 0x8B31)
        .ShaderSource(1, "#version 300 es\nlayout(location = 0) in vec2 pos;\nlayout(location = 1) in vec4 colour;\n"
                         "out vec4 c;\nvoid main() { c = colour; gl_Position = vec4(pos, 0.0, 1.0); }\n")
        .CompileShader(1)
        .CreateShader(2, 0x8B30)
        .ShaderSource(2, "#version 300 es\nprecision mediump float;\nin vec4 c;\nout vec4 o;\n"
                         "void main() { o = c; }\n")
        .CompileShader(2)
        .CreateProgram(3)
        .AttachShader(3, 1)
        .AttachShader(3, 2)
        .LinkProgram(3)
        .UseProgram(3)
        .Viewport(0, 0, 64, 48);
    const std::vector<float> colour = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    gl.VertexAttribPointer(0, 2, kFloat, 0, 0, 0x1000).EnableVertexAttribArray(0);
    gl.VertexAttribPointer(1, 4, kFloat, 0, 0, 0x2000).EnableVertexAttribArray(1);
    // The field order is that of the record: mode, count, index type and instance count, then the
    // indices with their pointer, then one client block for each enabled attribute at the address
    // its pointer was given.
    PayloadBuilder instanced = gl.Fields();
    instanced.U32(kTypeGLenum, kTriangles).I32(kTypeGLsizei, 6).U32(kTypeGLenum, kUnsignedShort).I32(kTypeGLsizei, 2);
    instanced.Block(0x3000, ToBytes(kQuadIndices)).Pointer(0x3000);
    instanced.Block(0x1000, ToBytes(kQuad)).Block(0x2000, ToBytes(colour));
    gl.Call(5212, instanced);
    // The range 0 to 3 stands between mode and count here; these are the lowest and highest values
    // in kQuadIndices. There is no instance count.
    PayloadBuilder range = gl.Fields();
    range.U32(kTypeGLenum, kTriangles).U32(kTypeGLuint, 0).U32(kTypeGLuint, 3).I32(kTypeGLsizei, 6);
    range.U32(kTypeGLenum, kUnsignedShort).Block(0x3000, ToBytes(kQuadIndices)).Pointer(0x3000);
    range.Block(0x1000, ToBytes(kQuad)).Block(0x2000, ToBytes(colour));
    gl.Call(5144, range);
    egl.SwapBuffers(1, 2, 1, 64, 48);
    // The same from buffers, in a vertex-array object, colour per instance.
    gl.Names(5173, 1, {11}).Call(5171, gl.Fields().U32(kTypeGLuint, 11));
    // Object 11 is already bound, so it records the pointers, the divisor and the element buffer
    // 22. Each pointer captures the array buffer bound at that moment, 20 for positions and 21 for
    // colours, so every bind must come before its pointer. Eight floats are two colours, one for
    // each of the two instances drawn next.
    gl.Names(2050, 3, {20, 21, 22})
        .BindBuffer(kArrayBuffer, 20)
        .BufferData(kArrayBuffer, 32, 0x100, ToBytes(kQuad))
        .VertexAttribPointer(0, 2, kFloat, 0, 0, 0)
        .EnableVertexAttribArray(0)
        .BindBuffer(kArrayBuffer, 21)
        .BufferData(kArrayBuffer, 32, 0x200, ToBytes(std::vector<float>(colour.begin(), colour.begin() + 8)))
        .VertexAttribPointer(1, 4, kFloat, 0, 0, 0)
        .EnableVertexAttribArray(1)
        .Call(5232, gl.Fields().U32(kTypeGLuint, 1).U32(kTypeGLuint, 1))
        .BindBuffer(kElementArrayBuffer, 22)
        .BufferData(kElementArrayBuffer, 12, 0x300, ToBytes(kQuadIndices));
    PayloadBuilder fromBuffers = gl.Fields();
    fromBuffers.U32(kTypeGLenum, kTriangles).I32(kTypeGLsizei, 6).U32(kTypeGLenum, kUnsignedShort).I32(kTypeGLsizei, 2);
    // An empty block with pointer 0 means offset 0 in element buffer 22, and no client blocks
    // follow because both attributes come from buffers.
    fromBuffers.Block(0, {}).Pointer(0);
    gl.Call(5212, fromBuffers);
    gl.Call(5171, gl.Fields().U32(kTypeGLuint, 0));
    egl.SwapBuffers(1, 2, 1, 64, 48);
    return egl.Writer();
}

// Textures, renderbuffers and framebuffers, a shader that fails to compile and
// the objects deleted again.
TraceWriter ObjectScene()
{
    EglRecords egl;
    Es2Calls gl(egl.Writer());
    egl.Setup(32, 32);
    // Shader 20 is created as a vertex shader but writes gl_FragColor, so it fails to compile and
    // program 21 cannot link. Program 3 is made current again so that the uniform call has a
    // linked program to act on.
    gl.FlatProgram(0.0f, 1.0f, 0.0f)
        .Names(2054, 1, {7})
        .BindTexture(0x0DE1, 7)
        .TexImage2D(0x0DE1, 2, 2, 0x1908, 0x1401, 0x7000, std::vector<u8>(16, 200))
        .Names(2052, 1, {8})
        .BindFramebuffer(8)
        .Names(2053, 1, {9})
        .BindRenderbuffer(9)
        .BindFramebuffer(0)
        .CreateShader(20, 0x8B31)
        .ShaderSource(20, "precision mediump float; void main() { gl_FragColor = vec4(1.0); }\n")
        .CompileShader(20)
        .CreateProgram(21)
        .AttachShader(21, 20)
        .AttachShader(21, 2)
        .LinkProgram(21)
        .UseProgram(3)
        .Uniform4f(0, 0.5f, 0.5f, 0.5f, 1.0f)
        .Clear(0x4000);
    egl.SwapBuffers(1, 2, 1);
    // Program 21 goes before shader 20, which would otherwise stay alive while attached. Program 3
    // is still in use, and GL puts off its deletion until it is no longer current.
    gl.Names(2031, 1, {7}).Names(2030, 1, {8}).Names(2033, 1, {9}).DeleteProgram(21).DeleteShader(20).DeleteProgram(3);
    egl.SwapBuffers(1, 2, 1);
    return egl.Writer();
}

void AllKinds(TraceWriter& w)
{
    // The numbers 1 to 10 tell the records apart, since id 2001 occurs four times and 4001 three
    // times. The extension calls are given 1, 2 and also 0, a value AllGlRecords does not write.
    w.Call(1001, Egl(w, 1)).Call(2001, Es2(w, kViewport, 2)).Call(2001, Es2(w, kOwnedBuffer, 3));
    w.Call(2001, Es2(w, kShader, 4)).Call(2001, Es2(w, kViewport, 5, 0x500)).Call(5143, Gl(w, 6));
    w.Call(3001, Gl(w, 7)).Call(4001, Ext(w, 1, 8)).Call(4001, Ext(w, 2, 9)).Call(4001, Ext(w, 0, 10));
    w.Call(1022, EglSwapBuffers(w, 1));
}

// The build function gets a fresh writer of the given version and may change its header, records
// or footer; main writes the file once it returns.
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
        {"gl-v14", AllGlRecords, 14},
        {"gl-v9", AllGlRecords, 9},
        {"kinds", AllKinds, 14},
        {"v8", AllKinds, 8},
        {"v11", AllKinds, 11},
        {"v12", AllKinds, 12},
        {"markers-threads",
         [](TraceWriter& w) {
             // The threads go 5, 7 and back to 5, with the first swap on 7 and the second on 5, so
             // the frames end on different threads. Markers stand before, between and after calls.
             w.Thread(5).Marker(2).Call(2001, Es2(w, kViewport, 1)).Call(1001, Egl(w, 2)).Marker(3);
             w.Thread(7).Call(2001, Es2(w, kOwnedBuffer, 3)).Call(1022, EglSwapBuffers(w, 1)).Thread(5);
             w.Record(3, std::vector<u8>(12, 0)).Call(999, Egl(w, 4)).Marker(4).Call(1001, Egl(w, 5)).Marker(5);
             w.Call(1022, EglSwapBuffers(w, 2));
         },
         14},
        {"render-state",
         [](TraceWriter& w) {
             // The header lists are filled before any record is added. The two render-state calls
             // come after the swap that ends AllKinds, so no swap follows them.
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
             // The declared length of 1000 is given by hand and not taken from the payload. The
             // record stands last, after a run of well-formed ones.
             w.RecordWithLength(1001, 1000, Egl(w, 3).Data());
         },
         14},
        {"throws",
         [](TraceWriter& w) {
             // The middle call holds a bare 100 in place of typed fields. The call after it shows
             // whether reading goes on past the bad one.
             w.Call(1001, Egl(w, 1)).Call(1099, w.Payload().RawU32(100)).Call(1098, Egl(w, 2));
         },
         14},
        {"bad-footer",
         [](TraceWriter& w) {
             AllKinds(w);
             // Only the footer is altered; the records before it are the same as in the other
             // AllKinds seeds.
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
    // The scenes are finished writers, all built before the first of them is written, so they need
    // no version or build step here.
    const std::pair<const char*, TraceWriter> scenes[] = {
        {"scene-sample", sample::Scene()}, {"scene-draws", DrawScene()}, {"scene-objects", ObjectScene()}, {"scene-es1", Es1Scene()},
        {"scene-ext-es1", ExtScene(1)}, {"scene-ext-es2", ExtScene(2)}, {"scene-es3", Es3Scene()},
        // Reproducers of what once reached the driver: a recorded client
        // address, images above its limits, a refused image a seek restored,
        // unbounded instance counts.
        {"hostile-es2-draw-in-es1", hostile::Es2DrawInEs1Context()},
        {"hostile-es1-draw-in-es2", hostile::Es1DrawInEs2Context()},
        {"hostile-oversized-images", hostile::OversizedImages()},
        {"hostile-refused-image", hostile::RefusedImageThenFrame()},
        {"hostile-instances", hostile::HugeInstanceCounts()}};
    for (const auto& scene : scenes) {
        // As with the seeds, the first failed write ends the run with 1, and the files already
        // written stay in the directory.
        if (!scene.second.WriteFile(dir + "/" + scene.first + ".gx")) {
            fprintf(stderr, "cannot write %s/%s.gx\n", dir.c_str(), scene.first);
            return 1;
        }
        ++written;
    }
    printf("%d seed traces in %s\n", written, dir.c_str());
    return 0;
}
