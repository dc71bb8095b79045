// Recorded bytes and values handed to the driver: a call whose record holds
// less than the driver would read is refused with a message and never reaches
// the driver; allocation-only uploads keep their null pointer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Es2ActionFixture.h"

namespace {

using namespace es2trace;

// Plays records whose claimed size and recorded block are chosen separately, so a case can be
// exact, short, null or oversized. The helper functions lay out the fields of one call and return
// a payload, which goes to m_calls.Call with the call's ID; Play then runs what was written since
// the last Play. The table test compares the call's result, the fake driver's log and the printed
// text. Two further tests cover pixel reads and shader binaries, which follow rules of their own.
// Records and results pile up during a test, so the table checks the last result and clears the
// driver's log before each case.
const u32 kDepthComponent = 0x1902;
const u32 kUnsignedInt = 0x1405;
const u32 kDepthStencil = 0x84F9;
const u32 kUnsignedInt248 = 0x84FA;
const u32 kRgExt = 0x8227;
const u32 kHalfFloatOes = 0x8D61;
const u32 kRgb = 0x1907;
const u32 kFloat = 0x1406;
const u32 kEtc1 = 0x8D64;
const u32 kBorderColor = 0x1004;
const u32 kMinFilter = 0x2801;

// The contents do not matter to these tests, only the length: it is what the record is said to
// hold when a call is refused.
std::vector<u8> Bytes(size_t n) { return std::vector<u8>(n, 0x5A); }
std::vector<float> Floats(size_t n) { return std::vector<float>(n, 0.5f); }

class Es2ActionData : public Es2ActionFixture
{
};

// One row of the table. The write callback must record a single call, because the loop checks only
// the last result and expects the entry point to be logged once or not at all.
struct DataCase
{
    const char* what;
    const char* entry;  // the driver entry point the call plays
    std::function<void(Es2Calls&)> write;
    bool played;
    // Null in the rows that are played; the loop reads it only when played is false.
    const char* message;  // the refusal, after "<entry>: "
};

// Width, height and bytes are independent, so a case can claim more than it records. The pixels
// are RGBA bytes, four to a pixel: a 2 x 2 update needs 16 bytes, and a width of 0 needs none.
// Address 0 with an empty block records a null pointer.
PayloadBuilder TexSubImage(Es2Calls& c, i32 width, i32 height, u64 address, const std::vector<u8>& bytes)
{
    return c.Fields()
        .U32(kTypeGLenum, kTexture2D)
        .I32(kTypeGLint, 0)
        .I32(kTypeGLint, 0)
        .I32(kTypeGLint, 0)
        .I32(kTypeGLsizei, width)
        .I32(kTypeGLsizei, height)
        .U32(kTypeGLenum, kRgba)
        .U32(kTypeGLenum, kUnsignedByte)
        .Image2D(address, bytes)
        .I32(kTypeGLint, 4);
}

// The image is fixed at 8 x 8 in ETC1, which stores each 4 x 4 block in 8 bytes: four blocks, 32
// bytes. That is why the cases pass 32 as imageSize and vary only the recorded bytes.
PayloadBuilder Compressed(Es2Calls& c, i32 imageSize, u64 address, const std::vector<u8>& bytes)
{
    return c.Fields()
        .U32(kTypeGLenum, kTexture2D)
        .I32(kTypeGLint, 0)
        .U32(kTypeGLenum, kEtc1)
        .I32(kTypeGLsizei, 8)
        .I32(kTypeGLsizei, 8)
        .I32(kTypeGLint, 0)
        .I32(kTypeGLsizei, imageSize)
        .Image2D(address, bytes);
}

// The format comes after the width and height here, whereas Compressed writes it before them. The
// fields must keep the order of the call's own parameters, so the two helpers cannot share one
// layout.
PayloadBuilder CompressedSub(Es2Calls& c, i32 imageSize, u64 address, const std::vector<u8>& bytes)
{
    return c.Fields()
        .U32(kTypeGLenum, kTexture2D)
        .I32(kTypeGLint, 0)
        .I32(kTypeGLint, 0)
        .I32(kTypeGLint, 0)
        .I32(kTypeGLsizei, 8)
        .I32(kTypeGLsizei, 8)
        .U32(kTypeGLenum, kEtc1)
        .I32(kTypeGLsizei, imageSize)
        .Image2D(address, bytes);
}

// The count is what the call claims and the values are what the record holds; perItem is the
// number of components in one uniform. With perItem 4, eight floats cover a count of 2, while a
// count of 3 would need 12. An empty vector is recorded with address 0.
PayloadBuilder UniformVector(Es2Calls& c, i32 count, const std::vector<float>& values, u32 perItem)
{
    return c.Fields().I32(kTypeGLint, 0).I32(kTypeGLsizei, count).ArrayF32(kTypeGLfloat, values.empty() ? 0 : 0x10,
                                                                           values, perItem);
}

// One matrix is 16 floats, so a count of 2 needs 32 values and a record of 16 is short. The
// transpose flag is written as 0, the one value ES2 accepts.
PayloadBuilder Matrix(Es2Calls& c, i32 count, const std::vector<float>& values)
{
    return c.Fields()
        .I32(kTypeGLint, 0)
        .I32(kTypeGLsizei, count)
        .U32(kTypeGLboolean, 0)
        .ArrayF32(kTypeGLfloat, values.empty() ? 0 : 0x10, values, 16);
}

// The call carries no count, so the number of values needed has to follow from pname: four for the
// border colour, one for the minification filter.
PayloadBuilder TexParameterfv(Es2Calls& c, u32 pname, const std::vector<float>& values)
{
    return c.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, pname).ArrayF32(kTypeGLfloat,
                                                                                  values.empty() ? 0 : 0x10, values);
}

// The record holds 4 bytes whatever the width and height say. A read that was measured against its
// block would therefore be refused at 64 x 64.
PayloadBuilder ReadPixels(Es2Calls& c, i32 width, i32 height, u32 format, u32 type)
{
    return c.Fields()
        .I32(kTypeGLint, 0)
        .I32(kTypeGLint, 0)
        .I32(kTypeGLsizei, width)
        .I32(kTypeGLsizei, height)
        .U32(kTypeGLenum, format)
        .U32(kTypeGLenum, type)
        .Image2D(0x10, Bytes(4))
        .I32(kTypeGLint, 4);
}

// A null address means different things to different calls. glBufferData, glTexImage2D and
// glCompressedTexImage2D take it as a request for storage and are played; the sub-uploads have
// nothing to allocate and are refused unless their area is empty. A null glVertexAttrib4fv is
// played too, and so is a negative uniform count, which asks for no values.
TEST_F(Es2ActionData, ShortBlocksAreRefusedAndExactOnesPlayed)
{
    // Sizes worked out for some rows: 3 x 2 RGB bytes have rows of 9, padded to 12, so the image
    // reads 12 + 9 = 21 bytes. A half-float RGBA pixel takes 8 bytes, so 2 x 2 reads 32. The image
    // of 0x7FFFFFFF squared at 16 bytes a pixel does not fit in 64 bits, and the expected message
    // shows the size held at 2^64 - 1 instead of wrapped round.
    const DataCase cases[] = {
        // glBufferData / glBufferSubData: "size" against the block.
        {"buffer data exact", "glBufferData", [](Es2Calls& c) { c.BufferData(kArrayBuffer, 16, 0x10, Bytes(16)); },
         true, nullptr},
        {"buffer data short", "glBufferData", [](Es2Calls& c) { c.BufferData(kArrayBuffer, 64, 0x10, Bytes(16)); },
         false, "the record holds 16 bytes of the 64 the call reads. Not played."},
        {"buffer data without its bytes", "glBufferData",
         [](Es2Calls& c) { c.BufferData(kArrayBuffer, 64, 0x10, {}); }, false,
         "the record holds 0 bytes of the 64 the call reads. Not played."},
        {"buffer data allocating", "glBufferData", [](Es2Calls& c) { c.BufferData(kArrayBuffer, 64, 0, {}); }, true,
         nullptr},
        {"buffer sub-data short", "glBufferSubData",
         [](Es2Calls& c) { c.BufferSubData(kArrayBuffer, 0, 8, 0x10, Bytes(4)); }, false,
         "the record holds 4 bytes of the 8 the call reads. Not played."},
        {"buffer sub-data null", "glBufferSubData", [](Es2Calls& c) { c.BufferSubData(kArrayBuffer, 0, 8, 0, {}); },
         false, "the record holds 0 bytes of the 8 the call reads. Not played."},
        {"buffer sub-data exact", "glBufferSubData",
         [](Es2Calls& c) { c.BufferSubData(kArrayBuffer, 0, 8, 0x10, Bytes(8)); }, true, nullptr},

        // Texture images at the live unpack alignment (4); the last row unpadded.
        {"image exact", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 4, 4, kRgba, kUnsignedByte, 0x10, Bytes(64)); }, true, nullptr},
        {"image short", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 4, 4, kRgba, kUnsignedByte, 0x10, Bytes(63)); }, false,
         "the record holds 63 bytes of the 64 the call reads. Not played."},
        {"padded rows", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 3, 2, kRgb, kUnsignedByte, 0x10, Bytes(21)); }, true, nullptr},
        {"padded rows short", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 3, 2, kRgb, kUnsignedByte, 0x10, Bytes(20)); }, false,
         "the record holds 20 bytes of the 21 the call reads. Not played."},
        {"image allocating", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 256, 256, kRgba, kUnsignedByte, 0, {}); }, true, nullptr},
        {"image of a pair no API defines", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 2, 2, kDepthComponent, kUnsignedByte, 0x10, Bytes(16)); }, false,
         "no pixel size is known for format 0x1902 and type 0x1401. Not played."},
        {"depth image", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 2, 2, kDepthComponent, kUnsignedInt, 0x10, Bytes(16)); }, true,
         nullptr},
        {"depth image short", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 2, 2, kDepthComponent, kUnsignedInt, 0x10, Bytes(15)); }, false,
         "the record holds 15 bytes of the 16 the call reads. Not played."},
        {"depth-stencil image", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 2, 2, kDepthStencil, kUnsignedInt248, 0x10, Bytes(16)); }, true,
         nullptr},
        // 3 x 2 pixels of 2 bytes: rows of 6 padded to 8, the last unpadded.
        {"two-channel image", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 3, 2, kRgExt, kUnsignedByte, 0x10, Bytes(14)); }, true, nullptr},
        {"two-channel image short", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 3, 2, kRgExt, kUnsignedByte, 0x10, Bytes(13)); }, false,
         "the record holds 13 bytes of the 14 the call reads. Not played."},
        {"half-float image short", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 2, 2, kRgba, kHalfFloatOes, 0x10, Bytes(31)); }, false,
         "the record holds 31 bytes of the 32 the call reads. Not played."},
        {"image past 64 bits", "glTexImage2D",
         [](Es2Calls& c) { c.TexImage2D(kTexture2D, 0x7FFFFFFF, 0x7FFFFFFF, kRgba, kFloat, 0x10, Bytes(4)); },
         false, "the record holds 4 bytes of the 18446744073709551615 the call reads. Not played."},
        {"sub-image short", "glTexSubImage2D", [](Es2Calls& c) { c.Call(2111, TexSubImage(c, 2, 2, 0x10, Bytes(15))); },
         false, "the record holds 15 bytes of the 16 the call reads. Not played."},
        {"sub-image null", "glTexSubImage2D", [](Es2Calls& c) { c.Call(2111, TexSubImage(c, 2, 2, 0, {})); }, false,
         "the record holds 0 bytes of the 16 the call reads. Not played."},
        {"sub-image empty", "glTexSubImage2D", [](Es2Calls& c) { c.Call(2111, TexSubImage(c, 0, 2, 0, {})); }, true,
         nullptr},

        // Compressed images: "imageSize" against the block.
        {"compressed exact", "glCompressedTexImage2D", [](Es2Calls& c) { c.Call(2022, Compressed(c, 32, 0x10, Bytes(32))); },
         true, nullptr},
        {"compressed short", "glCompressedTexImage2D",
         [](Es2Calls& c) { c.Call(2022, Compressed(c, 32, 0x10, Bytes(16))); }, false,
         "the record holds 16 bytes of the 32 the call reads. Not played."},
        {"compressed allocating", "glCompressedTexImage2D", [](Es2Calls& c) { c.Call(2022, Compressed(c, 32, 0, {})); },
         true, nullptr},
        {"compressed sub-image short", "glCompressedTexSubImage2D",
         [](Es2Calls& c) { c.Call(2023, CompressedSub(c, 32, 0x10, Bytes(31))); }, false,
         "the record holds 31 bytes of the 32 the call reads. Not played."},

        // Uniform arrays: "count" x the components.
        {"uniform vector exact", "glUniform4fv", [](Es2Calls& c) { c.Call(2125, UniformVector(c, 2, Floats(8), 4)); },
         true, nullptr},
        {"uniform vector short", "glUniform4fv", [](Es2Calls& c) { c.Call(2125, UniformVector(c, 3, Floats(8), 4)); },
         false, "the record holds 8 values of the 12 the call reads. Not played."},
        {"uniform without values", "glUniform1fv", [](Es2Calls& c) { c.Call(2113, UniformVector(c, 1, {}, 1)); },
         false, "the record holds 0 values of the 1 the call reads. Not played."},
        {"uniform negative count", "glUniform1fv", [](Es2Calls& c) { c.Call(2113, UniformVector(c, -1, {}, 1)); },
         true, nullptr},
        {"matrix short", "glUniformMatrix4fv", [](Es2Calls& c) { c.Call(2130, Matrix(c, 2, Floats(16))); }, false,
         "the record holds 16 values of the 32 the call reads. Not played."},

        // Texture parameters by their values; vertex attributes by their item.
        {"border colour short", "glTexParameterfv",
         [](Es2Calls& c) { c.Call(2108, TexParameterfv(c, kBorderColor, Floats(1))); }, false,
         "the record holds 1 values of the 4 the call reads. Not played."},
        {"one parameter", "glTexParameterfv", [](Es2Calls& c) { c.Call(2108, TexParameterfv(c, kMinFilter, Floats(1))); },
         true, nullptr},
        {"integer parameter missing", "glTexParameteriv",
         [](Es2Calls& c) {
             // The integer form records its values as enum words, not floats, and must follow the
             // same rule: the filter needs one value, so an empty array is refused.
             c.Call(2110, c.Fields().U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, kMinFilter).ArrayU32(kTypeGLenum, 0,
                                                                                                      {}));
         },
         false, "the record holds 0 values of the 1 the call reads. Not played."},
        {"attribute values", "glVertexAttrib4fv",
         [](Es2Calls& c) { c.Call(2140, c.Fields().U32(kTypeGLuint, 1).ItemF32(kTypeGLfloat, 0x10, Floats(4))); },
         true, nullptr},
        {"attribute values null", "glVertexAttrib4fv",
         [](Es2Calls& c) { c.Call(2140, c.Fields().U32(kTypeGLuint, 1).ItemF32(kTypeGLfloat, 0, {})); }, true,
         nullptr},

        {"attribute name missing", "glBindAttribLocation", [](Es2Calls& c) { c.BindAttribLocation(0, 1, ""); }, false,
         "the record holds no name. Not played."},
    };
    // One driver serves the whole table. The expected sizes count on an alignment of 4: at 1, the
    // 3 x 2 RGB image would read only 18 bytes and the 20-byte case would no longer be short.
    FakeEs2Driver driver(FakeGlScript()
                             .Set("glGetIntegerv.GL_UNPACK_ALIGNMENT", 4)
                             .Set("glGetIntegerv.GL_PACK_ALIGNMENT", 4)
                             );
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Several rows share an entry point, so without this the count below would include calls
        // played by earlier rows.
        driver.ClearLog();
        // Adds one record behind those of the earlier cases; Play remembers where it stopped and
        // runs only the new one.
        c.write(m_calls);
        const std::string out = Play();
        EXPECT_EQ(c.played, LastResult());
        // Counts the named entry point instead of comparing the whole log, which can also hold
        // queries such as glGetError.
        EXPECT_EQ(c.played ? 1u : 0u, driver.Log().Count(c.entry));
        // The refusal, then the dispatcher's line with the call's ID.
        const std::string refusal =
            c.played ? "" : std::string("GANDOLEX(M) ") + c.entry + ": " + c.message + "\nGANDOLEX(M) Error call:" + c.entry;
        // For a played call the refusal is empty and this holds trivially; the length check below
        // is what proves that nothing was printed.
        EXPECT_EQ(refusal, out.substr(0, refusal.size()));
        // The six characters after the refusal are a space, the four digits of the call ID and the
        // line break, as in " 2111\n". The exact length rules out further output.
        EXPECT_EQ(c.played ? 0u : refusal.size() + 6, out.size()) << out;
    }
}

// Whatever its size or pair, a pixel read is accepted without the driver:
// its result is thrown away and reading back would stall the pipeline.
TEST_F(Es2ActionData, PixelReadsAreAcceptedWithoutTheDriver)
{
    FakeEs2Driver driver;
    m_calls.Call(2093, ReadPixels(m_calls, 64, 64, kRgba, kUnsignedByte));
    EXPECT_EQ("", Play());
    EXPECT_TRUE(LastResult());
    // About 2^49 pixels, in a depth format with a type that matches no pixel size: both would be
    // refused if this call went through the checks used for uploads.
    m_calls.Call(2093, ReadPixels(m_calls, 0x7FFFFFFF, 0x40000, kDepthComponent, 0x1234));
    EXPECT_EQ("", Play());
    EXPECT_TRUE(LastResult());
    // The log has not been cleared in between, so this covers both reads.
    EXPECT_EQ(0u, driver.Log().Count("glReadPixels"));
}

TEST_F(Es2ActionData, ShaderBinariesTakeTheShadersAndBytesTheRecordHolds)
{
    // The driver names the shader 21 while the record calls it 1. Creating it first gives the
    // binary call a mapped shader to work on.
    FakeEs2Driver driver(FakeGlScript().Set("glCreateShader", 21));
    m_calls.CreateShader(1, kVertexShader);
    // Count and length are passed apart from the arrays they describe, so that either can disagree
    // with what the record holds.
    auto binary = [&](i32 count, const std::vector<u32>& shaders, i32 length, const std::vector<u8>& bytes) {
        m_calls.Call(2098, m_calls.Fields()
                               .I32(kTypeGLsizei, count)
                               .ArrayU32(kTypeGLuint, shaders.empty() ? 0 : 0x10, shaders)
                               .U32(kTypeGLenum, 0x8B30)
                               .Block(bytes.empty() ? 0 : 0x20, bytes)
                               .I32(kTypeGLsizei, length));
    };
    // Claims three shaders but records one name. The count is cut down to the recorded names, so
    // the driver is handed a count of 1.
    binary(3, {1}, 4, Bytes(4));
    // A negative count adds no driver call and prints no error, which is why the log holds a
    // single glShaderBinary after both calls.
    binary(-1, {1}, 4, Bytes(4));
    EXPECT_EQ("", Play());
    FakeGlLog log = driver.Log();
    ASSERT_EQ(1u, log.Count("glShaderBinary"));
    EXPECT_EQ("1", log.Find("glShaderBinary")->args.at(0));
    EXPECT_EQ("4", log.Find("glShaderBinary")->args.at(4));

    // Unlike the shader count, the byte length is not cut down to fit: 8 bytes claimed with 4
    // recorded refuses the whole call.
    binary(1, {1}, 8, Bytes(4));
    EXPECT_EQ("GANDOLEX(M) glShaderBinary: the record holds 4 bytes of the 8 the call reads. Not played.\n"
              "GANDOLEX(M) Error call:glShaderBinary 2098\n",
              Play());
    // Still the one call from before, as the log was not cleared: the refused binary added
    // nothing.
    EXPECT_EQ(1u, driver.Log().Count("glShaderBinary"));
}

}  // namespace
