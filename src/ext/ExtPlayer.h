#pragma once

class CPlayerEngine;
class CCallRecord;

// Plays one recorded extension call (IDs 4001-4090); true when played or skipped by rule.
bool PlayExtCall(CPlayerEngine* engine, CCallRecord* record);
