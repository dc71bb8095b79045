#pragma once
// Applies written ES2 records to a fresh tracked state, one after the other,
// as the trace model applies them while a trace loads.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Es2CallReading.h"
#include "Es2TraceCalls.h"
#include "gles2/Es2Call.h"
#include "state/Es2AnalysisState.h"

// The state, the results of the hooks in call order, and the calls, kept
// alive because records borrow their bytes.
struct Es2Applied
{
    std::vector<std::unique_ptr<CApiCall>> calls;
    CEs2AnalysisState state;
    std::vector<bool> results;
};

// A call's hook on the state; the default takes ES2 calls.
typedef std::function<bool(CApiCall*, CEs2AnalysisState*)> Es2HookRunner;
inline bool RunEs2Hook(CApiCall* call, CEs2AnalysisState* state)
{
    return static_cast<CEs2Call*>(call)->UpdateState(state);
}

inline std::unique_ptr<Es2Applied> ApplyEs2Calls(const std::function<void(es2trace::Es2Calls&)>& write,
                                                 bool withData = true,
                                                 CallRecordReader::Factory factory = CreateEs2Call,
                                                 const Es2HookRunner& run = RunEs2Hook)
{
    TraceWriter w(14);
    w.Header().recordedWithData = withData ? 1 : 0;
    es2trace::Es2Calls calls(w);
    write(calls);
    CallRecordReader reader(w, factory);
    EXPECT_TRUE(reader.IsOpen());
    std::unique_ptr<Es2Applied> out(new Es2Applied);
    for (size_t n = 0; n < calls.Count(); ++n) {
        std::unique_ptr<CApiCall> call = reader.Read(n);
        EXPECT_NE(nullptr, call.get()) << n;
        // The encoders write the data forms; a trace without data may leave them unread.
        if (withData) {
            EXPECT_EQ(0, reader.Unread()) << n;
        }
        if (call)
            out->results.push_back(run(call.get(), &out->state));
        out->calls.push_back(std::move(call));
    }
    return out;
}
