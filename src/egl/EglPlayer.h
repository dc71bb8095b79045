#pragma once

class CPlayback;
class CCallRecord;

// Plays one recorded EGL call (IDs 1001-1034); true when played or skipped by rule.
bool PlayEglCall(CPlayback* engine, CCallRecord* record, bool android);

// Reads the host's EGL error into m_lastError; false (and "EGL Error Code: ...,
// Call= <last call name>" printed) unless it is EGL_SUCCESS.
bool CheckEglError(CPlayback* engine);
