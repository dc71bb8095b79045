#include "gles1/Es1Family.h"

#include "gl/Es1ObjectMaps.h"
#include "gles1/Es1Call.h"
#include "gles1/Es1CallFactory.h"
#include "gles1/Es1Player.h"

namespace {

void Apply(CApiCall* call, const STrackedStates& states) { static_cast<CEs1Call*>(call)->UpdateState(states.es1); }

// Making the maps' handle maps recorded 0 to live 0 (buffers, framebuffers, renderbuffers).
void Made() { const CEs1ObjectMaps maps; }

void Forget() { CEs1ObjectMaps::Reset(); }

}  // namespace

const SCallFamily g_es1Family = {
    {3001, 3145}, {3001, 3145}, CreateEs1Call, PlayEs1Call, GetEs1CallName, GetEs1CallTraits,
    {{2, kTrackedEs1, false, Apply}, {}}, Made, Forget, Forget, nullptr,
};
