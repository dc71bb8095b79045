// What the ES1 calls do to the tracked ES1 state: records written with the
// trace writer, read back through the factory and applied in order, as the
// trace model applies them; and a trace whose indexes lie outside the tracked
// arrays, loaded by the trace reader.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Es1CallFamily.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "state/Es1AnalysisState.h"
#include "support/EglRecords.h"

namespace {

// GL enum values written out here so that the tests need no GL header. kTexture0 and kLight0 are
// bases: unit n is kTexture0 + n and light n is kLight0 + n, so the tests reach other units and
// lights, and indexes beyond the tracked ones, by adding to them.
const u32 kTexture0 = 0x84C0;
const u32 kTexture2D = 0x0DE1;
const u32 kArrayBuffer = 0x8892;
const u32 kElementArrayBuffer = 0x8893;
const u32 kFloat = 0x1406;
const u32 kTextureEnv = 0x2300;
const u32 kLight0 = 0x4000;
const u32 kModelview = 0x1700;
const u32 kTexture = 0x1702;
const u32 kMatrixPalette = 0x8840;
const i32 kOne = 0x10000;  // 1.0 in 16.16

// Records written one by one (each starts with a recorded error of 0; the
// caller adds the fields), then read back and applied to a fresh state in
// order. The calls stay alive: records borrow their bytes.
class Hooks
{
public:
    // Call builds its payloads from this writer, while Apply writes them out with a second one.
    // Both headers get the default type sizes, so that fields are encoded with the sizes the
    // reader is then told to expect.
    Hooks() { m_writer.Header().typeSizes = DefaultTypeSizes(); }

    // Queues a record holding only the error field and returns its builder, so the caller appends
    // the call's arguments in order. The reference stays good while more calls are queued, because
    // a deque does not move its elements when it grows at the end, but it dies when Apply clears
    // the queue.
    PayloadBuilder& Call(u16 id)
    {
        m_records.emplace_back(id, m_writer.Payload());
        m_records.back().second.U32(kTypeGLenum, 0);
        return m_records.back().second;
    }
    Hooks& Enum(u16 id, u32 value)
    {
        Call(id).U32(kTypeGLenum, value);
        return *this;
    }
    // A call of plain GLfloat or GLfixed arguments.
    Hooks& Floats(u16 id, const std::vector<float>& values) { return Values(id, &PayloadBuilder::F32, kTypeGLfloat, values); }
    // Queues a payload that is already complete. Unlike Call, it puts no error field in front, so
    // the record passed in must hold everything the reader will consume.
    Hooks& Add(u16 id, const PayloadBuilder& record)
    {
        m_records.emplace_back(id, record);
        return *this;
    }
    Hooks& Fixed(u16 id, const std::vector<i32>& values) { return Values(id, &PayloadBuilder::I32, kTypeGLfixed, values); }

    // Applies every record written since the last Apply; the result of the last hook.
    bool Apply()
    {
        // Each batch gets a writer of its own, holding just the records queued since the last
        // Apply. This is why the read index below starts at 0 again each time, while the state
        // carries over from batch to batch.
        TraceWriter w(14);
        w.Header().typeSizes = DefaultTypeSizes();
        for (const auto& r : m_records)
            w.Call(r.first, r.second);
        // The reader is kept in a member rather than a local, so it outlives this function
        // together with the calls read from it.
        m_readers.emplace_back(new Es1RecordReader(w));
        EXPECT_TRUE(m_readers.back()->IsOpen());
        bool result = false;
        // Only the last hook's result survives the loop, so a test that wants the result of a
        // certain call must queue that call last. With nothing queued the result is false.
        for (size_t n = 0; n < m_records.size(); ++n) {
            std::unique_ptr<CApiCall> call = m_readers.back()->Read(n);
            EXPECT_NE(nullptr, call) << n;
            if (!call)
                continue;
            // The call must have consumed its whole payload. A test that writes too many fields,
            // or fields wider than the call reads, shows up here and not as a puzzling state
            // mismatch later.
            EXPECT_EQ(0, m_readers.back()->Unread()) << call->GetName();
            result = static_cast<CEs1Call*>(call.get())->UpdateState(&state);
            m_calls.push_back(std::move(call));
        }
        m_records.clear();
        return result;
    }

    // Starts with the defaults and collects the effect of all batches. It is public because the
    // tests both inspect it and, for a few cases, set a field directly before applying calls.
    CEs1AnalysisState state;

private:
    // Shared body of Floats and Fixed. The member pointer picks the F32 or I32 writer, and T is
    // deduced from both it and the vector, so the two must agree. The type tag is passed
    // separately because a GLfixed travels as a plain 32-bit integer.
    template <typename T>
    Hooks& Values(u16 id, PayloadBuilder& (PayloadBuilder::*put)(int, T), int type, const std::vector<T>& values)
    {
        PayloadBuilder& p = Call(id);
        for (T v : values)
            (p.*put)(type, v);
        return *this;
    }

    // Members are destroyed in reverse order, so the calls go first, then the readers they came
    // from, and the public state last. Keep the calls and readers below the state when adding
    // members.
    TraceWriter m_writer{14};
    std::deque<std::pair<u16, PayloadBuilder>> m_records;
    std::vector<std::unique_ptr<Es1RecordReader>> m_readers;
    std::vector<std::unique_ptr<CApiCall>> m_calls;
};

// Gives the matrix at the current depth of a stack. Stack 0 is the modelview, the texture stacks
// start at 2 and the palette stacks at 34, which is how the tests below arrive at their numbers.
const float* Top(CEs1AnalysisState& s, u32 stack) { return s.GetTopMatrix(stack); }

// Compares 16 elements in column-major order, so a translation sits in elements 12 to 14. The
// default tolerance of 0 demands equal values. The ASSERT leaves only this helper when the pointer
// is null; the calling test runs on.
void ExpectMatrix(const float* m, const std::vector<float>& expected, float tolerance = 0.0f)
{
    ASSERT_NE(nullptr, m);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(expected[k], m[k], tolerance) << "element " << k;
}

const std::vector<float> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// ---- matrices ----

TEST(Es1MatrixHooks, TransformsMultiplyTheCurrentMatrix)
{
    // One row of the table: the calls to record, the matrix they must leave on top of the
    // modelview stack, and the tolerance. Calls are given by id: 3141 translates, 3119 scales,
    // 3115 rotates, 3085 loads the identity, 3086 loads a matrix, 3094 multiplies, 3113 pushes and
    // 3112 pops.
    struct Case
    {
        const char* what;
        std::function<void(Hooks&)> calls;
        std::vector<float> expected;
        float tolerance;
    };
    // A quarter turn about z: the first column sends x to y and the second sends y to -x. The
    // cases using it allow 1e-7, since the cosine of 90 degrees may come out as a tiny number
    // instead of 0.
    std::vector<float> rotated = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The frustum case has near 1 and far 3, so element 10 is -(3+1)/(3-1) = -2 and element 14 is
    // -2*3*1/(3-1) = -3. The ortho case spans 0 to 2, giving a scale of 2/2 = 1 and an offset of
    // -(2+0)/2 = -1, while its depth terms are -2/2 = -1 and -(3+1)/2 = -2. A longer rotation axis
    // gives the same turn as a unit one, and a zero axis leaves the matrix alone.
    const Case cases[] = {
        {"translate", [](Hooks& h) { h.Floats(3141, {1, 2, 3}); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, 0},
        {"translate then scale", [](Hooks& h) { h.Floats(3141, {1, 0, 0}).Floats(3119, {2, 2, 2}); },
         {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1}, 0},
        {"rotate about z", [](Hooks& h) { h.Floats(3115, {90, 0, 0, 1}); }, rotated, 1e-7f},
        {"rotate about a longer z", [](Hooks& h) { h.Floats(3115, {90, 0, 0, 2}); }, rotated, 1e-7f},
        {"rotate about no axis", [](Hooks& h) { h.Floats(3115, {90, 0, 0, 0}); }, kIdentity, 0},
        {"fixed-point translate", [](Hooks& h) { h.Fixed(3142, {kOne, 0, 0}); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}, 0},
        {"fixed-point rotate", [](Hooks& h) { h.Fixed(3116, {90 * kOne, 0, 0, kOne}); }, rotated, 1e-7f},
        {"frustum", [](Hooks& h) { h.Floats(3047, {-1, 1, -1, 1, 1, 3}); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}, 0},
        {"ortho", [](Hooks& h) { h.Floats(3101, {0, 2, 0, 2, 1, 3}); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, -2, 1}, 0},
        {"fixed-point ortho", [](Hooks& h) { h.Fixed(3102, {0, 2 * kOne, 0, 2 * kOne, kOne, 3 * kOne}); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, -2, 1}, 0},
        {"multiply by the identity",
         [](Hooks& h) {
             // The translation comes first so that the multiplication has something to preserve;
             // on a fresh identity matrix a load and a multiplication would give the same result.
             h.Floats(3141, {4, 5, 6});
             h.Call(3094).ItemF32(kTypeGLfloat, 0x100, kIdentity);
         },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}, 0},
        {"multiply by a matrix",
         [](Hooks& h) { h.Call(3094).ItemF32(kTypeGLfloat, 0x100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0},
        {"load a fixed-point identity",
         [](Hooks& h) {
             // Scaling by 3 first tells a load from a multiplication: only a load that replaces
             // the current matrix can end at the identity.
             h.Floats(3119, {3, 3, 3});
             h.Call(3087).ItemI32(kTypeGLfixed, 0x100, {kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne});
         },
         kIdentity, 0},
        {"load a null matrix", [](Hooks& h) { h.Call(3086).Pointer(0); }, std::vector<float>(16, 0.0f), 0},
        {"load the identity", [](Hooks& h) { h.Floats(3141, {1, 1, 1}); h.Call(3085); }, kIdentity, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hooks h;
        c.calls(h);
        // The hook reports true even where the matrix ends up unchanged, as with the rotation
        // about no axis, and for the null load, which leaves 16 zeros. False is kept for calls
        // that find no stack or no room, as the next tests show.
        EXPECT_TRUE(h.Apply());
        ExpectMatrix(Top(h.state, 0), c.expected, c.tolerance);
    }

    // A product in column-major order: the argument acts on vertices first.
    Hooks h;
    // With the current matrix on the left, the rotation fills the upper columns and the
    // translation stays (1, 0, 0) in elements 12 to 14. Multiplied the other way round, the
    // rotation would turn the offset into (0, 1, 0).
    h.Floats(3141, {1, 0, 0}).Floats(3115, {90, 0, 0, 1});
    h.Apply();
    ExpectMatrix(Top(h.state, 0), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}, 1e-7f);
}

TEST(Es1MatrixHooks, PushAndPopKeepTheLevelsApart)
{
    Hooks h;
    h.Floats(3141, {1, 0, 0});
    h.Call(3113);
    EXPECT_TRUE(h.Apply());
    // stackDepth is the index of the top level, not the number of levels, so it is 0 on a fresh
    // stack and 1 after one push.
    EXPECT_EQ(1u, h.state.stackDepth[0]);
    // A push copies the current matrix up one level. The 64 bytes are 16 floats of 4 bytes each.
    EXPECT_EQ(0, std::memcmp(h.state.matrices[0][0], h.state.matrices[0][1], 64));
    // Translating after the push must alter level 1 alone. Element 13 is the y offset: 5 on the
    // upper level and still 0 on the saved one.
    h.Floats(3141, {0, 5, 0});
    h.Apply();
    EXPECT_EQ(5.0f, h.state.matrices[0][1][13]);
    EXPECT_EQ(0.0f, h.state.matrices[0][0][13]);
    h.Call(3112);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(0u, h.state.stackDepth[0]);
    EXPECT_EQ(1.0f, Top(h.state, 0)[12]);

    // A pop below level 0 and a push past level 19 change nothing.
    h.Call(3112);
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(0u, h.state.stackDepth[0]);
    // From depth 0, 19 pushes reach level 19, the last one, so the final push still succeeds. The
    // translation by 7 then marks that level, and the refused push after it must leave both the
    // depth and the mark in place.
    for (int k = 0; k < 19; ++k)
        h.Call(3113);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(19u, h.state.stackDepth[0]);
    h.Floats(3141, {0, 0, 7});
    h.Call(3113);
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(19u, h.state.stackDepth[0]);
    EXPECT_EQ(7.0f, h.state.matrices[0][19][14]);
}

TEST(Es1MatrixHooks, TheModeSelectsTheStack)
{
    {
        // The texture matrix of the active unit: GL_TEXTURE3 is stack 5.
        Hooks h;
        // The unit is chosen before the mode, and together they lead to stack 2 + 3 = 5. The scale
        // by 2 is there to be wiped out by the identity load: afterwards element 0 is 1 again and
        // the later offset reads 9, not 18.
        h.Enum(3001, kTexture0 + 3).Enum(3093, kTexture).Floats(3119, {2, 2, 2});
        h.Call(3085);
        h.Floats(3141, {0, 0, 9});
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(9.0f, Top(h.state, 5)[14]);
        EXPECT_EQ(1.0f, Top(h.state, 5)[0]);
        // The modelview must stay untouched while another stack is selected; a hook that ignored
        // the mode would show here.
        ExpectMatrix(Top(h.state, 0), kIdentity);
    }
    {
        // The palette matrix selected last: matrix 2 is stack 36.
        Hooks h;
        // The palette index is set directly in the state, so this block tests how the mode picks a
        // stack and not how the index gets there. Index 2 leads to stack 34 + 2 = 36.
        h.state.currentPaletteMatrix = 2;
        h.Enum(3093, kMatrixPalette);
        h.Call(3086).ItemF32(kTypeGLfloat, 0x100, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(2.0f, Top(h.state, 36)[0]);
        ExpectMatrix(Top(h.state, 0), kIdentity);
        // A palette matrix beyond the nine tracked ones has no stack.
        h.state.currentPaletteMatrix = 9;
        h.Call(3113);
        EXPECT_FALSE(h.Apply());
    }
    {
        // A mode that selects no stack: every matrix hook changes nothing.
        Hooks h;
        // The mode is stored as recorded, even when it is no known matrix mode, and the hook
        // reports true. It is the matrix calls that follow which find no stack and return false.
        h.Enum(3093, 0x1234);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(0x1234u, h.state.matrixMode);
        // The copy is taken after the mode change, so the comparisons below see only what the
        // matrix calls did. Those are applied one at a time, because Apply reports just the last
        // hook's result.
        const CEs1AnalysisState before = h.state;
        for (u16 id : {3085, 3112, 3113}) {
            h.Call(id);
            EXPECT_FALSE(h.Apply()) << id;
        }
        h.Floats(3141, {1, 2, 3});
        EXPECT_FALSE(h.Apply());
        h.Floats(3047, {-1, 1, -1, 1, 1, 3});
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(0, std::memcmp(before.matrices, h.state.matrices, sizeof before.matrices));
        EXPECT_EQ(0, std::memcmp(before.stackDepth, h.state.stackDepth, sizeof before.stackDepth));
        // An unknown mode does no lasting harm: once the modelview is selected again, the matrix
        // calls take effect as before.
        h.Enum(3093, kModelview).Floats(3141, {1, 2, 3});
        EXPECT_TRUE(h.Apply());
    }
}

// ---- textures ----

TEST(Es1TextureHooks, UnitsBindingsAndLevels)
{
    Hooks h;
    h.Enum(3001, kTexture0);
    h.Apply();
    // textureUnitsUsed is the highest unit selected so far plus one. Unit 0 gives 1; selecting
    // unit 2 and then unit 1 gives 3, and going back to the lower unit does not reduce it.
    EXPECT_EQ(1u, h.state.textureUnitsUsed);
    h.Enum(3001, kTexture0 + 2).Enum(3001, kTexture0 + 1);
    h.Apply();
    EXPECT_EQ(3u, h.state.textureUnitsUsed);
    EXPECT_EQ(kTexture0 + 1, h.state.activeTexture);

    // The binding is stored under the active unit, which is 1 at this point, so name 7 appears in
    // texture2D[1].
    h.Call(3005).U32(kTypeGLenum, kTexture2D).U32(kTypeGLuint, 7);
    h.Apply();
    EXPECT_EQ(7u, h.state.texture2D[1]);
    // Binding a non-zero name is enough to create its level 0 record, before any image exists.
    // Later parameter calls rely on this, as they have a record to write to.
    const CEs1TexLevelRecord* level0 = h.state.textures.Find(7)->Find(0);
    ASSERT_NE(nullptr, level0);
    EXPECT_EQ(7u, level0->texture);
    // The sampler holds the min filter, mag filter, wrap s and wrap t in this order. The GL
    // defaults are GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR and twice GL_REPEAT.
    const u32 defaults[4] = {0x2702, 0x2601, 0x2901, 0x2901};
    EXPECT_EQ(0, std::memcmp(defaults, level0->sampler, sizeof defaults));

    // A filter set on level 0 stays when the image is specified again; a new
    // level starts with the defaults.
    h.Call(3136).U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, 0x2801).I32(kTypeGLint, 0x2601);
    // Specifies a 5 by 4 GL_RGB image of unsigned bytes at the given level. A row takes 5 * 3 = 15
    // bytes, padded to 16, so 4 rows need the 64 bytes supplied.
    auto texImage = [&](i32 level) {
        h.Call(3133).U32(kTypeGLenum, kTexture2D).I32(kTypeGLint, level).I32(kTypeGLint, 0x1907)
            .I32(kTypeGLsizei, 5).I32(kTypeGLsizei, 4).I32(kTypeGLint, 0).U32(kTypeGLenum, 0x1907)
            .U32(kTypeGLenum, 0x1401).Image2D(0x9000, std::vector<u8>(64, 1)).I32(kTypeGLint, 4);
    };
    texImage(0);
    texImage(1);
    h.Apply();
    const CEs1TexLevelRecord* image = h.state.textures.Find(7)->Find(0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(64u, image->dataSize);  // rows of 15 bytes padded to 16
    // The record refers to the pixel data without owning a copy, which is why the fixture keeps
    // applied calls alive for as long as the state is used.
    EXPECT_EQ(1, image->borrowed);
    EXPECT_EQ(0x2601u, image->sampler[0]);
    EXPECT_EQ(0x2702u, h.state.textures.Find(7)->Find(1)->sampler[0]);

    // A compressed image has a single format, stored as both format and internalformat, and no
    // pixel type, so type stays 0. At 4 bits per pixel, 64 by 64 pixels take 2048 bytes.
    h.Call(3023).U32(kTypeGLenum, kTexture2D).I32(kTypeGLint, 2).I32(kTypeGLint, 0x8C00).I32(kTypeGLsizei, 64)
        .I32(kTypeGLsizei, 64).I32(kTypeGLint, 0).I32(kTypeGLsizei, 2048).Image2D(0x9000, std::vector<u8>(2048, 2));
    h.Apply();
    const CEs1TexLevelRecord* compressed = h.state.textures.Find(7)->Find(2);
    ASSERT_NE(nullptr, compressed);
    EXPECT_EQ(2048u, compressed->dataSize);
    EXPECT_EQ(0u, compressed->type);
    EXPECT_EQ(1, compressed->compressed);
    EXPECT_EQ(0x8C00u, compressed->format);
    EXPECT_EQ(0x8C00u, compressed->internalformat);

    // Binding 0 only sets the binding; an image then goes under name 0.
    h.Call(3005).U32(kTypeGLenum, kTexture2D).U32(kTypeGLuint, 0);
    h.Apply();
    EXPECT_EQ(0u, h.state.texture2D[1]);
    EXPECT_EQ(nullptr, h.state.textures.Find(0));
    // The active unit now has name 0 bound, so the image creates an entry for 0. The records of
    // name 7 must survive, since unbinding a texture does not delete it.
    texImage(0);
    h.Apply();
    ASSERT_NE(nullptr, h.state.textures.Find(0));
    EXPECT_NE(nullptr, h.state.textures.Find(0)->Find(0));
    EXPECT_NE(nullptr, h.state.textures.Find(7)->Find(0));
}

TEST(Es1TextureHooks, EnvironmentAndParameters)
{
    struct Case
    {
        const char* what;
        std::function<void(Hooks&)> call;
        std::function<void(const CEs1AnalysisState&)> check;
    };
    // Writes the target and parameter name and leaves the value to the case. The glTexParameter
    // cases use it too, because their records begin with the same two enums.
    const auto env = [](Hooks& h, u16 id, u32 target, u32 pname) -> PayloadBuilder& {
        return h.Call(id).U32(kTypeGLenum, target).U32(kTypeGLenum, pname);
    };
    // Float forms carry enums as numbers: 8448.0f is 0x2100 and 770.0f is 0x0302. Fixed-point
    // forms carry enums unscaled, so 0x8575 is stored as it is, while real quantities are
    // converted: a scale of 2 * kOne becomes 2.0. A scalar call cannot set the colour, an array
    // without values changes nothing, and 1e30 is clamped to 0x7FFFFFFF.
    const Case cases[] = {
        {"glTexEnvi mode", [&](Hooks& h) { env(h, 3129, kTextureEnv, 0x2200).I32(kTypeGLint, 0x2100); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0x2100u, s.texEnv[1][0]); }},
        {"glTexEnvf mode", [&](Hooks& h) { env(h, 3127, kTextureEnv, 0x2200).F32(kTypeGLfloat, 8448.0f); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0x2100u, s.texEnv[1][0]); }},
        {"glTexEnvfv operand", [&](Hooks& h) { env(h, 3128, kTextureEnv, 0x8599).ArrayF32(kTypeGLfloat, 0x10, {770.0f}); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0x0302u, s.texEnv[1][13]); }},
        {"glTexEnvx combine", [&](Hooks& h) { env(h, 3131, kTextureEnv, 0x8571).I32(kTypeGLfixed, 0x8575); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0x8575u, s.texEnv[1][1]); }},
        {"glTexEnvx scale", [&](Hooks& h) { env(h, 3131, kTextureEnv, 0x8573).I32(kTypeGLfixed, 2 * kOne); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(2.0f, s.texEnvScale[1][0]); }},
        {"glTexEnvi alpha scale", [&](Hooks& h) { env(h, 3129, kTextureEnv, 0x0D1C).I32(kTypeGLint, 4); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(4.0f, s.texEnvScale[1][1]); }},
        {"glTexEnvxv colour",
         [&](Hooks& h) { env(h, 3132, kTextureEnv, 0x2201).ArrayI32(kTypeGLfixed, 0x10, {kOne, 0x8000, 0, kOne}); },
         [](const CEs1AnalysisState& s) {
             // Colour components are converted from 16.16, so 0x8000 is 0x8000 / 0x10000 = 0.5.
             const float c[4] = {1.0f, 0.5f, 0.0f, 1.0f};
             EXPECT_EQ(0, std::memcmp(c, s.texEnvColor[1], sizeof c));
         }},
        {"glTexEnvfv colour with two values",
         [&](Hooks& h) { env(h, 3128, kTextureEnv, 0x2201).ArrayF32(kTypeGLfloat, 0x10, {0.25f, 0.75f}); },
         [](const CEs1AnalysisState& s) {
             // Only two components were recorded. They land in the first two places, and the other
             // two must read 0.
             const float c[4] = {0.25f, 0.75f, 0.0f, 0.0f};
             EXPECT_EQ(0, std::memcmp(c, s.texEnvColor[1], sizeof c));
         }},
        {"glTexEnvf colour", [&](Hooks& h) { env(h, 3127, kTextureEnv, 0x2201).F32(kTypeGLfloat, 1.0f); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0.0f, s.texEnvColor[1][0]); }},
        {"glTexEnvi point sprite", [&](Hooks& h) { env(h, 3129, 0x8861, 0x8862).I32(kTypeGLint, 1); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(1u, s.coordReplace[1]); }},
        {"glTexEnvx point sprite", [&](Hooks& h) { env(h, 3131, 0x8861, 0x8862).I32(kTypeGLfixed, 1); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(1u, s.coordReplace[1]); }},
        {"glTexEnviv without values", [&](Hooks& h) { env(h, 3130, kTextureEnv, 0x2200).ArrayHeader(0, 0); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(CEs1AnalysisState().texEnv[1][0], s.texEnv[1][0]); }},
        {"glTexEnvf huge float", [&](Hooks& h) { env(h, 3127, kTextureEnv, 0x2200).F32(kTypeGLfloat, 1e30f); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0x7FFFFFFFu, s.texEnv[1][0]); }},
        {"glTexParameterx wrap",
         [&](Hooks& h) { env(h, 3138, kTexture2D, 0x2802).I32(kTypeGLfixed, 0x812F); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0x812Fu, s.textures.Find(5)->Find(0)->sampler[2]); }},
        {"glTexParameterfv mag filter",
         [&](Hooks& h) { env(h, 3135, kTexture2D, 0x2800).ArrayF32(kTypeGLfloat, 0x10, {9728.0f}); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0x2600u, s.textures.Find(5)->Find(0)->sampler[1]); }},
        {"glTexParameteriv wrap t",
         [&](Hooks& h) { env(h, 3137, kTexture2D, 0x2803).ArrayI32(kTypeGLint, 0x10, {0x8370}); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0x8370u, s.textures.Find(5)->Find(0)->sampler[3]); }},
        {"glTexParameteri generate mipmap",
         [&](Hooks& h) { env(h, 3136, kTexture2D, 0x8191).I32(kTypeGLint, 1); },
         [](const CEs1AnalysisState& s) {
             // The mipmap flag is not one of the four tracked sampler values, so the whole sampler
             // must still hold its defaults.
             const u32 defaults[4] = {0x2702, 0x2601, 0x2901, 0x2901};
             EXPECT_EQ(0, std::memcmp(defaults, s.textures.Find(5)->Find(0)->sampler, sizeof defaults));
         }},
        {"glTexParameteri another target",
         [&](Hooks& h) { env(h, 3136, 0x8513, 0x2801).I32(kTypeGLint, 0x2601); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0x2702u, s.textures.Find(5)->Find(0)->sampler[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hooks h;
        // Unit 1 is used on purpose: a hook that wrote to unit 0 regardless of the active unit
        // would leave the checked row at its default. Binding name 5 also creates the level 0
        // record that the parameter checks read without testing for null.
        h.Enum(3001, kTexture0 + 1);
        h.Call(3005).U32(kTypeGLenum, kTexture2D).U32(kTypeGLuint, 5);
        c.call(h);
        h.Apply();
        c.check(h.state);
    }

    // With name 0 bound and no image under it, no parameter call changes a
    // record; the array forms leave an empty level map behind.
    Hooks h;
    // No unit is selected and nothing is bound here, so the calls address name 0 on a fresh state.
    h.Call(3136).U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, 0x2801).I32(kTypeGLint, 0x2601);
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(nullptr, h.state.textures.Find(0));
    h.Call(3137).U32(kTypeGLenum, kTexture2D).U32(kTypeGLenum, 0x2801).ArrayI32(kTypeGLint, 0x10, {0x2601});
    h.Apply();
    ASSERT_NE(nullptr, h.state.textures.Find(0));
    EXPECT_EQ(0u, h.state.textures.Find(0)->GetCount());
}

// ---- capabilities, hints, fog, points, rasterizer ----

TEST(Es1StateHooks, TablesAndPlainStores)
{
    struct Case
    {
        const char* what;
        std::function<void(Hooks&)> call;
        std::function<void(const CEs1AnalysisState&)> check;
    };
    // Despite its name, this writes one enum after the error field; the case appends the rest, be
    // it a second enum, a scalar or an array.
    const auto two = [](Hooks& h, u16 id, u32 a) -> PayloadBuilder& { return h.Call(id).U32(kTypeGLenum, a); };
    // Values are stored under an index derived from the parameter name, and names without an index
    // leave the table alone. The fog mode sits in a float table: the fixed-point call stores
    // 0x0801 as 2049.0 without scaling, while a density of 0x8000 becomes 0.5. Scalar calls do not
    // set the fog colour.
    const Case cases[] = {
        {"texture 2D of the active unit",
         [](Hooks& h) { h.Enum(3001, kTexture0 + 3).Enum(3038, kTexture2D); },
         [](const CEs1AnalysisState& s) {
             // Enabling GL_TEXTURE_2D is tracked per texture unit in an array of its own, so the
             // general capability table must stay as it was.
             EXPECT_EQ(1, s.texture2DEnabled[3]);
             EXPECT_EQ(0, std::memcmp(CEs1AnalysisState().enabled, s.enabled, sizeof s.enabled));
         }},
        {"texture 2D off", [](Hooks& h) { h.Enum(3001, kTexture0 + 3).Enum(3038, kTexture2D).Enum(3034, kTexture2D); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0, s.texture2DEnabled[3]); }},
        {"light 7 off", [](Hooks& h) { h.Enum(3038, kLight0 + 7).Enum(3034, kLight0 + 7); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0, s.enabled[21]); }},
        {"light 7 on", [](Hooks& h) { h.Enum(3038, kLight0 + 7); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(1, s.enabled[21]); }},
        {"untracked capability", [](Hooks& h) { h.Enum(3038, 0x80A0); },
         [](const CEs1AnalysisState& s) {
             EXPECT_EQ(0, std::memcmp(CEs1AnalysisState().enabled, s.enabled, sizeof s.enabled));
         }},
        {"hint", [&](Hooks& h) { two(h, 3071, 0x8192).U32(kTypeGLenum, 0x1102); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0x1102u, s.hints[1]); }},
        {"hint outside the table", [&](Hooks& h) { two(h, 3071, 0x1234).U32(kTypeGLenum, 0x1102); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0, std::memcmp(CEs1AnalysisState().hints, s.hints, sizeof s.hints)); }},
        {"glFogf mode", [&](Hooks& h) { two(h, 3042, 0x0B65).F32(kTypeGLfloat, 2049.0f); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(2049.0f, s.fog[0]); }},
        {"glFogx mode stays an enum", [&](Hooks& h) { two(h, 3044, 0x0B65).I32(kTypeGLfixed, 0x0801); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(2049.0f, s.fog[0]); }},
        {"glFogx density", [&](Hooks& h) { two(h, 3044, 0x0B62).I32(kTypeGLfixed, 0x8000); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0.5f, s.fog[1]); }},
        {"glFogf colour", [&](Hooks& h) { two(h, 3042, 0x0B66).F32(kTypeGLfloat, 0.5f); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0.0f, s.fogColor[0]); }},
        {"glFogfv colour", [&](Hooks& h) { two(h, 3043, 0x0B66).ArrayF32(kTypeGLfloat, 0x10, {0.1f, 0.2f, 0.3f, 0.4f}); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0.4f, s.fogColor[3]); }},
        {"glFogxv colour", [&](Hooks& h) { two(h, 3045, 0x0B66).ArrayI32(kTypeGLfixed, 0x10, {kOne, 0x8000, 0, kOne}); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0.5f, s.fogColor[1]); }},
        {"glFogxv end", [&](Hooks& h) { two(h, 3045, 0x0B64).ArrayI32(kTypeGLfixed, 0x10, {10 * kOne}); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(10.0f, s.fog[3]); }},
        {"glFogfv empty", [&](Hooks& h) { two(h, 3043, 0x0B66).ArrayHeader(0x10, 0); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0.0f, s.fogColor[0]); }},
        {"glPointParameterfv min", [&](Hooks& h) { two(h, 3105, 0x8126).ArrayF32(kTypeGLfloat, 0x10, {2, 3, 4}); },
         [](const CEs1AnalysisState& s) {
             // A point parameter row holds up to three values, and the array form fills as many as
             // were recorded: all three here, two in the attenuation case below.
             EXPECT_EQ(2.0f, s.pointParams[0][0]);
             EXPECT_EQ(4.0f, s.pointParams[0][2]);
         }},
        {"glPointParameterx fade", [&](Hooks& h) { two(h, 3106, 0x8128).I32(kTypeGLfixed, 2 * kOne); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(2.0f, s.pointParams[2][0]); }},
        {"glPointParameterxv attenuation",
         [&](Hooks& h) { two(h, 3107, 0x8129).ArrayI32(kTypeGLfixed, 0x10, {0, kOne / 4}); },
         [](const CEs1AnalysisState& s) {
             EXPECT_EQ(0.0f, s.pointParams[3][0]);
             EXPECT_EQ(0.25f, s.pointParams[3][1]);
             EXPECT_EQ(0.0f, s.pointParams[3][2]);  // not recorded: kept
         }},
        {"glPointSizex", [](Hooks& h) { h.Fixed(3109, {3 * kOne}); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(3.0f, s.pointSize); }},
        {"glAlphaFuncx", [&](Hooks& h) { two(h, 3003, 0x0204).I32(kTypeGLclampx, 0x8000); },
         [](const CEs1AnalysisState& s) {
             EXPECT_EQ(0x0204u, s.alphaFunc);
             EXPECT_EQ(0.5f, s.alphaRef);
         }},
        {"glClearColorx",
         [](Hooks& h) { h.Call(3011).I32(kTypeGLclampx, kOne).I32(kTypeGLclampx, 0).I32(kTypeGLclampx, 0x8000).I32(kTypeGLclampx, kOne); },
         [](const CEs1AnalysisState& s) {
             const float c[4] = {1.0f, 0.0f, 0.5f, 1.0f};
             EXPECT_EQ(0, std::memcmp(c, s.clearColor, sizeof c));
         }},
        {"glClipPlanef row 2", [&](Hooks& h) { two(h, 3016, 0x3002).ItemF32(kTypeGLfloat, 0x10, {1, 2, 3, 4}); },
         [](const CEs1AnalysisState& s) {
             // Row 2 receives the plane just as written because the modelview is still the
             // identity. The neighbouring rows are checked too, to show that the index is exact.
             EXPECT_EQ(4.0f, s.clipPlanes[2][3]);
             EXPECT_EQ(0.0f, s.clipPlanes[1][0] + s.clipPlanes[3][0]);
         }},
        {"glClipPlanex", [&](Hooks& h) { two(h, 3017, 0x3005).ItemI32(kTypeGLfixed, 0x10, {kOne, 0, 0, -kOne}); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(-1.0f, s.clipPlanes[5][3]); }},
        {"glColorMask",
         [](Hooks& h) { h.Call(3021).U32(kTypeGLboolean, 1).U32(kTypeGLboolean, 0).U32(kTypeGLboolean, 1).U32(kTypeGLboolean, 0); },
         [](const CEs1AnalysisState& s) {
             const u8 m[4] = {1, 0, 1, 0};
             EXPECT_EQ(0, std::memcmp(m, s.colorMask, 4));
         }},
        {"glPixelStorei pack", [&](Hooks& h) { two(h, 3103, 0x0D05).I32(kTypeGLint, 1); },
         [](const CEs1AnalysisState& s) {
             // Packing and unpacking have separate alignments, both 4 by default. Setting one must
             // not touch the other, and the next case shows that other pixel store names touch
             // neither.
             EXPECT_EQ(1u, s.packAlignment);
             EXPECT_EQ(4u, s.unpackAlignment);
         }},
        {"glPixelStorei other", [&](Hooks& h) { two(h, 3103, 0x0D02).I32(kTypeGLint, 1); },
         [](const CEs1AnalysisState& s) {
             EXPECT_EQ(4u, s.packAlignment);
             EXPECT_EQ(4u, s.unpackAlignment);
         }},
        {"glSampleCoveragex", [](Hooks& h) { h.Call(3118).I32(kTypeGLclampx, 0x8000).U32(kTypeGLboolean, 1); },
         [](const CEs1AnalysisState& s) {
             EXPECT_EQ(0.5f, s.sampleCoverageValue);
             EXPECT_EQ(1, s.sampleCoverageInvert);
         }},
        {"glStencilFunc then glStencilMask",
         [&](Hooks& h) {
             // Two different masks are used because GL has two: the one given with the stencil
             // function applies to comparisons, the one from glStencilMask to writes. Mixing them
             // up would swap 0xFF and 0x0F below.
             two(h, 3123, 0x0202).I32(kTypeGLint, 1).U32(kTypeGLuint, 0xFF);
             h.Call(3124).U32(kTypeGLuint, 0x0F);
         },
         [](const CEs1AnalysisState& s) {
             EXPECT_EQ(0x0202u, s.stencilFunc);
             EXPECT_EQ(0xFFu, s.stencilValueMask);
             EXPECT_EQ(0x0Fu, s.stencilWriteMask);
         }},
        {"glDepthRangex and glPolygonOffsetx",
         [](Hooks& h) {
             h.Call(3033).I32(kTypeGLclampx, kOne / 4).I32(kTypeGLclampx, kOne / 2);
             h.Fixed(3111, {kOne, 2 * kOne});
         },
         [](const CEs1AnalysisState& s) {
             EXPECT_EQ(0.25f, s.depthRange[0]);
             EXPECT_EQ(0.5f, s.depthRange[1]);
             EXPECT_EQ(2.0f, s.polygonOffset[1]);
         }},
        {"glViewport and glScissor",
         [](Hooks& h) {
             // Rectangles are stored as x, y, width and height. The scissor starts at -1 to show
             // that the origin keeps its sign.
             h.Call(3144).I32(kTypeGLint, 1).I32(kTypeGLint, 2).I32(kTypeGLsizei, 30).I32(kTypeGLsizei, 40);
             h.Call(3121).I32(kTypeGLint, -1).I32(kTypeGLint, 0).I32(kTypeGLsizei, 5).I32(kTypeGLsizei, 6);
         },
         [](const CEs1AnalysisState& s) {
             EXPECT_EQ(40, s.viewport[3]);
             EXPECT_EQ(-1, s.scissor[0]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hooks h;
        c.call(h);
        h.Apply();
        c.check(h.state);
    }
}

// ---- lights and material ----

TEST(Es1StateHooks, LightsAndMaterial)
{
    struct Case
    {
        const char* what;
        std::function<void(Hooks&)> call;
        std::function<void(const CEs1AnalysisState&)> check;
    };
    // Reference for the defaults. Many cases compare against it to prove that neighbouring
    // components or whole tables were left alone.
    const CEs1AnalysisState fresh;
    // Also serves the glMaterial cases, whose records have the same shape with a face in place of
    // the light.
    const auto light = [](Hooks& h, u16 id, u32 l, u32 pname) -> PayloadBuilder& {
        return h.Call(id).U32(kTypeGLenum, l).U32(kTypeGLenum, pname);
    };
    // A light value is addressed as light, row, component, where the row is the parameter name
    // minus 0x1200: 0x1206 is row 6 and 0x1208 row 8. Material rows are ambient, diffuse,
    // specular, emission and shininess. There is no index for the face, so front, back and both
    // write to the same rows.
    const Case cases[] = {
        {"glLightxv spot cutoff", [&](Hooks& h) { light(h, 3082, kLight0 + 1, 0x1206).ArrayI32(kTypeGLfixed, 0x10, {45 * kOne}); },
         [&](const CEs1AnalysisState& s) {
             EXPECT_EQ(45.0f, s.lights[1][6][0]);
             // The 12 bytes are the three floats after the cutoff. A parameter with one value must
             // not disturb the rest of its four-float row.
             EXPECT_EQ(0, std::memcmp(&fresh.lights[1][6][1], &s.lights[1][6][1], 12));
         }},
        {"glLightfv spot direction", [&](Hooks& h) { light(h, 3080, kLight0, 0x1204).ArrayF32(kTypeGLfloat, 0x10, {1, 2, 3}); },
         [&](const CEs1AnalysisState& s) {
             EXPECT_EQ(3.0f, s.lights[0][4][2]);
             // A spot direction has three components, so the fourth float of the row keeps its
             // default.
             EXPECT_EQ(fresh.lights[0][4][3], s.lights[0][4][3]);
         }},
        {"glLightf outside the table", [&](Hooks& h) { light(h, 3079, kLight0, 0x1600).F32(kTypeGLfloat, 9); },
         [&](const CEs1AnalysisState& s) { EXPECT_EQ(0, std::memcmp(fresh.lights, s.lights, sizeof s.lights)); }},
        {"glLightx linear attenuation", [&](Hooks& h) { light(h, 3081, kLight0 + 7, 0x1208).I32(kTypeGLfixed, kOne / 2); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0.5f, s.lights[7][8][0]); }},
        {"glLightModelxv two side off", [&](Hooks& h) {
             // The flag is switched on first, since 0 is also what a fresh state holds; without
             // this step the case could not tell switching off from doing nothing.
             h.Call(3077).U32(kTypeGLenum, 0x0B52).I32(kTypeGLfixed, kOne);
             h.Call(3078).U32(kTypeGLenum, 0x0B52).ArrayI32(kTypeGLfixed, 0x10, {0});
         },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0, s.lightModelTwoSide); }},
        {"glLightModelfv two side on", [&](Hooks& h) { h.Call(3076).U32(kTypeGLenum, 0x0B52).ArrayF32(kTypeGLfloat, 0x10, {3}); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(1, s.lightModelTwoSide); }},
        {"glLightModelxv ambient", [&](Hooks& h) {
             h.Call(3078).U32(kTypeGLenum, 0x0B53).ArrayI32(kTypeGLfixed, 0x10, {kOne, kOne / 2, 0, kOne});
         },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(0.5f, s.lightModelAmbient[1]); }},
        {"glMaterialfv ambient and diffuse sets both", [&](Hooks& h) {
             // GL_AMBIENT_AND_DIFFUSE writes the same four values to rows 0 and 1. The check then
             // compares the next three rows, specular to shininess, with the defaults in one go.
             // The scalar form of the same name changes nothing, as the following case shows.
             light(h, 3090, 0x0408, 0x1602).ArrayF32(kTypeGLfloat, 0x10, {1, 0.5f, 0.25f, 1});
         },
         [&](const CEs1AnalysisState& s) {
             const float both[4] = {1, 0.5f, 0.25f, 1};
             EXPECT_EQ(0, std::memcmp(both, s.materials[0], sizeof both));
             EXPECT_EQ(0, std::memcmp(both, s.materials[1], sizeof both));
             EXPECT_EQ(0, std::memcmp(fresh.materials[2], s.materials[2], sizeof s.materials[2] * 3));
         }},
        {"glMaterialx ambient and diffuse, a scalar, changes nothing", [&](Hooks& h) {
             light(h, 3091, 0x0408, 0x1602).I32(kTypeGLfixed, kOne);
         },
         [&](const CEs1AnalysisState& s) { EXPECT_EQ(0, std::memcmp(fresh.materials, s.materials, sizeof s.materials)); }},
        {"glMaterialf shininess on the back", [&](Hooks& h) { light(h, 3089, 0x0405, 0x1601).F32(kTypeGLfloat, 10); },
         [](const CEs1AnalysisState& s) { EXPECT_EQ(10.0f, s.materials[4][0]); }},
        {"glMaterialxv emission", [&](Hooks& h) {
             // The array is one value longer than an emission colour; the first four values make
             // up the row.
             light(h, 3092, 0x0404, 0x1600).ArrayI32(kTypeGLfixed, 0x10, {kOne, kOne, kOne / 2, kOne, 9 * kOne});
         },
         [](const CEs1AnalysisState& s) {
             const float e[4] = {1.0f, 1.0f, 0.5f, 1.0f};
             EXPECT_EQ(0, std::memcmp(e, s.materials[3], sizeof e));
         }},
        {"glMaterialfv shininess takes one value", [&](Hooks& h) {
             light(h, 3090, 0x0408, 0x1601).ArrayF32(kTypeGLfloat, 0x10, {5, 6});
         },
         [&](const CEs1AnalysisState& s) {
             EXPECT_EQ(5.0f, s.materials[4][0]);
             EXPECT_EQ(fresh.materials[4][1], s.materials[4][1]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hooks h;
        c.call(h);
        h.Apply();
        c.check(h.state);
    }
}

// GL keeps light positions, spot directions and clip planes in eye space: they
// are tracked as the modelview at the call made them.
TEST(Es1StateHooks, PositionsDirectionsAndPlanesAreKeptInEyeSpace)
{
    const u32 kPosition = 0x1203, kSpotDirection = 0x1204, kClipPlane0 = 0x3000;
    // modelview holds the calls made before the light and plane are specified; the other fields
    // are what the state must hold afterwards, in eye space.
    struct Case
    {
        const char* what;
        std::function<void(Hooks&)> modelview;
        float position[4], direction[3], plane[4];
    };
    // Light 2 at (0, 0, 1, 1) pointing along +x; plane 1 keeps z >= 0.
    const Case cases[] = {
        {"identity", [](Hooks&) {}, {0, 0, 1, 1}, {1, 0, 0}, {0, 0, 1, 0}},
        {"translation", [](Hooks& h) { h.Floats(3141, {1, 2, -3}); }, {1, 2, -2, 1}, {1, 0, 0}, {0, 0, 1, 3}},
        {"rotation about z", [](Hooks& h) { h.Floats(3115, {90, 0, 0, 1}); }, {0, 0, 1, 1}, {0, 1, 0}, {0, 0, 1, 0}},
        {"rotation about x", [](Hooks& h) { h.Floats(3115, {90, 1, 0, 0}); }, {0, -1, 0, 1}, {1, 0, 0}, {0, -1, 0, 0}},
        {"the pushed level",
         [](Hooks& h) {
             // Call returns the payload builder and not the fixture, so the chain must end with it
             // and the scale starts a new statement.
             h.Floats(3141, {0, 0, -3}).Call(3113);
             h.Floats(3119, {2, 2, 2});
         },
         {0, 0, -1, 1}, {2, 0, 0}, {0, 0, 0.5f, 1.5f}},
        {"projection mode, the modelview still applies",
         [](Hooks& h) { h.Floats(3141, {0, 0, -3}).Enum(3093, 0x1701).Floats(3141, {5, 5, 5}); }, {0, 0, -2, 1},
         {1, 0, 0}, {0, 0, 1, 3}},
        // A matrix without an inverse leaves the plane as given, as drivers do.
        {"singular", [](Hooks& h) { h.Floats(3119, {0, 0, 0}); }, {0, 0, 0, 1}, {0, 0, 0}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hooks h;
        // The matrix has to be in place before the three calls below, since they are transformed
        // when they are applied. In the projection case the later translation by 5 goes to another
        // stack and must leave the results alone.
        c.modelview(h);
        h.Call(3080).U32(kTypeGLenum, kLight0 + 2).U32(kTypeGLenum, kPosition).ArrayF32(kTypeGLfloat, 0x10, {0, 0, 1, 1});
        h.Call(3080).U32(kTypeGLenum, kLight0 + 2).U32(kTypeGLenum, kSpotDirection).ArrayF32(kTypeGLfloat, 0x10, {1, 0, 0});
        h.Call(3016).U32(kTypeGLenum, kClipPlane0 + 1).ItemF32(kTypeGLfloat, 0x10, {0, 0, 1, 0});
        h.Apply();
        for (int k = 0; k < 4; ++k) {
            // Light 2, row 3 is the position, and row 4 below is the spot direction. Clip plane 1
            // is stored in row 1.
            EXPECT_NEAR(c.position[k], h.state.lights[2][3][k], 1e-6) << "position " << k;
            EXPECT_NEAR(c.plane[k], h.state.clipPlanes[1][k], 1e-6) << "plane " << k;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.direction[k], h.state.lights[2][4][k], 1e-6) << "direction " << k;
    }
}

// ---- buffers and vertex attributes ----

TEST(Es1StateHooks, BuffersAndClientArrays)
{
    Hooks h;
    h.Call(3004).U32(kTypeGLenum, kArrayBuffer).U32(kTypeGLuint, 7);
    h.Call(3007).U32(kTypeGLenum, kArrayBuffer).I32(kTypeGLsizeiptr, 16)
        .Block(0x1000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}).U32(kTypeGLenum, 0x88E4);
    // Replaces 4 bytes at offset 4 of buffer 7, so bytes 4 to 7 turn into 9 while the size stays
    // 16.
    h.Call(3008).U32(kTypeGLenum, kArrayBuffer).I32(kTypeGLintptr, 4).I32(kTypeGLsizeiptr, 4).Block(0x2000, {9, 9, 9, 9});
    h.Call(3004).U32(kTypeGLenum, kElementArrayBuffer).U32(kTypeGLuint, 9);
    h.Call(3007).U32(kTypeGLenum, kElementArrayBuffer).I32(kTypeGLsizeiptr, 2).Block(0x1000, {1, 2})
        .U32(kTypeGLenum, 0x88E4);
    // The bind with an unknown target is the last call of the batch, so the true expected next is
    // its own result. It still must not create a record for name 3.
    h.Call(3004).U32(kTypeGLenum, 0x1234).U32(kTypeGLuint, 3);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(7u, h.state.arrayBuffer);
    const CBufferRecord* b7 = h.state.buffers.Find(7);
    ASSERT_NE(nullptr, b7);
    EXPECT_EQ(kArrayBuffer, b7->target);
    EXPECT_EQ(16, b7->size);
    EXPECT_EQ(0x88E4u, b7->usage);
    const u8 bytes[16] = {0, 1, 2, 3, 9, 9, 9, 9, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(0, std::memcmp(bytes, b7->data, 16));
    // The element array binding belongs to the client state record, here the one under key 0,
    // unlike the array buffer binding, which is a plain field of the state. Binding creates that
    // record if it is not there yet.
    ASSERT_NE(nullptr, h.state.clientStates.Find(0));
    EXPECT_EQ(9u, h.state.clientStates.Find(0)->elementArrayBuffer);
    ASSERT_NE(nullptr, h.state.buffers.Find(9));
    EXPECT_EQ(2, h.state.buffers.Find(9)->size);
    EXPECT_EQ(nullptr, h.state.buffers.Find(3));

    // Data for a target that is neither buffer binding changes nothing.
    h.Call(3007).U32(kTypeGLenum, 0x1234).I32(kTypeGLsizeiptr, 2).Block(0x1000, {1, 2}).U32(kTypeGLenum, 0x88E4);
    EXPECT_FALSE(h.Apply());

    // Unsigned bytes are normalised by 255 and not 256: 255 gives exactly 1.0 and 128 gives about
    // 0.502.
    h.Call(3019).U32(kTypeGLubyte, 255).U32(kTypeGLubyte, 0).U32(kTypeGLubyte, 128).U32(kTypeGLubyte, 255);
    h.Apply();
    EXPECT_EQ(128.0f / 255.0f, h.state.color[2]);
    h.Fixed(3020, {kOne, kOne / 2, 0, kOne}).Fixed(3099, {0, 0, kOne});
    // The unit comes from the call's own argument and not from the active texture, so unit 1 gets
    // the coordinates and unit 0 keeps its defaults.
    h.Call(3096).U32(kTypeGLenum, kTexture0 + 1).F32(kTypeGLfloat, 1).F32(kTypeGLfloat, 2).F32(kTypeGLfloat, 3)
        .F32(kTypeGLfloat, 4);
    h.Apply();
    EXPECT_EQ(0.5f, h.state.color[1]);
    EXPECT_EQ(1.0f, h.state.normal[2]);
    EXPECT_EQ(4.0f, h.state.texCoords[1][3]);
    EXPECT_EQ(CEs1AnalysisState().texCoords[0][0], h.state.texCoords[0][0]);

    // Pointers record the GL_ARRAY_BUFFER binding and the offset; glNormalPointer size 0.
    h.Enum(3015, kTexture0 + 2).Enum(3001, kTexture0);
    h.Call(3022).I32(kTypeGLint, 4).U32(kTypeGLenum, 0x1401).I32(kTypeGLsizei, 8).Pointer(0x10);
    h.Call(3100).U32(kTypeGLenum, kFloat).I32(kTypeGLsizei, 12).Pointer(0x20);
    h.Call(3126).I32(kTypeGLint, 2).U32(kTypeGLenum, kFloat).I32(kTypeGLsizei, 0).Pointer(0x30);
    h.Call(3143).I32(kTypeGLint, 3).U32(kTypeGLenum, kFloat).I32(kTypeGLsizei, 0).Pointer(0x40);
    h.Call(3145).U32(kTypeGLenum, kFloat).I32(kTypeGLsizei, 4).Pointer(0x50);
    // Enables the vertex, texture coordinate and colour arrays, then disables colour again, so
    // that both directions are seen on one record.
    h.Enum(3039, 0x8074).Enum(3039, 0x8078).Enum(3039, 0x8076).Enum(3035, 0x8076);
    h.Apply();
    const CEs1ClientStateRecord* cs = h.state.clientStates.Find(0);
    ASSERT_NE(nullptr, cs);
    const CEs1ClientArrayRecord& color = cs->arrays[CEs1ClientStateRecord::kColor];
    // Buffer 7 was still bound to GL_ARRAY_BUFFER when the pointer was set, so the pointer value
    // is an offset into it. Later rebinding would need a new pointer call to change this field.
    EXPECT_EQ(7u, color.buffer);
    EXPECT_EQ(4u, color.size);
    EXPECT_EQ(0x10u, color.pointer);
    EXPECT_EQ(0u, cs->arrays[CEs1ClientStateRecord::kNormal].size);
    EXPECT_EQ(12u, cs->arrays[CEs1ClientStateRecord::kNormal].stride);
    EXPECT_EQ(0x30u, cs->texCoords[2].pointer);
    EXPECT_EQ(0u, cs->texCoords[0].pointer);
    EXPECT_EQ(3u, cs->arrays[CEs1ClientStateRecord::kVertex].size);
    const CEs1ClientArrayRecord& pointSize = cs->arrays[CEs1ClientStateRecord::kPointSize];
    EXPECT_EQ(7u, pointSize.buffer);
    // Like normals, point sizes have a fixed number of components and the call has no size
    // argument, so the recorded size is 0.
    EXPECT_EQ(0u, pointSize.size);
    EXPECT_EQ(0x50u, pointSize.pointer);
    EXPECT_EQ(1, cs->enabled[CEs1ClientStateRecord::kVertex]);
    EXPECT_EQ(0, cs->enabled[CEs1ClientStateRecord::kColor]);
    EXPECT_EQ(1, cs->texCoordEnabled[2]);
    EXPECT_EQ(0, cs->texCoordEnabled[0]);

    // Deleting buffers leaves their records.
    h.Call(3028).I32(kTypeGLsizei, 1).ArrayU32(kTypeGLuint, 0x10, {7});
    h.Apply();
    EXPECT_NE(nullptr, h.state.buffers.Find(7));
}

// Calls without a hook of their own leave the state as it was.
TEST(Es1StateHooks, CallsWithoutAHookChangeNothing)
{
    const std::vector<CallDesc> calls = AllEs1Calls();
    // Ids whose calls are expected to leave the tracked state alone. When a call gains a hook that
    // stores something, its id must leave this list.
    const u16 untracked[] = {3009, 3024, 3025, 3026, 3028, 3036, 3037, 3040, 3041, 3049, 3050, 3051, 3052,
                             3053, 3054, 3055, 3056, 3057, 3058, 3059, 3060, 3061, 3062, 3063, 3064, 3065,
                             3066, 3067, 3068, 3069, 3070, 3072, 3073, 3074, 3114, 3140};
    Hooks h;
    const std::vector<i8> sizes = DefaultTypeSizes();
    // An id may have several descriptions for different trace versions. Only those whose range
    // includes version 14 are built, since that is the version Apply writes. The position in the
    // full list is passed on to Record, so the loop must run over the unfiltered list.
    for (u16 id : untracked)
        for (size_t c = 0; c < calls.size(); ++c)
            if (calls[c].id == id && calls[c].lowest <= 14 && 14 <= calls[c].highest)
                h.Add(id, Record(kEs1Family, calls[c], c, true, sizes));
    h.Apply();
    const CEs1AnalysisState fresh;
    // The fixed part is compared byte by byte. The cast selects that base alone, because the maps
    // beside it cannot be compared this way; they are checked next by their counts, whose sum is 0
    // only if each is empty.
    EXPECT_EQ(0, std::memcmp(static_cast<const CEs1FixedState*>(&fresh), static_cast<const CEs1FixedState*>(&h.state),
                             sizeof(CEs1FixedState)));
    EXPECT_EQ(0u, h.state.buffers.GetCount() + h.state.textures.GetCount() + h.state.clientStates.GetCount());
}

// ---- indexes outside the tracked arrays ----

TEST(Es1StateHooks, IndexesFromTheTraceStayInRange)
{
    // This test goes through a complete trace file and the real reader, so it also covers how the
    // trace model applies the records while loading, which the fixture only imitates.
    EglRecords egl(14);
    egl.Setup(64, 48);
    TraceWriter& w = egl.Writer();
    // Starts a payload with the error field of 0, as the fixture's Call does, but returns it by
    // value so that each use can be finished and written in one expression.
    auto record = [&]() -> PayloadBuilder {
        PayloadBuilder p = w.Payload();
        p.U32(kTypeGLenum, 0);
        return p;
    };
    // Unit 40 lies outside the 32 tracked units. The calls below do the same with clip plane 9,
    // light 12 and texture coordinate unit 99; client unit 32 is the first one past the end.
    w.Call(3001, record().U32(kTypeGLenum, kTexture0 + 40));
    // With 20 levels, pushes 20 to 25 find the modelview stack full, so its depth must stop at 19.
    for (int k = 0; k < 25; ++k)
        w.Call(3113, record());
    w.Call(3016, record().U32(kTypeGLenum, 0x3000 + 9).ItemF32(kTypeGLfloat, 0x10, {1, 2, 3, 4}));
    w.Call(3079, record().U32(kTypeGLenum, kLight0 + 12).U32(kTypeGLenum, 0x1206).F32(kTypeGLfloat, 5));
    w.Call(3015, record().U32(kTypeGLenum, kTexture0 + 32));
    w.Call(3096, record().U32(kTypeGLenum, kTexture0 + 99).F32(kTypeGLfloat, 1).F32(kTypeGLfloat, 1)
                     .F32(kTypeGLfloat, 1).F32(kTypeGLfloat, 1));
    // The pops that follow act on a palette stack, which is still at level 0. They must neither
    // take its depth below 0 nor lower the modelview's 19.
    w.Call(3093, record().U32(kTypeGLenum, kMatrixPalette));
    w.Call(3112, record());
    for (int k = 0; k < 3; ++k)
        w.Call(3112, record());
    egl.SwapBuffers(1, 2, 1);

    TempDir dir;
    const std::string path = dir.Write("es1.gx", w.Bytes());
    CTraceReader reader;
    ::testing::internal::CaptureStdout();
    const int status = reader.Open(CDulmString(path.c_str()), true);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, status);
    // A reference into the trace the reader holds, so the checks below must come before the reader
    // is closed.
    const CEs1AnalysisState& s = reader.GetTrace()->WorkingEs1State();
    const CEs1AnalysisState fresh;
    EXPECT_EQ(kTexture0, s.activeTexture);
    // Still 1: the refused unit 40 must not raise the count to 41.
    EXPECT_EQ(1u, s.textureUnitsUsed);
    EXPECT_EQ(kTexture0, s.clientActiveTexture);
    EXPECT_EQ(19u, s.stackDepth[0]);
    EXPECT_EQ(0, std::memcmp(fresh.clipPlanes, s.clipPlanes, sizeof s.clipPlanes));
    EXPECT_EQ(0, std::memcmp(fresh.lights, s.lights, sizeof s.lights));
    EXPECT_EQ(0, std::memcmp(fresh.texCoords, s.texCoords, sizeof s.texCoords));
    // Stack 0 is left out because the pushes filled it. The depth is unsigned, so a pop carried
    // out at level 0 would show up here as a huge number.
    for (u32 st = 1; st < CEs1AnalysisState::kMatrixStacks; ++st)
        EXPECT_EQ(0u, s.stackDepth[st]) << st;
    reader.Close();
}

} // namespace
