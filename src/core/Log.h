#pragma once

#include <cstddef>

// The three console prefixes every subsystem prints through.
void LogMessage(const char* text);  // "GANDOLEX(M) %s\n"
void LogError(const char* text);    // "GANDOLEX(W) ERROR: %s\n"
void LogWarning(const char* text);  // "GANDOLEX(W) WARNING: %s\n"

// While muted (replays the user did not ask to see) the three print nothing.
void SetLogMuted(bool muted);
bool LogMuted();

// Where standard output goes while the call lines are written on a thread of
// their own (core/CallLog.h): text of the playing thread is handed over in
// order with the lines, and only that thread writes to stdout.
class CLogSink
{
public:
    virtual ~CLogSink() {}
    virtual void Write(const char* text, size_t length) = 0;
    // Returns once everything handed over is in stdout's buffer.
    virtual void Drain() = 0;
};
void SetLogSink(CLogSink* sink);

// Text for stdout in playback order, unless muted (a line of the log).
void LogWrite(const char* text, size_t length);
// Before writing stdout by any other means while a playback runs.
void LogDrain();
