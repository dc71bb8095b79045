// The call families the player knows, in the order lookups try them, and the
// restore steps of their tracked states.
#include "core/CallFamily.h"
#include "egl/EglFamily.h"
#include "egl/EglRestore.h"
#include "ext/ExtFamily.h"
#include "gles1/Es1Family.h"
#include "gles1/Es1Restore.h"
#include "gles2/Es2Family.h"
#include "gles2/Es2Restore.h"
#include "gles3/Es3Family.h"
#include "gles3/Es3Restore.h"

const SCallFamily* const g_callFamilies[] = {&g_eglFamily, &g_es1Family, &g_es2Family, &g_es3Family, &g_extFamily,
                                             nullptr};

const SStateRestore g_stateRestore = {RestoreEglState, MakeRecordedContextCurrent, SetEs1ContextState,
                                      SetEs2ContextState};

const SEs3RestoreSteps g_es3RestoreSteps = {PrepareEs3Restore,     RestoreEs3State,       RestoreEs3Storage,
                                            UploadEs3StorageImage, RestoreEs3AttribArray, SetEs3UniformValue};
