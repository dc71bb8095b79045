// The ES3 player in process on the recording fake driver: the frame's rules,
// the name mappings of the per-call actions, the checks of recorded counts
// and arrays, sync objects and the accepted calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Es3ActionFixture.h"
#include "core/DulmString.h"
#include "gl/Es2ObjectMaps.h"
#include "gles3/Es3Player.h"

namespace {

using namespace es2trace;

// The fake driver's log holds arguments as text, with enums and pointers in hex and names, counts
// and offsets in decimal, so expected lists are written the same way, such as {"0x8a11", "1",
// "51"}.
typedef std::vector<std::string> Args;
using Es3Actions = Es3ActionFixture;

const u32 kTexture3D = 0x806F;
const u32 kUniformBuffer = 0x8A11;
const u32 kSyncGpuCommandsComplete = 0x9117;

// Payload for entry points that take a single GLenum, here glReadBuffer and glUnmapBuffer. It
// builds the fields without recording a call; the caller passes them to Call() with the id.
PayloadBuilder OneEnum(const Es2Calls& gl, u32 value) { return gl.Fields().U32(kTypeGLenum, value); }

// A call recorded with a GL error is refused before the driver is touched. The loop plays the same
// record with the skip option on and off and expects the same outcome, which pins that the option
// has no say in this case.
TEST_F(Es3Actions, RecordedErrorFailsTheCallWhateverTheSkipOption)
{
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skipping" : "--noSkipCallOnError");
        // Made anew in each turn, so that the empty log checked below belongs to this setting
        // alone.
        FakeEs2Driver driver;
        m_engine.SetSkipCallOnError(skip);
        // The error is set before the call it belongs to; the expected text names the glReadBuffer
        // that follows it.
        m_calls.Error(0x0502).Call(5143, OneEnum(m_calls, 0x0405));
        EXPECT_EQ("GANDOLEX(M) Es3 Call:Error. (Recorded GL_ERROR) glReadBuffer\n"
                  "GANDOLEX(M) Error call:glReadBuffer 5143\n",
                  Play());
        EXPECT_FALSE(LastResult());
        // Zero calls of any kind: even the glGetError that accepted calls make is missing when the
        // recorded error stops the call.
        EXPECT_EQ(0u, driver.Log().Calls().size());
    }
}

// Two rules that depend on order: without an initialised EGL a call fails before anything reaches
// the driver, and the default framebuffer is queried by the first call that gets past that check.
TEST_F(Es3Actions, ContextRuleAndTheDefaultFramebufferQuery)
{
    FakeEs2Driver driver;
    m_engine.m_eglMaps.SetEglInitialised(false);
    // Marks the framebuffer as not yet asked for. Without this reset, a value already known to the
    // engine could hide the query this test counts.
    m_engine.m_defaultFramebufferKnown = 0;
    m_calls.Call(5143, OneEnum(m_calls, 0x0405));
    EXPECT_EQ("GANDOLEX(M) Es3 Call:Error. Invalid context\nGANDOLEX(M) Error call:glReadBuffer 5143\n", Play());
    // The refused call must not trigger the framebuffer query either, so the whole log is empty
    // and not just free of glReadBuffer.
    EXPECT_EQ(0u, driver.Log().Calls().size());

    // The first call let through asks for the framebuffer once, silently.
    m_engine.m_eglMaps.SetEglInitialised(true);
    m_calls.Call(5143, OneEnum(m_calls, 0x0405)).Call(5143, OneEnum(m_calls, 0x0405));
    EXPECT_EQ("", Play());
    const FakeGlLog log = driver.Log();
    // One query for two calls: the first call's answer is remembered in the engine, and the second
    // does not ask again.
    EXPECT_EQ(1u, log.Count("glGetIntegerv"));
    EXPECT_EQ("0x8ca6", log.Find("glGetIntegerv")->args.at(0));
    // The log was not cleared since the refused call, so two and not three also shows that Play()
    // takes up just the calls added since the previous Play().
    EXPECT_EQ(2u, log.Count("glReadBuffer"));
}

// Some ES3 calls are accepted, which means they succeed without their entry point being called,
// while others are really played. The last part bypasses Play() and hands the player altered
// records, to reach failures that a well-formed trace would not show.
TEST_F(Es3Actions, AcceptedCallsReachNoEntryPointAndThePlayedOnesDo)
{
    FakeEs2Driver driver;
    // glGenQueries, glBeginQuery and glBindTransformFeedback are accepted.
    m_calls.Names(5150, 1, {3});
    m_calls.Call(5153, m_calls.Fields().U32(kTypeGLenum, 0x8C2F).U32(kTypeGLuint, 3));
    m_calls.Call(5233, m_calls.Fields().U32(kTypeGLenum, 0x8E22).U32(kTypeGLuint, 1));
    EXPECT_EQ("", Play());
    // One result per played call, all true: being accepted counts as success, so a trace using
    // queries or transform feedback does not stop on them.
    EXPECT_EQ((std::vector<bool>{true, true, true}), m_results);
    // The full list of names is compared, so a stray glGenQueries would show. What remains is one
    // glGetError for each of the three calls.
    EXPECT_EQ((std::vector<std::string>{"glGetError", "glGetError", "glGetError"}), driver.Log().Names());

    // glUnmapBuffer, glTexSubImage3D and glVertexAttribI4uiv are played.
    driver.ClearLog();
    m_calls.Call(5157, OneEnum(m_calls, kUniformBuffer));
    // One RGBA texel of unsigned bytes needs 1 x 1 x 1 x 4 = 4 bytes, which is just what the
    // record holds. The z offset is 1 while level, x and y are 0, so argument 4 can be told from
    // those before it.
    m_calls.Call(5146, m_calls.Fields()
                           .U32(kTypeGLenum, kTexture3D).I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLint, 0)
                           .I32(kTypeGLint, 1).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 1)
                           .U32(kTypeGLenum, kRgba).U32(kTypeGLenum, kUnsignedByte)
                           .Image2D(0x5000, {1, 2, 3, 4}));
    m_calls.Call(5188, m_calls.Fields().U32(kTypeGLuint, 2).ArrayU32(kTypeGLuint, 0x5100, {1, 2, 3, 4}));
    EXPECT_EQ("", Play());
    const FakeGlLog log = driver.Log();
    EXPECT_EQ(Args({"0x8a11"}), log.Find("glUnmapBuffer")->args);
    ASSERT_EQ(1u, log.Count("glTexSubImage3D"));
    EXPECT_EQ("1", log.Find("glTexSubImage3D")->args.at(4));
    EXPECT_EQ("2", log.Find("glVertexAttribI4uiv")->args.at(0));

    // An ID of the ES2 names' range fails without a word.
    driver.ClearLog();
    m_calls.Call(5143, OneEnum(m_calls, 0x0405));
    // This call is recorded but not played: it is read back as an object so that its id can be
    // changed while its field, one GLenum, stays as written.
    CallRecordReader reader(m_writer, m_factory);
    std::unique_ptr<CApiCall> call = reader.Read(m_calls.Count() - 1);
    ASSERT_TRUE(call);
    // Changed after reading, because the factory picks the call's type by id and would otherwise
    // not build a glReadBuffer.
    call->m_id = 5001;
    // release() gives the call up to the record; from here on it is reached through record.m_call,
    // as the unique_ptr is empty.
    CCallRecord record(call.release());
    // PlayEs3Call is called directly here, so the test has to capture its output itself where
    // Play() would have returned it.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(PlayEs3Call(&m_engine, &record));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    // A field of another type than the action reads fails the call: the
    // GLenum of glReadBuffer played as glBindVertexArray's name.
    record.m_call->m_id = 5171;
    EXPECT_FALSE(PlayEs3Call(&m_engine, &record));
    // glBindVertexArray takes a GLuint, as the next test records it, so the mismatch has to be
    // found before the driver is called. A wrong type must not be passed on as a name.
    EXPECT_EQ(0u, driver.Log().Count("glBindVertexArray"));
    EXPECT_EQ(0u, driver.Log().Count("glReadBuffer"));
}

// Recorded names are translated through the map of their own object kind before they reach the
// driver. Generating calls fill the maps in the order of the names: recorded vertex arrays 5, 6
// and 7 become 31, 32 and 33.
TEST_F(Es3Actions, NamesReachTheDriverAsTheirLiveNames)
{
    // Live names share no value with the recorded ones, and each kind has its own tens. An
    // untranslated name, or one looked up in the wrong map, therefore gives a visibly wrong
    // number.
    FakeEs2Driver driver(FakeGlScript()
                             .Set("glGenVertexArrays", {31, 32, 33})
                             .Set("glGenSamplers", {41})
                             .Set("glGenBuffers", {51})
                             .Set("glGenTextures", {61})
                             .Set("glCreateProgram", 71));
    m_calls.Names(5173, 3, {5, 6, 7});
    m_calls.Call(5171, m_calls.Fields().U32(kTypeGLuint, 6));
    m_calls.Call(5171, m_calls.Fields().U32(kTypeGLuint, 9));  // never generated
    m_calls.Names(5222, 1, {4});
    m_calls.Call(5225, m_calls.Fields().U32(kTypeGLenum, 2).U32(kTypeGLuint, 4));
    m_calls.Call(5226, m_calls.Fields().U32(kTypeGLuint, 4).U32(kTypeGLenum, 0x2801).I32(kTypeGLint, 0x2600));
    m_calls.Names(5223, 1, {4});
    m_calls.Call(5225, m_calls.Fields().U32(kTypeGLenum, 2).U32(kTypeGLuint, 4));
    m_calls.Names(2050, 1, {8});
    // Buffer 8 must arrive as 51, while the binding point 1 is an index and passes unchanged. The
    // range variant below adds offset 16 and size 64, which are not names either.
    m_calls.Call(5179, m_calls.Fields().U32(kTypeGLenum, kUniformBuffer).U32(kTypeGLuint, 1).U32(kTypeGLuint, 8));
    m_calls.Call(5178, m_calls.Fields()
                           .U32(kTypeGLenum, kUniformBuffer).U32(kTypeGLuint, 2).U32(kTypeGLuint, 8)
                           .I32(kTypeGLintptr, 16).I32(kTypeGLsizeiptr, 64));
    m_calls.Names(2054, 1, {12});
    m_calls.Call(5168, m_calls.Fields()
                           .U32(kTypeGLenum, kFramebuffer).U32(kTypeGLenum, 0x8CE0).U32(kTypeGLuint, 12)
                           .I32(kTypeGLint, 0).I32(kTypeGLint, 3));
    m_calls.CreateProgram(3);
    // Only the program, 3 to 71, is a mapped name; block index 0 and binding 2 go through as
    // recorded.
    m_calls.Call(5210, m_calls.Fields().U32(kTypeGLuint, 3).U32(kTypeGLuint, 0).U32(kTypeGLuint, 2));
    m_calls.Names(5172, 2, {5, 6});
    EXPECT_EQ("", Play());
    const FakeGlLog log = driver.Log();
    EXPECT_EQ(Args({"32"}), log.Find("glBindVertexArray", 0)->args);
    // 4294967295 is a u32 with all bits set, the value that stands for an unknown vertex array.
    // The bind is still played and prints nothing, unlike the unknown program at the end of this
    // test.
    EXPECT_EQ(Args({"4294967295"}), log.Find("glBindVertexArray", 1)->args);
    EXPECT_EQ(Args({"2", "41"}), log.Find("glBindSampler", 0)->args);
    EXPECT_EQ("41", log.Find("glSamplerParameteri")->args.at(0));
    // A deleted sampler's entry stays: the later bind reaches the old name.
    EXPECT_EQ(Args({"2", "41"}), log.Find("glBindSampler", 1)->args);
    EXPECT_EQ(Args({"0x8a11", "1", "51"}), log.Find("glBindBufferBase")->args);
    EXPECT_EQ(Args({"0x8a11", "2", "51", "16", "64"}), log.Find("glBindBufferRange")->args);
    EXPECT_EQ("61", log.Find("glFramebufferTextureLayer")->args.at(2));
    EXPECT_EQ(Args({"71", "0", "2"}), log.Find("glUniformBlockBinding")->args);
    // Deletion leaves vertex array entries in the map, as it does for samplers: 6 still gives 32
    // and 5 still gives 31 after both were deleted.
    EXPECT_EQ(32u, CEs2ObjectMaps::GetVertexArray(6));
    EXPECT_EQ("2", log.Find("glDeleteVertexArrays")->args.at(0));
    EXPECT_EQ(31u, CEs2ObjectMaps::GetVertexArray(5));

    // A program the player never made: the block binding is not played.
    driver.ClearLog();
    m_calls.Call(5210, m_calls.Fields().U32(kTypeGLuint, 99).U32(kTypeGLuint, 0).U32(kTypeGLuint, 2));
    // Only the presence of a message is required, not its wording; the failed result and the
    // missing driver call are what matter.
    EXPECT_NE("", Play());
    EXPECT_FALSE(LastResult());
    EXPECT_EQ(0u, driver.Log().Count("glUniformBlockBinding"));
}

// Each argument of the hand-written and shared actions reaches its own place
// ("*" is a pointer into the record), recorded names through their maps.
TEST_F(Es3Actions, EveryArgumentReachesTheDriverInItsPlace)
{
    // One call to play: its id and fields, the entry point expected in the log, and that entry
    // point's full argument list.
    struct Case
    {
        u16 id;
        PayloadBuilder fields;
        const char* entry;
        Args args;
    };
    // These two live names serve the cases that follow: sampler 4 must show up as 41 and program 3
    // as 71. The calls that make them are played first, so the per-case log holds none of them.
    FakeEs2Driver driver(FakeGlScript().Set("glGenSamplers", {41}).Set("glCreateProgram", 71));
    m_calls.Names(5222, 1, {4});
    m_calls.CreateProgram(3);
    EXPECT_EQ("", Play());
    const Es2Calls& gl = m_calls;
    // Neighbouring values differ where they can, so swapped arguments show: glTexSubImage3D gets
    // level 1 and offsets 2, 3, 4. The internal format of glTexImage3D is recorded as a GLint and
    // so logged in decimal, 0x8058 as 32856. Data sizes must fit the call, as in 1 x 1 x 2 RGBA
    // texels for 8 bytes. Queries 7 and 8 were never generated; that case checks just the count
    // and the pointer.
    const Case cases[] = {
        {5159, gl.Fields().I32(kTypeGLsizei, 2).ArrayU32(kTypeGLenum, 0x7000, {0x8CE0, 0x8CE1}), "glDrawBuffers",
         {"2", "*"}},
        {5242, gl.Fields().U32(kTypeGLenum, kFramebuffer).I32(kTypeGLsizei, 1).ArrayU32(kTypeGLenum, 0x7100, {0x8CE0}),
         "glInvalidateFramebuffer", {"0x8d40", "1", "*"}},
        {5243, gl.Fields()
                   .U32(kTypeGLenum, kFramebuffer).I32(kTypeGLsizei, 1).ArrayU32(kTypeGLenum, 0x7200, {0x8CE0})
                   .I32(kTypeGLint, 3).I32(kTypeGLint, 4).I32(kTypeGLsizei, 5).I32(kTypeGLsizei, 6),
         "glInvalidateSubFramebuffer", {"0x8d40", "1", "*", "3", "4", "5", "6"}},
        {5151, gl.Fields().I32(kTypeGLsizei, 2).ArrayU32(kTypeGLuint, 0x7300, {7, 8}), "glDeleteQueries", {"2", "*"}},
        {5169, gl.Fields()
                   .U32(kTypeGLenum, 0x8892).I32(kTypeGLintptr, 16).I32(kTypeGLsizeiptr, 32)
                   .U32(kTypeGLbitfield, 0x0001),
         "glMapBufferRange", {"0x8892", "16", "32", "0x0001"}},
        {5204, gl.Fields()
                   .U32(kTypeGLenum, 0x8F36).U32(kTypeGLenum, 0x8F37).I32(kTypeGLintptr, 8).I32(kTypeGLintptr, 24)
                   .I32(kTypeGLsizeiptr, 40),
         "glCopyBufferSubData", {"0x8f36", "0x8f37", "8", "24", "40"}},
        {5241, gl.Fields().U32(kTypeGLuint, 3).U32(kTypeGLenum, 0x8257).I32(kTypeGLint, 1), "glProgramParameteri",
         {"71", "0x8257", "1"}},
        {5240, gl.Fields().U32(kTypeGLuint, 3).U32(kTypeGLenum, 0x1234).Block(0x7400, std::vector<u8>(8, 5))
                   .I32(kTypeGLsizei, 8),
         "glProgramBinary", {"71", "0x1234", "*", "8"}},
        {5145, gl.Fields()
                   .U32(kTypeGLenum, kTexture3D).I32(kTypeGLint, 1).I32(kTypeGLint, 0x8058).I32(kTypeGLsizei, 1)
                   .I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 2).I32(kTypeGLint, 0).U32(kTypeGLenum, kRgba)
                   .U32(kTypeGLenum, kUnsignedByte).Image3D(0x7500, std::vector<u8>(8, 6)),
         "glTexImage3D", {"0x806f", "1", "32856", "1", "1", "2", "0", "0x1908", "0x1401", "*"}},
        {5146, gl.Fields()
                   .U32(kTypeGLenum, kTexture3D).I32(kTypeGLint, 1).I32(kTypeGLint, 2).I32(kTypeGLint, 3)
                   .I32(kTypeGLint, 4).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 1).I32(kTypeGLsizei, 1)
                   .U32(kTypeGLenum, kRgba).U32(kTypeGLenum, kUnsignedByte).Image2D(0x7600, {1, 2, 3, 4}),
         "glTexSubImage3D", {"0x806f", "1", "2", "3", "4", "1", "1", "1", "0x1908", "0x1401", "*"}},
        {5148, gl.Fields()
                   .U32(kTypeGLenum, kTexture3D).I32(kTypeGLint, 1).U32(kTypeGLenum, 0x9274).I32(kTypeGLsizei, 4)
                   .I32(kTypeGLsizei, 4).I32(kTypeGLsizei, 2).I32(kTypeGLint, 0).I32(kTypeGLsizei, 16)
                   .Image2D(0x7700, std::vector<u8>(16, 7)),
         "glCompressedTexImage3D", {"0x806f", "1", "0x9274", "4", "4", "2", "0", "16", "*"}},
        {5149, gl.Fields()
                   .U32(kTypeGLenum, kTexture3D).I32(kTypeGLint, 1).I32(kTypeGLint, 4).I32(kTypeGLint, 8)
                   .I32(kTypeGLint, 1).I32(kTypeGLsizei, 4).I32(kTypeGLsizei, 4).I32(kTypeGLsizei, 1)
                   .U32(kTypeGLenum, 0x9274).I32(kTypeGLsizei, 8).Image2D(0x7800, std::vector<u8>(8, 8)),
         "glCompressedTexSubImage3D", {"0x806f", "1", "4", "8", "1", "4", "4", "1", "0x9274", "8", "*"}},
        {5199, gl.Fields().U32(kTypeGLenum, 0x1800).I32(kTypeGLint, 2).ArrayI32(kTypeGLint, 0x7900, {1, 2, 3, 4}),
         "glClearBufferiv", {"0x1800", "2", "*"}},
        {5227, gl.Fields().U32(kTypeGLuint, 4).U32(kTypeGLenum, 0x2801).ArrayI32(kTypeGLint, 0x7A00, {0x2600}),
         "glSamplerParameteriv", {"41", "0x2801", "*"}},
        {5187, gl.Fields().U32(kTypeGLuint, 2).ArrayI32(kTypeGLint, 0x7B00, {1, 2, 3, 4}), "glVertexAttribI4iv",
         {"2", "*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        driver.ClearLog();
        m_calls.Call(c.id, c.fields);
        EXPECT_EQ("", Play());
        EXPECT_TRUE(LastResult());
        const FakeGlLog log = driver.Log();
        const FakeGlCall* played = log.Find(c.entry);
        // Stops the whole test when the entry point was not reached, since the next line
        // dereferences the result.
        ASSERT_NE(nullptr, played);
        Args args = played->args;
        // A pointer's value cannot be foreseen, so a logged hex value is replaced by "*" where one
        // is expected. A null pointer, "0x0", is left as it is and fails the comparison, as does a
        // decimal value in a pointer's place.
        for (size_t i = 0; i < args.size() && i < c.args.size(); ++i)
            if (c.args[i] == "*" && args[i] != "0x0" && args[i].rfind("0x", 0) == 0)
                args[i] = "*";
        // Comparing whole lists also catches a missing or an extra argument, which the bounds of
        // the loop above merely step over.
        EXPECT_EQ(c.args, args);
    }
}

// A call is played only if its recorded array is as long as the driver would read, because the
// pointer handed over leads into the record. Most cases come in pairs, one exactly long enough and
// one too short.
TEST_F(Es3Actions, RecordedArraysMustHoldWhatTheCallReads)
{
    // `plays` decides three checks at once: the call's result, whether the entry point was
    // reached, and whether the message about the record is expected.
    struct Case
    {
        const char* what;
        u16 id;
        PayloadBuilder fields;
        const char* entry;
        bool plays;
    };
    const Es2Calls& gl = m_calls;
    // `floats` is chosen apart from `count`, so the array can disagree with it. A 3x4 matrix has
    // 12 floats, so a count of 2 needs 24, and 23 must be refused.
    auto matrix = [&](i32 count, size_t floats) {
        return gl.Fields().I32(kTypeGLint, 1).I32(kTypeGLsizei, count).U32(kTypeGLboolean, 0).ArrayF32(
            kTypeGLfloat, 0x6000, std::vector<float>(floats, 1.0f));
    };
    // The length needed depends on the buffer argument: colour takes four floats and depth takes
    // one. A single float is thus enough for 0x1801 and too short for 0x1800.
    auto clear = [&](u32 buffer, size_t floats) {
        return gl.Fields().U32(kTypeGLenum, buffer).I32(kTypeGLint, 0).ArrayF32(kTypeGLfloat, 0x6100,
                                                                                std::vector<float>(floats, 0.5f));
    };
    // Played as glUniform3uiv, which reads three values per element: a count of 2 needs 6, and 5
    // fall short.
    auto uiv = [&](i32 count, size_t values) {
        return gl.Fields().I32(kTypeGLint, 2).I32(kTypeGLsizei, count).ArrayU32(kTypeGLuint, 0x6200,
                                                                                std::vector<u32>(values, 7));
    };
    // A 2 x 2 x 2 image of 4-byte texels needs 32 bytes. With `bytes` 0 the recorded pointer is
    // null as well, which is a valid call without pixels and not an array that is too short.
    auto texImage = [&](size_t bytes) {
        return gl.Fields()
            .U32(kTypeGLenum, kTexture3D).I32(kTypeGLint, 0).I32(kTypeGLint, static_cast<i32>(kRgba))
            .I32(kTypeGLsizei, 2).I32(kTypeGLsizei, 2).I32(kTypeGLsizei, 2).I32(kTypeGLint, 0)
            .U32(kTypeGLenum, kRgba).U32(kTypeGLenum, kUnsignedByte)
            .Image3D(bytes ? 0x6300 : 0, std::vector<u8>(bytes, 9));
    };
    const Case cases[] = {
        {"3x4 matrices, count 2: 24 floats", 5164, matrix(2, 24), "glUniformMatrix3x4fv", true},
        {"3x4 matrices, count 2, 23 floats", 5164, matrix(2, 23), "glUniformMatrix3x4fv", false},
        {"depth clear: one float", 5201, clear(0x1801, 1), "glClearBufferfv", true},
        {"colour clear: four floats", 5201, clear(0x1800, 4), "glClearBufferfv", true},
        {"colour clear with one float", 5201, clear(0x1800, 1), "glClearBufferfv", false},
        {"uvec3, count 2: 6 values", 5197, uiv(2, 6), "glUniform3uiv", true},
        {"uvec3, count 2, 5 values", 5197, uiv(2, 5), "glUniform3uiv", false},
        {"2x2x2 RGBA image: 32 bytes", 5145, texImage(32), "glTexImage3D", true},
        {"2x2x2 RGBA image with 31 bytes", 5145, texImage(31), "glTexImage3D", false},
        {"no pixels: the image is only allocated", 5145, texImage(0), "glTexImage3D", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new driver per case keeps the count of the entry point to this call alone.
        FakeEs2Driver driver;
        m_calls.Call(c.id, c.fields);
        const std::string out = Play();
        EXPECT_EQ(c.plays, LastResult());
        EXPECT_EQ(c.plays ? 1u : 0u, driver.Log().Count(c.entry));
        if (!c.plays) {
            // The message starts with the entry point's name, so a refusal for some other reason,
            // such as a bad context, would not pass for this one.
            EXPECT_TRUE(out.find(std::string(c.entry) + ": the record holds ") != std::string::npos) << out;
        }
    }
}

// The record of a fence holds no handle, just the condition and flags; the handle 0xABC0 first
// appears in the wait after it. The player has to connect that recorded handle with the sync
// object its own driver returned, and keep 64-bit timeouts uncut.
TEST_F(Es3Actions, FencesPairWithTheHandlesTheirWaitsRecordAndTimeoutsStayWhole)
{
    FakeEs2Driver driver;
    // All 64 bits are set, so a timeout cut to 32 bits would be logged as 4294967295 and not as
    // 18446744073709551615.
    const u64 kIgnored = 0xFFFFFFFFFFFFFFFFull;
    m_calls.Call(5213, m_calls.Fields().U32(kTypeGLenum, kSyncGpuCommandsComplete).U32(kTypeGLbitfield, 0));
    m_calls.Call(5217, m_calls.Fields().Pointer(0xABC0).U32(kTypeGLbitfield, 0).U64(kTypeGLuint64, kIgnored));
    // A second wait on the same handle must find the same live fence, so pairing may not use the
    // fence up.
    m_calls.Call(5216,
                 m_calls.Fields().Pointer(0xABC0).U32(kTypeGLbitfield, 1).U64(kTypeGLuint64, 1000000000ull));
    m_calls.Call(5215, m_calls.Fields().Pointer(0xABC0));
    // The application's next fence had the same address.
    m_calls.Call(5213, m_calls.Fields().U32(kTypeGLenum, kSyncGpuCommandsComplete).U32(kTypeGLbitfield, 0));
    // Records the same 0xABC0 but has to reach the second fence, 0x60002. Keeping the first
    // pairing past the delete would send this wait to 0x60001, an object already deleted.
    m_calls.Call(5216, m_calls.Fields().Pointer(0xABC0).U32(kTypeGLbitfield, 0).U64(kTypeGLuint64, 0));
    EXPECT_EQ("", Play());
    // Six calls: two fences, one glWaitSync, two client waits and one delete.
    EXPECT_EQ(std::vector<bool>(6, true), m_results);
    const FakeGlLog log = driver.Log();
    // Both fences must really be made, as the handles expected below, 0x60001 and 0x60002, are the
    // ones the fake driver returns for them in turn.
    ASSERT_EQ(2u, log.Count("glFenceSync"));
    EXPECT_EQ(Args({"0x60001", "0x0000", "18446744073709551615"}), log.Find("glWaitSync")->args);
    EXPECT_EQ(Args({"0x60001", "0x0001", "1000000000"}), log.Find("glClientWaitSync", 0)->args);
    EXPECT_EQ(Args({"0x60001"}), log.Find("glDeleteSync")->args);
    EXPECT_EQ(Args({"0x60002", "0x0000", "0"}), log.Find("glClientWaitSync", 1)->args);
}

}  // namespace
