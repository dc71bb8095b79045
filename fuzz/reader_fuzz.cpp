// libFuzzer target over the trace reader and model: each input is loaded as a
// trace file in memory (and walked through every model operation) and then
// streamed call by call. Calls come from every family's own factory (EGL, ES2,
// ES3, ES1, extensions), so that their readers, their state hooks (which the
// model runs while loading) and the snapshots of the tracked states are
// exercised too.
#include <cstdint>

#include "FuzzInput.h"
#include "core/MemoryManager.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "model/ApiTypeBase.h"
#include "model/CallInfo.h"
#include "state/EglAnalysisState.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"

namespace {

CFuzzInput g_input;

void PrintFields(CCallRecord* record)
{
    CGenCallInfo* info = record->GetCallInfo();
    if (info && info->GetFields()) {
        CDulmString text, raw;
        for (SApiTypeBase* value : *info->GetFields()) {
            value->Print(text, &raw);
            value->Print(text);
        }
    }
    record->ReleaseCallInfo();
}

void WalkModel(CTraceModel& model)
{
    const u32 frames = model.GetFrameCount();
    CEglAnalysisState egl;
    CEs1AnalysisState es1;
    CEs2AnalysisState es2;
    for (u32 f = 1; f <= frames + 1; ++f) {
        model.SelectFrame(f, true);
        model.GetFrameEglState(f, egl);
        model.GetFrameEs1State(f, es1);
        model.GetFrameEs2State(f, es2);
        model.CallsInFrame(f);
        while (CCallRecord* record = model.NextCall())
            PrintFields(record);
    }
    const u32 calls = model.GetCallCount();
    for (u32 index : {0u, calls / 2, calls ? calls - 1 : 0u, calls}) {
        model.GetEglStateAtCall(index, egl);
        model.GetEs1StateAtCall(index, es1);
        model.GetEs2StateAtCall(index, es2);
        model.GetFrameOfCall(index);
    }
    if (CCallRecord* record = model.GetCall(1))
        model.PrintCall(record);
    model.RebuildStatesFrom(1);
    model.RemoveFrame(2);
    model.RebuildStatesFrom(2);
    model.GetFrameCount();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CTraceReader::SetCallFactory(nullptr);
    return g_input.Open() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!g_input.Write(data, size))
        return 0;
    const u32 window = CFuzzInput::Window(data, size);

    CTraceReader& reader = CTraceReader::Instance();
    MemoryManager::Instance().Allocate(window);
    const int status = reader.Open(CDulmString(g_input.Path()), true);
    u32 calls = 0;
    u32 frames = 0;
    if (CTraceModel* model = reader.GetTrace()) {
        calls = model->GetCallCount();
        frames = model->GetFrameCount();
        WalkModel(*model);
    }
    reader.Close();

    // Loaded to be played through, without states: the same calls and frames.
    if (reader.Open(CDulmString(g_input.Path()), true, false) != status)
        __builtin_trap();
    if (CTraceModel* model = reader.GetTrace()) {
        if (model->GetCallCount() != calls || model->GetFrameCount() != frames)
            __builtin_trap();
    }
    reader.Close();

    MemoryManager::Instance().Allocate(window);
    reader.Open(CDulmString(g_input.Path()), false);
    if (CTraceModel* model = reader.GetTrace()) {
        model->SelectFrame(1, true);
        for (u32 n = 0; n < 100000; ++n) {
            CCallRecord* record = model->NextCall();
            if (!record)
                break;
            PrintFields(record);
        }
    }
    reader.Close();
    return 0;
}
