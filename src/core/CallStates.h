#pragma once

class CApiCall;
class CEglAnalysisState;
class CEs1AnalysisState;
class CEs2AnalysisState;

// The tracked states a call can update, one per API.
struct STrackedStates
{
    CEglAnalysisState* egl;
    CEs1AnalysisState* es1;
    CEs2AnalysisState* es2;
};

// Which of them a call went to.
enum ETrackedApi
{
    kTrackedNone,
    kTrackedEgl,
    kTrackedEs1,
    kTrackedEs2,
};

// The state a call updates, by the routes the families register for its API
// kind (core/CallFamily.h): 1 EGL, 2 ES1, 4 ES2 or ES3 (the ID tells which; an
// ID of neither updates nothing), and, when withExtensions, 3 (extension on
// ES1) and 5 (extension on ES2).
ETrackedApi TrackedApiOf(const CApiCall* call, bool withExtensions);

// Sends the call's UpdateState to the state TrackedApiOf names (extensions on
// ES2 through UpdateState2) and answers which that was. The route of the API
// kind knows which base the call has, so no cast is checked at run time.
ETrackedApi ApplyCallToState(CApiCall* call, const STrackedStates& states, bool withExtensions);
