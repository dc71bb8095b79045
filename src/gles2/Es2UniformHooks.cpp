// What the uniform and vertex-attribute calls do to the tracked ES2 state.
// Uniforms are kept under the program in use (0 when none is) by location;
// generic attribute values by index alone. A uniform array
// keeps every value the call set, as far as the record holds them, so that a
// restore uploads the whole array again.
#include <type_traits>

#include "gles2/Es2ActionSupport.h"
#include "gles2/Es2Calls.h"
#include "state/Es2AnalysisState.h"
#include "state/Es2StateSteps.h"

namespace {

const i32 kNoLocation = -1;

CGrowArray<float>& ValueList(CEs2UniformRecord& record, float) { return record.floats; }
CGrowArray<i32>& ValueList(CEs2UniformRecord& record, i32) { return record.ints; }

// The record of a location in the program in use, given its kind and
// component count, and its value list of that kind emptied (the list of the
// other kind keeps what it held).
template <typename V>
CGrowArray<V>& UniformValues(CEs2AnalysisState* state, i32 location, u32 kind, u32 components)
{
    CEs2LocationMap* locations = state->uniforms.GetOrInsert(state->currentProgram.program);
    CEs2UniformRecord* record = locations->GetOrInsert(static_cast<u32>(location));
    record->kind = kind;
    record->componentCount = components;
    CGrowArray<V>& list = ValueList(*record, V());
    list.Clear();
    return list;
}

template <typename V>
u32 ValueKind()
{
    return std::is_same<V, float>::value ? CEs2UniformRecord::kFloats : CEs2UniformRecord::kInts;
}

// glUniform{1..4}{f,i}: the scalar fields in order.
template <typename Location, typename... Fields>
bool ScalarUniform(CEs2AnalysisState* state, const Location& location, const Fields&... fields)
{
    typedef std::common_type_t<decltype(fields.GetValue())...> V;
    const V values[] = {fields.GetValue()...};
    if (location.GetValue() == kNoLocation)
        return true;
    const u32 n = sizeof...(Fields);
    UniformValues<V>(state, location.GetValue(), ValueKind<V>(), n).Append(n, values);
    return true;
}

enum EArrayForm { kVector, kMatrix };

// glUniform{1..4}{f,i}v and glUniformMatrix{2,3,4}fv: "count" elements of the
// array's item size, no more than the record holds. A vector call without
// client data, or a matrix call without a matrix, changes nothing (0); at
// location -1 a vector call is accepted (1) and a matrix call is not (0).
template <typename Location, typename Count, typename T, int a, int b>
bool ArrayUniform(CEs2AnalysisState* state, const CApiCall& call, const Location& location, const Count& count,
                  SArrayPtr<T, a, b>& array, EArrayForm form)
{
    typedef typename SArrayPtr<T, a, b>::Native V;
    const u32 items = GlItemCount(array);
    if (form == kMatrix && (location.GetValue() == kNoLocation || items == 0))
        return false;
    if (form == kVector && !Es2RecordedWithData(call))
        return false;
    if (location.GetValue() == kNoLocation)
        return true;
    const u32 components = SArrayPtr<T, a, b>::kValuesPerItem;
    const u32 kind = form == kMatrix ? static_cast<u32>(CEs2UniformRecord::kMatrix) : ValueKind<V>();
    CGrowArray<V>& list = UniformValues<V>(state, location.GetValue(), kind, components);
    const u32 values = GlBoundedCount(count.GetValue(), items) * components;
    list.Reserve(values);
    for (u32 k = 0; k < values; ++k) {
        const V value = static_cast<V>(array.m_items[k].GetValue());
        list.PushBack(&value);
    }
    return true;
}

// glVertexAttrib{1..4}f[v]: the generic value of an attribute index, which
// is context state whatever program is in use.
bool SetAttribValue(CEs2AnalysisState* state, u32 index, u32 n, const float* values)
{
    CEs2AttribRecord* record = state->attribValues.GetOrInsert(index);
    record->index = index;
    record->componentCount = n;
    record->values.Clear();
    record->values.Append(n, values);
    state->es3.intAttribValues.Erase(index);
    return true;
}

template <typename Index, typename... Fields>
bool ScalarAttrib(CEs2AnalysisState* state, const Index& index, const Fields&... fields)
{
    const float values[] = {fields.GetValue()...};
    return SetAttribValue(state, index.GetValue(), sizeof...(Fields), values);
}

// The vector forms hold their n values inline, zeros when the recorded
// pointer was null or the trace has no client data.
template <typename Index, typename T, int a, int b>
bool VectorAttrib(CEs2AnalysisState* state, const Index& index, const SPtr<T, a, b>& vector)
{
    const int n = SPtr<T, a, b>::kValues;
    float values[n];
    for (int k = 0; k < n; ++k)
        values[k] = vector.m_items[k].GetValue();
    return SetAttribValue(state, index.GetValue(), n, values);
}

}  // namespace

// One row per call: the class and the fields its values come from; the kind
// and the component count follow from the fields' types.
#define GX_SCALAR_UNIFORM(Function, ...)                                   \
    bool CEs2_##Function::UpdateState(CEs2AnalysisState* state)            \
    {                                                                      \
        return ScalarUniform(state, m_location, __VA_ARGS__);              \
    }
#define GX_ARRAY_UNIFORM(Function, array, form)                            \
    bool CEs2_##Function::UpdateState(CEs2AnalysisState* state)            \
    {                                                                      \
        return ArrayUniform(state, *this, m_location, m_count, array, form); \
    }
#define GX_SCALAR_ATTRIB(Function, ...)                                    \
    bool CEs2_##Function::UpdateState(CEs2AnalysisState* state)            \
    {                                                                      \
        return ScalarAttrib(state, m_index, __VA_ARGS__);                  \
    }
#define GX_VECTOR_ATTRIB(Function)                                         \
    bool CEs2_##Function::UpdateState(CEs2AnalysisState* state)            \
    {                                                                      \
        return VectorAttrib(state, m_index, m_values);                     \
    }

GX_SCALAR_UNIFORM(glUniform1f_v1, m_x)
GX_SCALAR_UNIFORM(glUniform2f_v1, m_x, m_y)
GX_SCALAR_UNIFORM(glUniform3f_v1, m_x, m_y, m_z)
GX_SCALAR_UNIFORM(glUniform4f_v1, m_x, m_y, m_z, m_w)
GX_SCALAR_UNIFORM(glUniform1i_v1, m_x)
GX_SCALAR_UNIFORM(glUniform2i_v1, m_x, m_y)
GX_SCALAR_UNIFORM(glUniform3i_v1, m_x, m_y, m_z)
GX_SCALAR_UNIFORM(glUniform4i_v1, m_x, m_y, m_z, m_w)

GX_ARRAY_UNIFORM(glUniform1fv_v1, m_v, kVector)
GX_ARRAY_UNIFORM(glUniform2fv_v1, m_v, kVector)
GX_ARRAY_UNIFORM(glUniform3fv_v1, m_v, kVector)
GX_ARRAY_UNIFORM(glUniform4fv_v1, m_v, kVector)
GX_ARRAY_UNIFORM(glUniform1iv_v1, m_v, kVector)
GX_ARRAY_UNIFORM(glUniform2iv_v1, m_v, kVector)
GX_ARRAY_UNIFORM(glUniform3iv_v1, m_v, kVector)
GX_ARRAY_UNIFORM(glUniform4iv_v1, m_v, kVector)
GX_ARRAY_UNIFORM(glUniformMatrix2fv_v1, m_value, kMatrix)
GX_ARRAY_UNIFORM(glUniformMatrix3fv_v1, m_value, kMatrix)
GX_ARRAY_UNIFORM(glUniformMatrix4fv_v1, m_value, kMatrix)

GX_SCALAR_ATTRIB(glVertexAttrib1f_v1, m_x)
GX_SCALAR_ATTRIB(glVertexAttrib2f_v1, m_x, m_y)
GX_SCALAR_ATTRIB(glVertexAttrib3f_v1, m_x, m_y, m_z)
GX_SCALAR_ATTRIB(glVertexAttrib4f_v1, m_x, m_y, m_z, m_w)
GX_VECTOR_ATTRIB(glVertexAttrib1fv_v1)
GX_VECTOR_ATTRIB(glVertexAttrib2fv_v1)
GX_VECTOR_ATTRIB(glVertexAttrib3fv_v1)
GX_VECTOR_ATTRIB(glVertexAttrib4fv_v1)

// The array source of an attribute of the bound vertex array: the context's
// array-buffer binding at this call, and the recorded pointer (an offset into
// that buffer, or the recording's client address when none is bound).
bool CEs2_glVertexAttribPointer_v1::UpdateState(CEs2AnalysisState* state)
{
    CEs2VertexAttribRecord* attrib = Es2BoundVertexArray(state)->attribs.GetOrInsert(m_index.GetValue());
    attrib->buffer = state->arrayBuffer;
    attrib->normalized = m_normalized.GetValue();
    attrib->size = static_cast<u32>(m_size.GetValue());
    attrib->stride = static_cast<u32>(m_stride.GetValue());
    attrib->type = m_type.GetValue();
    attrib->pointer = m_ptr.GetValue();
    attrib->integer = 0;
    return true;
}
