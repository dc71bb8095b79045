// Calls and call records live in the call arena: objects of every size stay
// apart, freed ones are reused, and the arena empties and fills again. The
// sizes of a call pin the packed layout the model's memory depends on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/TraceModel.h"
#include "gles2/Es2Call.h"
#include "model/CallArena.h"

namespace {

struct SBlock
{
    unsigned char* p;
    size_t size;
    unsigned char fill;
};

void Check(const std::vector<SBlock>& blocks)
{
    for (const SBlock& b : blocks)
        for (size_t i = 0; i < b.size; ++i)
            ASSERT_EQ(b.fill, b.p[i]) << "size " << b.size;
}

TEST(CallArena, ObjectsOfEverySizeStayApartAcrossReuseAndEmptying)
{
    for (int round = 0; round < 2; ++round) {
        std::vector<SBlock> blocks;
        // Enough for several blocks of the arena, sizes on and off its grain,
        // and some beyond what it carves.
        for (size_t i = 0; i < 60000; ++i) {
            const size_t size = 1 + (i * 37) % 700;
            SBlock b = {static_cast<unsigned char*>(CallArenaAllocate(size)), size, static_cast<unsigned char>(i)};
            memset(b.p, b.fill, size);
            blocks.push_back(b);
        }
        Check(blocks);
        // Every other one freed and allocated again at other sizes.
        for (size_t i = 0; i < blocks.size(); i += 2) {
            CallArenaFree(blocks[i].p, blocks[i].size);
            blocks[i].size = 1 + (i * 53) % 300;
            blocks[i].p = static_cast<unsigned char*>(CallArenaAllocate(blocks[i].size));
            memset(blocks[i].p, blocks[i].fill, blocks[i].size);
        }
        Check(blocks);
        // All freed: the arena empties, and the next round starts it again.
        for (const SBlock& b : blocks)
            CallArenaFree(b.p, b.size);
    }
}

// Long texts are carved in powers of two: sizes on and around each class, and
// beyond the largest, stay apart when they are freed and taken again.
TEST(CallArena, LongObjectsStayApartAcrossReuse)
{
    const size_t sizes[] = {513, 1024, 1025, 3790, 4096, 40000, 65536, 65537, 200000};
    for (int round = 0; round < 3; ++round) {
        std::vector<SBlock> blocks;
        for (size_t i = 0; i < 40; ++i) {
            const size_t size = sizes[(i + round) % (sizeof sizes / sizeof sizes[0])];
            SBlock b = {static_cast<unsigned char*>(CallArenaAllocate(size)), size,
                        static_cast<unsigned char>(i + 7 * round)};
            memset(b.p, b.fill, size);
            blocks.push_back(b);
        }
        // A small object among them keeps the arena from emptying between rounds.
        unsigned char* small = static_cast<unsigned char*>(CallArenaAllocate(24));
        memset(small, 0x5C, 24);
        Check(blocks);
        for (const SBlock& b : blocks)
            CallArenaFree(b.p, b.size);
        for (size_t i = 0; i < 24; ++i)
            ASSERT_EQ(0x5C, small[i]);
        CallArenaFree(small, 24);
    }
}

// A streamed trace holds a few objects at a time and frees them all after
// each call: what the arena reuses then never overlaps what it carves, also
// once the first block is full and a second one comes and goes.
TEST(CallArena, EmptiedAfterEveryCallKeepsObjectsApart)
{
    for (size_t call = 0; call < 4000; ++call) {
        std::vector<SBlock> blocks;
        for (size_t k = 0; k < 4; ++k) {
            const size_t size = 1 + (call * 29 + k * 131) % 500;
            SBlock b = {static_cast<unsigned char*>(CallArenaAllocate(size)), size,
                        static_cast<unsigned char>(call + k)};
            memset(b.p, b.fill, size);
            blocks.push_back(b);
        }
        Check(blocks);
        for (const SBlock& b : blocks)
            CallArenaFree(b.p, b.size);
    }
}

// A call of five 32-bit values, as glUniform4f: one vtable pointer, the call
// fields, the recorded error and the values at 12 bytes each.
class CEs2_glFiveValues_v1 : public CEs2Call
{
public:
    explicit CEs2_glFiveValues_v1(CTrace& trace) : CEs2Call(trace) {}
    GX_CALL_IDENTITY("glFiveValues", 2997, "Other")
    TintType<17> m_location;
    TfloatType<22> m_x, m_y, m_z, m_w;
};

TEST(CallArena, CallsAndRecordsArePacked)
{
    EXPECT_EQ(12u, sizeof(TfloatType<22>));
    EXPECT_LE(sizeof(CEs2_glFiveValues_v1), 88u);
    EXPECT_EQ(16u, sizeof(CCallRecord));
}

}  // namespace
