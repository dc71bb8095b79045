// The ES2 per-call actions in process, on the recording fake driver: records
// written by the test writer, read through the factory and played through
// PlayCall as the frame loop plays them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Es2ActionFixture.h"
#include "core/DulmString.h"
#include "core/RenderStateData.h"
#include "core/TraceModel.h"
#include "gl/GlBufferSizes.h"
#include "gl/GlImageLimits.h"
#include "gl/Es2ObjectMaps.h"
#include "gles2/Es2PlayActions.h"

namespace {

using es2trace::Es2Calls;
using namespace es2trace;

// Replays recorded ES2 calls against a scripted fake driver and checks both what the driver was
// asked and what CEs2ObjectMaps holds afterwards. Scripted names differ from recorded ones, so a
// name passed on without mapping shows up in the logged arguments. The maps are shared static
// state, which the fixture resets around each test; within a test they carry over from one Play to
// the next, and later steps build on earlier ones. A fake driver is set up before Play, as a
// scripted list gives its answers in order. The value below is what the buffer, renderbuffer and
// framebuffer lookups return for a name without a mapping.
const u32 kUnmapped = 0xFFFFFFFFu;

using Es2Actions = Es2ActionFixture;

// Returns its argument unchanged. It gives a braced list a type inside EXPECT_EQ, where a bare
// list would be split at its commas by the macro.
std::vector<std::string> Args(const std::vector<std::string>& args) { return args; }

TEST_F(Es2Actions, BindingAnUnmappedNameGeneratesItOnce)
{
    // Describes one kind of object by the call IDs to record, the driver functions they should
    // lead to and the lookup that shows the mapping, so that the same steps can run on each kind.
    struct Kind
    {
        u16 bind, gen, del;
        u32 target;
        const char *bindName, *genName, *delName;
        u32 (*get)(u32);
    };
    const Kind kinds[] = {
        {2004, 2050, 2029, kArrayBuffer, "glBindBuffer", "glGenBuffers", "glDeleteBuffers", CEs2ObjectMaps::GetBuffer},
        {2006, 2053, 2033, kRenderbuffer, "glBindRenderbuffer", "glGenRenderbuffers", "glDeleteRenderbuffers",
         CEs2ObjectMaps::GetRenderbuffer},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.bindName);
        // Two names are on offer, so a second generate would hand out 42 and be seen in the
        // arguments below.
        FakeEs2Driver driver(FakeGlScript().Set(k.genName, {41, 42}));
        m_calls.Bind(k.bind, k.target, 7).Bind(k.bind, k.target, 7).Bind(k.bind, k.target, 0);
        EXPECT_EQ("", Play());
        FakeGlLog log = driver.Log();
        // The full sequence matters: the generate happens inside the first bind, with no error
        // check of its own. The second bind finds the mapping, and binding 0 needs none.
        ASSERT_EQ((std::vector<std::string>{k.genName, k.bindName, "glGetError", k.bindName, "glGetError",
                                            k.bindName, "glGetError"}),
                  log.Names());
        EXPECT_EQ("1", log.Calls()[0].args.at(0));
        const std::string target = FormatString("0x%04x", k.target).c_str();
        EXPECT_EQ(Args({target, "41"}), log.Find(k.bindName, 0)->args);
        EXPECT_EQ(Args({target, "41"}), log.Find(k.bindName, 1)->args);
        EXPECT_EQ(Args({target, "0"}), log.Find(k.bindName, 2)->args);
        EXPECT_EQ(41u, k.get(7));

        // Deleting forgets the name; a name never mapped removes nothing.
        driver.ClearLog();
        // Name 9 was never generated or bound, yet the driver is still given a count of 2: unknown
        // names are not taken out of the list.
        m_calls.Names(k.del, 2, {7, 9});
        EXPECT_EQ("", Play());
        EXPECT_EQ(1u, driver.Log().Count(k.delName));
        EXPECT_EQ("2", driver.Log().Find(k.delName)->args.at(0));
        EXPECT_EQ(kUnmapped, k.get(7));
        // Name 0 stands for no object and keeps mapping to 0, even after the deletes.
        EXPECT_EQ(0u, k.get(0));
    }
}

TEST_F(Es2Actions, GenerateMapsEveryRecordedNameAndDeleteUnmapsThem)
{
    FakeEs2Driver driver(FakeGlScript().Set("glGenFramebuffers", {5, 6, 7}));
    // Names pair up by position: 10 with 5, 11 with 6 and 12 with 7. The bind of 11 must therefore
    // reach the driver as 6.
    m_calls.Names(2052, 3, {10, 11, 12}).BindFramebuffer(11);
    EXPECT_EQ("", Play());
    EXPECT_EQ(5u, CEs2ObjectMaps::GetFramebuffer(10));
    EXPECT_EQ(7u, CEs2ObjectMaps::GetFramebuffer(12));
    // One driver call covers all three names, and the bind that followed did not generate another.
    EXPECT_EQ(1u, driver.Log().Count("glGenFramebuffers"));
    EXPECT_EQ(Args({"0x8d40", "6"}), driver.Log().Find("glBindFramebuffer")->args);
    m_calls.Names(2030, 3, {10, 11, 12});
    Play();
    for (u32 name : {10u, 11u, 12u})
        EXPECT_EQ(kUnmapped, CEs2ObjectMaps::GetFramebuffer(name)) << name;
}

TEST_F(Es2Actions, FramebufferBindsUseTheDefaultForTheRecordersWindowAndMarkTheViewport)
{
    FakeEs2Driver driver(FakeGlScript().Set("glGenFramebuffers", 30));
    // The live default framebuffer is 3 here, so the recorded value 0xFFFFFFFF has to arrive as 3,
    // while a recorded 0 stays 0.
    m_engine.m_defaultFramebuffer = 3;
    // ViewportChanged returns a reference to a shared flag. The test lowers it itself before each
    // Play, since a mark left from earlier would hide a bind that fails to set it.
    CEs2ObjectMaps::ViewportChanged() = 0;
    m_calls.BindFramebuffer(kUnmapped);
    Play();
    EXPECT_EQ(1, CEs2ObjectMaps::ViewportChanged());
    CEs2ObjectMaps::ViewportChanged() = 0;
    m_calls.BindFramebuffer(0).BindFramebuffer(4);
    Play();
    EXPECT_EQ(1, CEs2ObjectMaps::ViewportChanged());
    const std::vector<FakeGlCall> binds = driver.Log().All("glBindFramebuffer");
    ASSERT_EQ(3u, binds.size());
    EXPECT_EQ("3", binds[0].args.at(1));
    EXPECT_EQ("0", binds[1].args.at(1));
    EXPECT_EQ("30", binds[2].args.at(1));
    // Only name 4 was unknown; neither the window's framebuffer nor 0 may cause a generate.
    EXPECT_EQ(1u, driver.Log().Count("glGenFramebuffers"));
    EXPECT_EQ(30u, CEs2ObjectMaps::GetFramebuffer(4));
}

TEST_F(Es2Actions, TexturesAreMadeByTheirFirstBindOrByAGenerateOfUnknownNames)
{
    // The first bind of name 4 uses up 50, which leaves 60 and 61 for the later generate.
    FakeEs2Driver driver(FakeGlScript().Set("glGenTextures", {50, 60, 61}));
    m_calls.BindTexture(kTexture2D, 0).BindTexture(kTexture2D, 4);
    // The first name is known: nothing is generated, not even for name 5.
    m_calls.Names(2054, 2, {4, 5});
    // Name 8, the first, is unknown, so both names are generated in one driver call: 8 becomes 60
    // and 9 becomes 61.
    m_calls.Names(2054, 2, {8, 9});
    // An empty list must not reach the driver, which keeps the number of glGenTextures calls at
    // two.
    m_calls.Names(2054, 0, {});
    EXPECT_EQ("", Play());
    FakeGlLog log = driver.Log();
    EXPECT_EQ(Args({"0x0de1", "0"}), log.Find("glBindTexture", 0)->args);
    EXPECT_EQ(Args({"0x0de1", "50"}), log.Find("glBindTexture", 1)->args);
    ASSERT_EQ(2u, log.Count("glGenTextures"));
    EXPECT_EQ("1", log.Find("glGenTextures", 0)->args.at(0));
    EXPECT_EQ("2", log.Find("glGenTextures", 1)->args.at(0));
    EXPECT_EQ(50u, CEs2ObjectMaps::GetTexture(4));
    // An unknown texture reads as 0, unlike buffers and framebuffers, whose lookups return
    // kUnmapped. Code that tests for a missing mapping has to use the right value for each kind.
    EXPECT_EQ(0u, CEs2ObjectMaps::GetTexture(5));
    EXPECT_EQ(60u, CEs2ObjectMaps::GetTexture(8));
    EXPECT_EQ(61u, CEs2ObjectMaps::GetTexture(9));

    // Attachments map their names and generate none.
    driver.ClearLog();
    // Texture 9 was mapped to 61 above, and the attachment must carry that live name.
    m_calls.Call(2048, m_calls.Fields()
                           .U32(kTypeGLenum, kFramebuffer)
                           .U32(kTypeGLenum, 0x8CE0)
                           .U32(kTypeGLenum, kTexture2D)
                           .U32(kTypeGLuint, 9)
                           .I32(kTypeGLint, 0));
    // Renderbuffer 77 has no mapping. The call still goes to the driver, with the unmapped value
    // 4294967295 as its name.
    m_calls.Call(2047, m_calls.Fields()
                           .U32(kTypeGLenum, kFramebuffer)
                           .U32(kTypeGLenum, 0x8D00)
                           .U32(kTypeGLenum, kRenderbuffer)
                           .U32(kTypeGLuint, 77));
    Play();
    log = driver.Log();
    EXPECT_EQ(Args({"0x8d40", "0x8ce0", "0x0de1", "61", "0"}), log.Find("glFramebufferTexture2D")->args);
    EXPECT_EQ(Args({"0x8d40", "0x8d00", "0x8d41", "4294967295"}), log.Find("glFramebufferRenderbuffer")->args);
    EXPECT_EQ(0u, log.Count("glGenRenderbuffers"));
}

TEST_F(Es2Actions, NameCountsAreBoundedByTheRecordedArray)
{
    // Without scripted names the test does not rely on which ones the driver gives out, only on
    // whether a mapping exists.
    FakeEs2Driver driver;
    // n above the items, a negative n, and n with no array at all.
    m_calls.Names(2050, 5, {1, 2}).Names(2050, -1, {3}).Names(2050, 4, {});
    // The first delete claims nine names but holds one, so only buffer 1 goes. The second has a
    // negative count, so buffer 2 must survive it.
    m_calls.Names(2029, 9, {1}).Names(2029, -3, {2});
    EXPECT_EQ("", Play());
    FakeGlLog log = driver.Log();
    ASSERT_EQ(1u, log.Count("glGenBuffers"));
    EXPECT_EQ("2", log.Find("glGenBuffers")->args.at(0));
    ASSERT_EQ(1u, log.Count("glDeleteBuffers"));
    EXPECT_EQ("1", log.Find("glDeleteBuffers")->args.at(0));
    // Buffer 1 was generated and then deleted, 2 was generated and kept, and 3 was never generated
    // because its count was -1.
    EXPECT_EQ(kUnmapped, CEs2ObjectMaps::GetBuffer(1));
    EXPECT_NE(kUnmapped, CEs2ObjectMaps::GetBuffer(2));
    EXPECT_EQ(kUnmapped, CEs2ObjectMaps::GetBuffer(3));
}

TEST_F(Es2Actions, ProgramsAndShadersFollowTheirRecordedNames)
{
    // The live names are 21 and 22 for shaders 1 and 2, and 31 for program 3. The checks below
    // depend on these numbers being distinct from the recorded ones.
    FakeEs2Driver driver(FakeGlScript().Set("glCreateShader", {21, 22}).Set("glCreateProgram", 31));
    m_calls.CreateShader(1, kVertexShader).CreateShader(2, kFragmentShader).CreateProgram(3);
    m_calls.AttachShader(3, 1).AttachShader(3, 2).CompileShader(1).LinkProgram(3).UseProgram(3);
    EXPECT_EQ("", Play());
    FakeGlLog log = driver.Log();
    EXPECT_EQ(Args({"31", "21"}), log.Find("glAttachShader", 0)->args);
    EXPECT_EQ(Args({"31", "22"}), log.Find("glAttachShader", 1)->args);
    EXPECT_EQ(Args({"21"}), log.Find("glCompileShader")->args);
    EXPECT_EQ(Args({"31"}), log.Find("glLinkProgram")->args);
    EXPECT_EQ(Args({"31"}), log.Find("glUseProgram")->args);
    // The current program is kept by its live name, 31.
    EXPECT_EQ(31u, CEs2ObjectMaps::GetCurrentProgram());
    ASSERT_NE(nullptr, CEs2ObjectMaps::GetProgram(3));
    // The program remembers its shaders by recorded name, 1 and 2, not by the live 21 and 22.
    // Mixing the two up would break the lookups made when a shader is detached or deleted.
    EXPECT_EQ(1u, CEs2ObjectMaps::GetProgram(3)->vertexShader);
    EXPECT_EQ(2u, CEs2ObjectMaps::GetProgram(3)->fragmentShader);
    EXPECT_EQ(kFragmentShader, CEs2ObjectMaps::GetShader(2)->type);

    // A name created twice fails before the driver sees it; the first mapping stays.
    driver.ClearLog();
    m_calls.CreateProgram(3).CreateShader(1, kVertexShader);
    EXPECT_EQ("GANDOLEX(M) Error call:glCreateProgram 2026\nGANDOLEX(M) Error call:glCreateShader 2027\n", Play());
    // The log is entirely empty, so a duplicate create does not even reach the error check.
    EXPECT_EQ(0u, driver.Log().Calls().size());
    EXPECT_EQ(31u, CEs2ObjectMaps::GetProgram(3)->liveName);

    // An attached shader deleted stays, delete-pending; a detach forgets it,
    // a new attach clears the mark.
    m_calls.DeleteShader(1).DeleteShader(2);
    Play();
    ASSERT_NE(nullptr, CEs2ObjectMaps::GetShader(1));
    EXPECT_EQ(1, CEs2ObjectMaps::GetShader(1)->deletePending);
    // Shader 2 is attached again before the Play, which clears its delete mark; shader 1 is
    // detached, which completes its pending delete. The two end up in opposite states.
    m_calls.AttachShader(3, 2).DetachShader(3, 1);
    Play();
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetShader(1));
    ASSERT_NE(nullptr, CEs2ObjectMaps::GetShader(2));
    EXPECT_EQ(0, CEs2ObjectMaps::GetShader(2)->deletePending);
    // The driver does get the delete at once, with the live name 21; only the map entry waited for
    // the detach.
    EXPECT_EQ(Args({"21"}), driver.Log().Find("glDeleteShader", 0)->args);
    EXPECT_EQ(Args({"31", "21"}), driver.Log().Find("glDetachShader")->args);

    // The current program deleted stays until another is made current.
    m_calls.DeleteProgram(3).UseProgram(0);
    Play();
    // Program 3 was current when it was deleted, so its entry goes only once UseProgram(0) has
    // replaced it.
    EXPECT_EQ(nullptr, CEs2ObjectMaps::GetProgram(3));
    EXPECT_EQ(Args({"0"}), driver.Log().Find("glUseProgram")->args);
}

TEST_F(Es2Actions, CallsOnUnknownProgramsOrShadersFail)
{
    FakeEs2Driver driver;
    m_calls.AttachShader(8, 9).DetachShader(8, 9).CompileShader(9).DeleteShader(9).DeleteProgram(8);
    m_calls.UseProgram(8).LinkProgram(8).ShaderSource(9, "void main() {}").BindAttribLocation(8, 0, "pos");
    m_calls.Location(2077, 0, 8, "u").Location(2058, 0, 8, "a");
    m_calls.Call(2065, m_calls.Fields().U32(kTypeGLuint, 8).U32(kTypeGLenum, 0x8B82).ArrayI32(kTypeGLint, 0x10, {1}));
    // The two recorded bytes match the length of 2, so the block is long enough and only the
    // unknown shader 9 can make the call fail.
    m_calls.Call(2098, m_calls.Fields()
                           .I32(kTypeGLsizei, 1)
                           .ArrayU32(kTypeGLuint, 0x10, {9})
                           .U32(kTypeGLenum, 0x1234)
                           .Block(0x20, {1, 2})
                           .I32(kTypeGLsizei, 2));
    Play();
    // One result is stored per call and thirteen calls were written. The count makes sure the loop
    // below looks at all of them.
    ASSERT_EQ(13u, m_results.size());
    for (size_t i = 0; i < m_results.size(); ++i)
        EXPECT_FALSE(m_results[i]) << i;
    // Not even glGetError is logged: these calls fail on the map lookup, before anything is asked
    // of the driver.
    EXPECT_EQ(0u, driver.Log().Calls().size()) << testing::PrintToString(driver.Log().Lines());
}

TEST_F(Es2Actions, FailedLinkPrintsTheReportWithTheDriversLog)
{
    // The link status list is read once per link: 0 for the first and 1 for the second, so the
    // same program fails and then succeeds.
    FakeEs2Driver driver(FakeGlScript()
                             .Set("glCreateProgram", 12)
                             .Set("glGetProgramiv.GL_LINK_STATUS", {0, 1})
                             .Set("glGetProgramInfoLog", "error: varying v not written"));
    m_calls.CreateProgram(4).LinkProgram(4);
    // The report names the program by its live name, 12. No shader was attached, so both shader
    // numbers are 0.
    EXPECT_EQ("GANDOLEX(M) Playback Link Status: 0 <Link Program: 12> Shaders(0,0)     \n"
              " Log: error: varying v not written\n",
              Play());
    // A failed link is reported but does not fail the call.
    EXPECT_TRUE(LastResult());
    FakeGlLog log = driver.Log();
    // Only the program and the log capacity of 400 are compared; the remaining arguments are left
    // out.
    EXPECT_EQ(Args({"12", "400"}), std::vector<std::string>(log.Find("glGetProgramInfoLog")->args.begin(),
                                                          log.Find("glGetProgramInfoLog")->args.begin() + 2));
    // The report's own query comes after the one that looks for failed compiles.
    const FakeGlCall report = log.All("glGetAttachedShaders").back();
    EXPECT_EQ(Args({"12", "2"}), std::vector<std::string>(report.args.begin(), report.args.begin() + 2));
    // A good link says nothing.
    m_calls.LinkProgram(4);
    EXPECT_EQ("", Play());
}

TEST_F(Es2Actions, LocationsAreMappedPerLiveProgram)
{
    // The driver answers 3 for tint and 6 for pos, and -1 for gone, as it would for a uniform the
    // program does not have.
    FakeEs2Driver driver(FakeGlScript()
                             .Set("glCreateProgram", 12)
                             .Set("glGetUniformLocation.tint", 3)
                             .Set("glGetUniformLocation.gone", -1)
                             .Set("glGetAttribLocation.pos", 6));
    m_calls.CreateProgram(4).UseProgram(4);
    // Recorded uniform locations 9 and 10 now stand for 3 and -1, and recorded attribute 2 for 6.
    // The uniform calls below carry no program, so they depend on the UseProgram above.
    m_calls.Location(2077, 9, 4, "tint").Location(2077, 10, 4, "gone").Location(2058, 2, 4, "pos");
    // Location 11 was never looked up. It goes to the driver as -1, just like 10, and GL ignores a
    // uniform set at -1.
    m_calls.Uniform4f(9, 1, 0.5f, 0, 1).Uniform4f(10, 1, 1, 1, 1).Uniform4f(11, 1, 1, 1, 1);
    // Attributes differ from uniforms: number 5 has no mapping and is passed on as it is, while 2
    // becomes 6.
    m_calls.EnableVertexAttribArray(2).EnableVertexAttribArray(5);
    m_calls.VertexAttribPointer(2, 3, 0x1406, 0, 12, 0x40);
    m_calls.BindAttribLocation(4, 1, "normal");
    EXPECT_EQ("", Play());
    FakeGlLog log = driver.Log();
    EXPECT_EQ(Args({"12", "\"tint\""}), log.Find("glGetUniformLocation")->args);
    EXPECT_EQ(Args({"3", "1", "0.5", "0", "1"}), log.Find("glUniform4f", 0)->args);
    EXPECT_EQ("-1", log.Find("glUniform4f", 1)->args.at(0));
    EXPECT_EQ("-1", log.Find("glUniform4f", 2)->args.at(0));
    EXPECT_EQ(Args({"6"}), log.Find("glEnableVertexAttribArray", 0)->args);
    EXPECT_EQ(Args({"5"}), log.Find("glEnableVertexAttribArray", 1)->args);
    // A client address of the recording is never handed on: the attribute
    // points at the player's stand-in until a draw gives it its block.
    EXPECT_EQ(Args({"6", "3", "0x1406", "0", "12", FakeGlPointer(ClientArrayStandIn())}),
              log.Find("glVertexAttribPointer")->args);
    // The program is mapped to 12, but the index 1 is the one the recording chose and goes through
    // unchanged.
    EXPECT_EQ(Args({"12", "1", "\"normal\""}), log.Find("glBindAttribLocation")->args);
}

TEST_F(Es2Actions, ShaderSourceTakesTheTracesReplacementForItsCall)
{
    FakeEs2Driver driver(FakeGlScript().Set("glCreateShader", 21));
    CTraceModel model;
    const char replacement[] = "replaced source";
    // The engine gets a plain pointer to a local model, which must be taken back before the test
    // ends.
    m_engine.m_traceModel = &model;
    m_calls.CreateShader(1, kFragmentShader);
    Play();
    // Adds a blob for call 40. The size given is sizeof - 1, which is 15, so the closing zero byte
    // is in the buffer but not counted as source text.
    auto setBlob = [&](u8 fromFile) {
        u8* blob = new u8[sizeof replacement];
        memcpy(blob, replacement, sizeof replacement);
        model.GetRenderStateData()->AddBlob(40, blob, sizeof replacement - 1, fromFile);
    };

    // A replacement needs all four conditions at once. The first row meets them, and each later
    // row breaks exactly one, so a failure points at the condition that was missed.
    struct Case
    {
        const char* what;
        u8 marked;
        u32 callNumber;
        u8 enabled;
        u8 fromFile;
        const char* played;
    };
    const Case cases[] = {
        {"marked, with a blob from the file", 1, 40, 1, 1, replacement},
        {"not marked", 0, 40, 1, 1, "recorded"},
        {"no blob for the call", 1, 41, 1, 1, "recorded"},
        {"replacements disabled", 1, 40, 0, 1, "recorded"},
        {"blob set at run time", 1, 40, 1, 0, "recorded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.ClearLog();
        // Play copies this mark onto each call it builds, so it has to be set before Play.
        m_marked = c.marked;
        // The blob is looked up by the call's number in the trace. Play does not set that index,
        // so the test does.
        m_engine.m_callIndex = c.callNumber;
        model.GetRenderStateData()->m_enabled = c.enabled;
        setBlob(c.fromFile);
        m_calls.ShaderSource(1, "recorded");
        Play();
        EXPECT_TRUE(LastResult());
        const FakeGlLog log = driver.Log();
        // Find returns a pointer into the log, so the log is kept in a variable for as long as the
        // pointer is used.
        const FakeGlCall* source = log.Find("glShaderSource");
        ASSERT_NE(nullptr, source);
        // Stops here if fewer than three arguments were logged; the range taken below would
        // otherwise run past the end.
        ASSERT_LE(3u, source->args.size()) << source->line;
        EXPECT_EQ(Args({"21", "1", FormatString("{\"%s\"}", c.played).c_str()}),
                  std::vector<std::string>(source->args.begin(), source->args.begin() + 3));
    }
    // The fixture's engine outlives the local model, so the pointer is cleared before the model is
    // destroyed.
    m_engine.m_traceModel = nullptr;
}

TEST_F(Es2Actions, PassThroughCallsHandOnTheirRecordedValues)
{
    // The first query returns an error and the next returns none. glReleaseShaderCompiler has to
    // use up the first itself, or the error check after it would report 0x0502.
    FakeEs2Driver driver(FakeGlScript().Set("glGetError", {0x0502, 0}));
    CEs2ObjectMaps::ViewportChanged() = 0;
    // glReleaseShaderCompiler drops the error it raises.
    m_calls.Call(2094, m_calls.Fields());
    m_calls.ClearColor(0.25f, 0.5f, 0.75f, 1).Clear(kColorBufferBit).Viewport(1, 2, 300, 200);
    m_calls.Call(2011, m_calls.Fields().U32(kTypeGLenum, 0x0302).U32(kTypeGLenum, 0x0303));
    m_calls.Call(2045, m_calls.Fields());
    EXPECT_EQ("", Play());
    FakeGlLog log = driver.Log();
    EXPECT_EQ(Args({"0.25", "0.5", "0.75", "1"}), log.Find("glClearColor")->args);
    EXPECT_EQ(Args({"0x4000"}), log.Find("glClear")->args);
    EXPECT_EQ(Args({"1", "2", "300", "200"}), log.Find("glViewport")->args);
    EXPECT_EQ(Args({"0x0302", "0x0303"}), log.Find("glBlendFunc")->args);
    EXPECT_EQ(1u, log.Count("glFinish"));
    EXPECT_EQ(1, CEs2ObjectMaps::ViewportChanged());
    // Two queries come before glClearColor: one that drops the error and then the ordinary check.
    EXPECT_TRUE(log.InOrder({"glReleaseShaderCompiler", "glGetError", "glGetError", "glClearColor"}));
}

TEST_F(Es2Actions, GettersAndAcceptedCallsNeverReachTheDriver)
{
    FakeEs2Driver driver(FakeGlScript().Set("glGetError", {0x0500, 0}));
    // glIsEnabled (accepted), glGetIntegerv (a getter: only the error check).
    m_calls.Call(2083, m_calls.Fields().U32(kTypeGLenum, 0x0BE2));
    // The same getter is recorded twice: the first one meets the scripted error 0x0500 and fails,
    // the second finds no error and succeeds.
    m_calls.Call(2064, m_calls.Fields().U32(kTypeGLenum, 0x0BA2).ArrayI32(kTypeGLint, 0x10, {0, 0, 1, 1}));
    m_calls.Call(2064, m_calls.Fields().U32(kTypeGLenum, 0x0BA2).ArrayI32(kTypeGLint, 0x10, {0, 0, 1, 1}));
    EXPECT_EQ("GANDOLEX(M) OGLES2 Error Code: 0x500, Call= glGetIntegerv\n"
              "GANDOLEX(M) Error call:glGetIntegerv 2064\n",
              Play());
    EXPECT_EQ((std::vector<bool>{true, false, true}), m_results);
    // The two queries belong to the two getters. glIsEnabled adds none, and glGetIntegerv itself
    // is missing from the log.
    EXPECT_EQ((std::vector<std::string>{"glGetError", "glGetError"}), driver.Log().Names());
}

TEST_F(Es2Actions, UseProgramSkipsTheErrorCheck)
{
    // An error is waiting in the driver, so a check after glUseProgram would print it and fail the
    // call.
    FakeEs2Driver driver(FakeGlScript().Set("glGetError", 0x0501));
    m_calls.UseProgram(0);
    EXPECT_EQ("", Play());
    EXPECT_TRUE(LastResult());
    EXPECT_EQ(0u, driver.Log().Count("glGetError"));
}

TEST_F(Es2Actions, EveryCallIdHasAnAction)
{
    // Covers 2001 to 2142 with both ends included. It shows only that an action is registered, not
    // that it does the right thing.
    for (u16 id = 2001; id <= 2142; ++id)
        EXPECT_NE(nullptr, FindEs2Action(id)) << id;
}

// Image, copy, storage and renderbuffer sizes above the live limits never
// reach the driver; the limits are asked once for the context.
TEST_F(Es2Actions, ImageSizesAboveTheLiveLimitsAreRefused)
{
    // The fields callback builds the same call for any size, so each row can be tried at its limit
    // and one above it.
    struct Case
    {
        const char* what;
        u16 id;
        const char* entry;
        std::function<PayloadBuilder(i32 size)> fields;
        i32 limit;
    };
    // Varies the height and keeps the width at 1, while the cube-map version varies the width. The
    // image is null, so no recorded block can be too short and only the limit can refuse the call.
    auto texImage = [this](i32 size) {
        return m_calls.Fields().U32(kTypeGLenum, kTexture2D).I32(kTypeGLint, 0).U32(kTypeGLenum, kRgba)
            .I32(kTypeGLsizei, 1).I32(kTypeGLsizei, size).I32(kTypeGLint, 0).U32(kTypeGLenum, kRgba)
            .U32(kTypeGLenum, kUnsignedByte).Image2D(0, {}).I32(kTypeGLint, 4);
    };
    auto cubeFace = [this](i32 size) {
        return m_calls.Fields().U32(kTypeGLenum, 0x8515).I32(kTypeGLint, 0).U32(kTypeGLenum, kRgba)
            .I32(kTypeGLsizei, size).I32(kTypeGLsizei, 1).I32(kTypeGLint, 0).U32(kTypeGLenum, kRgba)
            .U32(kTypeGLenum, kUnsignedByte).Image2D(0, {}).I32(kTypeGLint, 4);
    };
    auto copy = [this](i32 size) {
        return m_calls.Fields().U32(kTypeGLenum, kTexture2D).I32(kTypeGLint, 0).U32(kTypeGLenum, kRgba)
            .I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLsizei, size).I32(kTypeGLsizei, 1).I32(kTypeGLint, 0);
    };
    // The offset counts: the level must hold offset + size.
    auto copySub = [this](i32 size) {
        // With a limit of 64 the offset is 63 and the width 1, which ends exactly at 64. For 65
        // the offset is 64, so the one column lies outside the largest level although its width is
        // tiny.
        return m_calls.Fields().U32(kTypeGLenum, kTexture2D).I32(kTypeGLint, 0).I32(kTypeGLint, 0)
            .I32(kTypeGLint, size - 1).I32(kTypeGLint, 0).I32(kTypeGLint, 0).I32(kTypeGLsizei, 1)
            .I32(kTypeGLsizei, 1);
    };
    auto storage = [this](i32 size) {
        return m_calls.Fields().U32(kTypeGLenum, kRenderbuffer).U32(kTypeGLenum, 0x8058).I32(kTypeGLsizei, size)
            .I32(kTypeGLsizei, 1);
    };
    const Case cases[] = {
        {"glTexImage2D", 2106, "glTexImage2D", texImage, 64},
        {"a cube-map face, by its own limit", 2106, "glTexImage2D", cubeFace, 32},
        {"glCopyTexImage2D", 2024, "glCopyTexImage2D", copy, 64},
        {"glCopyTexSubImage2D", 2025, "glCopyTexSubImage2D", copySub, 64},
        {"glRenderbufferStorage", 2095, "glRenderbufferStorage", storage, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The limits are remembered between calls, so they are dropped here to make this case ask
        // its own driver.
        ForgetImageLimits();
        // Three different limits, so a call measured against the wrong one fails either at its own
        // limit or one above it.
        FakeEs2Driver driver(FakeGlScript()
                                 .Set("glGetIntegerv.GL_MAX_TEXTURE_SIZE", 64)
                                 .Set("glGetIntegerv.GL_MAX_CUBE_MAP_TEXTURE_SIZE", 32)
                                 .Set("glGetIntegerv.GL_MAX_RENDERBUFFER_SIZE", 48));
        const i32 limit = c.limit;
        // The size equal to the limit must still be played, which catches a comparison that is off
        // by one.
        m_calls.Call(c.id, c.fields(limit));
        EXPECT_EQ("", Play());
        m_calls.Call(c.id, c.fields(limit + 1));
        const std::string out = Play();
        EXPECT_FALSE(LastResult());
        EXPECT_NE(std::string::npos, out.find(std::string(c.entry) + ": a ")) << out;
        EXPECT_NE(std::string::npos, out.find("above the driver's limit of " + std::to_string(limit))) << out;
        // The log holds both attempts, so a count of 1 means that the first was played and the
        // second stopped.
        EXPECT_EQ(1u, driver.Log().Count(c.entry));
        // Counts the queries for 0x0d33, the maximum texture size. Two calls were played, and one
        // question must have served both.
        size_t asked = 0;
        for (const FakeGlCall& get : driver.Log().All("glGetIntegerv"))
            asked += get.args.at(0) == "0x0d33";
        EXPECT_EQ(1u, asked);
    }
    // Leaves no remembered limits behind: later tests would otherwise be held to the small sizes
    // scripted here.
    ForgetImageLimits();
}

}  // namespace
