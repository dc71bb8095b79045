#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/DulmString.h"
#include "core/TraceReader.h"

// Opens a trace file through the reader (in memory or streamed) and keeps what
// the load prints: stdout in out, stderr in *err when err is given.
inline int OpenTraceCapturing(CTraceReader& reader, const std::string& path, bool inMemory, std::string& out,
                              std::string* err = nullptr)
{
    ::testing::internal::CaptureStdout();
    if (err)
        ::testing::internal::CaptureStderr();
    const int status = reader.Open(CDulmString(path.c_str()), inMemory);
    fflush(stdout);
    out = ::testing::internal::GetCapturedStdout();
    if (err)
        *err = ::testing::internal::GetCapturedStderr();
    return status;
}
