// The ES2 context-state restore on the recording fake driver: what it asks of
// the driver for a state given the state applied last.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Es2TestDriver.h"
#include "Es2HookFixture.h"
#include "gl/GlBufferSizes.h"
#include "gl/Es2ObjectMaps.h"
#include "gles2/Es2Restore.h"

namespace {

using namespace es2trace;

const u32 kTexture0 = 0x84C0;

// The calls of the log without the error reads.
std::vector<std::string> Calls(const FakeGlLog& log)
{
    std::vector<std::string> lines;
    for (const FakeGlCall& c : log.Calls())
        if (c.name != "glGetError")
            lines.push_back(c.line);
    return lines;
}

std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& prefix)
{
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    return std::vector<std::string>(it, lines.end());
}

class Es2Restore : public testing::Test
{
protected:
    void SetUp() override { CEs2ObjectMaps::Reset(); }
    void TearDown() override { CEs2ObjectMaps::Reset(); }

    // Restores target onto current, then makes current a copy of target, as
    // frame seeking does; answers what the restore printed.
    std::string Restore(CEs2AnalysisState& target, CEs2AnalysisState& current)
    {
        testing::internal::CaptureStdout();
        SetEs2ContextState(target, 1, current);
        current = target;
        return testing::internal::GetCapturedStdout();
    }

    FakeEs2Driver m_driver;
};

// A program with two shaders, a texture with pixels on unit 1, a VBO, a
// framebuffer with a renderbuffer, a scissor box and blending.
void Scene(Es2Calls& c)
{
    c.FlatProgram(1.0f, 0.0f, 0.0f);
    c.Call(2001, c.Fields().U32(kTypeGLenum, kTexture0 + 1));
    c.Names(2054, 1, {4}).BindTexture(kTexture2D, 4);
    c.BindBuffer(kArrayBuffer, 6).BufferData(kArrayBuffer, 8, 0x100, std::vector<u8>(8, 1));
    c.Names(2053, 1, {8}).BindRenderbuffer(8);
    c.Names(2052, 1, {9}).BindFramebuffer(9);
    c.Call(2047, c.Fields()
                     .U32(kTypeGLenum, kFramebuffer)
                     .U32(kTypeGLenum, 0x8CE0)
                     .U32(kTypeGLenum, kRenderbuffer)
                     .U32(kTypeGLuint, 8));
    c.BindFramebuffer(0);
    c.Call(2043, c.Fields().U32(kTypeGLenum, 0x0BE2));
}

// A shader's source as glShaderSource leaves it: the text and its identity.
void Source(CEs2AnalysisState& s, u32 shader, const char* text, std::uintptr_t identity)
{
    CEs2ShaderRecord* record = s.shaders.GetOrInsert(shader);
    record->source = text;
    record->sourceAddress = identity;
}

// The state of Scene with what the hooks of other groups would add: the
// sources, the texture's image, the link, the program in use, the
// renderbuffer's storage.
std::unique_ptr<Es2Applied> SceneState(const std::vector<u8>& pixels)
{
    std::unique_ptr<Es2Applied> a = ApplyEs2Calls(Scene);
    CEs2AnalysisState& s = a->state;
    Source(s, 1, "void main() { gl_Position = vec4(1.0); }\n", 0x100);
    Source(s, 2, "void main() { gl_FragColor = vec4(1.0); }\n", 0x200);
    s.programs.Find(3)->linked = 1;
    s.currentProgram = *s.programs.Find(3);
    *s.textures.Find(4)->Find(0)->Find(0) = CEs2TexImageRecord(kTexture2D, 4, 0, kRgba, kRgba, 1, 1, 0, kUnsignedByte,
                                                                pixels.data(), 4, 0, 1, 4, 0, 4);
    CEs2RenderbufferRecord* rb = s.renderbuffers.Find(8);
    rb->internalformat = 0x8D48;  // GL_STENCIL_INDEX8
    rb->width = rb->height = 16;
    s.scissor[2] = s.scissor[3] = 8;
    return a;
}

TEST_F(Es2Restore, FirstRestoreBuildsEverythingAndAnIdenticalOneUploadsNothing)
{
    const std::vector<u8> pixels = {1, 2, 3, 4};
    std::unique_ptr<Es2Applied> scene = SceneState(pixels);
    CEs2AnalysisState current;
    CEs2AnalysisState target = scene->state;
    const std::string out = Restore(target, current);
    EXPECT_EQ(std::string::npos, out.find("Setting ContextState")) << out;
    FakeGlLog first = m_driver.Log();
    EXPECT_EQ(2u, first.Count("glCreateShader"));
    EXPECT_EQ(2u, first.Count("glCompileShader"));
    EXPECT_EQ(1u, first.Count("glCreateProgram"));
    EXPECT_EQ(2u, first.Count("glLinkProgram"));  // its own pass and the current program's
    EXPECT_EQ(1u, first.Count("glTexImage2D"));
    EXPECT_EQ(1u, first.Count("glBufferData"));
    EXPECT_EQ(1u, first.Count("glRenderbufferStorage"));
    EXPECT_EQ(1u, first.Count("glFramebufferRenderbuffer"));
    EXPECT_EQ(1u, first.Count("glScissor"));
    EXPECT_TRUE(first.InOrder({"glBindAttribLocation", "glLinkProgram", "glUseProgram", "glGetUniformLocation"}));

    m_driver.ClearLog();
    CEs2AnalysisState again = scene->state;
    Restore(again, current);
    FakeGlLog second = m_driver.Log();
    for (const char* name : {"glCreateShader", "glShaderSource", "glCompileShader", "glCreateProgram",
                             "glDeleteProgram", "glDeleteShader", "glTexImage2D", "glBufferData", "glDeleteTextures",
                             "glDeleteFramebuffers", "glGenTextures", "glGenBuffers", "glRenderbufferStorage"})
        EXPECT_EQ(0u, second.Count(name)) << name;
    // What is set again whatever changed (storage given again would drop what
    // was drawn into the renderbuffer).
    EXPECT_EQ(1u, second.Count("glFramebufferRenderbuffer"));
    EXPECT_EQ(2u, second.Count("glLinkProgram"));
    EXPECT_EQ(4u, second.Count("glTexParameteri"));
}

TEST_F(Es2Restore, ChangedShaderSourceIsRecompiledOnItsLiveName)
{
    const std::vector<u8> pixels = {1, 2, 3, 4};
    std::unique_ptr<Es2Applied> scene = SceneState(pixels);
    CEs2AnalysisState current;
    CEs2AnalysisState target = scene->state;
    Restore(target, current);
    const u32 live = CEs2ObjectMaps::GetShader(1)->liveName;

    CEs2AnalysisState changed = current;
    Source(changed, 1, "void main() { gl_Position = vec4(0.0); }\n", 0x300);
    m_driver.ClearLog();
    Restore(changed, current);
    FakeGlLog log = m_driver.Log();
    EXPECT_EQ(0u, log.Count("glCreateShader"));
    ASSERT_EQ(1u, log.Count("glShaderSource"));
    EXPECT_EQ(std::to_string(live), log.Find("glShaderSource")->args[0]);
    ASSERT_EQ(1u, log.Count("glCompileShader"));
    EXPECT_EQ(std::to_string(live), log.Find("glCompileShader")->args[0]);
    EXPECT_TRUE(log.InOrder({"glShaderSource", "glCompileShader", "glLinkProgram"}));
}

TEST_F(Es2Restore, DefaultStateSetsTheFixedFunctionStateInOrder)
{
    CEs2AnalysisState target, current;
    Restore(target, current);
    const std::vector<std::string> expected = {
        "glBlendEquationSeparate(0x8006, 0x8006)",
        "glDisable(0x0be2)",
        "glDisable(0x0b44)",
        "glDisable(0x0b71)",
        "glEnable(0x0bd0)",
        "glDisable(0x8037)",
        "glDisable(0x809e)",
        "glDisable(0x80a0)",
        "glDisable(0x0c11)",
        "glDisable(0x0b90)",
        "glBlendFuncSeparate(0x0001, 0x0000, 0x0001, 0x0000)",
        "glBlendColor(0, 0, 0, 0)",
        "glClearColor(0, 0, 0, 0)",
        "glClearDepthf(1)",
        "glClearStencil(0)",
        "glColorMask(1, 1, 1, 1)",
        "glCullFace(0x0405)",
        "glDepthFunc(0x0201)",
        "glDepthMask(1)",
        "glDepthRangef(0, 1)",
        "glFrontFace(0x0901)",
        "glHint(0x8192, 0x1100)",
        "glPixelStorei(0x0d05, 4)",
        "glPixelStorei(0x0cf5, 4)",
        "glPolygonOffset(0, 0)",
        "glSampleCoverage(1, 0)",
        "glStencilFuncSeparate(0x0404, 0x0207, 0, 4294967295)",
        "glStencilFuncSeparate(0x0405, 0x0207, 0, 4294967295)",
        "glStencilMaskSeparate(0x0404, 4294967295)",
        "glStencilMaskSeparate(0x0405, 4294967295)",
        "glStencilOpSeparate(0x0404, 0x1e00, 0x1e00, 0x1e00)",
        "glStencilOpSeparate(0x0405, 0x1e00, 0x1e00, 0x1e00)",
    };
    EXPECT_EQ(expected, From(Calls(m_driver.Log()), "glBlendEquationSeparate"));

    // A viewport that was set is restored whatever framebuffer is bound, and
    // the next draw rescales it.
    for (u32 framebuffer : {0u, 5u}) {
        SCOPED_TRACE(framebuffer);
        m_driver.ClearLog();
        target.viewport[2] = 640;
        target.viewport[3] = 480;
        target.boundFramebuffer = framebuffer;
        target.framebuffers.GetOrInsert(framebuffer)->name = framebuffer;
        CEs2ObjectMaps::ViewportChanged() = 0;
        Restore(target, current);
        ASSERT_EQ(1u, m_driver.Log().Count("glViewport"));
        EXPECT_EQ("glViewport(0, 0, 640, 480)", m_driver.Log().Find("glViewport")->line);
        EXPECT_EQ(1, CEs2ObjectMaps::ViewportChanged());
    }
}

// A client array gets its recorded pointer back, as the full playback gave
// it: every draw then points it at its block.
TEST_F(Es2Restore, AttributesByTheirIndicesWithTheirRecordedPointers)
{
    CEs2AnalysisState target, current;
    CEs2VertexArrayRecord* array = target.vertexArrays.GetOrInsert(0);
    array->attribs.GetOrInsert(5)->enabled = 1;
    array->attribs.GetOrInsert(0)->enabled = 0;
    CEs2VertexAttribRecord* client = array->attribs.GetOrInsert(3);
    client->enabled = 1;
    client->size = 2;
    client->type = kFloat;
    client->pointer = 0x1234;  // an address of the recording process
    Restore(target, current);
    FakeGlLog log = m_driver.Log();
    EXPECT_EQ(2u, log.Count("glEnableVertexAttribArray"));
    EXPECT_EQ("5", log.Find("glEnableVertexAttribArray", 0)->args[0]);
    EXPECT_EQ("3", log.Find("glEnableVertexAttribArray", 1)->args[0]);
    EXPECT_EQ("0", log.Find("glDisableVertexAttribArray")->args[0]);
    ASSERT_EQ(1u, log.Count("glVertexAttribPointer"));
    // The recorded address goes on as the player's stand-in: still a client
    // array to the draws, never memory of the recording process.
    EXPECT_EQ(FakeGlPointer(ClientArrayStandIn()), log.Find("glVertexAttribPointer")->args[5]);
}

// GL_ARRAY_BUFFER is context state: after the restore it is the target's,
// whatever the vertex-array records and the buffer uploads bound last.
TEST_F(Es2Restore, TheArrayBufferBindingEndsAsTheContextHasIt)
{
    auto lastBinding = [](const FakeGlLog& log, const std::string& target) {
        std::string last = "none";
        for (const FakeGlCall& c : log.Calls())
            if (c.name == "glBindBuffer" && c.args.size() == 2 && c.args[0] == target)
                last = c.args[1];
        return last;
    };
    const std::string arrayTarget = "0x8892";
    struct Case {
        const char* what;
        u32 binding;
        bool boundHasRecord;
    };
    for (const Case& k : {Case{"bound array with a record", 6, true}, Case{"bound array without a record", 6, false},
                          Case{"nothing bound", 0, true}}) {
        SCOPED_TRACE(k.what);
        CEs2ObjectMaps::Reset();
        m_driver.ClearLog();
        CEs2AnalysisState target, current;
        target.buffers.GetOrInsert(6)->name = 6;
        target.buffers.GetOrInsert(7)->name = 7;
        target.arrayBuffer = k.binding;
        if (k.boundHasRecord)
            target.vertexArrays.GetOrInsert(0)->attribs.GetOrInsert(0)->buffer = 7;
        target.vertexArrays.GetOrInsert(11)->attribs.GetOrInsert(1)->buffer = 7;
        Restore(target, current);
        FakeGlLog log = m_driver.Log();
        const std::string expected =
            k.binding ? std::to_string(static_cast<unsigned>(CEs2ObjectMaps::GetBuffer(6))) : "0";
        EXPECT_EQ(expected, lastBinding(log, arrayTarget));
    }
}

// What a texture came back with beyond its images: its sized internal format,
// its generated mipmaps after the levels, the ES3 bindings and unpack layout.
// The ES3 names reach the driver only where a state holds them, so that an ES2
// context never sees them.
TEST_F(Es2Restore, TexturesComeBackWithFormatMipmapsBindingsAndLayout)
{
    CEs2AnalysisState plain, current;
    const std::vector<u8> before = {1, 2, 3, 4}, after = {5, 6, 7, 8};
    auto texture = [&](CEs2AnalysisState& s, u32 name, u32 target, u32 internalformat) {
        const std::vector<u8>& pixels = &s == &plain ? before : after;
        CEs2TexImageRecord* image = s.textures.GetOrInsert(name)->GetOrInsert(0)->GetOrInsert(0);
        *image = CEs2TexImageRecord(target, name, 0, kRgba, internalformat, 1, 1, 0, kUnsignedByte, pixels.data(), 4,
                                    0, 1, 4, 1, 4);
        return image;
    };
    texture(plain, 5, kTexture2D, kRgba);
    Restore(plain, current);
    FakeGlLog log = m_driver.Log();
    EXPECT_EQ(0u, log.Count("glGenerateMipmap"));
    for (const FakeGlCall& c : log.Calls()) {
        EXPECT_FALSE(c.name == "glPixelStorei" && c.args[0] != "0x0cf5" && c.args[0] != "0x0d05") << c.line;
        EXPECT_FALSE(c.name == "glBindTexture" && (c.args[0] == "0x806f" || c.args[0] == "0x8c1a")) << c.line;
    }

    CEs2AnalysisState target;
    texture(target, 5, kTexture2D, 0x8058)->mipmapped = 1;  // GL_RGBA8
    texture(target, 6, 0x8C1A, kRgba);
    target.texture2DArray[0] = 6;
    target.unpackLayout.values[0] = 7;  // GL_UNPACK_ROW_LENGTH
    m_driver.ClearLog();
    Restore(target, current);
    log = m_driver.Log();
    ASSERT_NE(nullptr, log.Find("glTexImage2D"));
    EXPECT_EQ("32856", log.Find("glTexImage2D")->args[2]);  // GL_RGBA8, logged as a GLint
    EXPECT_TRUE(log.InOrder({"glTexImage2D", "glGenerateMipmap", "glTexParameteri"}));
    ASSERT_NE(nullptr, log.Find("glGenerateMipmap"));
    EXPECT_EQ("glGenerateMipmap(0x0de1)", log.Find("glGenerateMipmap")->line);
    // The uploads see no layout; the target's is set after them.
    std::vector<std::string> rowLength;
    for (const FakeGlCall& c : log.Calls())
        if (c.name == "glPixelStorei" && c.args[0] == "0x0cf2")
            rowLength.push_back(c.args[1]);
    EXPECT_EQ((std::vector<std::string>{"0", "7"}), rowLength);
    bool arrayBound = false;
    for (const FakeGlCall& c : log.Calls())
        arrayBound = arrayBound || c.line == "glBindTexture(0x8c1a, " + std::to_string(CEs2ObjectMaps::GetTexture(6)) + ")";
    EXPECT_TRUE(arrayBound);
}

TEST_F(Es2Restore, TheDefaultTextureIsNeverGeneratedMappedOrDeleted)
{
    const std::vector<u8> pixels = {9, 9, 9, 9};
    CEs2AnalysisState target, current;
    *target.textures.GetOrInsert(0)->GetOrInsert(0)->GetOrInsert(0) =
        CEs2TexImageRecord(kTexture2D, 0, 0, kRgba, kRgba, 1, 1, 0, kUnsignedByte, pixels.data(), 4, 0, 1, 1, 0, 4);
    Restore(target, current);
    FakeGlLog log = m_driver.Log();
    EXPECT_EQ(0u, log.Count("glGenTextures"));
    ASSERT_EQ(1u, log.Count("glTexImage2D"));
    EXPECT_EQ("glBindTexture(0x0de1, 0)", log.Find("glBindTexture")->line);
    EXPECT_EQ("glPixelStorei(0x0cf5, 1)", log.Find("glPixelStorei")->line);
    EXPECT_EQ(0u, CEs2ObjectMaps::GetTexture(0));

    CEs2AnalysisState empty;
    m_driver.ClearLog();
    Restore(empty, current);
    EXPECT_EQ(0u, m_driver.Log().Count("glDeleteTextures"));
}

TEST_F(Es2Restore, UniformValuesAreSetFromTheValuesKeptOnly)
{
    const std::vector<u8> pixels = {1, 2, 3, 4};
    std::unique_ptr<Es2Applied> scene = SceneState(pixels);
    struct Case
    {
        u32 kind, components;
        std::vector<float> values;
        const char* call;  // null: no upload
        const char* count;
    } cases[] = {
        {CEs2UniformRecord::kFloats, 4, {1, 2, 3, 4}, "glUniform4f", nullptr},
        {CEs2UniformRecord::kFloats, 4, {1, 2, 3, 4, 5, 6, 7, 8}, "glUniform4fv", "2"},
        {CEs2UniformRecord::kFloats, 4, {1, 2, 3}, nullptr, nullptr},
        {CEs2UniformRecord::kMatrix, 16, std::vector<float>(32, 1.0f), "glUniformMatrix4fv", "2"},
        {CEs2UniformRecord::kMatrix, 16, std::vector<float>(15, 1.0f), nullptr, nullptr},
        {CEs2UniformRecord::kNeverSet, 4, {1, 2, 3, 4}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call ? c.call : "none");
        CEs2ObjectMaps::Reset();
        CEs2AnalysisState target = scene->state, current;
        CEs2UniformRecord* u = target.uniforms.Find(3)->Find(0);
        u->kind = c.kind;
        u->componentCount = c.components;
        u->floats.Clear();
        for (float v : c.values)
            u->floats.PushBack(&v);
        m_driver.ClearLog();
        Restore(target, current);
        FakeGlLog log = m_driver.Log();
        size_t uploads = 0;
        for (const char* name : {"glUniform4f", "glUniform4fv", "glUniformMatrix4fv"})
            uploads += log.Count(name);
        if (!c.call) {
            EXPECT_EQ(0u, uploads);
            continue;
        }
        EXPECT_EQ(2u, uploads);  // its own pass and the current program's
        ASSERT_NE(nullptr, log.Find(c.call));
        if (c.count) {
            EXPECT_EQ(c.count, log.Find(c.call)->args[1]);
        }
    }
}

}  // namespace
