#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/IOManager.h"
#include "core/MemoryManager.h"
#include "core/Trace.h"
#include "support/Process.h"
#include "support/TraceWriter.h"

namespace {

// What the writer puts down, the core's file manager and typed reads get back:
// header fields at their natural widths, then one record's values at the widths
// of a non-default type-size table.
TEST(TraceReadBack, WriterOutputReadsThroughTheStreamContext)
{
    TraceWriter w(14);
    std::vector<i8> sizes = DefaultTypeSizes();
    sizes[kTypeGLint] = -8;    // wider than the value: the reader skips the rest
    sizes[kTypeGLenum] = 2;    // narrower: low-order bytes only
    w.Header().typeSizes = sizes;
    w.Call(2016, w.Payload().U32(kTypeGLenum, 0x0502).I32(kTypeGLint, 77).CountedString("shader"));

    TempDir dir;
    std::string path = dir.File("t.trace");
    ASSERT_TRUE(w.WriteFile(path));

    IOManager io;
    ASSERT_TRUE(io.Open(CDulmString(path.c_str()), true));
    char magic[8];
    ASSERT_TRUE(io.Read(magic, 8, 1));
    EXPECT_EQ(std::string("Gandolex"), std::string(magic, 8));
    EXPECT_EQ(0xFFFE0100u, ReadSized<u32>(io, 0, 1));
    EXPECT_EQ(14u, ReadSized<u32>(io, 0, 1));
    EXPECT_EQ(1, ReadU8(io, 1, 1));
    EXPECT_EQ(0, ReadU8(io, 1, 1));
    EXPECT_EQ(2u, ReadSized<u32>(io, 0, 1));
    i8 count = ReadI8(io, 1, 1);
    ASSERT_EQ(33, count);
    std::vector<i8> table(count);
    for (i8& t : table)
        t = ReadI8(io, 1, 1);
    EXPECT_EQ(sizes, table);
    EXPECT_EQ(0u, ReadSized<u32>(io, 0, 1));  // override count
    EXPECT_EQ(0u, ReadSized<u32>(io, 0, 1));  // blob count
    EXPECT_EQ(w.HeaderSize(), io.Tell());

    u32 length = ReadSized<u32>(io, 0, 1);
    EXPECT_EQ(2016, ReadU16(io, 0, 1));
    CTrace trace(&io, 14, 1, table.data(), count);
    trace.SetBlockSize(length);
    EXPECT_EQ(0x0502u, ReadSized<u32>(io, trace.GetTypeSize(kTypeGLenum), 1));
    EXPECT_EQ(77, ReadSized<i32>(io, trace.GetTypeSize(kTypeGLint), 1));
    CDulmString name;
    trace >> name;
    EXPECT_STREQ("shader", name.c_str());
    EXPECT_EQ(0u, trace.GetPayloadLeft());

    io.Close();
    MemoryManager::Instance().Close();
}

} // namespace
