/*
 * Sends log text to the installed sink, or to stdout when there is none. Muting is tested before
 * either, and muted text is dropped, not kept for later.
 */
#include "core/Log.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool g_muted = false;
CLogSink* g_sink = nullptr;

// prefix, text and a newline, as one piece of the log.
void Emit(const char* prefix, size_t prefixLength, const char* text)
{
    if (g_muted)
        return;
    if (!g_sink) {
        printf("%s%s\n", prefix, text);
        return;
    }
    // Joined first so that the sink gets the line in a single Write.
    std::string line(prefix, prefixLength);
    line += text;
    line += '\n';
    g_sink->Write(line.data(), line.size());
}

template <size_t N>
void Emit(const char (&prefix)[N], const char* text)
{
    // N counts the terminating null: "GANDOLEX(M) " has N = 13 and passes 12.
    Emit(prefix, N - 1, text);
}

}  // namespace

void SetLogMuted(bool muted) { g_muted = muted; }
bool LogMuted() { return g_muted; }

void SetLogSink(CLogSink* sink) { g_sink = sink; }

void LogWrite(const char* text, size_t length)
{
    if (g_muted)
        return;
    if (g_sink)
        g_sink->Write(text, length);
    else
        fwrite(text, 1, length, stdout);
}

void LogDrain()
{
    // Not subject to muting, since text handed over earlier may still be waiting.
    if (g_sink)
        g_sink->Drain();
}

void LogMessage(const char* text) { Emit("GANDOLEX(M) ", text); }

void LogError(const char* text) { Emit("GANDOLEX(W) ERROR: ", text); }

void LogWarning(const char* text) { Emit("GANDOLEX(W) WARNING: ", text); }
