#include "gles3/Es3Family.h"

#include "gles3/Es3Call.h"
#include "gles3/Es3CallFactory.h"
#include "gles3/Es3Player.h"

namespace {

void Apply(CApiCall* call, const STrackedStates& states) { static_cast<CEs3Call*>(call)->UpdateState(states.es2); }

}  // namespace

const SCallFamily g_es3Family = {
    {5001, 5246}, {5001, 5246}, CreateEs3Call, PlayEs3Call, GetEs3CallName, GetEs3CallTraits,
    {{4, kTrackedEs2, false, Apply}, {}}, nullptr, nullptr, nullptr, nullptr,
};
