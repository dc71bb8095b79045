#pragma once

// strchr and strstr, results unchanged.
const char* StrChr(const char* text, int ch);
const char* StrStr(const char* haystack, const char* needle);

// What follows the first '=' of an option argument (possibly the terminating
// zero), or null when it holds none.
const char* GetOptionValue(const char* arg);
