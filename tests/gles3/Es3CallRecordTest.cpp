// ES3 records written field by field as the recorder lays them out, read back
// through the factory: scalar widths, the optional parts of the records recorded
// with and without data, the client blocks of the two indexed draws, and the
// readers' failures.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Es3CallFamily.h"
#include "gles3/Es3Calls.h"
#include "model/CallInfo.h"

namespace {

// A one-record trace and its call.
struct OneRecord
{
    OneRecord(u16 id, const std::vector<u8>& payload, bool recorded = true, std::vector<i8> sizes = DefaultTypeSizes())
        : writer(14)
    {
        writer.Header().typeSizes = sizes;
        writer.Header().recordedWithData = recorded ? 1 : 0;
        writer.Call(id, payload);
        reader.reset(new CallRecordReader(writer, CreateEs3Call));
        EXPECT_TRUE(reader->IsOpen());
    }

    template <typename T>
    std::unique_ptr<T> Read()
    {
        std::unique_ptr<CApiCall> call = reader->Read(0);
        T* leaf = dynamic_cast<T*>(call.get());
        EXPECT_NE(nullptr, leaf);
        if (leaf)
            call.release();
        return std::unique_ptr<T>(leaf);
    }

    std::string Failure()
    {
        try {
            reader->Read(0);
        } catch (const std::logic_error& e) {
            return e.what();
        }
        return "no exception";
    }

    TraceWriter writer;
    std::unique_ptr<CallRecordReader> reader;
};

std::vector<u8> Bytes(std::initializer_list<int> bytes)
{
    std::vector<u8> out;
    for (int b : bytes)
        out.push_back(static_cast<u8>(b));
    return out;
}

std::vector<u8> Cat(std::vector<u8> a, const std::vector<u8>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Little-endian 32-bit word.
std::vector<u8> W(u32 v)
{
    return Bytes({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
                  static_cast<int>(v >> 24)});
}

std::vector<u8> Words(std::initializer_list<u32> words)
{
    std::vector<u8> out;
    for (u32 w : words)
        out = Cat(out, W(w));
    return out;
}

std::string Printed(SApiTypeBase* value)
{
    CDulmString text;
    value->Print(text, nullptr);
    return text.c_str();
}

TEST(Es3CallRecord, BlitFramebufferReadsTenValuesInOrder)
{
    // error, srcX0 srcY0 srcX1 srcY1, dstX0 dstY0 dstX1 dstY1, mask, filter
    OneRecord r(5166, Words({0, 1, 2, 640, 480, 0xFFFFFFFF, 4, 1280, 960, 0x4000, 0x2601}));
    auto call = r.Read<CEs3_glBlitFramebuffer_v1>();
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(0, r.reader->Unread());
    EXPECT_EQ(640, call->m_srcX1.GetValue());
    EXPECT_EQ(-1, call->m_dstX0.GetValue());
    EXPECT_EQ(960, call->m_dstY1.GetValue());
    EXPECT_EQ(0x4000u, call->m_mask.GetValue());
    CGenCallInfo info;
    call->Visit(&info, true);
    ASSERT_EQ(10u, info.GetFields()->size());
    EXPECT_EQ("1", Printed((*info.GetFields())[0]));
    EXPECT_EQ("-1", Printed((*info.GetFields())[4]));
}

// The head's GLenum at a recorded width of 2 is zero-extended; a 64-bit timeout
// keeps its first four bytes and consumes all eight.
TEST(Es3CallRecord, RecordedWidthsAreFollowed)
{
    std::vector<i8> narrow = DefaultTypeSizes();
    narrow[kTypeGLenum] = 2;
    OneRecord head(5143, Bytes({0x02, 0x05, 0x02, 0x0C}), true, narrow);
    auto readBuffer = head.Read<CEs3_glReadBuffer_v1>();
    ASSERT_NE(nullptr, readBuffer);
    EXPECT_EQ(0, head.reader->Unread());
    EXPECT_EQ(0x0502u, readBuffer->m_glError->GetValue());
    EXPECT_EQ(0x0C02u, readBuffer->m_mode.GetValue());
    CGenCallInfo info;
    readBuffer->Visit(&info, true);
    EXPECT_EQ(readBuffer->m_glError, info.GetError());
    EXPECT_STREQ("ES3", info.GetApiName());

    // error; sync; flags; timeout on 8 bytes
    OneRecord wait(5216, Cat(Words({0, 0x1234, 1}), Bytes({0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11})));
    auto clientWait = wait.Read<CEs3_glClientWaitSync_v1>();
    ASSERT_NE(nullptr, clientWait);
    EXPECT_EQ(0, wait.reader->Unread());
    EXPECT_EQ(0x1234u, clientWait->m_sync.GetValue());
    EXPECT_EQ(0x55667788u, clientWait->m_timeout.GetValue());
}

TEST(Es3CallRecord, PartsReadOnlyWithData)
{
    // glGetUniformBlockIndex: the block index first, then program and name.
    OneRecord index(5207, Cat(Words({0, 7, 3, 0x2000, 5}), Bytes({'b', 'l', 'o', 'c', 'k'})));
    auto call = index.Read<CEs3_glGetUniformBlockIndex_v1>();
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(0, index.reader->Unread());
    EXPECT_EQ(7u, call->m_return.GetValue());
    EXPECT_EQ(3u, call->m_program.GetValue());
    EXPECT_STREQ("block", call->m_uniformBlockName.GetData());
    CGenCallInfo info;
    call->Visit(&info, true);
    EXPECT_EQ(&call->m_return, info.GetReturn());

    // glEndTransformFeedback: the captured buffer with data, nothing without.
    OneRecord withData(5177, Cat(Words({0, 0x3000, 3}), Bytes({9, 8, 7})));
    auto end = withData.Read<CEs3_glEndTransformFeedback_v1>();
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(0, withData.reader->Unread());
    ASSERT_EQ(3u, end->m_tfbuffer.GetSize());
    EXPECT_EQ(7, end->m_tfbuffer.GetData()[2]);
    OneRecord without(5177, Words({0}), false);
    auto bare = without.Read<CEs3_glEndTransformFeedback_v1>();
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ(0, without.reader->Unread());
    EXPECT_EQ(0u, bare->m_tfbuffer.GetSize());
    EXPECT_EQ(nullptr, bare->m_tfbuffer.GetData());

    // glTexImage3D with an empty image holds no bytes.
    OneRecord empty(5145, Words({0, 0x806F, 0, 0x8058, 4, 4, 2, 0, 0x1908, 0x1401, 0x5000, 0}));
    auto image = empty.Read<CEs3_glTexImage3D_v1>();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0, empty.reader->Unread());
    EXPECT_EQ(nullptr, image->m_pixels.GetData());
}

// glDrawElementsInstanced: mode, count, type, instanceCount, the index block and
// the index pointer (the bare pointer without data), then client blocks to the
// end of the record.
const std::vector<u8> kInstancedHead = Words({0, 4, 3, 0x1403, 2});

TEST(Es3DrawRecord, InstancedBlocksRunToTheRecordEnd)
{
    const std::vector<u8> indices = Cat(Words({0x1000, 6}), Bytes({0, 0, 1, 0, 2, 0}));
    const std::vector<u8> block0 = Cat(Words({0x2000, 4}), Bytes({1, 2, 3, 4}));
    const std::vector<u8> block1 = Cat(Words({0x3000, 2}), Bytes({5, 6}));
    // The third block says more than the record holds: two blocks, no error.
    const std::vector<u8> oversized = Cat(Words({0x4000, 0x100}), Bytes({7, 7, 7, 7}));
    OneRecord r(5212, Cat(Cat(Cat(Cat(kInstancedHead, indices), W(0x1000)), Cat(block0, block1)), oversized));
    auto call = r.Read<CEs3_glDrawElementsInstanced_v1>();
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(2, call->m_instanceCount.GetValue());
    EXPECT_EQ(6u, call->m_indices.GetSize());
    EXPECT_EQ(0x1000u, call->m_indicesOffset.GetValue());
    const auto& blocks = call->m_vertexBlocks.m_vector;
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ(0x2000u, blocks[0]->m_pointer.GetValue());
    EXPECT_EQ(std::vector<u8>({1, 2, 3, 4}), std::vector<u8>(blocks[0]->GetData(), blocks[0]->GetData() + 4));
    EXPECT_EQ(2u, blocks[1]->GetSize());

    CGenCallInfo info;
    call->Visit(&info, true);
    ASSERT_EQ(6u, info.GetFields()->size());
    EXPECT_EQ(&call->m_indices, (*info.GetFields())[4]);
    EXPECT_EQ(&call->m_indicesOffset, (*info.GetFields())[5]);
}

TEST(Es3DrawRecord, InstancedWithoutBlocksOrIndexBytes)
{
    // An empty index block: "indices" is the recorded pointer, the same object
    // as "indicesOffset"; 7 spare bytes hold no block head.
    OneRecord spare(5212, Cat(Cat(kInstancedHead, Words({0x1000, 0, 0x40})), Bytes({1, 2, 3, 4, 5, 6, 7})));
    auto call = spare.Read<CEs3_glDrawElementsInstanced_v1>();
    ASSERT_NE(nullptr, call);
    EXPECT_TRUE(call->m_vertexBlocks.m_vector.empty());
    EXPECT_EQ(7, spare.reader->Unread());
    CGenCallInfo info;
    call->Visit(&info, true);
    ASSERT_EQ(6u, info.GetFields()->size());
    EXPECT_EQ(&call->m_indicesOffset, (*info.GetFields())[4]);
    EXPECT_EQ((*info.GetFields())[4], (*info.GetFields())[5]);

    // Without data: the bare index pointer, then the blocks.
    OneRecord bare(5212, Cat(Cat(kInstancedHead, W(0x40)), Cat(Words({0x2000, 2}), Bytes({1, 2}))), false);
    auto bareCall = bare.Read<CEs3_glDrawElementsInstanced_v1>();
    ASSERT_NE(nullptr, bareCall);
    EXPECT_EQ(0, bare.reader->Unread());
    EXPECT_EQ(0x40u, bareCall->m_indicesPtr.GetValue());
    ASSERT_EQ(1u, bareCall->m_vertexBlocks.m_vector.size());
    CGenCallInfo bareInfo;
    bareCall->Visit(&bareInfo, true);
    ASSERT_EQ(5u, bareInfo.GetFields()->size());
    EXPECT_EQ(&bareCall->m_indicesPtr, (*bareInfo.GetFields())[4]);
}

// glDrawRangeElements has the shape of glDrawElementsInstanced: every argument,
// the index block, then the client blocks.
TEST(Es3DrawRecord, RangeElementsLayout)
{
    const std::vector<u8> head = Words({0, 4, 1, 5, 3, 0x1401});
    const std::vector<u8> blocks = Cat(Cat(Words({0x2000, 3}), Bytes({1, 2, 3})), Cat(Words({0x3000, 1}), Bytes({9})));
    OneRecord r(5144, Cat(Cat(head, Cat(Cat(Words({0x1000, 3}), Bytes({1, 2, 3})), W(0x1000))), blocks));
    auto call = r.Read<CEs3_glDrawRangeElements_v1>();
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(0, r.reader->Unread());
    EXPECT_EQ(1u, call->m_start.GetValue());
    EXPECT_EQ(5u, call->m_end.GetValue());
    EXPECT_EQ(3, call->m_count.GetValue());
    EXPECT_EQ(3u, call->m_indices.GetSize());
    EXPECT_EQ(0x1000u, call->m_indicesOffset.GetValue());
    ASSERT_EQ(2u, call->m_vertexBlocks.m_vector.size());
    EXPECT_EQ(9, call->m_vertexBlocks.m_vector[1]->GetData()[0]);
    CGenCallInfo info;
    call->Visit(&info, true);
    ASSERT_EQ(7u, info.GetFields()->size());
    EXPECT_EQ(&call->m_indices, (*info.GetFields())[5]);
    EXPECT_EQ(&call->m_indicesOffset, (*info.GetFields())[6]);

    // Without data: the bare pointer, never visited; "indices" stays the empty block.
    OneRecord bare(5144, Cat(Cat(head, W(0x80)), blocks), false);
    auto bareCall = bare.Read<CEs3_glDrawRangeElements_v1>();
    ASSERT_NE(nullptr, bareCall);
    EXPECT_EQ(0, bare.reader->Unread());
    EXPECT_EQ(0x80u, bareCall->m_indicesPtr.GetValue());
    EXPECT_EQ(2u, bareCall->m_vertexBlocks.m_vector.size());
    CGenCallInfo bareInfo;
    bareCall->Visit(&bareInfo, true);
    ASSERT_EQ(6u, bareInfo.GetFields()->size());
    EXPECT_EQ(&bareCall->m_indices, (*bareInfo.GetFields())[5]);
}

TEST(Es3CallRecord, SizesBeyondThePayloadAndFloatWidthsFail)
{
    // glTexSubImage3D whose pixels say more than the record holds.
    OneRecord sub(5146, Cat(Words({0, 0x806F, 0, 0, 0, 0, 2, 2, 1, 0x1908, 0x1401, 0x5000, 64}), Bytes({1, 2, 3, 4})));
    EXPECT_EQ("Size readed from memmory is greater than blocksize", sub.Failure());

    std::vector<i8> wide = DefaultTypeSizes();
    wide[kTypeGLfloat] = 8;
    // error, location, count, transpose (1 byte), value
    const std::vector<u8> head = Cat(Words({0, 2, 1}), Bytes({0}));
    OneRecord matrix(5164, Cat(head, Cat(Words({0x1000, 12}), std::vector<u8>(96, 0))), true, wide);
    EXPECT_EQ("GetEsTypeSize(INDEX) != sizeof(float)", matrix.Failure());
    // An empty array reads no float.
    OneRecord empty(5164, Cat(head, Words({0, 12})), true, wide);
    auto call = empty.Read<CEs3_glUniformMatrix3x4fv_v1>();
    ASSERT_NE(nullptr, call);
    EXPECT_EQ(0, empty.reader->Unread());
}

} // namespace
