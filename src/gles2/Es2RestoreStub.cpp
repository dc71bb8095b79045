#include "gles2/Es2Restore.h"

// Stand-in until the ES2 context-state restore exists: nothing is pushed.
// Replaced as a whole file.
void SetEs2ContextState(CEs2AnalysisState&, u16, CEs2AnalysisState&) {}
