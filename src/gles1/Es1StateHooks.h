#pragma once
// Steps that several groups of the ES1 state hooks take: the values of a
// parameter call converted for each kind of destination, recorded numbers as
// floats, the modelview at the call.

#include <cstring>

#include "gles1/Es1Calls.h"
#include "state/Es1AnalysisState.h"

namespace es1hooks {

// A signed 16.16 value as the number it stands for.
inline float Fixed(i32 v) { return static_cast<float>(v / 65536.0); }

// Truncation toward zero; a value beyond the int range (or NaN) cannot make it undefined.
inline i32 Truncate(float f)
{
    if (!(f == f))
        return 0;
    if (f >= 2147483648.0f)
        return 0x7FFFFFFF;
    if (f <= -2147483648.0f)
        return static_cast<i32>(0x80000000u);
    return static_cast<i32>(f);
}

// The values of a parameter call, at most four, converted for each kind of
// destination: integers (truncated floats, fixed point unconverted), numbers
// (fixed point / 65536) and enums as floats (fixed point unconverted).
struct ParamValues
{
    u32 count = 0;
    bool isArray = false;
    i32 ints[4] = {};
    float numbers[4] = {};
    float enums[4] = {};
};

inline ParamValues One(float v)
{
    ParamValues p;
    p.count = 1;
    p.ints[0] = Truncate(v);
    p.numbers[0] = p.enums[0] = v;
    return p;
}

inline ParamValues One(const TfloatType<22>& v) { return One(v.GetValue()); }

inline ParamValues One(const TintType<17>& v)
{
    ParamValues p;
    p.count = 1;
    p.ints[0] = v.GetValue();
    p.numbers[0] = p.enums[0] = static_cast<float>(v.GetValue());
    return p;
}

inline ParamValues One(const TGLfixed& v)
{
    ParamValues p;
    p.count = 1;
    p.ints[0] = v.GetValue();
    p.numbers[0] = Fixed(v.GetValue());
    p.enums[0] = static_cast<float>(v.GetValue());
    return p;
}

// The values an array holds, one after the other, as One converts each.
template <typename T>
ParamValues Many(const SArrayPtr<T, 1, 1>& array)
{
    ParamValues p;
    p.isArray = true;
    const u32 n = array.ItemCount();
    for (u32 k = 0; k < n && k < 4; ++k) {
        const ParamValues v = One(array.m_items[k]);
        p.ints[k] = v.ints[0];
        p.numbers[k] = v.numbers[0];
        p.enums[k] = v.enums[0];
        ++p.count;
    }
    return p;
}

// Copies the first values into a slot of `size` floats; the others keep theirs.
inline void StoreNumbers(float* slot, u32 size, const ParamValues& v)
{
    for (u32 k = 0; k < size && k < v.count; ++k)
        slot[k] = v.numbers[k];
}

// Recorded numbers as floats: fixed point and clamped fixed point / 65536.
inline float F(const TfloatType<22>& v) { return v.GetValue(); }
inline float F(const TfloatType<23>& v) { return v.GetValue(); }
inline float F(const TGLfixed& v) { return Fixed(v.GetValue()); }
inline float F(const TGLclampx& v) { return Fixed(v.GetValue()); }

// The modelview at the call: GL keeps positions, directions and planes in eye
// space.
inline const float* Modelview(const CEs1AnalysisState* state)
{
    return state->GetMatrix(0, state->stackDepth[0]);
}

// The float and fixed-point forms of a call share one hook.

template <typename Call>
bool SetColor(const Call& c, float (&out)[4])
{
    const float v[4] = {F(c.m_red), F(c.m_green), F(c.m_blue), F(c.m_alpha)};
    std::memcpy(out, v, sizeof v);
    return true;
}

} // namespace es1hooks
