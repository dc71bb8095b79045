#pragma once

#include "gles2/Es2CallFactory.h"
#include "support/CallRecordReader.h"

// Reads the records of a written trace one by one through the ES2 factory.
class Es2RecordReader : public CallRecordReader
{
public:
    explicit Es2RecordReader(const TraceWriter& writer) : CallRecordReader(writer, CreateEs2Call) {}
};
