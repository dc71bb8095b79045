#pragma once

class CPlayerEngine;
class CCallRecord;

// Plays one recorded OpenGL ES 3.0 call (IDs 5001-5246); true when played or skipped by rule.
bool PlayEs3Call(CPlayerEngine* engine, CCallRecord* record);
