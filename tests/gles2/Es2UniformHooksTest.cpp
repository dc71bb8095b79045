// What the uniform and vertex-attribute calls keep in the tracked ES2 state.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Es2HookFixture.h"

namespace {

using namespace es2trace;

// No record creates this program; UseProgram() alone is enough for the tracked state to file
// uniforms under its name.
const u32 kProgram = 3;
const u32 kFloats = CEs2UniformRecord::kFloats;
const u32 kInts = CEs2UniformRecord::kInts;
const u32 kMatrix = CEs2UniformRecord::kMatrix;
const u32 kNeverSet = CEs2UniformRecord::kNeverSet;

// glUniform{n}fv (ids 2113, 2117, 2121, 2125) and glUniformMatrix{n}fv (2128,
// 2129, 2130): the array holds values.size() / valuesPerItem items.
Es2Calls& FloatArray(Es2Calls& c, u16 id, i32 location, i32 count, const std::vector<float>& values,
                     u32 valuesPerItem)
{
    PayloadBuilder p = c.Fields();
    p.I32(kTypeGLint, location).I32(kTypeGLsizei, count);
    // Only the matrix calls have a transpose flag, and it sits between the count and the array; 0
    // is GL_FALSE.
    if (id >= 2128)
        p.U32(kTypeGLboolean, 0);
    // count is not derived from values, so a case can make them disagree. Six values at two per
    // item are three items, whatever count says.
    return c.Call(id, p.ArrayF32(kTypeGLfloat, values.empty() ? 0 : 0x8000, values, valuesPerItem));
}

Es2Calls& IntArray(Es2Calls& c, u16 id, i32 location, i32 count, const std::vector<i32>& values, u32 valuesPerItem)
{
    return c.Call(id, c.Fields()
                          .I32(kTypeGLint, location)
                          .I32(kTypeGLsizei, count)
                          .ArrayI32(kTypeGLint, values.empty() ? 0 : 0x8000, values, valuesPerItem));
}

Es2Calls& Uniform1i(Es2Calls& c, i32 location, i32 x)
{
    return c.Call(2114, c.Fields().I32(kTypeGLint, location).I32(kTypeGLint, x));
}

Es2Calls& Uniform3f(Es2Calls& c, i32 location, float x, float y, float z)
{
    return c.Call(2120, c.Fields()
                            .I32(kTypeGLint, location)
                            .F32(kTypeGLfloat, x)
                            .F32(kTypeGLfloat, y)
                            .F32(kTypeGLfloat, z));
}

// Looks up the program first, then the location, and gives null when either is missing. The cast
// turns -1 into 0xFFFFFFFF, so asking for -1 checks that nothing was filed under that key.
const CEs2UniformRecord* Uniform(const CEs2AnalysisState& s, u32 program, i32 location)
{
    const CEs2LocationMap* locations = s.uniforms.Find(program);
    return locations ? locations->Find(static_cast<u32>(location)) : nullptr;
}

// Copies into a std::vector so that EXPECT_EQ can compare and print the values; an empty list
// gives an empty vector without touching GetData().
template <typename T>
std::vector<T> Values(const CGrowArray<T>& list)
{
    return list.GetCount() ? std::vector<T>(list.GetData(), list.GetData() + list.GetCount()) : std::vector<T>();
}

// One row of the table: the calls to run with kProgram in use, and what location 1 must hold
// afterwards.
struct UniformCase
{
    const char* name;
    std::function<void(Es2Calls&)> calls;
    bool result;           // of the last call
    u32 kind;              // kNeverSet: no record at location 1
    u32 components;
    std::vector<float> floats;
    std::vector<i32> ints;
};

TEST(Es2UniformHooks, TableOfUniformCalls)
{
    // The two bounding rows work out as the smaller of count and recorded items: count 30 with
    // four floats at two per item keeps 2 items, so all four values, while count 1 with four ints
    // keeps 1 item, {1, 2}.
    const UniformCase cases[] = {
        {"scalar floats", [](Es2Calls& c) { Uniform3f(c, 1, 1, 2, 3); }, true, kFloats, 3, {1, 2, 3}, {}},
        {"scalar ints", [](Es2Calls& c) { Uniform1i(c, 1, -7); }, true, kInts, 1, {}, {-7}},
        {"a 2fv with count 3 keeps its three vectors",
         [](Es2Calls& c) { FloatArray(c, 2117, 1, 3, {1, 2, 3, 4, 5, 6}, 2); }, true, kFloats, 2,
         {1, 2, 3, 4, 5, 6}, {}},
        {"the count is bounded by what the record holds",
         [](Es2Calls& c) { FloatArray(c, 2117, 1, 30, {1, 2, 3, 4}, 2); }, true, kFloats, 2, {1, 2, 3, 4}, {}},
        {"and the record by the count", [](Es2Calls& c) { IntArray(c, 2119, 1, 1, {1, 2, 3, 4}, 2); }, true, kInts, 2,
         {}, {1, 2}},
        {"an empty vector array clears the values",
         [](Es2Calls& c) {
             // Sets a value first so that there is something to clear: the component count goes
             // from 3 to 4 and the three floats disappear.
             Uniform3f(c, 1, 1, 2, 3);
             FloatArray(c, 2125, 1, 1, {}, 4);
         },
         true, kFloats, 4, {}, {}},
        {"an int call keeps the old floats",
         [](Es2Calls& c) {
             // The floats outlive the change to kInts, so it is kind that tells which of the two
             // lists is current.
             Uniform3f(c, 1, 1, 2, 3);
             Uniform1i(c, 1, 5);
         },
         true, kInts, 1, {1, 2, 3}, {5}},
        {"matrices in recorded order, transpose not applied",
         [](Es2Calls& c) { FloatArray(c, 2128, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 4); }, true, kMatrix, 4,
         {1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {"an empty matrix array changes nothing",
         [](Es2Calls& c) {
             // In contrast to the empty vector array, the call reports false and the earlier
             // record stays whole, with its 3 components.
             Uniform3f(c, 1, 1, 2, 3);
             FloatArray(c, 2129, 1, 1, {}, 9);
         },
         false, kFloats, 3, {1, 2, 3}, {}},
        {"a scalar at location -1 is accepted", [](Es2Calls& c) { Uniform3f(c, -1, 1, 2, 3); }, true, kNeverSet, 0,
         {}, {}},
        {"a matrix at location -1 is not",
         [](Es2Calls& c) { FloatArray(c, 2130, -1, 1, std::vector<float>(16, 1.0f), 16); }, false, kNeverSet, 0, {},
         {}},
    };
    for (const UniformCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Each row starts from a state of its own, so no values carry over from the row before.
        auto a = ApplyEs2Calls([&](Es2Calls& c) {
            c.UseProgram(kProgram);
            k.calls(c);
        });
        // results has an entry per call; the last one belongs to the call the row is about, not to
        // UseProgram() or a preparing call.
        EXPECT_EQ(k.result, a->results.back());
        // Holds for every row, including the scalar at -1 that is accepted: accepted does not mean
        // stored.
        EXPECT_EQ(nullptr, Uniform(a->state, kProgram, -1));
        const CEs2UniformRecord* u = Uniform(a->state, kProgram, 1);
        if (k.kind == kNeverSet) {
            // Rows that expect no record end here, as there is nothing left to compare.
            EXPECT_EQ(nullptr, u);
            continue;
        }
        ASSERT_NE(nullptr, u);
        EXPECT_EQ(k.kind, u->kind);
        EXPECT_EQ(k.components, u->componentCount);
        EXPECT_EQ(k.floats, Values(u->floats));
        EXPECT_EQ(k.ints, Values(u->ints));
    }
}

TEST(Es2UniformHooks, WithoutClientDataOnlyScalarsAreKept)
{
    auto a = ApplyEs2Calls(
        [](Es2Calls& c) {
            Uniform3f(c, 1, 1, 2, 3);
            // Without data an array argument is recorded as a bare pointer. There are no values to
            // keep, so the call reports false and location 2 gets no record.
            c.Call(2113, c.Fields().I32(kTypeGLint, 2).I32(kTypeGLsizei, 1).Pointer(0x8000));
            c.Call(2128,
                   c.Fields().I32(kTypeGLint, 3).I32(kTypeGLsizei, 1).U32(kTypeGLboolean, 0).Pointer(0x8000));
        },
        false);
    EXPECT_EQ((std::vector<bool>{true, false, false}), a->results);
    // No program in use: program 0.
    ASSERT_NE(nullptr, Uniform(a->state, 0, 1));
    EXPECT_EQ(nullptr, Uniform(a->state, 0, 2));
    EXPECT_EQ(nullptr, Uniform(a->state, 0, 3));
}

TEST(Es2UniformHooks, GenericAttributeValues)
{
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        c.Call(2139, c.Fields()
                         .U32(kTypeGLuint, 1)
                         .F32(kTypeGLfloat, 1)
                         .F32(kTypeGLfloat, 2)
                         .F32(kTypeGLfloat, 3)
                         .F32(kTypeGLfloat, 4));
        // A null pointer still gives a record: two components, as the call is the 2-value form,
        // both zero.
        c.Call(2136, c.Fields().U32(kTypeGLuint, 2).ItemF32(kTypeGLfloat, 0, {}));  // null pointer
        c.UseProgram(kProgram);
        // Shrinks index 1 from the four values set before UseProgram() to three, and the next call
        // to one. Values left over from a longer call would show up in the last check.
        c.Call(2138, c.Fields().U32(kTypeGLuint, 1).ItemF32(kTypeGLfloat, 0x9000, {5, 6, 7}));
        c.Call(2133, c.Fields().U32(kTypeGLuint, 1).F32(kTypeGLfloat, 8));  // replaces the 3 values
    });
    // By index alone: the values set before the program came into use are
    // the same attribute's.
    const CEs2AttribMap& values = a->state.attribValues;
    ASSERT_NE(nullptr, values.Find(2));
    EXPECT_EQ(2u, values.Find(2)->componentCount);
    EXPECT_EQ((std::vector<float>{0, 0}), Values(values.Find(2)->values));
    const CEs2AttribRecord* one = values.Find(1);
    ASSERT_NE(nullptr, one);
    // One component and one value: the record is not filled up to four with the 0, 0, 1 that GL
    // assumes for the rest.
    EXPECT_EQ(1u, one->componentCount);
    EXPECT_EQ((std::vector<float>{8}), Values(one->values));
}

TEST(Es2UniformHooks, AttribPointersKeepTheBufferBoundAtTheCall)
{
    auto a = ApplyEs2Calls([](Es2Calls& c) {
        // Nothing is bound to GL_ARRAY_BUFFER yet, so this is filed with buffer 0 and its pointer
        // is a client address.
        c.VertexAttribPointer(0, 3, kFloat, 0, 12, 0x12345678);  // client array
        c.BindBuffer(kArrayBuffer, 6).VertexAttribPointer(1, 2, kUnsignedByte, 1, 0, 16);
    });
    // No call binds a vertex array, so both attributes are in the default one, 0.
    const CEs2VertexArrayRecord* array = a->state.vertexArrays.Find(0);
    ASSERT_NE(nullptr, array);
    const CEs2VertexAttribRecord* client = array->attribs.Find(0);
    ASSERT_NE(nullptr, client);
    // Still 0 although buffer 6 was bound later: the binding is taken when the pointer is set, not
    // when the state is read.
    EXPECT_EQ(0u, client->buffer);
    EXPECT_EQ(0x12345678u, client->pointer);
    EXPECT_EQ(3u, client->size);
    EXPECT_EQ(kFloat, client->type);
    EXPECT_EQ(12u, client->stride);
    EXPECT_EQ(0u, client->normalized);
    const CEs2VertexAttribRecord* buffered = array->attribs.Find(1);
    ASSERT_NE(nullptr, buffered);
    EXPECT_EQ(6u, buffered->buffer);
    // With buffer 6 bound, the same field holds the byte offset 16 into that buffer.
    EXPECT_EQ(16u, buffered->pointer);
    EXPECT_EQ(1u, buffered->normalized);
    EXPECT_EQ(kUnsignedByte, buffered->type);
}

}  // namespace
