#pragma once

// The three console prefixes every subsystem prints through.
void LogMessage(const char* text);  // "GANDOLEX(M) %s\n"
void LogError(const char* text);    // "GANDOLEX(W) ERROR: %s\n"
void LogWarning(const char* text);  // "GANDOLEX(W) WARNING: %s\n"

// While muted (replays the user did not ask to see) the three print nothing.
void SetLogMuted(bool muted);
bool LogMuted();
