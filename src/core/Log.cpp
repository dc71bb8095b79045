#include "core/Log.h"

#include <cstdio>

namespace {

bool g_muted = false;

}  // namespace

void SetLogMuted(bool muted) { g_muted = muted; }
bool LogMuted() { return g_muted; }

void LogMessage(const char* text)
{
    if (!g_muted)
        printf("GANDOLEX(M) %s\n", text);
}

void LogError(const char* text)
{
    if (!g_muted)
        printf("GANDOLEX(W) ERROR: %s\n", text);
}

void LogWarning(const char* text)
{
    if (!g_muted)
        printf("GANDOLEX(W) WARNING: %s\n", text);
}
