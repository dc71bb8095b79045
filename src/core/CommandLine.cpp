/*
 * Wraps two C string searches and finds an option's value with one: "x=a=b" gives "a=b".
 */
#include "core/CommandLine.h"

#include <cstring>

const char* StrChr(const char* text, int ch)
{
    return strchr(text, ch);
}

const char* StrStr(const char* haystack, const char* needle)
{
    return strstr(haystack, needle);
}

const char* GetOptionValue(const char* arg)
{
    const char* eq = StrChr(arg, '=');
    return eq ? eq + 1 : nullptr;
}
