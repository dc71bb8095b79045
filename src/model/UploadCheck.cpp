/*
 * Writes one log line for a GL call that is refused because its recorded data is too short, has no
 * known pixel size or is absent; the functions only report, so skipping the call is left to the
 * caller.
 */
#include "model/UploadCheck.h"

#include "core/DulmString.h"
#include "core/Log.h"

void LogShortData(const char* callName, u64 held, u64 needed, const char* unit)
{
    LogMessage(FormatString("%s: the record holds %llu %s of the %llu the call reads. Not played.", callName,
                            static_cast<unsigned long long>(held), unit, static_cast<unsigned long long>(needed))
                   .c_str());
}

void LogUnknownPixels(const char* callName, u32 format, u32 type)
{
    LogMessage(FormatString("%s: no pixel size is known for format 0x%x and type 0x%x. Not played.", callName, format,
                            type)
                   .c_str());
}

void LogMissingData(const char* callName, const char* what)
{
    LogMessage(FormatString("%s: the record holds no %s. Not played.", callName, what).c_str());
}
