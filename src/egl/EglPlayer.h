#pragma once

class CPlayback;
class CCallRecord;

// Plays one recorded EGL call (IDs 1001-1034); true when played or skipped by rule.
bool PlayEglCall(CPlayback* engine, CCallRecord* record, bool android);
