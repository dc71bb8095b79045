#include "core/Log.h"

#include <cstdio>

void LogMessage(const char* text) { printf("GANDOLEX(M) %s\n", text); }
void LogError(const char* text) { printf("GANDOLEX(W) ERROR: %s\n", text); }
void LogWarning(const char* text) { printf("GANDOLEX(W) WARNING: %s\n", text); }
