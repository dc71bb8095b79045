#include "ext/ExtFamily.h"

#include "ext/ExtCall.h"
#include "ext/ExtCallFactory.h"
#include "ext/ExtPlayer.h"

namespace {

void ApplyOnEs1(CApiCall* call, const STrackedStates& states)
{
    static_cast<CExtCall*>(call)->UpdateState(states.es1);
}

void ApplyOnEs2(CApiCall* call, const STrackedStates& states)
{
    static_cast<CExtCall*>(call)->UpdateState2(states.es2);
}

}  // namespace

const SCallFamily g_extFamily = {
    {4001, 4239}, {4001, 4090}, CreateExtCall, PlayExtCall, GetExtCallName, GetExtCallTraits,
    {{3, kTrackedEs1, true, ApplyOnEs1}, {5, kTrackedEs2, true, ApplyOnEs2}}, nullptr, nullptr, nullptr, nullptr,
};
