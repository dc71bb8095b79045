// What the extension calls do to the tracked states: UpdateState for records
// made on ES1 (vertex arrays, palette selection, matrix-index and weight
// arrays, OES framebuffers and renderbuffers), UpdateState2 for records made on
// ES2 (buffer mapping, framebuffer attachments, multisampled storage).

#include <gtest/gtest.h>

#include <vector>

#include "ExtCallFamily.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"

namespace {

const u32 kFramebuffer = 0x8D40;
const u32 kRenderbuffer = 0x8D41;
const u32 kColor0 = 0x8CE0;
const u32 kDepth = 0x8D00;
const u32 kStencil = 0x8D20;
const u32 kDepthStencil = 0x821A;
const u32 kTexture = 0x1702;
const u32 kTexture2D = 0x0DE1;
const u32 kCubeFaceX = 0x8515;

class ExtHooks : public ::testing::Test
{
protected:
    // Reads one record made on ES1 (api 1) or ES2 (api 2); it lives as long
    // as the test.
    CExtCall* Read(u32 api, u16 id, const PayloadBuilder& fields)
    {
        m_calls.push_back(ReadExtRecord(id, ExtPayload(api).Append(fields).Data()));
        const ExtRecord& r = m_calls.back();
        EXPECT_NE(nullptr, r.Ext()) << id;
        EXPECT_EQ(0, r.unread) << id;
        EXPECT_EQ(api == 1 ? 3 : 5, r.call ? r.call->m_apiKind : 0) << id;
        return r.Ext();
    }
    // Applies a record made on ES1 to the ES1 state, one made on ES2 to the ES2 state.
    bool Es1(u16 id, const PayloadBuilder& fields)
    {
        CExtCall* call = Read(1, id, fields);
        return call && call->UpdateState(&m_es1);
    }
    bool Es2(u16 id, const PayloadBuilder& fields)
    {
        CExtCall* call = Read(2, id, fields);
        return call && call->UpdateState2(&m_es2);
    }

    static PayloadBuilder Fields() { return PayloadBuilder(); }
    static PayloadBuilder Names(u32 n, const std::vector<u32>& names)
    {
        return Fields().I32(kTypeGLsizei, static_cast<i32>(n)).ArrayU32(kTypeGLuint, 0x1000, names);
    }
    static PayloadBuilder Bind(u32 target, u32 name) { return Fields().U32(kTypeGLenum, target).U32(kTypeGLuint, name); }
    static PayloadBuilder Texture2D(u32 target, u32 attachment, u32 textarget, u32 texture, i32 level)
    {
        return Fields().U32(kTypeGLenum, target).U32(kTypeGLenum, attachment).U32(kTypeGLenum, textarget)
            .U32(kTypeGLuint, texture).I32(kTypeGLint, level);
    }
    static PayloadBuilder AttachRenderbuffer(u32 target, u32 attachment, u32 renderbuffer)
    {
        return Fields().U32(kTypeGLenum, target).U32(kTypeGLenum, attachment).U32(kTypeGLenum, kRenderbuffer)
            .U32(kTypeGLuint, renderbuffer);
    }
    static PayloadBuilder Storage(u32 internalformat, i32 width, i32 height)
    {
        return Fields().U32(kTypeGLenum, kRenderbuffer).U32(kTypeGLenum, internalformat).I32(kTypeGLsizei, width)
            .I32(kTypeGLsizei, height);
    }

    // The calls outlive the states, as in the trace model: records may borrow their bytes.
    std::vector<ExtRecord> m_calls;
    CEs1AnalysisState m_es1;
    CEs2AnalysisState m_es2;
};

// ---- recorded on ES1 ----

TEST_F(ExtHooks, PaletteSelectionCountsTheMatricesInUse)
{
    EXPECT_TRUE(Es1(4011, Fields().U32(kTypeGLuint, 5)));
    EXPECT_TRUE(Es1(4011, Fields().U32(kTypeGLuint, 2)));
    EXPECT_EQ(6u, m_es1.paletteMatrixMax);
    EXPECT_EQ(2u, m_es1.currentPaletteMatrix);

    CEs1AnalysisState fresh;
    m_es1 = fresh;
    EXPECT_TRUE(Es1(4011, Fields().U32(kTypeGLuint, 0)));
    EXPECT_EQ(1u, m_es1.paletteMatrixMax);
    EXPECT_EQ(0u, m_es1.currentPaletteMatrix);
}

TEST_F(ExtHooks, VertexArrayBindingAndItsClientArrays)
{
    EXPECT_TRUE(Es1(4007, Fields().U32(kTypeGLuint, 3)));
    EXPECT_EQ(3u, m_es1.boundVertexArray);

    // Buffer 7 bound to GL_ARRAY_BUFFER when the pointers are given.
    m_es1.arrayBuffer = 7;
    const CEs1ClientStateRecord before;
    EXPECT_TRUE(Es1(4013, Fields().I32(kTypeGLint, 4).U32(kTypeGLenum, 0x1401).I32(kTypeGLsizei, 4).Pointer(0x40)));
    m_es1.arrayBuffer = 0;
    EXPECT_TRUE(Es1(4014, Fields().I32(kTypeGLint, 3).U32(kTypeGLenum, 0x1406).I32(kTypeGLsizei, 12).Pointer(0x80)));
    const CEs1ClientStateRecord* record = m_es1.clientStates.Find(3);
    ASSERT_NE(nullptr, record);
    const CEs1ClientArrayRecord& index = record->arrays[CEs1ClientStateRecord::kMatrixIndex];
    EXPECT_EQ(7u, index.buffer);
    EXPECT_EQ(4u, index.size);
    EXPECT_EQ(0x1401u, index.type);
    EXPECT_EQ(4u, index.stride);
    EXPECT_EQ(0x40u, index.pointer);
    const CEs1ClientArrayRecord& weight = record->arrays[CEs1ClientStateRecord::kWeight];
    EXPECT_EQ(0u, weight.buffer);
    EXPECT_EQ(3u, weight.size);
    EXPECT_EQ(0x1406u, weight.type);
    EXPECT_EQ(12u, weight.stride);
    EXPECT_EQ(0x80u, weight.pointer);
    // The other arrays of the record are untouched.
    EXPECT_EQ(before.arrays[CEs1ClientStateRecord::kVertex].size, record->arrays[CEs1ClientStateRecord::kVertex].size);
    EXPECT_EQ(nullptr, m_es1.clientStates.Find(7));
}

TEST_F(ExtHooks, Es1RenderbufferRecords)
{
    // Binding 0 creates no record.
    EXPECT_TRUE(Es1(4016, Bind(kRenderbuffer, 0)));
    EXPECT_EQ(0u, m_es1.boundRenderbuffer);
    EXPECT_EQ(0, m_es1.renderbuffers.GetCount());

    EXPECT_TRUE(Es1(4018, Names(2, {3, 4})));
    EXPECT_TRUE(Es1(4016, Bind(kRenderbuffer, 3)));
    EXPECT_TRUE(Es1(4019, Storage(0x8D48, 64, 32)));
    const CEs1RenderbufferRecord* rb = m_es1.renderbuffers.Find(3);
    ASSERT_NE(nullptr, rb);
    EXPECT_EQ(3u, rb->name);
    EXPECT_EQ(1u, rb->bound);
    EXPECT_EQ(64u, rb->width);
    EXPECT_EQ(32u, rb->height);
    EXPECT_EQ(0x8D48u, rb->internalformat);

    // Generated again: the name loses its binding flag and storage.
    EXPECT_TRUE(Es1(4018, Names(2, {3, 4})));
    rb = m_es1.renderbuffers.Find(3);
    ASSERT_NE(nullptr, rb);
    EXPECT_EQ(3u, rb->name);
    EXPECT_EQ(0u, rb->bound);
    EXPECT_EQ(0u, rb->width);
    EXPECT_EQ(0u, rb->height);
    EXPECT_EQ(0u, rb->internalformat);
    ASSERT_NE(nullptr, m_es1.renderbuffers.Find(4));

    // n above the array's items reads no further than the array; n = 1 takes one.
    EXPECT_TRUE(Es1(4018, Names(5, {8})));
    EXPECT_TRUE(Es1(4018, Names(1, {9, 10})));
    EXPECT_NE(nullptr, m_es1.renderbuffers.Find(8));
    EXPECT_NE(nullptr, m_es1.renderbuffers.Find(9));
    EXPECT_EQ(nullptr, m_es1.renderbuffers.Find(10));

    // Deleting the bound one unbinds it; every item of the array counts.
    EXPECT_TRUE(Es1(4017, Names(1, {3, 4, 77})));
    EXPECT_EQ(0u, m_es1.boundRenderbuffer);
    EXPECT_EQ(nullptr, m_es1.renderbuffers.Find(3));
    EXPECT_EQ(nullptr, m_es1.renderbuffers.Find(4));
    EXPECT_EQ(2, m_es1.renderbuffers.GetCount());

    // Storage with nothing bound goes to the record of 0.
    EXPECT_TRUE(Es1(4019, Storage(0x81A5, 16, 16)));
    ASSERT_NE(nullptr, m_es1.renderbuffers.Find(0));
    EXPECT_EQ(16u, m_es1.renderbuffers.Find(0)->width);
}

TEST_F(ExtHooks, Es1FramebufferRecords)
{
    // Bound before it was generated: a record with name 0, bound.
    EXPECT_TRUE(Es1(4022, Bind(kFramebuffer, 5)));
    const CEs1FramebufferRecord* fb = m_es1.framebuffers.Find(5);
    ASSERT_NE(nullptr, fb);
    EXPECT_EQ(0u, fb->name);
    EXPECT_EQ(1u, fb->bound);

    struct Case { u32 attachment; CEs1AttachmentRecord CEs1FramebufferRecord::*chosen; };
    const Case cases[] = {
        {kColor0, &CEs1FramebufferRecord::colorAttachment},
        {kColor0 + 1, &CEs1FramebufferRecord::colorAttachment},
        {kDepthStencil, &CEs1FramebufferRecord::colorAttachment},
        {kDepth, &CEs1FramebufferRecord::depthAttachment},
        {kStencil, &CEs1FramebufferRecord::stencilAttachment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attachment);
        EXPECT_TRUE(Es1(4026, Texture2D(kFramebuffer, c.attachment, kTexture2D, 9, 2)));
        CEs1AttachmentRecord a = m_es1.framebuffers.Find(5)->*c.chosen;
        EXPECT_EQ(kTexture, a.objectType);
        EXPECT_EQ(9u, a.object);
        EXPECT_EQ(2u, a.level);
        // A renderbuffer in the same place keeps the level.
        EXPECT_TRUE(Es1(4027, AttachRenderbuffer(kFramebuffer, c.attachment, 4)));
        a = m_es1.framebuffers.Find(5)->*c.chosen;
        EXPECT_EQ(kRenderbuffer, a.objectType);
        EXPECT_EQ(4u, a.object);
        EXPECT_EQ(2u, a.level);
    }

    // Another target: false, no record created.
    EXPECT_TRUE(Es1(4022, Bind(kFramebuffer, 6)));
    m_es1.framebuffers.Erase(6);
    EXPECT_FALSE(Es1(4026, Texture2D(kRenderbuffer, kColor0, kTexture2D, 9, 0)));
    EXPECT_FALSE(Es1(4027, AttachRenderbuffer(kRenderbuffer, kColor0, 4)));
    EXPECT_EQ(nullptr, m_es1.framebuffers.Find(6));

    // Generated: fresh records; deleting the bound one unbinds it, a name never
    // generated changes nothing.
    EXPECT_TRUE(Es1(4024, Names(1, {5})));
    fb = m_es1.framebuffers.Find(5);
    ASSERT_NE(nullptr, fb);
    EXPECT_EQ(5u, fb->name);
    EXPECT_EQ(0u, fb->bound);
    EXPECT_EQ(0u, fb->colorAttachment.object);
    EXPECT_TRUE(Es1(4022, Bind(kFramebuffer, 5)));
    EXPECT_TRUE(Es1(4023, Names(2, {5, 123})));
    EXPECT_EQ(0u, m_es1.boundFramebuffer);
    EXPECT_EQ(nullptr, m_es1.framebuffers.Find(5));
    EXPECT_EQ(0, m_es1.framebuffers.GetCount());
}

// The ES1 hooks leave the ES2 state alone and the other way round.
TEST_F(ExtHooks, EachHookKeepsToItsState)
{
    EXPECT_FALSE(Es1(4089, Fields().U32(kTypeGLenum, kRenderbuffer).I32(kTypeGLsizei, 4).U32(kTypeGLenum, 0x8058)
                               .I32(kTypeGLsizei, 8).I32(kTypeGLsizei, 8)));
    EXPECT_EQ(0, m_es1.renderbuffers.GetCount());

    EXPECT_FALSE(Es2(4011, Fields().U32(kTypeGLuint, 5)));
    EXPECT_FALSE(Es2(4022, Bind(kFramebuffer, 5)));
    EXPECT_EQ(0, m_es2.framebuffers.GetCount());
    EXPECT_EQ(0u, m_es2.boundFramebuffer);
}

// ---- recorded on ES2 ----

TEST_F(ExtHooks, MapAndUnmapTheBoundBuffer)
{
    // GL_ARRAY_BUFFER: the context's binding, 0 at the start.
    EXPECT_TRUE(Es2(4004, Fields().Pointer(0x5000).U32(kTypeGLenum, 0x8892).U32(kTypeGLenum, 0x88B9)));
    ASSERT_NE(nullptr, m_es2.buffers.Find(0));
    EXPECT_EQ(1u, m_es2.buffers.Find(0)->mapped);

    const u8 old[4] = {1, 2, 3, 4};
    *m_es2.buffers.GetOrInsert(6) = CBufferRecord(6, 0x8893, old, 4, 0x88E4, true, 4);
    m_es2.vertexArrays.GetOrInsert(0)->elementArrayBuffer = 6;
    EXPECT_TRUE(Es2(4004, Fields().Pointer(0x5000).U32(kTypeGLenum, 0x8893).U32(kTypeGLenum, 0x88B9)));
    EXPECT_EQ(1u, m_es2.buffers.Find(6)->mapped);

    // The unmapped data replaces the buffer from its start; a larger block
    // gives the buffer its size.
    const std::vector<u8> data = {9, 8, 7, 6, 5, 4};
    EXPECT_TRUE(Es2(4005, Fields().U32(kTypeGLboolean, 1).U32(kTypeGLenum, 0x8893).Block(0x3000, data)));
    const CBufferRecord* buffer = m_es2.buffers.Find(6);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(0u, buffer->mapped);
    ASSERT_EQ(6u, buffer->GetUsableSize());
    EXPECT_EQ(data, std::vector<u8>(buffer->data, buffer->data + 6));
    // The recorded bytes of the earlier record were not written.
    EXPECT_EQ(1, old[0]);

    // An enum that names no buffer target: false. (The ES3 targets, such as
    // GL_UNIFORM_BUFFER, have bindings of their own.)
    EXPECT_FALSE(Es2(4004, Fields().Pointer(0x5000).U32(kTypeGLenum, 0x0DE1).U32(kTypeGLenum, 0x88B9)));
    EXPECT_FALSE(Es2(4005, Fields().U32(kTypeGLboolean, 1).U32(kTypeGLenum, 0x0DE1).Block(0x3000, data)));
}

TEST_F(ExtHooks, Es2TextureAttachments)
{
    m_es2.boundFramebuffer = 3;
    // The OES attachment is a plain one: samples 0.
    m_es2.framebuffers.GetOrInsert(3)->samples = 4;
    EXPECT_TRUE(Es2(4026, Texture2D(kFramebuffer, kColor0 + 3, kTexture2D, 9, 1)));
    CEs2FramebufferRecord* fb = m_es2.framebuffers.Find(3);
    ASSERT_NE(nullptr, fb);
    EXPECT_EQ(0u, fb->samples);
    ASSERT_EQ(4, fb->GetColorAttachmentCount());
    EXPECT_EQ(kTexture, fb->colors[3].objectType);
    EXPECT_EQ(9u, fb->colors[3].object);
    EXPECT_EQ(1u, fb->colors[3].level);

    // The multisampled one keeps the recorded sample count.
    EXPECT_TRUE(Es2(4090, Texture2D(kFramebuffer, kColor0 + 2, kTexture2D, 9, 0).I32(kTypeGLsizei, 4)));
    EXPECT_EQ(4u, fb->samples);
    ASSERT_EQ(4, fb->GetColorAttachmentCount());
    EXPECT_EQ(kTexture, fb->colors[2].objectType);
    EXPECT_EQ(9u, fb->colors[2].object);
    EXPECT_EQ(0u, fb->colors[2].level);

    EXPECT_TRUE(Es2(4090, Texture2D(kFramebuffer, kDepth, kTexture2D, 11, 0).I32(kTypeGLsizei, 2)));
    EXPECT_EQ(11u, fb->GetDepthAttachment()->object);
    EXPECT_TRUE(Es2(4026, Texture2D(kFramebuffer, kStencil, kCubeFaceX, 12, 0)));
    EXPECT_EQ(12u, fb->GetStencilAttachment()->object);
    EXPECT_EQ(kCubeFaceX, fb->GetStencilAttachment()->textarget);

    // The depth-stencil point (and any unnamed one) is refused after the
    // sample count was set.
    EXPECT_FALSE(Es2(4090, Texture2D(kFramebuffer, kDepthStencil, kTexture2D, 9, 0).I32(kTypeGLsizei, 8)));
    EXPECT_EQ(8u, fb->samples);
    EXPECT_FALSE(Es2(4026, Texture2D(kFramebuffer, kColor0 + 16, kTexture2D, 9, 0)));
    EXPECT_EQ(0u, fb->samples);
    EXPECT_EQ(4, fb->GetColorAttachmentCount());

    // Another target: false, no record created.
    m_es2.boundFramebuffer = 8;
    EXPECT_FALSE(Es2(4090, Texture2D(kRenderbuffer, kColor0, kTexture2D, 9, 0).I32(kTypeGLsizei, 4)));
    EXPECT_FALSE(Es2(4026, Texture2D(kRenderbuffer, kColor0, kTexture2D, 9, 0)));
    EXPECT_EQ(nullptr, m_es2.framebuffers.Find(8));
}

TEST_F(ExtHooks, Es2RenderbufferAttachments)
{
    m_es2.boundFramebuffer = 3;
    for (u32 attachment : {kColor0 + 1, kDepth, kStencil, kDepthStencil}) {
        SCOPED_TRACE(attachment);
        EXPECT_TRUE(Es2(4027, AttachRenderbuffer(kFramebuffer, attachment, 4)));
    }
    CEs2FramebufferRecord* fb = m_es2.framebuffers.Find(3);
    ASSERT_NE(nullptr, fb);
    ASSERT_EQ(2, fb->GetColorAttachmentCount());
    EXPECT_EQ(kRenderbuffer, fb->colors[1].objectType);
    EXPECT_EQ(4u, fb->colors[1].object);
    EXPECT_EQ(4u, fb->GetDepthAttachment()->object);
    EXPECT_EQ(4u, fb->GetStencilAttachment()->object);
    EXPECT_EQ(kRenderbuffer, fb->GetDepthStencilAttachment()->objectType);

    // An unnamed point or another target creates no record.
    m_es2.boundFramebuffer = 8;
    EXPECT_FALSE(Es2(4027, AttachRenderbuffer(kFramebuffer, 0x1234, 4)));
    EXPECT_FALSE(Es2(4027, AttachRenderbuffer(kRenderbuffer, kColor0, 4)));
    EXPECT_EQ(nullptr, m_es2.framebuffers.Find(8));
}

TEST_F(ExtHooks, MultisampledRenderbufferStorage)
{
    // The recorded sample count, into the bound renderbuffer's record.
    m_es2.boundRenderbuffer = 7;
    EXPECT_TRUE(Es2(4089, Fields().U32(kTypeGLenum, kRenderbuffer).I32(kTypeGLsizei, 16).U32(kTypeGLenum, 0x8058)
                              .I32(kTypeGLsizei, 640).I32(kTypeGLsizei, 480)));
    const CEs2RenderbufferRecord* rb = m_es2.renderbuffers.Find(7);
    ASSERT_NE(nullptr, rb);
    EXPECT_EQ(640u, rb->width);
    EXPECT_EQ(480u, rb->height);
    EXPECT_EQ(0x8058u, rb->internalformat);
    EXPECT_EQ(16u, rb->samples);

    // Nothing bound: the record of 0.
    m_es2.boundRenderbuffer = 0;
    EXPECT_TRUE(Es2(4089, Fields().U32(kTypeGLenum, kRenderbuffer).I32(kTypeGLsizei, 2).U32(kTypeGLenum, 0x81A5)
                              .I32(kTypeGLsizei, 8).I32(kTypeGLsizei, 4)));
    ASSERT_NE(nullptr, m_es2.renderbuffers.Find(0));
    EXPECT_EQ(2u, m_es2.renderbuffers.Find(0)->samples);
}

} // namespace
