// The ES1 state restore on the recording fake driver: what it asks of the
// driver for a tracked state, given the state applied last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Es1TestDriver.h"
#include "gl/Es1Host.h"
#include "gl/Es1ObjectMaps.h"
#include "gl/GlBufferSizes.h"
#include "gles1/Es1Restore.h"
#include "state/Es1AnalysisState.h"

namespace {

const u32 kTexture2D = 0x0DE1;
const u32 kRgba = 0x1908;
const u32 kUnsignedByte = 0x1401;
const u32 kFloat = 0x1406;
const u32 kArrayBuffer = 0x8892;
const u32 kElementArrayBuffer = 0x8893;
const u32 kStaticDraw = 0x88E4;
const u32 kNearest = 0x2600;
const u32 kEtc1 = 0x8D64;
const char kAllExtensions[] = "GL_OES_framebuffer_object GL_OES_matrix_palette GL_OES_vertex_array_object";

// Objects that are alive in the live context whenever asked.
FakeGlScript LiveObjects() { return FakeGlScript().Set("glIsTexture", 1).Set("glIsBuffer", 1); }

class Es1Restore : public Es1FreshMapsTest
{
protected:
    // Restores target onto current, then makes current a copy of target, as
    // frame seeking does; answers what the restore printed.
    static std::string Restore(CEs1AnalysisState& target, CEs1AnalysisState& current)
    {
        testing::internal::CaptureStdout();
        SetEs1ContextState(target, 1, current);
        current = target;
        return testing::internal::GetCapturedStdout();
    }
};

// The calls of the log from the first one named `first` up to (not including)
// the next one named `until` after it.
std::vector<std::string> Span(const FakeGlLog& log, const std::string& first, const std::string& until)
{
    std::vector<std::string> lines;
    const int start = log.IndexOf(first);
    if (start < 0)
        return lines;
    for (size_t i = static_cast<size_t>(start); i < log.Calls().size(); ++i) {
        if (i != static_cast<size_t>(start) && log.Calls()[i].name == until)
            break;
        lines.push_back(log.Calls()[i].name);
    }
    return lines;
}

// Texture 50 with two levels, its parameters changed from the defaults; the
// array buffer 60 with 8 bytes; both bound.
struct Scene
{
    std::vector<u8> level0 = std::vector<u8>(16, 0x7F);
    std::vector<u8> level1 = std::vector<u8>(4, 0x3F);
    std::vector<u8> vertices = std::vector<u8>(8, 1);
    CEs1AnalysisState state;

    Scene()
    {
        CEs1LevelMap* levels = state.textures.GetOrInsert(50);
        *levels->GetOrInsert(0) =
            CEs1TexLevelRecord(50, 0, kRgba, kRgba, 2, 2, 0, kUnsignedByte, level0.data(), 0, 0, 1, 4, 16);
        *levels->GetOrInsert(1) =
            CEs1TexLevelRecord(50, 1, kRgba, kRgba, 1, 1, 0, kUnsignedByte, level1.data(), 0, 0, 1, 4, 4);
        levels->Find(0)->sampler[0] = kNearest;
        state.texture2D[0] = 50;
        *state.buffers.GetOrInsert(60) =
            CBufferRecord(60, kArrayBuffer, vertices.data(), 8, kStaticDraw, true, 8);
        state.arrayBuffer = 60;
    }
};

TEST_F(Es1Restore, FirstRestoreUploadsEverythingAndAnIdenticalOneUploadsNothing)
{
    FakeEs1Driver driver(LiveObjects());
    Scene scene;
    CEs1AnalysisState current;
    CEs1AnalysisState target = scene.state;
    EXPECT_EQ("", Restore(target, current));
    const FakeGlLog first = driver.Log();
    EXPECT_EQ(1u, first.Count("glGenTextures"));
    EXPECT_EQ(2u, first.Count("glTexImage2D"));
    EXPECT_EQ(4u, first.Count("glTexParameterf"));  // level 0 only
    ASSERT_NE(nullptr, first.Find("glTexParameterf"));
    EXPECT_EQ("9728", first.Find("glTexParameterf")->args[2]);  // GL_NEAREST as a float
    EXPECT_EQ(1u, first.Count("glBufferData"));
    // The recorded names reach the driver as the live ones.
    const std::string texture = std::to_string(CEs1ObjectMaps::GetTexture(50));
    const std::string buffer = std::to_string(CEs1ObjectMaps::GetBuffer(60));
    EXPECT_NE("50", texture);
    EXPECT_TRUE(first.InOrder({"glActiveTexture", "glBindTexture"}));
    bool unitBound = false, arrayBound = false;
    for (const FakeGlCall& c : first.All("glBindTexture"))
        unitBound |= c.args.at(1) == texture;
    for (const FakeGlCall& c : first.All("glBindBuffer"))
        arrayBound |= c.args.at(0) == "0x8892" && c.args.at(1) == buffer;
    EXPECT_TRUE(unitBound);
    EXPECT_TRUE(arrayBound);

    driver.ClearLog();
    CEs1AnalysisState again = scene.state;
    Restore(again, current);
    const FakeGlLog second = driver.Log();
    for (const char* name : {"glGenTextures", "glGenBuffers", "glTexImage2D", "glCompressedTexImage2D",
                             "glTexParameterf", "glBufferData", "glBufferSubData"})
        EXPECT_EQ(0u, second.Count(name)) << name;
}

// What makes a texture go up again, with all of its levels.
TEST_F(Es1Restore, ChangedOrLostTexturesAreUploadedWithAllTheirLevels)
{
    const std::vector<u8> other(16, 0x11);
    struct Case
    {
        const char* what;
        void (*change)(CEs1AnalysisState& target, CEs1AnalysisState& current, const std::vector<u8>& other);
    };
    const Case cases[] = {
        {"level 0 from other bytes",
         [](CEs1AnalysisState& t, CEs1AnalysisState&, const std::vector<u8>& o) {
             t.textures.Find(50)->Find(0)->data = o.data();
         }},
        {"level 1 from other bytes",
         [](CEs1AnalysisState& t, CEs1AnalysisState&, const std::vector<u8>& o) {
             t.textures.Find(50)->Find(1)->data = o.data();
         }},
        {"a parameter changed", [](CEs1AnalysisState& t, CEs1AnalysisState&,
                                   const std::vector<u8>&) { t.textures.Find(50)->Find(0)->sampler[3] = 0x812F; }},
        {"deleted by the frame played", [](CEs1AnalysisState&, CEs1AnalysisState&,
                                           const std::vector<u8>&) { CEs1ObjectMaps::RemoveTexture(50); }},
        {"at another position in current",
         [](CEs1AnalysisState&, CEs1AnalysisState& c, const std::vector<u8>&) {
             CEs1LevelMap moved = *c.textures.Find(50);
             c.textures.Erase(50);
             c.textures.GetOrInsert(51);
             *c.textures.GetOrInsert(50) = moved;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CEs1ObjectMaps::Reset();
        FakeEs1Driver driver(LiveObjects());
        Scene scene;
        CEs1AnalysisState current;
        CEs1AnalysisState target = scene.state;
        Restore(target, current);
        target = scene.state;
        k.change(target, current, other);
        driver.ClearLog();
        SetEs1ContextState(target, 1, current);
        // Only the moved texture is unchanged: the new one at its place is empty.
        const bool unchanged = std::string(k.what) == "at another position in current";
        EXPECT_EQ(unchanged ? 0u : 2u, driver.Log().Count("glTexImage2D"));
    }
    // A texture the live context lost goes up again though both states agree.
    FakeEs1Driver driver(LiveObjects().Set("glIsTexture", 0));
    Scene scene;
    CEs1AnalysisState current;
    CEs1AnalysisState target = scene.state;
    Restore(target, current);
    driver.ClearLog();
    target = scene.state;
    Restore(target, current);
    EXPECT_EQ(2u, driver.Log().Count("glTexImage2D"));
}

// A compressed level goes up with the bytes its record holds; an uncompressed
// one whose record holds less than the image gets no pixels; each with the
// alignment it was recorded at; a texture without levels only gets its name.
TEST_F(Es1Restore, LevelsGoUpWithWhatTheirRecordsHold)
{
    FakeEs1Driver driver;
    std::vector<u8> etc(6, 0x55), shortRgb(5, 1);
    CEs1AnalysisState target;
    *target.textures.GetOrInsert(7)->GetOrInsert(0) =
        CEs1TexLevelRecord(7, 0, kEtc1, kEtc1, 4, 4, 0, 0, etc.data(), 8, 1, 1, 0, 6);
    // 3x1 RGB at alignment 1: 9 bytes, 5 held.
    *target.textures.GetOrInsert(8)->GetOrInsert(0) =
        CEs1TexLevelRecord(8, 0, 0x1907, 0x1907, 3, 1, 0, kUnsignedByte, shortRgb.data(), 0, 0, 1, 1, 5);
    target.textures.GetOrInsert(9);
    CEs1AnalysisState current;
    Restore(target, current);
    const FakeGlLog log = driver.Log();
    ASSERT_EQ(1u, log.Count("glCompressedTexImage2D"));
    EXPECT_EQ("6", log.Find("glCompressedTexImage2D")->args.at(6));
    ASSERT_EQ(1u, log.Count("glTexImage2D"));
    EXPECT_EQ("NULL", log.Find("glTexImage2D")->args.at(8));
    EXPECT_TRUE(log.InOrder({"glPixelStorei", "glTexImage2D"}));
    EXPECT_EQ("1", log.Find("glPixelStorei")->args.at(1));
    EXPECT_EQ(3u, log.Count("glGenTextures"));
    EXPECT_EQ(3, CEs1ObjectMaps::GetCount(kEs1Textures));
}

TEST_F(Es1Restore, MatrixStacksAreUnwoundAndLoadedLevelByLevel)
{
    FakeEs1Driver driver;
    CEs1AnalysisState current, target;
    current.stackDepth[0] = 1;
    target.stackDepth[0] = 2;
    target.matrixMode = 0x1701;
    Restore(target, current);
    const FakeGlLog log = driver.Log();
    const std::vector<std::string> modelview = {"glPopMatrix",  "glLoadMatrixf", "glPushMatrix",
                                                "glLoadMatrixf", "glPushMatrix", "glLoadMatrixf"};
    EXPECT_EQ(modelview, Span(log, "glPopMatrix", "glMatrixMode"));
    // Eye-space planes and lights go under an identity modelview first; then
    // one texture unit and no palette: modelview, projection and the texture
    // stack of unit 0, then the recorded mode.
    EXPECT_TRUE(log.InOrder({"glMatrixMode", "glLoadIdentity", "glClipPlanef", "glLightfv", "glPopMatrix"}));
    const std::vector<FakeGlCall> modes = log.All("glMatrixMode");
    ASSERT_EQ(5u, modes.size());
    EXPECT_EQ("0x1700", modes[0].args.at(0));
    EXPECT_EQ("0x1700", modes[1].args.at(0));
    EXPECT_EQ("0x1702", modes[3].args.at(0));
    EXPECT_EQ("0x1701", modes[4].args.at(0));
    EXPECT_EQ(5u, log.Count("glLoadMatrixf"));
}

// Palette stacks need the palette: without it the loads would land in the
// texture stack selected before.
TEST_F(Es1Restore, PaletteStacksAreLoadedOnlyWithThePalette)
{
    for (bool palette : {false, true}) {
        SCOPED_TRACE(palette ? "with the palette" : "without it");
        CEs1ObjectMaps::Reset();
        ClearEs1ExtensionSlots(GetEs1Host());
        FakeEs1Driver driver(FakeGlScript().Set("glGetString.GL_EXTENSIONS", palette ? kAllExtensions : ""));
        CEs1AnalysisState current, target;
        target.paletteMatrixMax = 2;
        target.currentPaletteMatrix = 1;
        Restore(target, current);
        const FakeGlLog log = driver.Log();
        size_t paletteModes = 0;
        for (const FakeGlCall& c : log.All("glMatrixMode"))
            paletteModes += c.args.at(0) == "0x8840";
        EXPECT_EQ(palette ? 2u : 0u, paletteModes);
        EXPECT_EQ(palette ? 5u : 3u, log.Count("glLoadMatrixf"));
        EXPECT_EQ(palette ? 4u : 0u, log.Count("glCurrentPaletteMatrixOES"));
        // The palette's client arrays are left alone without it.
        size_t paletteArrays = 0;
        for (const char* name : {"glEnableClientState", "glDisableClientState"})
            for (const FakeGlCall& c : log.All(name))
                paletteArrays += c.args.at(0) == "0x8844" || c.args.at(0) == "0x86ad";
        EXPECT_EQ(palette ? 2u : 0u, paletteArrays);
    }
}

TEST_F(Es1Restore, EmptyScissorAndViewportAreNotSent)
{
    struct Case
    {
        i32 box[4];
        bool sent;
    };
    const Case cases[] = {{{3, 4, 0, 0}, false}, {{0, 0, 10, 0}, true}, {{0, 0, 0, 7}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.box[2]) + "x" + std::to_string(c.box[3]));
        FakeEs1Driver driver;
        CEs1AnalysisState current, target;
        std::copy(c.box, c.box + 4, target.scissor);
        std::copy(c.box, c.box + 4, target.viewport);
        CEs1ObjectMaps::ViewportChanged() = 0;
        Restore(target, current);
        EXPECT_EQ(c.sent ? 1u : 0u, driver.Log().Count("glScissor"));
        EXPECT_EQ(c.sent ? 1u : 0u, driver.Log().Count("glViewport"));
        EXPECT_EQ(c.sent ? 1 : 0, CEs1ObjectMaps::ViewportChanged());
    }
}

// Lights and clip planes: as many as the live context has, no more than the
// state holds.
TEST_F(Es1Restore, LightsAndPlanesAreBoundByTheLiveLimitsAndTheTrackedOnes)
{
    struct Case
    {
        long long lights, planes;
        size_t lightCalls, planeCalls;
    };
    const Case cases[] = {{10, 8, 80, 6}, {4, 2, 40, 2}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lights) + " lights");
        FakeEs1Driver driver(
            FakeGlScript().Set("glGetIntegerv.GL_MAX_LIGHTS", c.lights).Set("glGetIntegerv.GL_MAX_CLIP_PLANES", c.planes));
        CEs1AnalysisState current, target;
        Restore(target, current);
        EXPECT_EQ(c.lightCalls, driver.Log().Count("glLightfv"));
        EXPECT_EQ(c.planeCalls, driver.Log().Count("glClipPlanef"));
    }
}

// Without a record for the bound vertex array one with the defaults is added
// and specified; every client-array buffer is the live one.
TEST_F(Es1Restore, ClientArraysAreSpecifiedWithLiveBuffers)
{
    FakeEs1Driver driver;
    CEs1AnalysisState current, target;
    Restore(target, current);
    ASSERT_NE(nullptr, target.clientStates.Find(0));
    FakeGlLog log = driver.Log();
    ASSERT_NE(nullptr, log.Find("glColorPointer"));
    EXPECT_EQ("glColorPointer(4, 0x1406, 0, NULL)", log.Find("glColorPointer")->line);
    EXPECT_EQ("glVertexPointer(4, 0x1406, 0, NULL)", log.Find("glVertexPointer")->line);

    CEs1ObjectMaps::Reset();
    driver.ClearLog();
    CEs1AnalysisState arrays;
    CEs1ClientStateRecord* c = arrays.clientStates.GetOrInsert(0);
    c->arrays[CEs1ClientStateRecord::kVertex] = {70, 3, kFloat, 12, 0x10};
    c->texCoords[0] = {0, 2, kFloat, 0, 0x2000};
    c->texCoordEnabled[0] = 1;
    c->enabled[CEs1ClientStateRecord::kVertex] = 1;
    c->elementArrayBuffer = 71;
    CEs1AnalysisState none;
    Restore(arrays, none);
    log = driver.Log();
    const std::string vbo = std::to_string(CEs1ObjectMaps::GetBuffer(70));
    const std::string ibo = std::to_string(CEs1ObjectMaps::GetBuffer(71));
    EXPECT_NE("70", vbo);
    const int pointer = log.IndexOf("glVertexPointer");
    ASSERT_GT(pointer, 0);
    EXPECT_EQ("glBindBuffer(0x8892, " + vbo + ")", log.Calls()[static_cast<size_t>(pointer) - 1].line);
    EXPECT_EQ("glVertexPointer(3, 0x1406, 12, 0x10)", log.Calls()[static_cast<size_t>(pointer)].line);
    // A client address of the recording goes on as the player's stand-in.
    EXPECT_EQ("glTexCoordPointer(2, 0x1406, 0, " + FakeGlPointer(ClientArrayStandIn()) + ")",
              log.Find("glTexCoordPointer")->line);
    bool enabledVertex = false, enabledTexCoord = false, elementBound = false;
    for (const FakeGlCall& e : log.All("glEnableClientState")) {
        enabledVertex |= e.args.at(0) == "0x8074";
        enabledTexCoord |= e.args.at(0) == "0x8078";
    }
    for (const FakeGlCall& b : log.All("glBindBuffer"))
        elementBound |= b.line == "glBindBuffer(0x8893, " + ibo + ")";
    EXPECT_TRUE(enabledVertex);
    EXPECT_TRUE(enabledTexCoord);
    EXPECT_TRUE(elementBound);
}

// With vertex array objects each record is specified on its own live object,
// and the bound one is bound last; a state that names none binds none.
TEST_F(Es1Restore, EachVertexArrayObjectGetsItsOwnArrays)
{
    FakeEs1Driver driver(FakeGlScript().Set("glGetString.GL_EXTENSIONS", kAllExtensions));
    CEs1AnalysisState current, target;
    target.clientStates.GetOrInsert(0)->arrays[CEs1ClientStateRecord::kVertex].pointer = 0x100;
    // Only the default one: none is bound.
    CEs1AnalysisState defaultOnly = target;
    Restore(defaultOnly, current);
    EXPECT_EQ(0u, driver.Log().Count("glBindVertexArrayOES"));
    current = CEs1AnalysisState();
    driver.ClearLog();
    target.clientStates.GetOrInsert(90)->arrays[CEs1ClientStateRecord::kVertex].pointer = 0x900;
    target.boundVertexArray = 0;
    Restore(target, current);
    const FakeGlLog log = driver.Log();
    const std::string live = std::to_string(CEs1ObjectMaps::GetVertexArray(90));
    EXPECT_NE("0", live);
    std::vector<std::string> order;
    for (const FakeGlCall& c : log.Calls())
        if (c.name == "glBindVertexArrayOES" || c.name == "glVertexPointer")
            order.push_back(c.name == "glVertexPointer" ? c.args.at(3) : c.args.at(0));
    const std::string standIn = FakeGlPointer(ClientArrayStandIn());
    const std::vector<std::string> expected = {"0", standIn, live, standIn, "0"};
    EXPECT_EQ(expected, order);
}

TEST_F(Es1Restore, FramebufferObjectsNeedTheExtension)
{
    CEs1AnalysisState target;
    CEs1RenderbufferRecord* rb = target.renderbuffers.GetOrInsert(30);
    rb->bound = 1;
    rb->internalformat = 0x81A5;  // GL_DEPTH_COMPONENT16_OES
    rb->width = rb->height = 16;
    target.renderbuffers.GetOrInsert(31);  // generated, never bound
    CEs1FramebufferRecord* fb = target.framebuffers.GetOrInsert(40);
    fb->bound = 1;
    fb->depthAttachment = {30, 0x8D41, 0};
    fb->colorAttachment = {50, 0x1702, 0};
    target.framebuffers.GetOrInsert(41)->depthAttachment = {30, 0x8D41, 0};  // never bound
    target.boundFramebuffer = 40;
    *target.textures.GetOrInsert(50)->GetOrInsert(0) = CEs1TexLevelRecord();

    {
        FakeEs1Driver driver;
        CEs1AnalysisState current, copy = target;
        Restore(copy, current);
        for (const char* name : {"glGenRenderbuffersOES", "glBindRenderbufferOES", "glRenderbufferStorageOES",
                                 "glGenFramebuffersOES", "glBindFramebufferOES", "glFramebufferRenderbufferOES",
                                 "glFramebufferTexture2DOES"})
            EXPECT_EQ(0u, driver.Log().Count(name)) << name;
    }
    CEs1ObjectMaps::Reset();
    FakeEs1Driver driver(FakeGlScript().Set("glGetString.GL_EXTENSIONS", kAllExtensions));
    CEs1AnalysisState current, copy = target;
    Restore(copy, current);
    const FakeGlLog log = driver.Log();
    EXPECT_EQ(2u, log.Count("glGenRenderbuffersOES"));
    EXPECT_EQ(2u, log.Count("glGenFramebuffersOES"));
    EXPECT_EQ(1u, log.Count("glRenderbufferStorageOES"));
    // Only the bound framebuffer gets attachments: the live renderbuffer and texture.
    ASSERT_EQ(1u, log.Count("glFramebufferRenderbufferOES"));
    EXPECT_EQ(std::to_string(CEs1ObjectMaps::GetRenderbuffer(30)), log.Find("glFramebufferRenderbufferOES")->args.at(3));
    ASSERT_EQ(1u, log.Count("glFramebufferTexture2DOES"));
    EXPECT_EQ(std::to_string(CEs1ObjectMaps::GetTexture(50)), log.Find("glFramebufferTexture2DOES")->args.at(3));
    const std::vector<FakeGlCall> binds = log.All("glBindFramebufferOES");
    ASSERT_EQ(2u, binds.size());  // to attach, then the recorded binding
    EXPECT_EQ(std::to_string(CEs1ObjectMaps::GetFramebuffer(40)), binds.back().args.at(1));
}

// Each unit's environment: what was set, OpenGL ES's initial value for what
// never was (a frame may rely on either, whatever the frame before set).
TEST_F(Es1Restore, TextureEnvironmentIsSetPerUnitWithTheInitialValuesForWhatWasNeverSet)
{
    FakeEs1Driver driver;
    CEs1AnalysisState current, target;
    target.SetActiveTexture(0x84C1);
    target.texEnv[1][0] = 0x1E01;  // GL_TEXTURE_ENV_MODE GL_REPLACE
    target.texEnvScale[1][0] = 2.0f;
    Restore(target, current);
    std::vector<std::string> unit1;
    bool active1 = false;
    const FakeGlLog log = driver.Log();
    for (const FakeGlCall& c : log.Calls()) {
        if (c.name == "glActiveTexture")
            active1 = c.args.at(0) == "0x84c1";
        else if (active1 && (c.name == "glTexEnvi" || c.name == "glTexEnvf"))
            unit1.push_back(c.line);
    }
    ASSERT_EQ(18u, unit1.size());
    EXPECT_EQ("glTexEnvi(0x2300, 0x2200, 7681)", unit1[0]);
    EXPECT_EQ("glTexEnvi(0x2300, 0x8571, 8448)", unit1[1]);    // GL_COMBINE_RGB GL_MODULATE
    EXPECT_EQ("glTexEnvi(0x2300, 0x8581, 34168)", unit1[4]);   // GL_SRC1_RGB GL_PREVIOUS
    EXPECT_EQ("glTexEnvi(0x2300, 0x8592, 770)", unit1[11]);    // GL_OPERAND2_RGB GL_SRC_ALPHA
    EXPECT_EQ("glTexEnvf(0x2300, 0x8573, 2)", unit1[15]);      // GL_RGB_SCALE
    EXPECT_EQ("glTexEnvf(0x2300, 0x0d1c, 1)", unit1[16]);      // GL_ALPHA_SCALE never set
    EXPECT_EQ("glTexEnvi(0x8861, 0x8862, 0)", unit1[17]);      // GL_COORD_REPLACE_OES
}

// Errors the restore's calls raise are reported, not left to the frame's
// first call.
TEST_F(Es1Restore, PendingErrorsAreReportedAndCleared)
{
    FakeEs1Driver driver(FakeGlScript().Set("glGetError", {0x500, 0x502, 0}));
    CEs1AnalysisState current, target;
    const std::string out = Restore(target, current);
    EXPECT_NE(std::string::npos, out.find("OGLES1 Error Code  0x500, Setting ContextState")) << out;
    EXPECT_NE(std::string::npos, out.find("0x502")) << out;
    EXPECT_EQ(3u, driver.Log().Count("glGetError"));
}

}  // namespace
