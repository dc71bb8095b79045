#pragma once
// What the EGL actions share, named as the generated dispatch expects: the
// action result and the call being played. The actions read the call's fields
// through its argument view; its recorded handles become keys of the handle
// maps by zero extension.

#include "core/CallActions.h"
#include "core/Types.h"
#include "gl/EglHost.h"
#include "model/EglDescriptors.h"
#include "state/AttribArray.h"

typedef EActionResult EEglActionResult;
constexpr EEglActionResult kEglContinue = kActionContinue;
constexpr EEglActionResult kEglReturnTrue = kActionReturnTrue;
constexpr EEglActionResult kEglReturnFalse = kActionReturnFalse;

// One EGL call being played, as the actions see it.
typedef SCallContext<SEglHost> SEglCallContext;

typedef EEglActionResult (*EglAction)(SEglCallContext& call);

// A bounded, terminated copy of a recorded attribute list; empty when none was recorded.
inline CAttribArray EglAttribs(SEglAttribList& list) { return CAttribArray(list.GetData(), list.m_count); }
