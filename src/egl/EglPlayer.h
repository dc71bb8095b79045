#pragma once

#include <EGL/eglplatform.h>

#include "core/Types.h"

class CApiCall;
class CCallRecord;
class CEglHandleMap;
class CNativePlatform;
class CPlayerEngine;
class SEglNativeWindowDesc;
struct SRecordedSwap;

// Plays one recorded EGL call (IDs 1001-1034); true when played or skipped by rule.
bool PlayEglCall(CPlayerEngine* engine, CCallRecord* record, bool android);

// Reads the host's EGL error into m_lastError; false (and "EGL Error Code: ...,
// Call= <last call name>" printed) unless it is EGL_SUCCESS.
bool CheckEglError(CPlayerEngine* engine);

// The handles and size an eglSwapBuffers record gives; false for any other
// record and for a swap recorded without a size.
bool GetRecordedSwap(const CApiCall* call, SRecordedSwap& swap);

// Before a frame's first call, with the swap that ends the frame (empty when it
// is not known): the native window of that surface takes the recorded size, and
// the drawable size the viewport rescale compares with follows it.
void FitWindowToFrame(CNativePlatform& platform, const SRecordedSwap& swap);

// The native window for a new surface on the recorded window of desc: sized as
// the frame's swap records it when that swap is this surface's, and desc then
// holds that size.
EGLNativeWindowType GetSurfaceWindow(CNativePlatform& platform, CEglHandleMap& maps, u64 recordedDisplay,
                                     u64 recordedSurface, SEglNativeWindowDesc& desc, EGLNativeDisplayType native);
