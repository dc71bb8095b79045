#pragma once

class CPlayback;
class CCallRecord;

// Plays one recorded OpenGL ES 2.0 call (IDs 2001-2142); true when played or skipped by rule.
bool PlayEs2Call(CPlayback* engine, CCallRecord* record);
