#pragma once
// Recorded object names as the typed argument views give them: a recorded name
// is no driver name, so it converts to no integer and reaches the driver only
// through its kind's live-name function.

#include <cstddef>
#include <stdexcept>
#include <typeinfo>

#include "core/Types.h"
#include "model/ScalarTypes.h"

class CApiCall;

enum class ENameKind
{
    kProgram,
    kShader,
    kBuffer,
    kTexture,
    kFramebuffer,
    kRenderbuffer,
    kVertexArray,
    kSampler,
    kQuery,
    kSync,
    kTransformFeedback,
    kFence,
    kUniform,
    kAttrib,
};

// One recorded name of kind K.
template <ENameKind K>
class TRecordedName
{
public:
    static constexpr ENameKind kKind = K;

    explicit TRecordedName(u32 recorded) : m_recorded(recorded) {}

    // The name as the trace holds it, for the recorded-to-live maps.
    u32 Recorded() const { return m_recorded; }
    bool operator==(TRecordedName other) const { return m_recorded == other.m_recorded; }
    bool operator!=(TRecordedName other) const { return m_recorded != other.m_recorded; }

private:
    u32 m_recorded;
};

// The recorded names of kind K of an array argument: as many as its count
// argument and the items recorded both allow. Item is the items' recorded
// type (GLuint, or GLenum where a recorder typed names so).
template <ENameKind K, typename Item = TuintType<21>>
class TRecordedNames
{
public:
    TRecordedNames(const Item* items, u32 count) : m_items(items), m_count(items ? count : 0) {}

    u32 size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    TRecordedName<K> operator[](u32 i) const { return TRecordedName<K>(m_items[i].GetValue()); }

private:
    const Item* m_items;
    u32 m_count;
};

namespace gx_view {

// The call as its layout class C: one comparison for the class the factory
// built, the general cast otherwise; null for a call of another class.
template <typename C, typename Call>
C* CallAs(Call& call)
{
    if (&typeid(call) == &typeid(C))
        return static_cast<C*>(&call);
    return dynamic_cast<C*>(&call);
}

[[noreturn]] inline void WrongClass() { throw std::logic_error("call of an unexpected class for its ID"); }

// A field that only a trace recorded with data holds: without the data the
// call cannot be played from it.
template <typename T>
T& Held(bool recorded, T& value)
{
    if (!recorded)
        throw std::logic_error("call field not recorded");
    return value;
}

}  // namespace gx_view
