/*
 * Reads host library paths and recording settings from a text file of "key = value" lines, and
 * writes such a file. ReadConfig opens the file, ReadLines skips unusable lines with a warning,
 * and ApplySetting stores each value in the CHostConfig or in a global. A setting whose key is
 * absent keeps the value it had before.
 */
#include "core/ConfigFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/HostConfig.h"
#include "core/Log.h"

u8 g_recordData = 0;
u8 g_saveFrameBuffer = 0;
u32 g_startFrame = 0;
u32 g_endFrame = 0;
u32 g_recordFrame = 0;
u8 g_configRead = 0;
u8 g_networkControl = 0;
int g_callTrace = 1;
u8 g_hookEnabled = 1;
u8 g_hookTimer = 0;
CDulmString g_packageName;

namespace {

const u32 kMaxLineLength = 499;

bool IsLeadingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Keys and values lose only blanks and line feeds at their end.
bool IsTrailingSpace(char c) { return c == ' ' || c == '\n'; }

// Stopping the end at `first` makes a part of nothing but blanks come out empty instead of running
// backwards past its start.
CDulmString TrimPart(const char* text, u32 length)
{
    u32 first = 0;
    while (first < length && IsLeadingSpace(text[first]))
        ++first;
    u32 end = length;
    while (end > first && IsTrailingSpace(text[end - 1]))
        --end;
    return CDulmString(text + first, end - first);
}

// One line without its line feed. False at the end of the file (or a failed
// read) with nothing read; tooLong when the line has more than kMaxLineLength
// characters, which are then skipped to the line's end.
bool ReadLine(FILE* file, CDulmString& line, bool& tooLong, bool& hasZero)
{
    line.clear();
    tooLong = false;
    hasZero = false;
    bool any = false;
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            return true;
        if (c == '\0')
            hasZero = true;
        // Reading goes on past the limit without storing, so the next call starts on a new line.
        // Exactly 499 characters still pass.
        if (line.length() < kMaxLineLength)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    // A last line without a line feed still counts; the call after it answers false.
    return any;
}

// A key not listed here changes nothing and gives no warning.
void ApplySetting(CHostConfig* config, const CDulmString& key, const CDulmString& value)
{
    if (key == "EglLibraryPath") {
        config->m_eglPath = value;
    } else if (key == "Es1LibraryPath") {
        config->m_es1Path = value;
    } else if (key == "Es2LibraryPath") {
        config->m_es2Path = value;
    } else if (key == "Es3LibraryPath") {
        config->m_es3Path = value;
        // The order of the lines matters: this replaces an ES2 path read earlier, while an
        // Es2LibraryPath line further down replaces this one.
        if (value.length() > 2)
            config->m_es2Path = value;
    } else if (key == "TraceFile") {
        g_traceFileName = value;
    } else if (key == "RecordData") {
        // The key alone switches recording on, whatever its value: the "RecordData = 0" that
        // WriteConfig writes sets 1 as well.
        g_recordData = 1;
    } else if (key == "SaveFrameBuffer") {
        // Only the first character counts: "0" gives 0, while "1" or an empty value gives 1.
        g_saveFrameBuffer = value.length() > 0 && value[0] == '0' ? 0 : 1;
    } else if (key == "StartFrame") {
        // atoi answers 0 for text that does not begin with a number.
        g_startFrame = static_cast<u32>(atoi(value.c_str()));
    } else if (key == "EndFrame") {
        g_endFrame = static_cast<u32>(atoi(value.c_str()));
    }
}

void Ignore(u32 number, const char* why)
{
    LogWarning(FormatString("Config file line %u ignored: %s", number, why).c_str());
}

void ReadLines(CHostConfig* config, FILE* file)
{
    CDulmString raw;
    bool tooLong = false;
    bool hasZero = false;
    // Skipped lines are counted too, so the number in a warning is the line's place in the file.
    for (u32 number = 1; ReadLine(file, raw, tooLong, hasZero); ++number) {
        if (tooLong) {
            Ignore(number, "longer than 499 characters");
            continue;
        }
        // Values are later read as C strings, which a zero byte would end early.
        if (hasZero) {
            Ignore(number, "holds a zero byte");
            continue;
        }
        // The whole line loses blanks, tabs, line feeds and carriage returns at both ends.
        u32 first = 0;
        u32 end = raw.length();
        while (first < end && IsLeadingSpace(raw[first]))
            ++first;
        while (end > first && IsLeadingSpace(raw[end - 1]))
            --end;
        // Trimmed characters may still follow `text` in raw, so the searches below are bounded by
        // `length` rather than by the terminating zero.
        const char* text = raw.c_str() + first;
        const u32 length = end - first;
        if (length == 0 || text[0] == '\'' || text[0] == '#')
            continue;
        if (text[0] == '[') {
            // The section name is not used: every key is recognised in every section.
            if (!memchr(text, ']', length))
                Ignore(number, "a section header without ']'");
            continue;
        }
        const char* equals = static_cast<const char*>(memchr(text, '=', length));
        if (!equals) {
            Ignore(number, "neither a comment, a section header nor a setting");
            continue;
        }
        // For "StartFrame = 5", length is 14 and '=' lies at 11: the key part is the 11 characters
        // before it, the value part the 14 - 11 - 1 = 2 after it, and TrimPart leaves "StartFrame"
        // and "5". Later '=' signs stay in the value.
        const u32 keyLength = static_cast<u32>(equals - text);
        ApplySetting(config, TrimPart(text, keyLength), TrimPart(equals + 1, length - keyLength - 1));
    }
}

}  // namespace

void ReadConfig(CHostConfig* config, const char* path)
{
    g_configRead = 1;
    FILE* file = fopen(path, "rb");

    char directory[255];
    // The buffer's contents are undefined when getcwd fails, as it does for a path too long for
    // it, yet the messages below print it.
    if (!getcwd(directory, sizeof(directory)))
        directory[0] = '\0';

    g_packageName = "com.gandolex.recorder";

    LogMessage(FormatString("The current working directory is %s", directory).c_str());
    if (!file) {
        LogWarning(FormatString("Config file not found: %s/%s\n", directory, path).c_str());
        LogWarning("Recording Aborted.Exit");
        exit(-1);
    }
    LogMessage(FormatString("Config file found: %s/%s\n", directory, path).c_str());
    ReadLines(config, file);
    fclose(file);

    LogMessage(g_networkControl ? "NetworkControl(I): Enabled" : "NetworkControl(I): Disabled");
    LogMessage(FormatString("Config File HostEglLibPath: %s", config->m_eglPath.c_str()).c_str());
    LogMessage(FormatString("Config File HostEs1LibPath: %s", config->m_es1Path.c_str()).c_str());
    LogMessage(FormatString("Config File HostEs2LibPath: %s", config->m_es2Path.c_str()).c_str());
    LogMessage(FormatString("Config File HostEs3LibPath: %s", config->m_es3Path.c_str()).c_str());
}

bool WriteConfig(const CHostConfig* config, const char* path)
{
    // Opening empties an existing file, so its old contents are gone even if a later write fails.
    FILE* file = fopen(path, "w+b");
    LogMessage("Writing to File \n");
    if (!file)
        return false;
    fprintf(file, "[host]\n");
    fprintf(file, "EglLibraryPath = %s\n", config->m_eglPath.c_str());
    fprintf(file, "Es1LibraryPath = %s\n", config->m_es1Path.c_str());
    fprintf(file, "Es2LibraryPath = %s\n", config->m_es2Path.c_str());
    fprintf(file, "\n");
    fprintf(file, "[record]\n");
    fprintf(file, "TraceFile = %s\n", g_traceFileName.c_str());
    // This line and the two frame lines are constants; the current globals do not reach the file.
    fprintf(file, "RecordData = 0\n");
    fprintf(file, "StartFrame = 0\n");
    fprintf(file, "EndFrame = 1\n");
    fprintf(file, "\n");
    // A full disk shows only when the buffered lines are flushed.
    const bool failed = ferror(file) != 0;
    // fclose stands first so that the file is closed even when an earlier write had failed; ferror
    // had to be asked before, as the stream is gone afterwards.
    if (fclose(file) != 0 || failed) {
        LogError(FormatString("Writing to file failed: %s", path).c_str());
        return false;
    }
    LogMessage("Writing to file complete, please check host library paths.\n");
    return true;
}
