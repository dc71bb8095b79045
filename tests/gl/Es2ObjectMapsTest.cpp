// The ES2/ES3 object-name maps: miss values, seeds and capacity across Reset,
// locations keyed by the live program, and the program and shader lifecycles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gl/Es2ObjectMaps.h"

namespace {

// The maps are static, so each test resets them before and after itself. Attribute locations and
// table capacities outlive a reset: a new test should not expect a miss for an attribute of a live
// program that another test has filled, such as 50 or 201.
class Es2ObjectMaps : public testing::Test
{
protected:
    void SetUp() override { CEs2ObjectMaps::Reset(); }
    void TearDown() override { CEs2ObjectMaps::Reset(); }
};

// The OpenGL values of GL_VERTEX_SHADER and GL_FRAGMENT_SHADER. The type stored with a shader
// decides which of a program's two shader fields an attach or detach changes.
const u32 kVertex = 0x8B31;
const u32 kFragment = 0x8B30;

// One row per table that maps a name to a 32-bit live name, so that the same checks can run over
// all of them.
struct SNameKind
{
    const char* name;
    EEs2Table table;
    std::function<void(u32, u32)> set;
    std::function<u32(u32)> get;
    std::function<void(u32)> remove;  // empty: no Remove member
    // What get returns for an unknown name: 0 for textures and samplers, all bits set for the
    // other kinds.
    u32 miss;
};

// The order matters to the reset test, which pairs its expected capacities with these rows by
// index and takes index 0 to be the textures.
std::vector<SNameKind> NameKinds()
{
    typedef CEs2ObjectMaps M;
    return {
        {"texture", kEs2Textures, M::SetTexture, M::GetTexture, M::RemoveTexture, 0},
        {"sampler", kEs2Samplers, M::SetSampler, M::GetSampler, nullptr, 0},
        {"renderbuffer", kEs2Renderbuffers, M::SetRenderbuffer, M::GetRenderbuffer, M::RemoveRenderbuffer,
         0xFFFFFFFFu},
        {"framebuffer", kEs2Framebuffers, M::SetFramebuffer, M::GetFramebuffer, M::RemoveFramebuffer, 0xFFFFFFFFu},
        {"vertex array", kEs2VertexArrays, M::SetVertexArray, M::GetVertexArray, M::RemoveVertexArray, 0xFFFFFFFFu},
        {"buffer", kEs2Buffers, M::SetBuffer, M::GetBuffer, M::RemoveBuffer, 0xFFFFFFFFu},
    };
}

TEST_F(Es2ObjectMaps, NamesMapOverwriteAndMissWithoutInserting)
{
    for (const SNameKind& k : NameKinds()) {
        SCOPED_TRACE(k.name);
        // A freshly reset table already holds one entry, the seed for name 0.
        EXPECT_EQ(1, CEs2ObjectMaps::GetCount(k.table));
        EXPECT_EQ(k.miss, k.get(7));
        // Still 1 after the miss: a lookup must not add the name it failed to find.
        EXPECT_EQ(1, CEs2ObjectMaps::GetCount(k.table));
        k.set(7, 70);
        k.set(7, 71);
        EXPECT_EQ(71u, k.get(7));
        // The seed plus name 7; the second set replaced 70 with 71 instead of adding an entry.
        EXPECT_EQ(2, CEs2ObjectMaps::GetCount(k.table));
        // The sampler row has an empty function here, and calling it would throw
        // std::bad_function_call.
        if (k.remove) {
            k.remove(7);
            // Name 8 was never set. The count of 1 below shows that removing it took nothing else
            // along, the seed included.
            k.remove(8);
            EXPECT_EQ(k.miss, k.get(7));
            EXPECT_EQ(1, CEs2ObjectMaps::GetCount(k.table));
        }
    }
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetShader(7));
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetProgram(7));
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetSync(7));
    EXPECT_EQ(-1, CEs2ObjectMaps::GetUniformLocation(7));
    EXPECT_EQ(-1, CEs2ObjectMaps::GetAttribLocation(7));
    // Shaders have no seed for name 0, while programs and syncs do.
    EXPECT_EQ(0, CEs2ObjectMaps::GetCount(kEs2Shaders));
    EXPECT_EQ(1, CEs2ObjectMaps::GetCount(kEs2Programs));
    EXPECT_EQ(1, CEs2ObjectMaps::GetCount(kEs2Syncs));
    // The uniform lookup above missed without creating a location table for the current program.
    EXPECT_EQ(0, CEs2ObjectMaps::GetCount(kEs2UniformLocations));
}

TEST_F(Es2ObjectMaps, SyncObjectsKeepTheWholeLivePointer)
{
    // Wider than 32 bits on purpose: a table that kept only the low word would give back
    // 0x345678AB. This needs a 64-bit pointer type.
    GLsync live = reinterpret_cast<GLsync>(static_cast<uintptr_t>(0x7F12345678ABull));
    CEs2ObjectMaps::SetSync(0x10, live);
    EXPECT_EQ(live, CEs2ObjectMaps::GetSync(0x10));
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetSync(0x11));
}

TEST_F(Es2ObjectMaps, ResetForgetsAllButAttributeLocationsAndSeedsNameZero)
{
    // The tables are process-wide: an earlier test of this process may have grown them.
    auto grown = [](EEs2Table t) {
        const i32 start = CEs2ObjectMaps::GetCapacity(t);
        // Twelve entries, the seed and names 1 to 11, do not fit in 10, so a table at its starting
        // size doubles to 20. One that an earlier test has grown keeps its size.
        return start == 10 ? 20 : start;
    };
    // Has to be worked out before the tables are filled, as the prediction depends on the capacity
    // they start from.
    std::vector<i32> wanted;
    for (const SNameKind& k : NameKinds())
        wanted.push_back(grown(k.table));
    const i32 shaders = CEs2ObjectMaps::GetCapacity(kEs2Shaders);
    for (const SNameKind& k : NameKinds())
        for (u32 name = 1; name <= 11; ++name)
            k.set(name, name + 100);
    // From here on the remaining tables get something to forget, and a current program other than
    // 0 is chosen.
    CEs2ObjectMaps::SetSync(1, reinterpret_cast<GLsync>(uintptr_t(0x99)));
    CEs2ObjectMaps::SetShader(1, 101, 0, 0, kVertex);
    CEs2ObjectMaps::SetProgram(1, 201);
    CEs2ObjectMaps::SetUniformLocation(201, 1, 2);
    CEs2ObjectMaps::SetAttribLocation(201, 3, 4);
    CEs2ObjectMaps::UseProgram(201, 1);
    // The eleventh entry doubled the capacity.
    EXPECT_EQ(12, CEs2ObjectMaps::GetCount(kEs2Textures));
    EXPECT_EQ(wanted[0], CEs2ObjectMaps::GetCapacity(kEs2Textures));
    // A single shader entry is expected to fit without growth.
    EXPECT_EQ(shaders, CEs2ObjectMaps::GetCapacity(kEs2Shaders));

    CEs2ObjectMaps::Reset();

    const std::vector<SNameKind> kinds = NameKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const SNameKind& k = kinds[i];
        SCOPED_TRACE(k.name);
        EXPECT_EQ(1, CEs2ObjectMaps::GetCount(k.table));
        // Reset empties a table but keeps the capacity it has reached.
        EXPECT_EQ(wanted[i], CEs2ObjectMaps::GetCapacity(k.table));
        // For the kinds whose miss value is not 0, this shows that the seed is a stored entry and
        // not merely a miss.
        EXPECT_EQ(0u, k.get(0));
        EXPECT_EQ(k.miss, k.get(1));
    }
    EXPECT_EQ(1, CEs2ObjectMaps::GetCount(kEs2Syncs));
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetSync(1));
    EXPECT_EQ(0, CEs2ObjectMaps::GetCount(kEs2Shaders));
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetShader(1));
    EXPECT_EQ(1, CEs2ObjectMaps::GetCount(kEs2Programs));
    const CEs2ProgramEntry* zero = CEs2ObjectMaps::GetProgram(0);
    ASSERT_NE(nullptr, zero);
    EXPECT_EQ(0, zero->deletePending);
    EXPECT_EQ(0u, zero->liveName);
    EXPECT_EQ(0u, zero->vertexShader);
    EXPECT_EQ(0u, zero->fragmentShader);
    EXPECT_EQ(0u, CEs2ObjectMaps::GetCurrentProgram());
    EXPECT_EQ(0, CEs2ObjectMaps::GetCount(kEs2UniformLocations));
    // Attribute locations survive a reset.
    EXPECT_GE(CEs2ObjectMaps::GetCount(kEs2AttribLocations), 1);
    // Program 1 is gone from the map, yet its live name can still be made current: locations are
    // looked up by live name alone.
    CEs2ObjectMaps::UseProgram(201, 0);
    EXPECT_EQ(4, CEs2ObjectMaps::GetAttribLocation(3));
    // Uniform 1 of live program 201 was set to 2 before the reset, so a miss here means its
    // uniform table was dropped.
    EXPECT_EQ(-1, CEs2ObjectMaps::GetUniformLocation(1));
}

TEST_F(Es2ObjectMaps, LocationsAreKeptPerLiveProgramAndReadForTheCurrentOne)
{
    CEs2ObjectMaps::SetProgram(5, 50);
    CEs2ObjectMaps::SetProgram(6, 60);
    CEs2ObjectMaps::SetUniformLocation(50, 3, 30);
    CEs2ObjectMaps::SetUniformLocation(60, 3, 31);
    CEs2ObjectMaps::SetAttribLocation(50, 1, 11);

    struct Case
    {
        u32 current;
        i32 uniform3, attrib1;
    };
    // Live program 60 has a uniform but no attribute, hence 31 and -1. The last row uses 5, the
    // name that maps to live 50; since the tables are keyed by live name, it finds nothing.
    for (Case c : {Case{0, -1, -1}, Case{50, 30, 11}, Case{60, 31, -1}, Case{5, -1, -1}}) {
        CEs2ObjectMaps::UseProgram(c.current, 0);
        EXPECT_EQ(c.uniform3, CEs2ObjectMaps::GetUniformLocation(3)) << c.current;
        EXPECT_EQ(c.attrib1, CEs2ObjectMaps::GetAttribLocation(1)) << c.current;
        EXPECT_EQ(-1, CEs2ObjectMaps::GetUniformLocation(4)) << c.current;
    }
    // A table for live program 0 answers while no program is current.
    CEs2ObjectMaps::SetUniformLocation(0, 3, 7);
    CEs2ObjectMaps::UseProgram(0, 0);
    EXPECT_EQ(7, CEs2ObjectMaps::GetUniformLocation(3));

    CEs2ObjectMaps::SetUniformLocation(50, 3, 32);
    // Empties the table of live program 50, including the 32 just written, but keeps the table
    // itself.
    CEs2ObjectMaps::ClearUniformLocations(50);
    CEs2ObjectMaps::ClearUniformLocations(70);  // makes an empty table
    CEs2ObjectMaps::UseProgram(50, 0);
    EXPECT_EQ(-1, CEs2ObjectMaps::GetUniformLocation(3));
    // Clearing the uniforms of a program leaves its attribute locations alone.
    EXPECT_EQ(11, CEs2ObjectMaps::GetAttribLocation(1));
    // The tables of live programs 50, 60, 0 and 70; the cleared ones still count.
    EXPECT_EQ(4, CEs2ObjectMaps::GetCount(kEs2UniformLocations));
}

TEST_F(Es2ObjectMaps, ShaderEntriesAreReplacedWhole)
{
    const CEs2ShaderEntry fresh;
    EXPECT_EQ(0u, fresh.attachCount);
    EXPECT_EQ(0xFFFFFFFFu, fresh.liveName);
    CEs2ObjectMaps::SetShader(3, 30, 0, 0, kVertex);
    CEs2ObjectMaps::SetProgram(1, 10);
    CEs2ObjectMaps::AttachShader(1, 3);
    EXPECT_EQ(1u, CEs2ObjectMaps::GetShader(3)->attachCount);
    // After the live name come the attach count, the delete flag and the type, as the checks below
    // show.
    CEs2ObjectMaps::SetShader(3, 33, 0, 1, kFragment);
    const CEs2ShaderEntry* s = CEs2ObjectMaps::GetShader(3);
    // The count falls back to 0 although program 1 still names shader 3: replacing an entry does
    // not look at the programs that use it.
    EXPECT_EQ(0u, s->attachCount);
    EXPECT_EQ(1, s->deletePending);
    EXPECT_EQ(33u, s->liveName);
    EXPECT_EQ(kFragment, s->type);
    // SetProgram keeps the shaders of an existing entry; a new one starts empty.
    CEs2ObjectMaps::SetProgram(1, 11);
    EXPECT_EQ(3u, CEs2ObjectMaps::GetProgram(1)->vertexShader);
    CEs2ObjectMaps::SetProgram(2, 20);
    const CEs2ProgramEntry* p = CEs2ObjectMaps::GetProgram(2);
    EXPECT_EQ(20u, p->liveName);
    EXPECT_EQ(0, p->deletePending);
    EXPECT_EQ(0u, p->vertexShader);
    EXPECT_EQ(0u, p->fragmentShader);
}

// Starting state for the lifecycle tests: each shader has one attachment, nothing awaits deletion
// and no program is current.
class Es2ProgramLife : public Es2ObjectMaps
{
protected:
    // Program 1 (live 10) with vertex shader 3 and fragment shader 4.
    void SetUp() override
    {
        // Must run first, as the reset would wipe the entries made below. The shaders must exist
        // before they are attached, because attaching an unknown one changes nothing.
        Es2ObjectMaps::SetUp();
        CEs2ObjectMaps::SetProgram(1, 10);
        CEs2ObjectMaps::SetShader(3, 30, 0, 0, kVertex);
        CEs2ObjectMaps::SetShader(4, 40, 0, 0, kFragment);
        CEs2ObjectMaps::AttachShader(1, 3);
        CEs2ObjectMaps::AttachShader(1, 4);
    }
};

TEST_F(Es2ProgramLife, AttachAndDetachFollowTheShaderType)
{
    // This pointer is read again after the detaches, so nothing in between may remove program 1.
    const CEs2ProgramEntry* p = CEs2ObjectMaps::GetProgram(1);
    EXPECT_EQ(3u, p->vertexShader);
    EXPECT_EQ(4u, p->fragmentShader);
    // Detaching the last attachment erases a delete-pending shader and keeps any other.
    CEs2ObjectMaps::GetShader(3)->deletePending = 1;
    CEs2ObjectMaps::DetachShader(1, 3);
    CEs2ObjectMaps::DetachShader(1, 4);
    // Shader 3 went from one attachment to none with its flag set and is erased; shader 4 made the
    // same step without the flag and stays.
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetShader(3));
    ASSERT_NE(nullptr, CEs2ObjectMaps::GetShader(4));
    EXPECT_EQ(0u, CEs2ObjectMaps::GetShader(4)->attachCount);
    EXPECT_EQ(0u, p->vertexShader);
    EXPECT_EQ(0u, p->fragmentShader);
    // A count at 0 stays there.
    CEs2ObjectMaps::DetachShader(1, 4);
    EXPECT_EQ(0u, CEs2ObjectMaps::GetShader(4)->attachCount);
    // Unknown program or shader: nothing to update.
    CEs2ObjectMaps::AttachShader(9, 4);
    CEs2ObjectMaps::AttachShader(1, 9);
    // Neither call counted: an attach needs both the program and the shader to be known.
    EXPECT_EQ(0u, CEs2ObjectMaps::GetShader(4)->attachCount);
}

TEST_F(Es2ProgramLife, DeletingTheCurrentProgramWaitsForTheNextUse)
{
    // UseProgram takes the live name, 10, whereas RemoveProgram below takes the mapped name, 1.
    CEs2ObjectMaps::UseProgram(10, 1);
    CEs2ObjectMaps::GetShader(3)->deletePending = 1;
    CEs2ObjectMaps::RemoveProgram(1);
    ASSERT_NE(nullptr, CEs2ObjectMaps::GetProgram(1));
    EXPECT_EQ(1, CEs2ObjectMaps::GetProgram(1)->deletePending);
    // While the program waits for deletion, its shaders remain attached, so shader 3 is not erased
    // yet.
    EXPECT_EQ(1u, CEs2ObjectMaps::GetShader(3)->attachCount);

    // Using it again keeps it; using another one sweeps it with its pending shader.
    CEs2ObjectMaps::UseProgram(10, 1);
    EXPECT_NE(nullptr, CEs2ObjectMaps::GetProgram(1));
    // With 0 as the second argument nothing is swept, even though program 1 is no longer current.
    // The later call with 1 does the sweep.
    CEs2ObjectMaps::UseProgram(0, 0);
    EXPECT_NE(nullptr, CEs2ObjectMaps::GetProgram(1));
    CEs2ObjectMaps::UseProgram(0, 1);
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetProgram(1));
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetShader(3));
    ASSERT_NE(nullptr, CEs2ObjectMaps::GetShader(4));
    // The sweep detached shader 4 too, but without a pending flag its entry survives.
    EXPECT_EQ(0u, CEs2ObjectMaps::GetShader(4)->attachCount);
}

TEST_F(Es2ProgramLife, ProgramNotCurrentGoesAtOnceAndSharedShadersStay)
{
    CEs2ObjectMaps::SetProgram(2, 20);
    // Shader 3 now has two attachments. Removing program 1 brings it to 1, and removing program 2
    // brings it to 0, where the pending flag takes effect.
    CEs2ObjectMaps::AttachShader(2, 3);
    CEs2ObjectMaps::GetShader(3)->deletePending = 1;
    // No program is current after the fixture's reset, so the entry is erased at once instead of
    // being marked.
    CEs2ObjectMaps::RemoveProgram(1);
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetProgram(1));
    ASSERT_NE(nullptr, CEs2ObjectMaps::GetShader(3));
    EXPECT_EQ(1u, CEs2ObjectMaps::GetShader(3)->attachCount);
    CEs2ObjectMaps::RemoveProgram(2);
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetShader(3));
    CEs2ObjectMaps::RemoveProgram(2);  // gone: nothing happens
    // Only the seed for name 0 is left.
    EXPECT_EQ(1, CEs2ObjectMaps::GetCount(kEs2Programs));
}

TEST_F(Es2ProgramLife, OneSweepRemovesEveryPendingProgram)
{
    for (u32 p = 2; p <= 4; ++p)
        CEs2ObjectMaps::SetProgram(p, p * 10);
    // The flags are set directly because RemoveProgram would erase programs that are not current
    // straight away, leaving nothing to sweep.
    CEs2ObjectMaps::GetProgram(1)->deletePending = 1;
    CEs2ObjectMaps::GetProgram(2)->deletePending = 1;
    CEs2ObjectMaps::GetProgram(4)->deletePending = 1;
    // Live 40 is program 4, so it becomes current and is spared despite its flag. Programs 1 and 2
    // both go in this one call, and 3 was never flagged.
    CEs2ObjectMaps::UseProgram(40, 1);
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetProgram(1));
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetProgram(2));
    EXPECT_NE(nullptr, CEs2ObjectMaps::GetProgram(3));
    EXPECT_NE(nullptr, CEs2ObjectMaps::GetProgram(4));  // current
    EXPECT_NE(nullptr, CEs2ObjectMaps::GetProgram(0));
    EXPECT_EQ(40u, CEs2ObjectMaps::GetCurrentProgram());
}

TEST_F(Es2ObjectMaps, ViewportChangedIsOneSharedByte)
{
    EXPECT_EQ(0, CEs2ObjectMaps::ViewportChanged());
    // ViewportChanged returns a reference, so the flag is written through the call itself.
    CEs2ObjectMaps::ViewportChanged() = 1;
    // An instance holds no flag of its own; it reaches the same static byte.
    CEs2ObjectMaps other;
    EXPECT_EQ(1, other.ViewportChanged());
    CEs2ObjectMaps::ViewportChanged() = 0;
}

}  // namespace
