#pragma once

class CPlayback;
class CCallRecord;

// Plays one recorded OpenGL ES 3.0 call (IDs 5001-5246); true when played or skipped by rule.
bool PlayEs3Call(CPlayback* engine, CCallRecord* record);
