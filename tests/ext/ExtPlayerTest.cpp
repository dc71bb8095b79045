// The extension player in process on the recording fake driver: which API's
// entry point a call takes (and the warning when there is none), the recorded
// names mapped to live ones, the copy into a mapped buffer, the sample limit
// and the host error after each call.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ExtCallFamily.h"
#include "core/Playback.h"
#include "core/TraceModel.h"
#include "gl/Es1Host.h"
#include "gl/Es1ObjectMaps.h"
#include "gles1/Es1TestDriver.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlElementBuffers.h"
#include "gl/Es2Host.h"
#include "gl/Es2ObjectMaps.h"

namespace {

const u32 kFramebuffer = 0x8D40;
const u32 kRenderbuffer = 0x8D41;
const u32 kColor0 = 0x8CE0;
const u32 kDepth = 0x8D00;
const u32 kTexture2D = 0x0DE1;
const u32 kArrayBuffer = 0x8892;
const u32 kElementArrayBuffer = 0x8893;

const char kAllExtensions[] =
    "GL_OES_mapbuffer GL_OES_framebuffer_object GL_OES_vertex_array_object GL_EXT_multi_draw_arrays "
    "GL_OES_matrix_palette GL_EXT_discard_framebuffer";

// What the test entry points below saw.
std::vector<GLuint> g_names;
std::vector<GLint> g_args;
GLint g_mapped = 1;
GLint g_bufferSize = 0;
unsigned char g_mapping[8];

void GL_APIENTRY KeepNames(GLsizei n, const GLuint* names)
{
    g_names.assign(names, names + n);
}
void GL_APIENTRY BufferParameter(GLenum, GLenum pname, GLint* value)
{
    *value = pname == 0x88BC ? g_mapped : pname == GL_BUFFER_SIZE ? g_bufferSize : 0;
}
void GL_APIENTRY MapPointer(GLenum, GLenum, void** pointer) { *pointer = g_mapping; }
GLboolean GL_APIENTRY Unmap(GLenum target)
{
    g_args.push_back(static_cast<GLint>(target));
    return GL_TRUE;
}
void GL_APIENTRY RenderbufferSamples(GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height)
{
    g_args = {static_cast<GLint>(target), samples, static_cast<GLint>(format), width, height};
}
void GL_APIENTRY TextureSamples(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level,
                                GLsizei samples)
{
    g_args = {static_cast<GLint>(target), static_cast<GLint>(attachment), static_cast<GLint>(textarget),
              static_cast<GLint>(texture), level, samples};
}

void** Es1Slots(SEs1Host* host) { return reinterpret_cast<void**>(&host->glDiscardFramebufferEXT); }
void** Es2Slots(SEs2Host* host) { return reinterpret_cast<void**>(&host->glRenderbufferStorageMultisampleHUX); }

class ExtPlay : public testing::Test
{
protected:
    void SetUp() override
    {
        UseFakeHostLibraries();
        Clean();
    }
    void TearDown() override { Clean(); }

    void Clean()
    {
        m_driver.reset();
        CEs1ObjectMaps::Reset();
        CEs2ObjectMaps::Reset();
        CGlElementBuffers::ForgetAll();
        testing::internal::CaptureStdout();
        SEs1Host* es1 = GetEs1Host();
        SEs2Host* es2 = GetEs2Host();
        testing::internal::GetCapturedStdout();
        for (int i = 0; i < 29; ++i)
            Es1Slots(es1)[i] = nullptr;
        for (int i = 0; i < 12; ++i)
            Es2Slots(es2)[i] = nullptr;
        g_names.clear();
        g_args.clear();
        g_mapped = 1;
        g_bufferSize = 0;
    }

    void Drive(FakeGlScript script = FakeGlScript().Set("glGetString.GL_EXTENSIONS", kAllExtensions))
    {
        m_driver.reset(new FakeEs1Driver(script));
    }

    // Plays one record made on `api` through PlayCall with errors checked;
    // what it printed goes to m_out.
    bool Play(u32 api, u16 id, const PayloadBuilder& fields, u32 error = 0)
    {
        m_records.push_back(ReadExtRecord(id, ExtPayload(api, error).Append(fields).Data()));
        ExtRecord& r = m_records.back();
        EXPECT_NE(nullptr, r.Ext()) << id;
        if (!r.call)
            return false;
        m_played.emplace_back(new CCallRecord(r.call.release()));
        testing::internal::CaptureStdout();
        bool played = false;
        try {
            played = PlayCall(&m_engine, m_played.back().get(), true);
        } catch (...) {
            m_out = testing::internal::GetCapturedStdout();
            ADD_FAILURE() << "call " << id << " threw";
            return false;
        }
        m_out = testing::internal::GetCapturedStdout();
        return played;
    }

    static PayloadBuilder Fields() { return PayloadBuilder(); }
    static PayloadBuilder Names(i32 n, const std::vector<u32>& names)
    {
        return Fields().I32(kTypeGLsizei, n).ArrayU32(kTypeGLuint, 0x1000, names);
    }
    static PayloadBuilder Bind(u32 target, u32 name) { return Fields().U32(kTypeGLenum, target).U32(kTypeGLuint, name); }
    static PayloadBuilder Name(u32 name) { return Fields().U32(kTypeGLuint, name); }
    static std::string Warning(const std::string& name)
    {
        return "GANDOLEX(W) WARNING: The extension function '" + name + "' is not available on this platform\n\n";
    }

    std::unique_ptr<FakeEs1Driver> m_driver;
    // The records outlive the calls played from them.
    std::vector<ExtRecord> m_records;
    std::vector<std::unique_ptr<CCallRecord>> m_played;
    CPlayback m_engine;
    std::string m_out;
};

// ---- availability, refusal and the error check ----

TEST_F(ExtPlay, EntryPointsComeFromTheRecordedApiAndAMissingOneIsAWarning)
{
    Drive();
    struct Case
    {
        u32 api;
        u16 id;
        PayloadBuilder fields;
        const char* name;
        bool issued;
    };
    const Case cases[] = {
        // Only ES1 has the palette: a call recorded on ES2 is reported.
        {2, 4011, Name(3), "glCurrentPaletteMatrixOES", false},
        {1, 4011, Name(3), "glCurrentPaletteMatrixOES", true},
        // Both APIs have vertex arrays; a call recorded on EGL takes neither.
        {2, 4007, Name(0), "glBindVertexArrayOES", true},
        {3, 4007, Name(0), "glBindVertexArrayOES", false},
        // The multisample calls exist on ES2 alone (and not in this driver).
        {1, 4089, Fields().U32(kTypeGLenum, kRenderbuffer).I32(kTypeGLsizei, 4).U32(kTypeGLenum, 0x81A5)
                      .I32(kTypeGLsizei, 8).I32(kTypeGLsizei, 8),
         "glRenderbufferStorageMultisampleHUX", false},
    };
    for (const Case& c : cases) {
        m_driver->ClearLog();
        EXPECT_TRUE(Play(c.api, c.id, c.fields)) << c.name << " on " << c.api;
        EXPECT_EQ(c.issued ? "" : Warning(c.name), m_out) << c.name << " on " << c.api;
        EXPECT_EQ(c.issued ? 1u : 0u, m_driver->Log().Count(c.name)) << c.name << " on " << c.api;
        // A missing entry point reads no error; the limit is not asked of a driver without the call.
        EXPECT_EQ(c.issued ? 1u : 0u, m_driver->Log().Count("glGetError")) << c.name << " on " << c.api;
        EXPECT_EQ(0u, m_driver->Log().Count("glGetIntegerv")) << c.name;
    }
    EXPECT_STREQ("glRenderbufferStorageMultisampleHUX", m_engine.m_lastCallName);
}

TEST_F(ExtPlay, UnplayedIdsFailAndRecordedErrorsAreSkippedSilently)
{
    Drive();
    // A fixed-point call has no case: the dispatcher's line, no warning.
    EXPECT_FALSE(Play(1, 4050, Fields().F32(kTypeGLfixed, 0).F32(kTypeGLfixed, 0).F32(kTypeGLfixed, 0)
                                    .F32(kTypeGLfixed, 0).F32(kTypeGLfixed, 0).F32(kTypeGLfixed, 0)));
    EXPECT_EQ("GANDOLEX(M) Error call:glFrustumxOES 4050\n", m_out);

    // A call that recorded an error is not played, and loads no extensions.
    m_driver->ClearLog();
    EXPECT_TRUE(Play(1, 4011, Name(3), 0x0502));
    EXPECT_EQ("", m_out);
    EXPECT_EQ(0u, m_driver->Log().Calls().size());
}

TEST_F(ExtPlay, QueriesAndMultiDrawsIssueNothingAndTheHostErrorDecides)
{
    Drive(FakeGlScript()
              .Set("glGetString.GL_EXTENSIONS", kAllExtensions)
              .Set("glGetError", {0, 0x0502})
              .Set("eglGetError", 0x3000));
    // The multi-draws only need their entry point; nothing is drawn.
    EXPECT_TRUE(Play(2, 4003, Fields()));
    EXPECT_FALSE(Play(2, 4025, Fields().U32(kTypeGLenum, 0x8CD5).U32(kTypeGLenum, kFramebuffer)));  // an error left earlier
    EXPECT_EQ(0x0502u, m_engine.m_lastError);
    EXPECT_EQ("GANDOLEX(M) Error call:glCheckFramebufferStatusOES 4025\n", m_out);
    EXPECT_EQ(0u, m_driver->Log().Count("glMultiDrawArraysEXT"));
    EXPECT_EQ(0u, m_driver->Log().Count("glCheckFramebufferStatusOES"));
    // On EGL the query reads the EGL error.
    EXPECT_TRUE(Play(3, 4006, Fields().U32(kTypeGLenum, kArrayBuffer).U32(kTypeGLenum, 0x88BD)
                                  .ArrayU32(kTypePointer, 0x10, {0})));
    EXPECT_EQ(0x3000u, m_engine.m_lastError);
    EXPECT_EQ(1u, m_driver->Log().Count("eglGetError"));

    // Without the extension the multi-draw is reported.
    Clean();
    Drive(FakeGlScript().Set("glGetString.GL_EXTENSIONS", "GL_OES_mapbuffer"));
    EXPECT_TRUE(Play(2, 4002, Fields()));
    EXPECT_EQ(Warning("glMultiDrawElementsEXT"), m_out);
}

// ---- names ----

TEST_F(ExtPlay, Es1FramebuffersAndRenderbuffersMapToLiveNames)
{
    Drive(FakeGlScript().Set("glGetString.GL_EXTENSIONS", kAllExtensions).Set("glGenFramebuffersOES", {7, 8}));
    // More names than the record holds: only those it holds.
    EXPECT_TRUE(Play(1, 4024, Names(5, {20, 21})));
    EXPECT_EQ("2", m_driver->Log().Find("glGenFramebuffersOES")->args.at(0));
    EXPECT_EQ(7u, CEs1ObjectMaps::GetFramebuffer(20));
    EXPECT_EQ(8u, CEs1ObjectMaps::GetFramebuffer(21));
    EXPECT_TRUE(Play(1, 4022, Bind(kFramebuffer, 21)));
    EXPECT_EQ("8", m_driver->Log().Find("glBindFramebufferOES")->args.at(1));

    // A renderbuffer bound before it was generated gets a name, once.
    EXPECT_TRUE(Play(1, 4016, Bind(kRenderbuffer, 30)));
    EXPECT_TRUE(Play(1, 4016, Bind(kRenderbuffer, 30)));
    EXPECT_EQ(1u, m_driver->Log().Count("glGenRenderbuffersOES"));
    const u32 live = CEs1ObjectMaps::GetRenderbuffer(30);
    for (const FakeGlCall& bind : m_driver->Log().All("glBindRenderbufferOES"))
        EXPECT_EQ(std::to_string(live), bind.args.at(1));

    // Attachments take live names: an unmapped renderbuffer goes as 0xFFFFFFFF.
    CEs1ObjectMaps::SetTexture(40, 12);
    EXPECT_TRUE(Play(1, 4026, Fields().U32(kTypeGLenum, kFramebuffer).U32(kTypeGLenum, kColor0)
                                  .U32(kTypeGLenum, kTexture2D).U32(kTypeGLuint, 40).I32(kTypeGLint, 0)));
    EXPECT_EQ("12", m_driver->Log().Find("glFramebufferTexture2DOES")->args.at(3));
    EXPECT_TRUE(Play(1, 4027, Fields().U32(kTypeGLenum, kFramebuffer).U32(kTypeGLenum, kDepth)
                                  .U32(kTypeGLenum, kRenderbuffer).U32(kTypeGLuint, 99)));
    EXPECT_EQ("4294967295", m_driver->Log().Find("glFramebufferRenderbufferOES")->args.at(3));

    // Deletes take the live names.
    GetEs1Host()->glDeleteFramebuffersOES = KeepNames;
    EXPECT_TRUE(Play(1, 4023, Names(2, {21, 20})));
    EXPECT_EQ((std::vector<GLuint>{8, 7}), g_names);
    GetEs1Host()->glDeleteRenderbuffersOES = KeepNames;
    EXPECT_TRUE(Play(1, 4017, Names(3, {30})));
    EXPECT_EQ((std::vector<GLuint>{live}), g_names);
}

TEST_F(ExtPlay, VertexArraysMapOnTheMapsOfTheirApi)
{
    Drive(FakeGlScript().Set("glGetString.GL_EXTENSIONS", kAllExtensions).Set("glGenVertexArraysOES", {5, 6}));
    // n = 0 is issued and maps nothing.
    EXPECT_TRUE(Play(1, 4009, Names(0, {})));
    EXPECT_EQ("0", m_driver->Log().Find("glGenVertexArraysOES")->args.at(0));
    EXPECT_EQ(0, CEs1ObjectMaps::GetCount(kEs1VertexArrays));

    EXPECT_TRUE(Play(2, 4009, Names(1, {3})));
    EXPECT_EQ(5u, CEs2ObjectMaps::GetVertexArray(3));
    EXPECT_TRUE(Play(2, 4007, Name(3)));
    EXPECT_EQ("5", m_driver->Log().Find("glBindVertexArrayOES")->args.at(0));

    // On ES1 a name never generated deletes live 0 and leaves no entry.
    SEs1Host* es1 = GetEs1Host();
    es1->glDeleteVertexArraysOES = KeepNames;
    EXPECT_TRUE(Play(1, 4008, Names(1, {3})));
    EXPECT_EQ((std::vector<GLuint>{0}), g_names);
    EXPECT_EQ(0, CEs1ObjectMaps::GetCount(kEs1VertexArrays));
    // On ES2 the generated one is deleted and forgotten.
    GetEs2Host()->glDeleteVertexArraysOES = KeepNames;
    EXPECT_TRUE(Play(2, 4008, Names(1, {3})));
    EXPECT_EQ((std::vector<GLuint>{5}), g_names);
    EXPECT_EQ(0xFFFFFFFFu, CEs2ObjectMaps::GetVertexArray(3));
}

TEST_F(ExtPlay, DiscardAndPointerCallsPassWhatTheRecordHolds)
{
    Drive();
    EXPECT_TRUE(Play(2, 4001, Fields().U32(kTypeGLenum, kFramebuffer).I32(kTypeGLsizei, 9)
                                  .ArrayU32(kTypeGLenum, 0x10, {kColor0, kDepth})));
    EXPECT_EQ("2", m_driver->Log().Find("glDiscardFramebufferEXT")->args.at(1));
    EXPECT_TRUE(Play(1, 4013, Fields().I32(kTypeGLint, 3).U32(kTypeGLenum, 0x1401).I32(kTypeGLsizei, 0)
                                  .Pointer(0x4000)));
    const FakeGlLog log = m_driver->Log();
    const FakeGlCall* pointer = log.Find("glMatrixIndexPointerOES");
    ASSERT_NE(nullptr, pointer);
    // No buffer bound: the recorded address goes on as the player's stand-in.
    EXPECT_EQ((std::vector<std::string>{"3", "0x1401", "0", FakeGlPointer(ClientArrayStandIn())}), pointer->args);
}

// ---- the copy into a mapped buffer ----

TEST_F(ExtPlay, UnmapWritesTheRecordedBytesThatFitTheLiveBuffer)
{
    Drive(FakeGlScript()
              .Set("glGetString.GL_EXTENSIONS", kAllExtensions)
              .Set("glGetIntegerv.GL_ELEMENT_ARRAY_BUFFER_BINDING", 9));
    SEs2Host* host = GetEs2Host();
    auto play = [&](u32 target, const std::vector<u8>& bytes) {
        // The loader fills the slots on the first call; the test's go in after it.
        // Each record begins with its recorded return value.
        Play(2, 4004, Fields().Pointer(0x7000).U32(kTypeGLenum, target).U32(kTypeGLenum, 0x88B9));
        host->glGetBufferParameteriv = BufferParameter;
        host->glGetBufferPointervOES = MapPointer;
        host->glUnmapBufferOES = Unmap;
        std::memset(g_mapping, 0xEE, sizeof g_mapping);
        return Play(2, 4005, Fields().U32(kTypeGLboolean, 1).U32(kTypeGLenum, target).Block(0x20, bytes));
    };
    auto realParameter = host->glGetBufferParameteriv;

    struct Case
    {
        GLint mapped;
        GLint size;
        std::vector<u8> bytes;
        std::vector<u8> live;  // the first six bytes of the mapping afterwards
    };
    const Case cases[] = {
        {1, 8, {1, 2, 3, 4}, {1, 2, 3, 4, 0xEE, 0xEE}},
        {1, 3, {1, 2, 3, 4, 5}, {1, 2, 3, 0xEE, 0xEE, 0xEE}},  // the recorded block is longer than the buffer
        {0, 8, {1, 2, 3, 4}, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},  // not mapped: nothing written
        {1, 8, {}, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        g_mapped = c.mapped;
        g_bufferSize = c.size;
        g_args.clear();
        EXPECT_TRUE(play(kArrayBuffer, c.bytes));
        EXPECT_EQ(c.live, std::vector<u8>(g_mapping, g_mapping + 6));
        EXPECT_EQ((std::vector<GLint>{static_cast<GLint>(kArrayBuffer)}), g_args);  // the unmap is always issued
    }
    EXPECT_EQ(4u, m_driver->Log().Count("glMapBufferOES"));

    // The index bytes kept for a live element buffer follow the write.
    const u8 before[4] = {1, 0, 2, 0};
    CGlElementBuffers::Store(9, 4, before);
    g_mapped = 1;
    g_bufferSize = 4;
    EXPECT_TRUE(play(kElementArrayBuffer, {7, 0, 3, 0}));
    u32 largest = 0;
    EXPECT_TRUE(CGlElementBuffers::LargestIndex(9, 4, 0, GL_UNSIGNED_SHORT, 2, largest));
    EXPECT_EQ(7u, largest);
    host->glGetBufferParameteriv = realParameter;
}

// ---- the sample limit ----

TEST_F(ExtPlay, SampleCountsAboveTheLimitAreLowered)
{
    Drive(FakeGlScript().Set("glGetString.GL_EXTENSIONS", kAllExtensions).Set("glGetIntegerv.0x9135", 4));
    SEs2Host* host = GetEs2Host();
    host->glRenderbufferStorageMultisampleHUX = RenderbufferSamples;
    host->glFramebufferTexture2DMultisampleHUX = TextureSamples;
    CEs2ObjectMaps::SetTexture(40, 12);
    auto texture = [](i32 samples) {
        return Fields().U32(kTypeGLenum, kFramebuffer).U32(kTypeGLenum, kColor0).U32(kTypeGLenum, kTexture2D)
            .U32(kTypeGLuint, 40).I32(kTypeGLint, 0).I32(kTypeGLsizei, samples);
    };
    EXPECT_TRUE(Play(2, 4090, texture(8)));
    EXPECT_EQ("GANDOLEX(M) glFramebufferTexture2DMultisampleHUX:  Requested samples is not supported (8), set to 4\n\n",
              m_out);
    EXPECT_EQ((std::vector<GLint>{static_cast<GLint>(kFramebuffer), static_cast<GLint>(kColor0),
                                  static_cast<GLint>(kTexture2D), 12, 0, 4}),
              g_args);
    EXPECT_TRUE(Play(2, 4090, texture(4)));
    EXPECT_EQ("", m_out);
    EXPECT_EQ(4, g_args.back());

    EXPECT_TRUE(Play(2, 4089, Fields().U32(kTypeGLenum, kRenderbuffer).I32(kTypeGLsizei, 16).U32(kTypeGLenum, 0x81A5)
                                  .I32(kTypeGLsizei, 64).I32(kTypeGLsizei, 32)));
    EXPECT_EQ("GANDOLEX(M) ID_EXT_glRenderbufferStorageMultisampleHUX:  Requested samples is not supported (16), set "
              "to 4\n\n",
              m_out);
    EXPECT_EQ((std::vector<GLint>{static_cast<GLint>(kRenderbuffer), 4, 0x81A5, 64, 32}), g_args);
}

}  // namespace
