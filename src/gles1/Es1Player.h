#pragma once

class CPlayerEngine;
class CCallRecord;

// Plays one recorded OpenGL ES 1.x call (IDs 3001-3145); true when played or skipped by rule.
bool PlayEs1Call(CPlayerEngine* engine, CCallRecord* record);
