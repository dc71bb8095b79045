// The player executable on the fake driver with ES1 traces: what each call
// hands the driver (names mapped, values unchanged, padded parameter arrays,
// refused uploads), the skip of calls recorded with an error, the viewport
// rescale, and a library that lacks a core entry point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gles1/Es1TraceCalls.h"
#include "support/EglRecords.h"
#include "support/FakeGl.h"
#include "support/Process.h"
#include "support/TestPaths.h"
#include "support/Xvfb.h"

namespace {

using namespace es1trace;

// What one playback leaves behind: the outcome of the player process, and the calls the fake
// driver logged while it ran. If the trace could not be written, both members keep their default
// values.
struct FakeRun
{
    ProcessResult result;
    FakeGlLog log;
};

// Ends the recorded frame, writes the trace, plays it in a separate player process and reads back
// the driver's log. Call it once per test, after the last recorded call: it appends to egl, so
// anything recorded later misses the written trace. libraryDir selects which fake GL library the
// player loads.
FakeRun PlayOnFake(EglRecords& egl, const XvfbServer& xvfb, const std::string& libraryDir = GX_FAKEGL_DIR)
{
    egl.SwapBuffers(1, 2, 1);
    TempDir dir;
    const std::string trace = dir.File("t.trace");
    FakeRun run;
    if (!egl.Writer().WriteFile(trace))
        return run;
    // The trace and the log both sit under dir, which is local to this function, so the log is
    // loaded into run here instead of its path being handed back.
    run.result =
        RunPlayerProcess({trace}, FakeGlEnvironment(dir.File("log"), {}, libraryDir), xvfb.Display());
    run.log = FakeGlLog::Load(dir.File("log"));
    return run;
}

// Picks the logged calls whose name equals one of names. The lines come out in the order the
// driver saw them, whatever the order of names, so a test can check the sequence across several
// functions. A name given twice would yield its lines twice.
std::vector<std::string> LinesOf(const FakeGlLog& log, const std::vector<std::string>& names)
{
    std::vector<std::string> lines;
    for (const FakeGlCall& c : log.Calls())
        for (const std::string& n : names)
            if (c.name == n)
                lines.push_back(c.line);
    return lines;
}

TEST(Es1PlayerRun, NamesAreMappedToTheLiveOnes)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es1Calls gl(egl.Writer());
    StartEs1(egl, 64, 48);
    const u32 kArrayBuffer = 0x8892;
    // Recorded buffer 5 becomes live 1, and 9 becomes live 2 on its first bind, so the second bind
    // of 9 generates nothing. Textures 3 and 4 become live 1 and 2. Binding 3 after its deletion
    // generates live 3, as the fake does not reuse names. Name 0 stays 0 and needs no mapping.
    gl.Names(3053, 1, {5})
        .Bind(3004, kArrayBuffer, 5)
        .Bind(3004, kArrayBuffer, 9)  // never generated: a live buffer is made for it
        .Bind(3004, kArrayBuffer, 9)
        .Bind(3004, kArrayBuffer, 0)
        .Bind(3005, kTexture2D, 0)
        .Names(3054, 2, {3, 4})
        .Names(3054, 1, {3})  // already mapped: nothing is generated
        .Bind(3005, kTexture2D, 4)
        .Names(3029, 2, {3, 8})  // 8 unmapped: live 0
        .Bind(3005, kTexture2D, 3)  // deleted: a new live texture
        .Names(3028, 3, {5, 6})  // more names counted than recorded: the two there are
        .Bind(3004, kArrayBuffer, 5);
    FakeRun run = PlayOnFake(egl, *xvfb);
    ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
    EXPECT_FALSE(Contains(run.result.out, "Error call:")) << run.result.out;
    // The fake hands out names counting from 1, per kind.
    const std::vector<std::string> expected = {
        "glGenBuffers(1, ", "glBindBuffer(0x8892, 1)", "glGenBuffers(1, ", "glBindBuffer(0x8892, 2)",
        "glBindBuffer(0x8892, 2)", "glBindBuffer(0x8892, 0)", "glBindTexture(0x0de1, 0)", "glGenTextures(2, ",
        "glBindTexture(0x0de1, 2)", "glDeleteTextures(2, ", "glGenTextures(1, ", "glBindTexture(0x0de1, 3)",
        "glDeleteBuffers(1, ", "glDeleteBuffers(1, ", "glBindBuffer(0x8892, 1)"};
    const std::vector<std::string> lines =
        LinesOf(run.log, {"glGenBuffers", "glBindBuffer", "glGenTextures", "glBindTexture", "glDeleteTextures",
                          "glDeleteBuffers"});
    // Fatal on purpose: the loop below indexes lines by the positions of expected, so the two must
    // have the same length.
    ASSERT_EQ(expected.size(), lines.size()) << run.result.out;
    // Finding the text at position 0 makes this a prefix match. The generate and delete calls end
    // in a pointer whose value differs from run to run, so expected stops before it. The list also
    // pins that buffers are deleted one name per call, textures in one call for both, and that
    // recorded buffer 5 is still bound as live 1 after its deletion.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(0u, lines[i].find(expected[i])) << lines[i];
}

TEST(Es1PlayerRun, CallsGoToTheDriverAsRecordedOrNotAtAll)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es1Calls gl(egl.Writer());
    StartEs1(egl, 64, 48);
    const u32 kLight0 = 0x4000, kPosition = 0x1203, kInvalidEnum = 0x500;
    // The GLfixed values are 16.16 numbers: 0x10000 is 1.0 and -0x8000 is -0.5. They must arrive
    // as the raw integers 65536 and -32768, not converted to floats. The error applies to the call
    // recorded after it, so glColor4x plays and glEnable(0x1234) is skipped.
    gl.Call(3020, gl.Fields()
                      .I32(kTypeGLfixed, 0x10000)
                      .I32(kTypeGLfixed, 0)
                      .I32(kTypeGLfixed, -0x8000)
                      .I32(kTypeGLfixed, 0x10000))
        .Error(kInvalidEnum)
        .Enable(0x1234)
        .Call(3055, gl.Fields().U32(kTypeGLenum, 0))  // glGetError: not played
        .Call(3058, gl.Fields().U32(kTypeGLenum, 0x0BA2).ArrayI32(kTypeGLint, 0x3000, {0, 0, 64, 48}))
        .Params(3080, {kLight0, kPosition}, {1})  // one value of four
        .Params(3080, {kLight0, kPosition}, {})   // none
        .Call(3114, gl.Fields()
                        .I32(kTypeGLint, 0)
                        .I32(kTypeGLint, 0)
                        .I32(kTypeGLsizei, 8)
                        .I32(kTypeGLsizei, 8)
                        .U32(kTypeGLenum, kRgba)
                        .U32(kTypeGLenum, kUnsignedByte)
                        .Image2D(0x3000, {1, 2, 3, 4}))  // 4 bytes recorded of the 256 read
        .TexImage2D(2, 2, kRgba, kUnsignedByte, 0x3000, {1, 2, 3, 4})  // 4 bytes of 16
        .TexImage2D(2, 2, kRgba, kUnsignedByte, 0, {});  // allocation only
    FakeRun run = PlayOnFake(egl, *xvfb);
    ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
    EXPECT_EQ(1u, run.log.Count("glColor4x"));
    // The count check above does not stop the test, so the call may be absent here.
    if (const FakeGlCall* c = run.log.Find("glColor4x")) {
        EXPECT_EQ("glColor4x(65536, 0, -32768, 65536)", c->line);
    }
    // Between the colour and the light only the player's own error check:
    // the recorded glEnable, glGetError and glGetIntegerv reach no driver.
    EXPECT_EQ(0u, run.log.Count("glEnable"));
    // The index is negative when the call was not logged, and the slice below would then start
    // before the beginning of names.
    const int color = run.log.IndexOf("glColor4x");
    ASSERT_GE(color, 0);
    const std::vector<std::string> names = run.log.Names();
    // The player issues glGetError itself, so counting that name could not show whether the
    // recorded one was played as well. The three names in a row do: a recorded call that got
    // through would push glLightfv out of third place.
    EXPECT_EQ((std::vector<std::string>{"glColor4x", "glGetError", "glLightfv"}),
              std::vector<std::string>(names.begin() + color, names.begin() + color + 3));
    const std::vector<FakeGlCall> lights = run.log.All("glLightfv");
    ASSERT_EQ(2u, lights.size());
    // Argument 2 is the parameter array. GL_POSITION makes the driver read four floats, so even
    // the record without values must come with an array to read from.
    for (const FakeGlCall& c : lights)
        EXPECT_NE("NULL", c.args.at(2)) << c.line;
    const FakeGlCall* read = run.log.Find("glReadPixels");
    ASSERT_NE(nullptr, read);
    // Argument 6 is the destination. The driver writes 8 x 8 x 4 = 256 bytes there, far more than
    // the 4 recorded, so the player has to supply memory of its own.
    EXPECT_NE("NULL", read->args.at(6));
    // The short image is refused with a message; the allocation plays.
    EXPECT_TRUE(Contains(run.result.out, "GANDOLEX(M) glTexImage2D: the record holds 4 bytes of the 16 the call "
                                         "reads. Not played.\n"))
        << run.result.out;
    EXPECT_EQ(1u, CountOccurrences(run.result.out, "Error call:glTexImage2D 3133")) << run.result.out;
    // Two uploads were recorded and one may arrive. The NULL pixels in argument 8 show that it is
    // the allocation, whose recorded address is 0, and not the short image.
    ASSERT_EQ(1u, run.log.Count("glTexImage2D"));
    EXPECT_EQ("NULL", run.log.Find("glTexImage2D")->args.at(8));
}

// The shared actions of the matrix, parameter, clip-plane and pointer calls
// read their fields by name: each value reaches the driver in its place.
TEST(Es1PlayerRun, TheSharedActionsHandTheDriverEachFieldInItsPlace)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es1Calls gl(egl.Writer());
    StartEs1(egl, 64, 48);
    const u32 kFront = 0x0404, kAmbient = 0x1200, kLight1 = 0x4001, kFogColor = 0x0B66, kTexEnv = 0x2300;
    const u32 kTexEnvMode = 0x2200, kClipPlane1 = 0x3001, kShort = 0x1402;
    // Records a call whose fields are all GLfixed, in the order given. It is a local lambda and
    // not a member of gl, so each use interrupts the chain of calls; the records still follow one
    // another in the same trace.
    auto fixed = [&](u16 id, const std::vector<i32>& values) {
        PayloadBuilder p = gl.Fields();
        for (i32 v : values)
            p.I32(kTypeGLfixed, v);
        return gl.Call(id, p);
    };
    // The numbers within each of these scalar calls are mostly distinct, so two swapped fields
    // would change the logged line.
    fixed(3048, {1, 2, 3, 4, 5, 6});                      // glFrustumx
    gl.Floats(3101, {-2, 2, -1, 1, 3, 4})                 // glOrthof
        .Floats(3115, {90, 1, 2, 3});                     // glRotatef
    fixed(3116, {7, 8, 9, 10});                           // glRotatex
    gl.Floats(3119, {1, 2, 3})                            // glScalef
        .LoadIdentity()
        .Params(3080, {kLight1, kAmbient}, {1, 2, 3, 4})  // glLightfv
        .Call(3092, gl.Fields().U32(kTypeGLenum, kFront).U32(kTypeGLenum, kAmbient).ArrayI32(kTypeGLfixed, 0x5000, {1}))
        .Call(3130, gl.Fields().U32(kTypeGLenum, kTexEnv).U32(kTypeGLenum, kTexEnvMode).ArrayI32(kTypeGLint, 0x5000, {1}))
        .Call(3045, gl.Fields().U32(kTypeGLenum, kFogColor).ArrayI32(kTypeGLfixed, 0x5000, {1, 2, 3, 4}))
        .Call(3017, gl.Fields().U32(kTypeGLenum, kClipPlane1).ItemI32(kTypeGLfixed, 0x6000, {1, 2, 3, 4}))
        .Call(3100, gl.Fields().U32(kTypeGLenum, kShort).I32(kTypeGLsizei, 12).Pointer(0x40));
    FakeRun run = PlayOnFake(egl, *xvfb);
    ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
    // The calls that take an array or pointer are compared up to that argument only; the scalars
    // before it must match in value and place.
    const std::vector<std::string> expected = {
        "glFrustumx(1, 2, 3, 4, 5, 6)", "glOrthof(-2, 2, -1, 1, 3, 4)", "glRotatef(90, 1, 2, 3)",
        "glRotatex(7, 8, 9, 10)",       "glScalef(1, 2, 3)",            "glLoadIdentity()",
        "glLightfv(0x4001, 0x1200, ",   "glMaterialxv(0x0404, 0x1200, ", "glTexEnviv(0x2300, 0x2200, ",
        "glFogxv(0x0b66, ",             "glClipPlanex(0x3001, ",        "glNormalPointer(0x1402, 12, "};
    const std::vector<std::string> lines =
        LinesOf(run.log, {"glFrustumx", "glOrthof", "glRotatef", "glRotatex", "glScalef", "glLoadIdentity", "glLightfv",
                          "glMaterialxv", "glTexEnviv", "glFogxv", "glClipPlanex", "glNormalPointer"});
    ASSERT_EQ(expected.size(), lines.size()) << run.result.out;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(0u, lines[i].find(expected[i])) << lines[i];
}

// Recorded on a 320x240 window, played on the fake's 640x480 surface: the
// first draw after glViewport(10, 20, 100, 50) sets (20, 40, 200, 100), the
// next draw leaves it.
TEST(Es1PlayerRun, TheFirstDrawAfterAViewportRescalesIt)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es1Calls gl(egl.Writer());
    StartEs1(egl, 320, 240);
    // The recorded window gives a factor of 640 / 320 = 480 / 240 = 2 on both axes. glViewport
    // itself first goes out with its recorded numbers; the scaled one is sent when the first draw
    // comes.
    gl.Viewport(10, 20, 100, 50).DrawArrays(kTriangles, 0, 3).DrawArrays(kTriangles, 0, 3);
    FakeRun run = PlayOnFake(egl, *xvfb);
    ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
    const std::vector<std::string> expected = {"glViewport(10, 20, 100, 50)", "glViewport(20, 40, 200, 100)"};
    // The whole list is compared, so a third glViewport, caused by the second draw, would fail
    // here.
    EXPECT_EQ(expected, LinesOf(run.log, {"glViewport"})) << run.result.out;
    EXPECT_EQ(2u, run.log.Count("glDrawArrays"));
}

TEST(Es1PlayerRun, ALibraryWithoutGlLogicOpIsReportedOnceAndTheOtherCallsPlay)
{
    GX_START_XVFB(xvfb);
    EglRecords egl;
    Es1Calls gl(egl.Writer());
    StartEs1(egl, 64, 48);
    // The clears stand before and between the two glLogicOp calls, so the second clear shows that
    // playback goes on after the first failure.
    gl.Clear(kColorBufferBit).Enums(3088, {0x1501}).Clear(kColorBufferBit).Enums(3088, {0x1501});
    FakeRun run = PlayOnFake(egl, *xvfb, GX_FAKEGL_NOVIEWPORT_DIR);
    ASSERT_TRUE(run.result.Succeeded()) << run.result.Describe();
    const std::string& out = run.result.out;
    // Loading is reported once for the whole run although glLogicOp is called twice. The total of
    // one also means that no other entry point is reported as missing.
    EXPECT_EQ(1u, CountOccurrences(out, "Error loading library")) << out;
    EXPECT_EQ(1u, CountOccurrences(out, "GANDOLEX(M) Error loading library glLogicOp\n"
                                        "GANDOLEX(M) Gandolex ES1 - ERROR: failed to load entry points from host "
                                        "library\nPlease check library paths in gandolex.cfg\n\n"
                                        "GANDOLEX(M) Could not load Host library OGLES1. Please check library paths "
                                        "in gandolex.cfg if you are not using Extensions.Ignored..\n"))
        << out;
    // Unlike the load report, the call error appears for each recorded glLogicOp.
    EXPECT_EQ(2u, CountOccurrences(out, "Error call:glLogicOp 3088")) << out;
    EXPECT_EQ(2u, run.log.Count("glClear"));
}

}  // namespace
