// The ES2 factory: the class by call ID and trace version, nothing built (and
// nothing read) outside 2001-2142 or for version 0, the call-name list, and the
// fields of selected classes as the players take them by position.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "Es2CallReading.h"
#include "gles2/Es2CallFactory.h"
#include "gles2/Es2Calls.h"
#include "model/CallInfo.h"

namespace {

// Records of 128 zero bytes: more than any class reads.
const CallFactoryProbe kProbe(CreateEs2Call, 128);

// Tests each switch of layout from both sides: glDrawArrays changes between versions 13 and 14,
// glDrawElements between 6 and 7 and again between 13 and 14. A new layout needs the same pair of
// rows, the last version of the old class and the first of the new one.
TEST(Es2CallFactory, ChoosesTheDrawLayoutByVersion)
{
    // Each row gives call ID, trace version and the expected class. The IDs 2001 and 2142, the
    // ends of the range, keep one class from version 1 on.
    kProbe.ExpectBuilds({
        {2041, 1, &typeid(CEs2_glDrawArrays_v1)},
        {2041, 13, &typeid(CEs2_glDrawArrays_v1)},
        {2041, 14, &typeid(CEs2_glDrawArrays_v14)},
        {2041, kMaxVersion, &typeid(CEs2_glDrawArrays_v14)},
        {2042, 1, &typeid(CEs2_glDrawElements_v1)},
        {2042, 6, &typeid(CEs2_glDrawElements_v1)},
        {2042, 7, &typeid(CEs2_glDrawElements_v7)},
        {2042, 13, &typeid(CEs2_glDrawElements_v7)},
        {2042, 14, &typeid(CEs2_glDrawElements_v14)},
        {2042, kMaxVersion, &typeid(CEs2_glDrawElements_v14)},
        {2001, 1, &typeid(CEs2_glActiveTexture_v1)},
        {2001, kMaxVersion, &typeid(CEs2_glActiveTexture_v1)},
        {2142, 1, &typeid(CEs2_glViewport_v1)},
        {2142, 14, &typeid(CEs2_glViewport_v1)},
    });
}

// The IDs 2000 and 2143 sit directly outside the range, so a bound that is off by one shows here.
// Version 0 is tried on every valid ID as well, since a valid ID alone must not be enough to build
// a call.
TEST(Es2CallFactory, BuildsNothingOutsideItsIdsOrForVersionZero)
{
    kProbe.ExpectNoneBuilt({0, 1022, 2000, 2143, 5001, 0xFFFF}, {0u, 1u, 7u, 14u, kMaxVersion});
    kProbe.ExpectNoneBuilt(CallFactoryProbe::Ids(2001, 2142), {0u});
}

// Every ID builds a call that names itself as the name list does, from a
// payload of zeros, for any version that loads.
TEST(Es2CallFactory, EveryIdBuildsItsNamedCall)
{
    // The two versions reach different draw classes: at 7 glDrawArrays still has its first layout
    // and glDrawElements its second, at 14 both have the layout with indices. The draws are
    // handled apart from the rest because they also read vertex blocks from the end of the record.
    kProbe.ExpectEveryIdNamed(CallFactoryProbe::Ids(2001, 2142), {7u, 14u}, 4, GetEs2CallName,
                              CallFactoryProbe::DrawsReadBlocks({2041, 2042}, 12));
}

// ID 2000 has an empty name while 1999 and 2143 have none at all, so callers must tell "" from a
// null pointer. A name does not imply a class: the factory builds nothing for 2000.
TEST(Es2CallFactory, CallNames)
{
    ExpectCallNames(GetEs2CallName, {
        {1999, nullptr}, {2000, ""}, {2001, "glActiveTexture"}, {2031, "glDeleteTextures"},
        {2032, "glDeleteProgram"}, {2041, "glDrawArrays"}, {2042, "glDrawElements"}, {2043, "glEnable"},
        {2051, "glGenerateMipmap"}, {2080, "glGetVertexAttribPointerv"}, {2081, "glHint"},
        {2099, "glShaderSource"}, {2142, "glViewport"}, {2143, nullptr}, {5001, nullptr},
    });
}

// Field names and order of the records that are not a plain list of scalars.
TEST(Es2CallVisit, FieldsOfTheIrregularRecords)
{
    // The nine fields of glTexImage2D. A visit with data appends "alignment" as a tenth, which the
    // expected parameter count of 9 leaves out.
    const std::vector<std::string> texImage = {"target", "level", "internalformat", "width", "height",
                                               "border", "format", "type", "pixels"};
    std::vector<std::string> texImageAligned = texImage;
    texImageAligned.push_back("alignment");
    // A row holds the call ID, whether the trace was recorded with data, whether the visit asks
    // for data, the field names in order, the number of parameters and whether there is a return
    // value. Names past the parameter count are extra data: glDrawArrays lists five names but
    // counts three. Names are compared as written, so the space at the end of "pixels " belongs to
    // the expected value.
    kProbe.ExpectFields(14, "ES2", {
        {2022, true, true, {"target", "level", "internalformat", "width", "height", "border", "imageSize", "pixels "}, 8, false},
        {2022, false, true, {"target", "level", "internalformat", "width", "height", "border", "imageSize", "data"}, 8, false},
        {2106, true, true, texImageAligned, 9, false},
        {2106, false, true, texImageAligned, 9, false},
        {2106, true, false, texImage, 9, false},
        {2093, true, true, {"x", "y", "width", "height", "format", "type", "pixels"}, 7, false},
        {2111, true, true, {"target", "level", "xoffset", "yoffset", "width", "height", "format", "type", "pixels"}, 9, false},
        {2099, true, false, {"shader", "count", "string", "length", "source"}, 4, false},
        {2099, false, true, {"shader", "count", "string", "length"}, 4, false},
        {2098, true, true, {"count", "shaders", "binaryformat", "binary", "length"}, 5, false},
        {2055, true, true, {"program", "index", "bufsize", "length", "size", "type", "name"}, 7, false},
        {2026, true, true, {}, 0, true},
        {2094, true, true, {}, 0, false},
        {2045, true, true, {}, 0, false},
        {2061, true, true, {}, 0, true},
        {2072, true, true, {"name"}, 1, true},
        {2083, true, true, {"cap"}, 1, true},
        {2077, true, true, {"program", "name"}, 2, true},
        {2130, true, true, {"location", "count", "transpose", "value"}, 4, false},
        {2141, true, true, {"index", "size", "type", "normalized", "stride", "ptr"}, 6, false},
        {2041, true, false, {"mode", "first", "count", "vertexData", "vertexDataIndex"}, 3, false},
        {2042, true, false, {"mode", "count", "type", "indices"}, 4, false},
        {2042, true, true, {"mode", "count", "type", "indices", "indicesOffset", "vertexData", "vertexDataIndex"}, 4, false},
        {2042, false, true, {"mode", "count", "type", "indices"}, 4, false},
    });
}

// Two glEnable records differ only in the leading error field, 0 and 0x0500, and must print as the
// matching GL constants.
TEST(Es2CallVisit, RecordedErrorIsShownThroughItsValueType)
{
    TraceWriter w(14);
    w.Header().typeSizes = DefaultTypeSizes();
    w.Call(2043, w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x0B71));
    w.Call(2043, w.Payload().U32(kTypeGLenum, 0x0500).U32(kTypeGLenum, 0x0B71));
    Es2RecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());
    for (size_t n = 0; n < 2; ++n) {
        std::unique_ptr<CApiCall> call = reader.Read(n);
        ASSERT_NE(nullptr, call);
        CGenCallInfo info;
        call->Visit(&info, true);
        // The info hands out the call's own error object, not a copy, so the call has to stay
        // alive while the info is in use.
        ASSERT_EQ(call->m_glError, info.GetError());
        CDulmString text;
        info.GetError()->Print(text, nullptr);
        EXPECT_STREQ(n == 0 ? "GL_NO_ERROR" : "GL_INVALID_ENUM", text.c_str());
    }
}

// Special readings of single records.
TEST(Es2CallRead, ZeroPointersReadNothingBehindThem)
{
    // A null pointer means the data behind it was not written. A reader that still tried to take
    // it would eat into the next field or run past the record, so both records are checked for
    // zero unread bytes.
    TraceWriter w(14);
    const std::vector<i8> sizes = DefaultTypeSizes();
    w.Header().typeSizes = sizes;
    // glVertexAttrib4fv with a null pointer: no floats follow.
    w.Call(2140, w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLuint, 3).Pointer(0));
    // glGetString with a null pointer and a length: no characters follow.
    w.Call(2072, w.Payload().U32(kTypeGLenum, 0).StringWithLength(0, 5).U32(kTypeGLenum, 0x1F00));
    Es2RecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());

    std::unique_ptr<CApiCall> attrib = reader.Read(0);
    ASSERT_NE(nullptr, attrib);
    EXPECT_EQ(0, reader.Unread());
    auto* v = static_cast<CEs2_glVertexAttrib4fv_v1*>(attrib.get());
    // With nothing read, the four floats must keep the value zero instead of being left undefined.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0.0f, v->m_values.GetData()[k]);

    // The string claims a length of 5 behind its null pointer. Had five characters been taken, the
    // name field after it would no longer read as 0x1F00.
    std::unique_ptr<CApiCall> str = reader.Read(1);
    ASSERT_NE(nullptr, str);
    EXPECT_EQ(0, reader.Unread());
    auto* s = static_cast<CEs2_glGetString_v1*>(str.get());
    EXPECT_EQ(0x1F00u, s->m_name.GetValue());
    CDulmString text;
    s->m_return.Print(text, nullptr);
    EXPECT_STREQ("NULL", text.c_str());
}

// Writes a single record, reads it and returns the text of the std::logic_error it raises. A read
// that succeeds returns "no exception", so the comparison in the caller fails with a readable
// message. Exceptions of other types pass through to the test framework.
std::string ReadFailure(u16 id, const PayloadBuilder& p)
{
    TraceWriter w(14);
    // The header takes the width table the payload was built with, so an altered width reaches the
    // reader along with the bytes written for it.
    w.Header().typeSizes = p.TypeSizes();
    w.Call(id, p);
    Es2RecordReader reader(w);
    EXPECT_TRUE(reader.IsOpen());
    try {
        reader.Read(0);
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "no exception";
}

// Three records that must be refused with an exception. The messages are compared in full,
// spelling included, so rewording one in the reader means changing it here too.
TEST(Es2CallReadFailure, SizesBeyondThePayloadAndFloatWidthsFail)
{
    const std::vector<i8> sizes = DefaultTypeSizes();
    PayloadBuilder bufferData(sizes);
    // The block announces 64 bytes but only 16 follow, and the four bytes of the last field cannot
    // make up the difference.
    bufferData.U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x8892).I32(kTypeGLsizeiptr, 64)
        .BlockWithSize(0x1000, 64, std::vector<u8>(16, 1)).U32(kTypeGLenum, 0x88E4);
    EXPECT_EQ("Size readed from memmory is greater than blocksize", ReadFailure(2013, bufferData));

    PayloadBuilder integers(sizes);
    // The array header announces 0x10000 while 32 bytes follow, so the size has to be checked
    // before anything is copied.
    integers.U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x0BA2).ArrayHeader(0x1000, 0x10000).Bytes(std::vector<u8>(32, 0));
    EXPECT_EQ("Size readed from memmory is greater than blocksize", ReadFailure(2064, integers));

    std::vector<i8> wideFloats = sizes;
    // The colour values are held as 4-byte floats, so a recorded width of 8 is rejected. The 32
    // bytes written are enough for four values of 8 bytes, which leaves the width as the only
    // reason to fail.
    wideFloats[kTypeGLclampf] = 8;
    PayloadBuilder clear(wideFloats);
    clear.U32(kTypeGLenum, 0).Bytes(std::vector<u8>(32, 0));
    EXPECT_EQ("GetEsTypeSize(INDEX) != sizeof(float)", ReadFailure(2017, clear));
}

} // namespace
