#include "gles2/Es2Family.h"

#include "gl/Es2ObjectMaps.h"
#include "gles2/Es2Call.h"
#include "gles2/Es2CallFactory.h"
#include "gles2/Es2Player.h"

namespace {

void Apply(CApiCall* call, const STrackedStates& states) { static_cast<CEs2Call*>(call)->UpdateState(states.es2); }

// ES3 shares these maps.
void Forget() { CEs2ObjectMaps::Reset(); }

}  // namespace

const SCallFamily g_es2Family = {
    {2001, 2142}, {2001, 2142}, CreateEs2Call, PlayEs2Call, GetEs2CallName, GetEs2CallTraits,
    {{4, kTrackedEs2, false, Apply}, {}}, nullptr, Forget, Forget, nullptr,
};
