#pragma once

#include "egl/EglCallFactory.h"
#include "support/CallRecordReader.h"

// Reads the records of a written trace one by one through the EGL factory.
class EglRecordReader : public CallRecordReader
{
public:
    explicit EglRecordReader(const TraceWriter& writer) : CallRecordReader(writer, CreateEglCall) {}
};
