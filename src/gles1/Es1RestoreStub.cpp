#include "gles1/Es1Restore.h"

// Stand-in until the ES1 state restore exists: nothing is pushed. Replaced as
// a whole file.
void SetEs1ContextState(CEs1AnalysisState&, u16, const CEs1AnalysisState&) {}
