#pragma once

class CPlayerEngine;
class CCallRecord;

// Plays one recorded OpenGL ES 2.0 call (IDs 2001-2142); true when played or skipped by rule.
bool PlayEs2Call(CPlayerEngine* engine, CCallRecord* record);

// Reads the live GL error into the engine's last error; true when there is none,
// else prints "OGLES2 Error Code: 0x%lx, Call= %s" with the last call name.
bool CheckEs2Error(CPlayerEngine* engine);

// Once per engine, by whichever GL player plays first: the live framebuffer
// bound then (the window's), printed as "Default FBO: %d" when announced.
void QueryDefaultFramebuffer(CPlayerEngine* engine, bool announce);
