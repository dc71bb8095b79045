#pragma once
// Loads trace files made with the test writer through a reader of its own,
// with the test call factory in place of the API factories.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TraceLoad.h"
#include "ReaderTestCalls.h"
#include "support/TraceWriter.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"

namespace readertest {

class ReaderFixture : public ::testing::Test
{
protected:
    void TearDown() override { m_reader.Close(); }

    std::string WriteTrace(const TraceWriter& writer, const std::string& name = "t.gx")
    {
        return m_dir.Write(name, writer.Bytes());
    }

    // Loads quietly; what the load printed is kept in m_loadOutput.
    int Load(const TraceWriter& writer, bool inMemory = true)
    {
        return LoadCapturing(writer, m_loadOutput, nullptr, inMemory);
    }

    // Loads while capturing what the load prints.
    int LoadCapturing(const TraceWriter& writer, std::string& out, std::string* err = nullptr, bool inMemory = true)
    {
        return OpenTraceCapturing(m_reader, WriteTrace(writer), inMemory, out, err);
    }

    CTraceModel* Model() { return m_reader.GetTrace(); }

    // The value each call of the model carries, in call order.
    std::vector<u32> Values()
    {
        std::vector<u32> values;
        CTraceModel* model = Model();
        for (u32 n = 1; model && model->GetCall(n); ++n)
            values.push_back(ValueOf(model->GetCall(n)));
        return values;
    }

    static u32 ValueOf(CCallRecord* record)
    {
        CApiCall* call = record->m_call;
        if (call->m_apiKind == 1)
            return static_cast<CTestEglCall*>(call)->m_value.GetValue();
        if (call->m_apiKind == 4 && call->m_id >= 2001 && call->m_id <= 2142)
            return static_cast<CTestEs2Call*>(call)->m_arg;
        return 0xDEADu;
    }

    // {first, last} call index of every frame (last all ones while open).
    std::vector<std::pair<u32, u32>> Frames()
    {
        std::vector<std::pair<u32, u32>> frames;
        CTraceModel* model = Model();
        for (u32 f = 1; model && model->GetFrame(f); ++f)
            frames.emplace_back(model->GetFrame(f)->m_firstCall, model->GetFrame(f)->m_lastCall);
        return frames;
    }

    TempDir m_dir;
    std::string m_loadOutput;
    CScopedTestFactory m_factory;
    CTraceReader m_reader;
};

inline size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace readertest
