// The ES1 recorded-to-live name maps: the miss value of each kind, what a
// reset forgets and keeps, and the once-per-reset extension loading.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "gl/Es1Host.h"
#include "gl/Es1ObjectMaps.h"
#include "gl/ExtLoader.h"
#include "gles1/Es1TestDriver.h"

namespace {

class Es1ObjectMaps : public testing::Test
{
protected:
    void SetUp() override
    {
        UseFakeHostLibraries();
        CEs1ObjectMaps::Reset();
    }
    void TearDown() override { CEs1ObjectMaps::Reset(); }
};

TEST_F(Es1ObjectMaps, UnmappedNamesGiveTheMissValueOfTheirKind)
{
    EXPECT_EQ(0xFFFFFFFFu, CEs1ObjectMaps::GetBuffer(7));
    EXPECT_EQ(0xFFFFFFFFu, CEs1ObjectMaps::GetFramebuffer(7));
    EXPECT_EQ(0xFFFFFFFFu, CEs1ObjectMaps::GetRenderbuffer(7));
    EXPECT_EQ(0u, CEs1ObjectMaps::GetTexture(7));
    // The vertex-array getter enters the name with live 0.
    const i32 arrays = CEs1ObjectMaps::GetCount(kEs1VertexArrays);
    EXPECT_EQ(0u, CEs1ObjectMaps::GetVertexArray(7));
    EXPECT_EQ(arrays + 1, CEs1ObjectMaps::GetCount(kEs1VertexArrays));
    // Buffer 0 is live 0 after any reset.
    EXPECT_EQ(0u, CEs1ObjectMaps::GetBuffer(0));
    EXPECT_EQ(0u, CEs1ObjectMaps::GetTexture(0));

    CEs1ObjectMaps::SetBuffer(7, 21);
    CEs1ObjectMaps::SetBuffer(7, 22);  // overwrites
    CEs1ObjectMaps::SetVertexArray(7, 5);
    EXPECT_EQ(22u, CEs1ObjectMaps::GetBuffer(7));
    EXPECT_EQ(5u, CEs1ObjectMaps::GetVertexArray(7));
    CEs1ObjectMaps::RemoveBuffer(7);
    CEs1ObjectMaps::RemoveVertexArray(7);
    EXPECT_EQ(0xFFFFFFFFu, CEs1ObjectMaps::GetBuffer(7));
    EXPECT_EQ(0u, CEs1ObjectMaps::GetVertexArray(7));
}

TEST_F(Es1ObjectMaps, ResetForgetsBuffersTexturesAndArraysButKeepsFramebufferObjects)
{
    CEs1ObjectMaps::SetTexture(3, 12);
    CEs1ObjectMaps::SetBuffer(4, 9);
    CEs1ObjectMaps::SetBuffer(0, 5);
    CEs1ObjectMaps::SetVertexArray(2, 8);
    CEs1ObjectMaps::SetFramebuffer(6, 30);
    CEs1ObjectMaps::SetRenderbuffer(6, 31);
    const i32 textures = CEs1ObjectMaps::GetCount(kEs1Textures);
    CEs1ObjectMaps::RemoveTexture(99);  // not mapped: nothing changes
    EXPECT_EQ(textures, CEs1ObjectMaps::GetCount(kEs1Textures));
    CEs1ObjectMaps::ViewportChanged() = 1;

    CEs1ObjectMaps::Reset();
    EXPECT_EQ(0u, CEs1ObjectMaps::GetTexture(3));
    EXPECT_EQ(0xFFFFFFFFu, CEs1ObjectMaps::GetBuffer(4));
    EXPECT_EQ(0u, CEs1ObjectMaps::GetBuffer(0));
    EXPECT_EQ(1, CEs1ObjectMaps::GetCount(kEs1Buffers));
    EXPECT_EQ(0, CEs1ObjectMaps::GetCount(kEs1Textures));
    EXPECT_EQ(0, CEs1ObjectMaps::GetCount(kEs1VertexArrays));
    EXPECT_EQ(30u, CEs1ObjectMaps::GetFramebuffer(6));
    EXPECT_EQ(31u, CEs1ObjectMaps::GetRenderbuffer(6));
    EXPECT_EQ(1, CEs1ObjectMaps::ViewportChanged());  // the next draw consumes it, not the reset
    CEs1ObjectMaps::ViewportChanged() = 0;

    // A new handle maps name 0 of buffers and framebuffer objects to 0 and leaves the rest.
    CEs1ObjectMaps::SetBuffer(0, 5);
    CEs1ObjectMaps::SetFramebuffer(0, 40);
    CEs1ObjectMaps::SetBuffer(8, 2);
    CEs1ObjectMaps maps;
    (void)maps;
    EXPECT_EQ(0u, CEs1ObjectMaps::GetBuffer(0));
    EXPECT_EQ(0u, CEs1ObjectMaps::GetFramebuffer(0));
    EXPECT_EQ(0u, CEs1ObjectMaps::GetRenderbuffer(0));
    EXPECT_EQ(2u, CEs1ObjectMaps::GetBuffer(8));
    EXPECT_EQ(30u, CEs1ObjectMaps::GetFramebuffer(6));
}

}  // namespace
