#pragma once
// What the EGL actions share, named as the generated dispatch expects: the
// action result, the call being played and its recorded arguments.

#include "core/CallActions.h"
#include "core/Types.h"
#include "gl/EglHost.h"
#include "model/ApiTypeBase.h"
#include "model/CallArgs.h"
#include "model/CallInfo.h"
#include "model/EglDescriptors.h"
#include "state/AttribArray.h"

typedef EActionResult EEglActionResult;
constexpr EEglActionResult kEglContinue = kActionContinue;
constexpr EEglActionResult kEglReturnTrue = kActionReturnTrue;
constexpr EEglActionResult kEglReturnFalse = kActionReturnFalse;

// One EGL call being played, as the actions see it.
typedef SCallContext<SEglHost> SEglCallContext;

typedef EEglActionResult (*EglAction)(SEglCallContext& call);

// The recorded arguments of one EGL call, with the handle and list readings
// the actions share.
class CEglArgs : public CCallArgs
{
public:
    explicit CEglArgs(const SEglCallContext& call) : CCallArgs(call.fields, call.info) {}

    // Recorded handles become map keys by zero extension.
    u64 Handle(size_t k) const { return (u64)Get<TuintType<6>>(k).GetValue(); }
    u64 Surface(size_t k) const { return (u64)Get<TuintType<7>>(k).GetValue(); }
    u64 Context(size_t k) const { return (u64)Get<TuintType<5>>(k).GetValue(); }
    u64 Config(size_t k) const { return (u64)Get<TuintType<4>>(k).GetValue(); }
    EGLint Int(size_t k) const { return (EGLint)Get<TintType<1>>(k).GetValue(); }

    // A bounded, terminated copy of a recorded attribute list; empty when none was recorded.
    CAttribArray List(size_t k) const
    {
        SEglAttribList& list = Get<SEglAttribList>(k);
        return CAttribArray(list.GetData(), list.m_count);
    }
};
