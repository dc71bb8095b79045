// The client vertex blocks at the end of the ES2 draw records: how many are
// read at which widths, what a damaged tail leaves, and what the draws show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Es2CallReading.h"
#include "gles2/Es2Calls.h"
#include "model/CallInfo.h"

namespace {

// A vertex block as written to a record and expected back. The index is stored only in the
// version-14 layouts; the older ones ignore it.
struct Block
{
    i32 index;
    u32 pointer;
    std::vector<u8> bytes;
};

// Fills a buffer with values counting up from the seed, so Bytes(3, 9) is 9, 10, 11. Different
// seeds make swapped or shifted blocks visible. The cast wraps values above 255 back to zero.
std::vector<u8> Bytes(size_t n, u8 seed)
{
    std::vector<u8> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<u8>(seed + i);
    return bytes;
}

// The fixed fields of the draw records at the given table; AppendBlocks adds the tail.
PayloadBuilder DrawArrays(const std::vector<i8>& sizes)
{
    PayloadBuilder p(sizes);
    // Error, mode, first and count, in the order the reader takes them. The distinct values 4, 2
    // and 6 show up any exchange of fields.
    p.U32(kTypeGLenum, 0).U32(kTypeGLenum, 4).I32(kTypeGLint, 2).I32(kTypeGLsizei, 6);
    return p;
}

// Builds the element draw with its index block followed by the offset. The trace must be recorded
// with data and be of version 7 or later for vertex blocks to follow these fields.
PayloadBuilder DrawElements(const std::vector<i8>& sizes, const std::vector<u8>& indices, u32 offset)
{
    PayloadBuilder p(sizes);
    p.U32(kTypeGLenum, 0).U32(kTypeGLenum, 4).I32(kTypeGLsizei, 6).U32(kTypeGLenum, 0x1403);
    // Without indices the block is still written, as a null pointer with no bytes, because the
    // reader expects a block before the offset.
    p.Block(indices.empty() ? 0 : 0x2000, indices).Pointer(offset);
    return p;
}

// Each block is a pointer, a size and the bytes. In the version-14 layouts its index comes first,
// so the flag has to agree with the version of the trace.
void AppendBlocks(PayloadBuilder& p, const std::vector<Block>& blocks, bool withIndices)
{
    for (const Block& b : blocks) {
        if (withIndices)
            p.I32(kTypeGLint, b.index);
        p.Block(b.pointer, b.bytes);
    }
}

// Compares the two parallel vectors of a draw with the blocks written. It is a template because
// each layout is a class of its own with the same two members. The sizes are asserted before the
// loop, which indexes both vectors by the same position.
template <typename Draw>
void ExpectBlocks(Draw* draw, const std::vector<Block>& blocks, bool withIndices)
{
    const auto& data = draw->m_vertexData.GetVector();
    const auto& index = draw->m_vertexDataIndex.GetVector();
    ASSERT_EQ(blocks.size(), data.size());
    ASSERT_EQ(blocks.size(), index.size());
    for (size_t k = 0; k < blocks.size(); ++k) {
        ASSERT_NE(nullptr, data[k]);
        // Layouts without recorded indices still fill the index vector, with -1 for each block, so
        // both vectors keep the same length.
        EXPECT_EQ(withIndices ? blocks[k].index : -1, index[k]) << "block " << k;
        EXPECT_EQ(blocks[k].pointer, data[k]->m_pointer.GetValue()) << "block " << k;
        ASSERT_EQ(blocks[k].bytes.size(), data[k]->GetSize()) << "block " << k;
        // An empty block has been checked by its size already, so its data pointer is not used.
        if (!blocks[k].bytes.empty()) {
            EXPECT_EQ(blocks[k].bytes, std::vector<u8>(data[k]->GetData(), data[k]->GetData() + data[k]->GetSize()));
        }
    }
}

// A version-14 glDrawArrays of two blocks of 48 and 32 bytes: 104 bytes after
// "count", bytes left 104 -> 44 -> 0.
TEST(Es2DrawBlocks, TwoBlocksFillTheRecord)
{
    const std::vector<i8> sizes = DefaultTypeSizes();
    const std::vector<Block> blocks = {{0, 0x1000, Bytes(48, 1)}, {3, 0x2000, Bytes(32, 9)}};
    PayloadBuilder p = DrawArrays(sizes);
    // The size before the tail is kept so that the tail can be measured by itself.
    const size_t fixed = p.Size();
    AppendBlocks(p, blocks, true);
    // Each block has a head of 12 bytes: index, pointer and size at 4 bytes each. That gives 12 +
    // 48 = 60 and 12 + 32 = 44, together 104.
    ASSERT_EQ(104u, p.Size() - fixed);

    TraceWriter w(14);
    w.Header().typeSizes = sizes;
    w.Call(2041, p);
    Es2RecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());
    std::unique_ptr<CApiCall> call = reader.Read(0);
    // The cast checks that version 14 picked the class with indices and gives access to its
    // members.
    auto* draw = dynamic_cast<CEs2_glDrawArrays_v14*>(call.get());
    ASSERT_NE(nullptr, draw);
    EXPECT_EQ(4u, draw->m_mode.GetValue());
    EXPECT_EQ(2, draw->m_first.GetValue());
    EXPECT_EQ(6, draw->m_count.GetValue());
    ExpectBlocks(draw, blocks, true);
    EXPECT_EQ(0, reader.Unread());
}

// The layouts by version, each with three blocks: without indices every index is -1.
TEST(Es2DrawBlocks, EveryLayoutReadsItsBlocks)
{
    const std::vector<i8> sizes = DefaultTypeSizes();
    // The middle block has an address but no bytes. It must be kept as a block of size zero and
    // must not end the reading of the tail. The indices 5, 1, 2 are out of order, so a reader that
    // sorted them or used the position would fail.
    const std::vector<Block> blocks = {{5, 0x1000, Bytes(12, 1)}, {1, 0x1100, Bytes(0, 0)}, {2, 0x1200, Bytes(7, 3)}};
    struct Case { u16 id; u32 version; bool withIndices; };
    for (const Case& c : {Case{2041, 13, false}, Case{2041, 14, true}, Case{2042, 7, false}, Case{2042, 14, true}}) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " version " + std::to_string(c.version));
        // Twelve index bytes fit the count of 6 at two bytes each for type 0x1403,
        // GL_UNSIGNED_SHORT.
        PayloadBuilder p = c.id == 2041 ? DrawArrays(sizes) : DrawElements(sizes, Bytes(12, 40), 0);
        AppendBlocks(p, blocks, c.withIndices);
        TraceWriter w(c.version);
        w.Header().typeSizes = sizes;
        w.Call(c.id, p);
        Es2RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        ASSERT_NE(nullptr, call);
        // Each ID and version pair leads to a different class, so the cast target has to follow
        // the same choice as the factory.
        if (c.id == 2041 && !c.withIndices)
            ExpectBlocks(dynamic_cast<CEs2_glDrawArrays_v1*>(call.get()), blocks, false);
        else if (c.id == 2041)
            ExpectBlocks(dynamic_cast<CEs2_glDrawArrays_v14*>(call.get()), blocks, true);
        else if (!c.withIndices)
            ExpectBlocks(dynamic_cast<CEs2_glDrawElements_v7*>(call.get()), blocks, false);
        else
            ExpectBlocks(dynamic_cast<CEs2_glDrawElements_v14*>(call.get()), blocks, true);
        EXPECT_EQ(0, reader.Unread());
    }
}

// Recorded widths of GLint and of the pointer other than 4 bytes: 0 reads as 4,
// negative as its absolute value, in the index field too.
TEST(Es2DrawBlocks, AnyRecordedWidthOfTheIndexAndPointer)
{
    // The indices and the pointers are small enough for the narrowest widths below, so the
    // expected values stay the same in every case.
    const std::vector<Block> blocks = {{7, 0x1000, Bytes(10, 1)}, {2, 0x2000, Bytes(5, 2)}};
    struct Case { i8 intWidth; i8 pointerWidth; };
    // The cases vary the GLint width alone, then the pointer width alone, and last both together.
    // The GLint width also applies to the "first" field, so a wrong reading shifts the fixed
    // fields before it reaches the blocks.
    for (const Case& c : {Case{0, 4}, Case{2, 4}, Case{-2, 4}, Case{-4, 0}, Case{-4, 8}, Case{-4, -8}, Case{2, 8}}) {
        SCOPED_TRACE("GLint width " + std::to_string(c.intWidth) + ", pointer width " + std::to_string(c.pointerWidth));
        std::vector<i8> sizes = DefaultTypeSizes();
        sizes[kTypeGLint] = c.intWidth;
        sizes[kTypePointer] = c.pointerWidth;
        PayloadBuilder p = DrawArrays(sizes);
        AppendBlocks(p, blocks, true);
        // A second record checks that the first ended where it should.
        PayloadBuilder next(sizes);
        next.U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x0B71);
        TraceWriter w(14);
        w.Header().typeSizes = sizes;
        w.Call(2041, p).Call(2043, next);
        Es2RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        ExpectBlocks(dynamic_cast<CEs2_glDrawArrays_v14*>(call.get()), blocks, true);
        // Zero unread bytes show that the reader used the same widths as the writer. A width that
        // is off by two bytes per field would leave a remainder or break a block.
        EXPECT_EQ(0, reader.Unread());
        std::unique_ptr<CApiCall> enable = reader.Read(1);
        ASSERT_NE(nullptr, dynamic_cast<CEs2_glEnable_v1*>(enable.get()));
        EXPECT_EQ(0x0B71u, static_cast<CEs2_glEnable_v1*>(enable.get())->m_cap.GetValue());
    }
}

// Damaged tails: what fits is kept, nothing beyond the record is read, and the
// next record still loads.
TEST(Es2DrawBlocks, ADamagedTailKeepsTheBlocksBeforeIt)
{
    // In every case the first block is whole and has to survive, whatever follows it.
    const std::vector<i8> sizes = DefaultTypeSizes();
    const Block first = {1, 0x1000, Bytes(16, 1)};
    struct Case
    {
        const char* what;
        std::vector<u8> tail;    // after the first block
        size_t blocks;
    };
    // The size of a block above the record's payload length, or above what is
    // left of it though within the payload length.
    PayloadBuilder oversized(sizes), beyondTheRest(sizes), shortHead(sizes);
    oversized.I32(kTypeGLint, 2).BlockWithSize(0x2000, 0x100000, Bytes(8, 0));
    // With 4-byte fields the record is 16 bytes of fixed fields, 28 for the first block and 20 for
    // this tail, 64 in all. The size of 40 is below 64 but above the 8 bytes left, so a check
    // against the whole payload would let it through.
    beyondTheRest.I32(kTypeGLint, 2).BlockWithSize(0x2000, 40, Bytes(8, 0));
    shortHead.I32(kTypeGLint, 2).Pointer(0x2000);   // no room for the size
    const Case cases[] = {
        {"no tail", {}, 1},
        {"size above the payload", oversized.Data(), 1},
        {"size above the bytes left", beyondTheRest.Data(), 1},
        {"head cut short", shortHead.Data(), 1},
        {"three stray bytes", {1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PayloadBuilder p = DrawArrays(sizes);
        AppendBlocks(p, {first}, true);
        p.Bytes(c.tail);
        PayloadBuilder next(sizes);
        next.U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x0B71);
        TraceWriter w(14);
        w.Header().typeSizes = sizes;
        w.Call(2041, p).Call(2043, next);
        Es2RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call;
        // A vertex block that does not fit ends the list quietly, whereas an oversized
        // glBufferData block throws. The call is declared outside the macro so that it can be
        // examined afterwards.
        ASSERT_NO_THROW(call = reader.Read(0));
        ExpectBlocks(dynamic_cast<CEs2_glDrawArrays_v14*>(call.get()), {first}, true);
        // Bytes may remain where reading stopped, but a negative number would mean the reader had
        // gone past the end of the record.
        EXPECT_GE(reader.Unread(), 0);
        // The second record must be found by its own place in the trace, not by where the damaged
        // one stopped reading.
        std::unique_ptr<CApiCall> enable = reader.Read(1);
        EXPECT_NE(nullptr, dynamic_cast<CEs2_glEnable_v1*>(enable.get()));
    }
}

// A draw without client arrays ends after "count". Both layouts must then show their two data
// fields with empty vectors instead of dropping them or failing.
TEST(Es2DrawBlocks, NoBytesAfterTheFieldsGiveNoBlocks)
{
    const std::vector<i8> sizes = DefaultTypeSizes();
    for (u32 version : {13u, 14u}) {
        TraceWriter w(version);
        w.Header().typeSizes = sizes;
        w.Call(2041, DrawArrays(sizes));
        Es2RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        ASSERT_NE(nullptr, call);
        CGenCallInfo info;
        call->Visit(&info, true);
        ASSERT_EQ(5u, info.GetFields()->size()) << version;
        // The static casts rely on the field order mode, first, count, vertexData,
        // vertexDataIndex, which is why the number of fields is asserted first.
        auto* data = static_cast<SVectorData<SDataPtr*>*>((*info.GetFields())[3]);
        auto* index = static_cast<SVectorData<int>*>((*info.GetFields())[4]);
        EXPECT_TRUE(data->GetVector().empty()) << version;
        EXPECT_TRUE(index->GetVector().empty()) << version;
        EXPECT_EQ(0, reader.Unread());
    }
}

// The result of one visit as three lists in step. The values are borrowed pointers that outlive
// the local call info, so the visited call must be kept while they are used.
struct Shown
{
    std::vector<std::string> names;
    std::vector<SApiTypeBase*> values;
    // True marks a data field, false an ordinary parameter.
    std::vector<bool> data;   // counted as a parameter or not
};

// Visits the call and copies out the names and value pointers before the info goes out of scope.
Shown Show(CApiCall* call, bool withData)
{
    CGenCallInfo info;
    call->Visit(&info, withData);
    Shown s;
    // The field list can be null, which yields an empty result.
    if (!info.GetFields())
        return s;
    for (size_t k = 0; k < info.GetFields()->size(); ++k) {
        s.names.push_back(info.GetFieldNames()[k].c_str());
        s.values.push_back((*info.GetFields())[k]);
    }
    // Data fields come last, so the count of parameters tells which they are.
    for (size_t k = 0; k < s.names.size(); ++k)
        s.data.push_back(k >= info.GetParamCount());
    return s;
}

// glDrawArrays of version 14 shows its blocks to any visit of a trace with
// data; version 1 only to visits with data.
TEST(Es2DrawVisit, DataFieldsOfTheArrayDraws)
{
    const std::vector<i8> sizes = DefaultTypeSizes();
    for (u32 version : {13u, 14u}) {
        PayloadBuilder p = DrawArrays(sizes);
        // Only version 14 writes the index in front of the block; version 13 still has the first
        // layout.
        AppendBlocks(p, {{1, 0x1000, Bytes(4, 1)}}, version == 14);
        TraceWriter w(version);
        w.Header().typeSizes = sizes;
        w.Call(2041, p);
        Es2RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        ASSERT_NE(nullptr, call);
        const std::vector<std::string> all = {"mode", "first", "count", "vertexData", "vertexDataIndex"};
        const std::vector<std::string> plain = {"mode", "first", "count"};
        EXPECT_EQ(all, Show(call.get(), true).names) << version;
        EXPECT_EQ((std::vector<bool>{false, false, false, true, true}), Show(call.get(), true).data) << version;
        // The same visit without data gives five names at version 14 and three at version 13.
        EXPECT_EQ(version == 14 ? all : plain, Show(call.get(), false).names) << version;
    }
}

// "indices": the index block when it holds bytes, else the recorded offset
// (indices in a bound element-array buffer); "indicesOffset" to visits with data.
TEST(Es2DrawVisit, IndicesOfTheElementDraws)
{
    const std::vector<i8> sizes = DefaultTypeSizes();
    struct Case { u32 version; bool recorded; bool withBlock; bool withData; };
    // The rows cover the layouts before 7, from 7 and from 14, with the index block present, empty
    // or left out of a trace recorded without data.
    const Case cases[] = {
        {7, true, true, true}, {7, true, false, true}, {14, true, false, false}, {14, true, true, false},
        {14, false, false, true}, {6, true, true, true}, {6, true, false, true}, {6, false, false, true},
    };
    for (const Case& c : cases) {
        const std::string where = "version " + std::to_string(c.version) + (c.recorded ? " recorded" : " bare") +
                                  (c.withBlock ? " with an index block" : " with an offset") +
                                  (c.withData ? ", visited with data" : ", visited without data");
        PayloadBuilder p(sizes);
        p.U32(kTypeGLenum, 0).U32(kTypeGLenum, 4).I32(kTypeGLsizei, 6).U32(kTypeGLenum, 0x1403);
        // A trace without data has no index block at all, not even an empty one, so the offset
        // follows the type directly.
        if (c.recorded)
            p.Block(c.withBlock ? 0x2000 : 0, c.withBlock ? Bytes(12, 1) : std::vector<u8>());
        // The offset 0x40 differs from the block address 0x2000, so the checks below can tell
        // which of the two a field shows.
        p.Pointer(0x40);
        TraceWriter w(c.version);
        w.Header().typeSizes = sizes;
        w.Header().recordedWithData = c.recorded ? 1 : 0;
        w.Call(2042, p);
        Es2RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        ASSERT_NE(nullptr, call) << where;
        EXPECT_EQ(0, reader.Unread()) << where;
        const Shown s = Show(call.get(), c.withData);
        std::vector<std::string> names = {"mode", "count", "type", "indices"};
        // All three conditions are needed. Version 6 has no such fields, a bare trace holds no
        // vertex data, and a visit without data leaves them out.
        if (c.version >= 7 && c.recorded && c.withData)
            names.insert(names.end(), {"indicesOffset", "vertexData", "vertexDataIndex"});
        ASSERT_EQ(names, s.names) << where;
        // The first four fields count as parameters in every case, whether "indices" shows a block
        // or an offset.
        EXPECT_EQ(std::vector<bool>(4, false), std::vector<bool>(s.data.begin(), s.data.begin() + 4)) << where;

        CDulmString text;
        s.values[3]->Print(text, nullptr);
        if (c.recorded && c.withBlock) {
            EXPECT_STREQ("~Data(12 bytes)~", text.c_str()) << where;
        } else {
            // With no index bytes the field must be the pointer itself, which the cast proves
            // before the value is compared.
            auto* offset = dynamic_cast<TPointer*>(s.values[3]);
            ASSERT_NE(nullptr, offset) << where;
            EXPECT_EQ(0x40u, offset->GetValue()) << where;
        }
        // Here the recorded offset has a field of its own, so it remains visible even when
        // "indices" shows the block. The vertex fields are listed although this record holds no
        // vertex blocks.
        if (names.size() > 4) {
            auto* offset = dynamic_cast<TPointer*>(s.values[4]);
            ASSERT_NE(nullptr, offset) << where;
            EXPECT_EQ(0x40u, offset->GetValue()) << where;
            EXPECT_TRUE(s.data[4] && s.data[5] && s.data[6]) << where;
        }
    }
}

} // namespace
